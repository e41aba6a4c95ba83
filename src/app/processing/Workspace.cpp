#include "app/processing/Workspace.h"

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

void Workspace::rollbackWork()
{
    try {
        m_work.rollbackAndRefresh();
    } catch (...) {
        // The operation's own error is the one to report.
    }
}

} // namespace tivra::app
