/*
 * Each open call refuses when its window already exists or no factory is registered. Otherwise it
 * calls the factory and reports whether a window came back; a null result leaves the slot empty,
 * so a later call can try again.
 */
#include "app/main/ChildWindows.h"

namespace tivra::app {

bool ChildWindows::openSystemAdmin(QWidget *owner)
{
    // systemAdmin() counts m_admin only while the QPointer to its widget is alive, so once that
    // widget is destroyed a new admin window can be opened.
    if (systemAdmin() || !m_adminFactory)
        return false;
    m_admin = m_adminFactory(owner);
    m_adminWidget = m_admin ? m_admin->widget() : nullptr;
    return m_admin != nullptr;
}

bool ChildWindows::openHistory(QWidget *owner, QAbstractItemModel *master, const QString &linkColumn)
{
    if (m_history || !m_historyFactory)
        return false;
    m_history = m_historyFactory(owner, master, linkColumn);
    return m_history != nullptr;
}

bool ChildWindows::openLetterEdit(QWidget *owner)
{
    if (m_letterEdit || !m_letterEditFactory)
        return false;
    m_letterEdit = m_letterEditFactory(owner);
    return m_letterEdit != nullptr;
}

} // namespace tivra::app
