#include "app/processing/Workspace.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace tivra::app {

void Workspace::save()
{
    if (m_save) {
        m_save();
        return;
    }
    m_default.commit();
    m_work.commitAndRefresh();
}

void Workspace::undoable(const std::function<void()> &work)
{
    const QString name = QStringLiteral("PROCESSING_OPERATION");
    data::Statement(m_work, QStringLiteral("SAVEPOINT ") + name).execute();
    try {
        work();
    } catch (...) {
        try {
            data::Statement(m_work, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name).execute();
        } catch (...) {
            // The operation's own error is the one to report.
        }
        throw;
    }
    data::Statement(m_work, QStringLiteral("RELEASE SAVEPOINT ") + name + QStringLiteral(" ONLY")).execute();
}

} // namespace tivra::app
