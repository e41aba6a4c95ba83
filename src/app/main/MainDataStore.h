#pragma once
// What the main window needs of the data store: the four shared lists of the
// import register, the two commits of Save, the discard of Cancel Edits and
// the connection facts the commands' rules read. The window binds widgets to
// this and holds no data of its own.
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QItemSelectionModel;

namespace tivra::app {

enum class RegisterList {
    Competitions,   // IB_QEquipment
    Groups,         // IB_QMaintEvents
    Players,        // IB_QPlayingGroup
    ExpansionRates, // IB_QExpansionRate
};

class MainDataStore
{
public:
    virtual ~MainDataStore() = default;

    // The list's model; nullptr while there is none. Its horizontal header
    // gives each column's name under Qt::UserRole + 1.
    virtual QAbstractItemModel *model(RegisterList list) = 0;
    // Keeps the list's current row and a grid's selection together.
    virtual void bindSelection(RegisterList list, QItemSelectionModel *selection) = 0;
    virtual int currentRow(RegisterList list) const = 0; // -1: no row
    // A value of a row by column name (null when there is no such row).
    virtual QVariant value(RegisterList list, int row, const QString &column) const = 0;
    // Changes a value of the current row; it is written by the list's update
    // statement when the edit is posted (at Save at the latest).
    virtual void setCurrentValue(RegisterList list, const QString &column, const QVariant &value) = 0;

    // Save: the connection's default transaction, then the shared
    // read-committed transaction of the register (with refresh).
    virtual void commitDefaultTransaction() = 0;
    virtual void commitEquipmentTransaction() = 0;
    // Cancel Edits: the register's pending work is discarded and its lists reread.
    virtual void cancelRegisterEdits() = 0;
    // Writes the pending edits of the four lists into their shared
    // transaction, without committing it.
    virtual void postRegisterEdits() = 0;
    // The same for one list: its row being edited is written, uncommitted;
    // throws what refuses it, and the row stays pending.
    virtual void postPendingEdit(RegisterList list) = 0;
    // Drops the list's row being edited, not yet written, back to its values
    // as read; returns whether anything had been typed in it. The other
    // lists, and what was written earlier, keep waiting for the next Save.
    virtual bool dropPendingEdit(RegisterList list) = 0;

    // Whether the database still answers a query (false without a connection).
    virtual bool databaseAnswers() = 0;

    virtual bool isLocalProtocol() const = 0;
    virtual QString sqlRole() const = 0;

    // Convenience: a value of the current row.
    QVariant currentValue(RegisterList list, const QString &column) const
    {
        return value(list, currentRow(list), column);
    }
};

// The column of a model whose header names it under Qt::UserRole + 1,
// compared without regard to case; -1 when there is none.
int modelColumn(const QAbstractItemModel *model, const QString &name);

} // namespace tivra::app
