#pragma once
// A transaction on one connection. It starts on first use; lock conflicts
// are reported at once (no wait). Datasets bound to it are refreshed by
// commitAndRefresh / rollbackAndRefresh.
#include "data/fb/FbError.h"

#include <QList>

namespace Firebird { class ITransaction; }

namespace tivra::data {

class Connection;
class Statement;

// Implemented by datasets that live in a transaction.
class TransactionObserver
{
public:
    virtual ~TransactionObserver() = default;
    virtual void refresh() = 0;
    virtual void cancelEdits() = 0;
    // Writes a pending edit; runs before every commit.
    virtual void postEdits() {}
    // The work was rolled back; edits not yet written belonged to it.
    virtual void rolledBack() {}
    // The transaction is about to end and nothing will reread the observer
    // after it: cursors still holding rows must read them now.
    virtual void transactionEnding() {}
    // The transaction is being destroyed; it must not be used any more.
    virtual void transactionDestroyed() {}
};

class Transaction
{
public:
    enum class Isolation { Concurrency, ReadCommitted };

    explicit Transaction(Connection &connection, Isolation isolation = Isolation::Concurrency,
                         bool readOnly = false);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Connection *connection() const { return m_connection; }

    // Take effect at the next start.
    void setIsolation(Isolation isolation) { m_isolation = isolation; }
    Isolation isolation() const { return m_isolation; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    bool isActive() const { return m_handle != nullptr; }
    void start();
    void commit();
    void rollback();
    // Commits and keeps the transaction context (cursors stay usable).
    void commitRetaining();
    // Commit (or roll back), then refresh every dataset bound to this transaction.
    void commitAndRefresh();
    void rollbackAndRefresh();
    // Cancels the pending edits and inserts of the bound datasets.
    void cancelEdits();

    void addObserver(TransactionObserver *observer);
    void removeObserver(TransactionObserver *observer);

    // Firebird 3 reports a write that collides with another transaction's
    // pending change as a deadlock. In a read-committed transaction that can
    // only be a record someone else is editing right now, which is reported
    // as "lock conflict on no wait transaction" (335544345) in front of the
    // engine's own codes. Other errors pass unchanged.
    FbError describeConflict(const FbError &error) const;

    // The engine handle; starts the transaction when needed.
    Firebird::ITransaction *handle();

private:
    friend class Connection;
    friend class Statement;
    void closeCursors();
    void releaseStatements();
    void detachFromConnection() { m_connection = nullptr; }
    void refreshObservers();
    void postObserverEdits();
    void endObservers();

    Connection *m_connection;
    Isolation m_isolation;
    bool m_readOnly;
    Firebird::ITransaction *m_handle = nullptr;
    // Set while the observers are reread (or destroyed) after the end anyway.
    bool m_observersRereadAfterEnd = false;
    QList<TransactionObserver *> m_observers;
    QList<Statement *> m_statements;
};

} // namespace tivra::data
