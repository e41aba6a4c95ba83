#pragma once
// What the import and processing services work with: the connection, the
// connection's default transaction, the shared read-committed transaction
// the scratch cursor writes in, and Save. The data store hands over its own;
// tests make their own.
#include <QString>
#include <functional>

namespace tivra::data {
class Connection;
class Transaction;
} // namespace tivra::data

namespace tivra::app {

class Workspace
{
public:
    Workspace(data::Connection &connection, data::Transaction &defaultTransaction,
              data::Transaction &workTransaction)
        : m_connection(connection), m_default(defaultTransaction), m_work(workTransaction)
    {
    }

    data::Connection &connection() const { return m_connection; }
    // IB_TransactionDefault.
    data::Transaction &defaultTransaction() const { return m_default; }
    // IB_TransactionEquipment: the transaction of IB_Cursor1.
    data::Transaction &workTransaction() const { return m_work; }

    // The main window's Save (acnSaveExecute). Unset: commit the default
    // transaction, then the work transaction with refresh.
    void setSave(std::function<void()> save) { m_save = std::move(save); }
    void save();
    // Runs an operation's statements in the work transaction under a
    // savepoint: when one fails, the operation's own statements are undone
    // (so a later Save cannot commit half of it) and the error goes on;
    // other pending work of the transaction stays.
    void undoable(const std::function<void()> &work);

private:
    data::Connection &m_connection;
    data::Transaction &m_default;
    data::Transaction &m_work;
    std::function<void()> m_save;
};

// The open-file dialog (siOpenDialog1).
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // `filter` as "Description|*.ext". Returns the chosen file, empty when
    // the user cancelled.
    virtual QString chooseOpenFile(const QString &startFolder, const QString &filter,
                                   const QString &defaultExt) = 0;
};

} // namespace tivra::app
