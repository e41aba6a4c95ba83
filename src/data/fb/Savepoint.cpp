/*
 * Runs work between a SAVEPOINT and its RELEASE; on any exception it first tries ROLLBACK TO
 * SAVEPOINT and then rethrows the work's exception.
 */
#include "data/fb/Savepoint.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace tivra::data {

void runUnderSavepoint(Transaction &transaction, const QString &name, const std::function<void()> &work)
{
    Statement(transaction, QStringLiteral("SAVEPOINT ") + name).execute();
    try {
        work();
    } catch (...) {
        try {
            Statement(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name).execute();
        } catch (...) {
            // The operation's own error is the one to report.
        }
        // The bare throw rethrows the caught exception as it was, whatever its type, after the
        // rollback attempt.
        throw;
    }
    // Reached only when work returned normally; with ONLY, Firebird releases just this savepoint
    // and keeps any later ones.
    Statement(transaction, QStringLiteral("RELEASE SAVEPOINT ") + name + QStringLiteral(" ONLY")).execute();
}

} // namespace tivra::data
