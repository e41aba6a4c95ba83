#pragma once
// The main window's commands as data: every command with its caption,
// shortcut, hint and availability rule; the main menu in menu order; the tool
// bar; the pop-up menus. The window builds its actions, menus and tool bar
// from these tables and nothing else, so they are the one place to read
// what the window offers.
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tivra::app {

// When a command may be used, beyond having a handler at all.
enum class CommandRule {
    Always,
    NotEmbedded,       // enabled only when the Embedded setting is off
    LocalProtocol,     // enabled only on an embedded (local) connection
    AdminRoleVisible,  // shown only when the connection's SQL role is "RDB$ADMIN"
};

struct CommandDef
{
    QString name;     // component name: acnSave, GapReport1, ...
    QString caption;  // as the action shows it; '&' marks the access key
    QKeySequence shortcut;
    QString hint;     // status-bar hint
    CommandRule rule = CommandRule::Always;
    bool checkable = false;
    // Works on the register's data in its shared transaction: the register's
    // pending edits are posted into that transaction first, so the command
    // sees what the operator typed and its Save cannot write old values back.
    bool postsRegisterEdits = false;
};

// Every command of the window, the tool bar's, the pop-up menus' and the
// buttons' of the "Details" page included.
const QVector<CommandDef> &commandDefs();
const CommandDef *findCommand(const QString &name);

// One row of the main menu, in menu order.
struct MenuRow
{
    QStringList path;   // top menu, then submenus ("File", "User Administration")
    QString command;    // name in commandDefs()
    bool separatorBefore = false;
    bool shownInMenu = true; // false: the row's shortcut works, the item is not shown
};
const QVector<MenuRow> &mainMenuRows();
// The top-level menus, in order.
QStringList mainMenuTitles();

// Tool bar buttons, left to right.
const QStringList &toolBarCommands();

// Pop-up menus: command names, "-" for a separator.
const QStringList &competitionPopupCommands(); // PopupActionBarEx1: competition and expansion lists
const QStringList &playerPopupCommands();      // PopupActionBar2
const QStringList &groupPopupCommands();       // PopupActionBar1
const QStringList &chartPopupCommands();       // PopupActionBarEx2

// Buttons of the "Details" page, top to bottom.
const QStringList &detailsButtonCommands();

} // namespace tivra::app
