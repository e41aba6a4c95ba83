#pragma once
// The main window's view of the data store, made of the store's parts: its
// connection, the default and the shared read-committed transaction, and the
// four shared datasets of the register.
#include "app/main/MainDataStore.h"

#include <functional>

namespace tivra::data {
class Connection;
class Dataset;
class Transaction;
}

namespace tivra::app {

class DatasetMainData : public MainDataStore
{
public:
    struct Parts
    {
        data::Connection *connection = nullptr;
        data::Transaction *defaultTransaction = nullptr;   // IB_TransactionDefault
        data::Transaction *equipmentTransaction = nullptr; // IB_TransactionEquipment
        data::Dataset *competitions = nullptr;             // IB_QEquipment
        data::Dataset *groups = nullptr;                   // IB_QMaintEvents
        data::Dataset *players = nullptr;                  // IB_QPlayingGroup
        data::Dataset *expansionRates = nullptr;           // IB_QExpansionRate
    };

    explicit DatasetMainData(const Parts &parts) : m_parts(parts) {}

    // Where the SQL role comes from; by default the connection's role parameter.
    void setRoleSource(std::function<QString()> source) { m_roleSource = std::move(source); }

    data::Dataset *dataset(RegisterList list) const;
    // A dataset's row being edited dropped back to its values as read;
    // whether anything had been typed in it.
    static bool dropTyping(data::Dataset &dataset);

    QAbstractItemModel *model(RegisterList list) override;
    void bindSelection(RegisterList list, QItemSelectionModel *selection) override;
    int currentRow(RegisterList list) const override;
    QVariant value(RegisterList list, int row, const QString &column) const override;
    void setCurrentValue(RegisterList list, const QString &column, const QVariant &value) override;
    void commitDefaultTransaction() override;
    void commitEquipmentTransaction() override;
    void cancelRegisterEdits() override;
    void postRegisterEdits() override;
    void postPendingEdit(RegisterList list) override;
    bool dropPendingEdit(RegisterList list) override;
    bool databaseAnswers() override;
    bool isLocalProtocol() const override;
    QString sqlRole() const override;

private:
    Parts m_parts;
    std::function<QString()> m_roleSource;
};

} // namespace tivra::app
