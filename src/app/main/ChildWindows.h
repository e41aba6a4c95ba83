#pragma once
// The single-instance windows the main window opens, each held in one
// reference that the window's own destruction clears. The windows are made
// by factories that their own modules register; until a factory is
// registered the command that opens the window stays disabled.
#include "app/main/UserMessages.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tivra::app {

class ChildWindows
{
public:
    using ChildFactory = std::function<ChildWindow *(QWidget *owner)>;
    using WindowFactory = std::function<QWidget *(QWidget *owner)>;
    // The history follows the opener's list (`master`) by its `linkColumn`.
    using HistoryFactory =
        std::function<QWidget *(QWidget *owner, QAbstractItemModel *master, const QString &linkColumn)>;

    // The system administration window (frmSystemAdmin), the only child
    // hosted in the main window's client area: the factory makes it as a
    // plain child widget of owner, which lays it out in place of the register.
    void setSystemAdminFactory(ChildFactory factory) { m_adminFactory = std::move(factory); }
    bool canOpenSystemAdmin() const { return bool(m_adminFactory); }
    ChildWindow *systemAdmin() const { return m_adminWidget ? m_admin : nullptr; }
    // Creates the window unless it exists; true when it was created now.
    bool openSystemAdmin(QWidget *owner);

    // Player history (frmHistory) and letter template editor (frmLetterEdit):
    // opened once; while one exists, opening again does nothing.
    void setHistoryFactory(HistoryFactory factory) { m_historyFactory = std::move(factory); }
    bool canOpenHistory() const { return bool(m_historyFactory); }
    QWidget *history() const { return m_history; }
    bool openHistory(QWidget *owner, QAbstractItemModel *master, const QString &linkColumn);

    void setLetterEditFactory(WindowFactory factory) { m_letterEditFactory = std::move(factory); }
    bool canOpenLetterEdit() const { return bool(m_letterEditFactory); }
    QWidget *letterEdit() const { return m_letterEdit; }
    bool openLetterEdit(QWidget *owner);

    // The child the window messages go to; nullptr when there is none.
    ChildWindow *activeChild() const { return systemAdmin(); }

private:
    ChildFactory m_adminFactory;
    ChildWindow *m_admin = nullptr;
    QPointer<QWidget> m_adminWidget;
    HistoryFactory m_historyFactory;
    WindowFactory m_letterEditFactory;
    QPointer<QWidget> m_history, m_letterEdit;
};

} // namespace tivra::app
