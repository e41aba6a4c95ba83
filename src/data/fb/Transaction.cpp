/*
 * Runs an engine transaction that starts lazily through handle() and tells registered observers
 * about its end. Ending keeps a fixed order: edits are posted, observers hear transactionEnding
 * unless a reread follows, the statements' cursors close, and only then is the handle committed or
 * rolled back and cleared. The destructor rolls back, unprepares every statement and unlinks
 * statements, observers and the connection.
 */
#include "data/fb/Transaction.h"

#include "data/fb/Connection.h"
#include "data/fb/FbApi.h"
#include "data/fb/Statement.h"
#include "data/fb/StatementLog.h"

#include <QScopedValueRollback>

namespace tivra::data {

namespace {

void logOperation(const QString &operation)
{
    StatementLogEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = operation;
    StatementLog::instance().add(std::move(entry));
}

} // namespace

Transaction::Transaction(Connection &connection, Isolation isolation, bool readOnly)
    : m_connection(&connection), m_isolation(isolation), m_readOnly(readOnly)
{
    m_connection->registerTransaction(this);
}

Transaction::~Transaction()
{
    // Set first so the rollback below skips transactionEnding; observers get transactionDestroyed
    // instead.
    m_observersRereadAfterEnd = true;
    try {
        if (isActive())
            rollback();
    } catch (...) {
        // A dead attachment has ended the transaction already.
    }
    releaseStatements();
    // Clearing each statement's back pointer keeps its destructor away from this object's list.
    for (Statement *s : std::as_const(m_statements))
        s->m_transaction = nullptr;
    // Observers are iterated over a copy, so one that removes itself inside the callback does not
    // disturb the loop.
    const auto observers = m_observers;
    for (TransactionObserver *o : observers)
        o->transactionDestroyed();
    if (m_connection)
        m_connection->unregisterTransaction(this);
}

void Transaction::start()
{
    if (m_handle)
        return;
    if (!m_connection || !m_connection->isConnected())
        throw FbError(QStringLiteral("Not connected to a database"));
    fbapi::call([&] {
        fbapi::Status st;
        // The parameter block always asks for nowait, so a lock conflict fails at once; the
        // builder is disposed on both paths.
        Firebird::IXpbBuilder *tpb = fbapi::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0);
        try {
            if (m_isolation == Isolation::Concurrency) {
                tpb->insertTag(&st, isc_tpb_concurrency);
            } else {
                tpb->insertTag(&st, isc_tpb_read_committed);
                tpb->insertTag(&st, isc_tpb_rec_version);
            }
            tpb->insertTag(&st, m_readOnly ? isc_tpb_read : isc_tpb_write);
            tpb->insertTag(&st, isc_tpb_nowait);
            m_handle = m_connection->attachment()->startTransaction(&st, tpb->getBufferLength(&st),
                                                                    tpb->getBuffer(&st));
        } catch (...) {
            tpb->dispose();
            throw;
        }
        tpb->dispose();
    });
}

Firebird::ITransaction *Transaction::handle()
{
    start();
    return m_handle;
}

void Transaction::closeCursors()
{
    for (Statement *s : std::as_const(m_statements))
        s->releaseCursor();
}

void Transaction::releaseStatements()
{
    for (Statement *s : std::as_const(m_statements)) {
        try {
            s->unprepare();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    // Edits are posted before the handle test, so work an observer writes through handle() starts
    // the transaction and is still committed.
    postObserverEdits();
    if (!m_handle)
        return;
    endObservers();
    closeCursors();
    fbapi::call([&] {
        fbapi::Status st;
        m_handle->commit(&st);
    });
    // The handle is cleared only after a successful commit, so a failed commit leaves the
    // transaction active.
    m_handle = nullptr;
    logOperation(QStringLiteral("commit"));
}

void Transaction::rollback()
{
    // The work is discarded, and with it what the datasets have not posted.
    const auto observers = m_observers;
    // rolledBack goes out even when nothing was started, so observers drop their unposted edits in
    // every case.
    for (TransactionObserver *o : observers)
        o->rolledBack();
    if (!m_handle)
        return;
    endObservers();
    closeCursors();
    try {
        fbapi::call([&] {
            fbapi::Status st;
            m_handle->rollback(&st);
        });
    } catch (...) {
        // A failed rollback still ends the transaction on our side.
        m_handle->release();
        m_handle = nullptr;
        throw;
    }
    m_handle = nullptr;
    logOperation(QStringLiteral("rollback"));
}

void Transaction::commitRetaining()
{
    postObserverEdits();
    if (!m_handle)
        return;
    // No observer ending or cursor closing here: the context is retained and the handle stays
    // valid.
    fbapi::call([&] {
        fbapi::Status st;
        m_handle->commitRetaining(&st);
    });
    logOperation(QStringLiteral("commit retaining"));
}

void Transaction::commitAndRefresh()
{
    {
        // The flag is true only during the commit, skipping transactionEnding because refresh
        // follows; if commit throws, the flag is restored and no refresh runs.
        const QScopedValueRollback reread(m_observersRereadAfterEnd, true);
        commit();
    }
    refreshObservers();
}

void Transaction::rollbackAndRefresh()
{
    {
        const QScopedValueRollback reread(m_observersRereadAfterEnd, true);
        rollback();
    }
    refreshObservers();
}

void Transaction::cancelEdits()
{
    const auto observers = m_observers;
    for (TransactionObserver *o : observers)
        o->cancelEdits();
}

void Transaction::postObserverEdits()
{
    const auto observers = m_observers;
    for (TransactionObserver *o : observers)
        o->postEdits();
}

void Transaction::endObservers()
{
    if (m_observersRereadAfterEnd)
        return;
    const auto observers = m_observers;
    for (TransactionObserver *o : observers)
        o->transactionEnding();
}

void Transaction::refreshObservers()
{
    const auto observers = m_observers;
    for (TransactionObserver *o : observers)
        o->refresh();
}

FbError Transaction::describeConflict(const FbError &error) const
{
    // Rewritten only when all three hold; then codes [deadlock, update_conflict] become
    // [lock_conflict, deadlock, update_conflict], with the lock-conflict line before the server
    // text.
    if (m_isolation != Isolation::ReadCommitted || error.errorCode() != isc::deadlock
        || !(error.hasCode(isc::update_conflict) || error.hasCode(isc::read_conflict)))
        return error;
    QVector<long> codes = error.errorCodes();
    codes.prepend(isc::lock_conflict);
    return FbError(QStringLiteral("lock conflict on no wait transaction\n-") + error.serverText(), codes,
                   error.sqlState());
}

void Transaction::addObserver(TransactionObserver *observer)
{
    // Duplicates are ignored, so each observer is notified once per event.
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void Transaction::removeObserver(TransactionObserver *observer)
{
    m_observers.removeAll(observer);
}

} // namespace tivra::data
