/*
 * Saves through the installed handler when one is set; undoable runs work under the
 * PROCESSING_OPERATION savepoint of the work transaction.
 */
#include "app/processing/Workspace.h"

#include "data/fb/Savepoint.h"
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
    data::runUnderSavepoint(m_work, QStringLiteral("PROCESSING_OPERATION"), work);
}

} // namespace tivra::app
