/*
 * Binds the main window's "acnUserList" command to the user manager window. The first permitted
 * run creates the admin service, the dialog asker and the list window, and keeps them. Every
 * permitted run then reopens the window with the connection's current parameters. A QObject
 * parented to the main window owns these parts, so they last as long as the window.
 */
#include "app/users/UserListBinding.h"

#include "admin/users/DialogUserEntryAsker.h"
#include "admin/users/TUserList2.h"
#include "admin/users/UserAdminService.h"
#include "admin/users/UserListRules.h"
#include "app/main/TMain.h"
#include "app/users/MainAdminHost.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"

#include <QObject>
#include <QPushButton>
#include <QPointer>

#include <memory>

namespace tivra::app {

namespace {

// Lives as long as the main window and owns the manager's parts.
class UserListCommands : public QObject
{
public:
    // The main window is the parent, so Qt deletes this object with the window.
    UserListCommands(TMain &window, data::TdmLocalStore &store)
        : QObject(&window), m_window(window), m_store(store)
    {
    }
    ~UserListCommands() override
    {
        // The list window holds a reference to *m_service. Deleting it here, before the members
        // are destroyed, keeps it from outliving the service. If the window is already gone, the
        // QPointer is null and nothing is deleted.
        delete UserList2.data();
    }

    void acnUserListExecute()
    {
        // The store's current role wins. The connection's role is used only when it is empty.
        const QString role =
            m_store.currentRole().isEmpty() ? m_store.IB_Connection1.role() : m_store.currentRole();
        if (!admin::mayManageUsers(m_store.IB_Connection1.userName(), role)) {
            ui::ExecuteMessageDlg(QStringLiteral("No Access"), {QStringLiteral("Ok")}, ui::mbOK, ui::mtInformation,
                                  {QStringLiteral("Your login does not permit User Management.")});
            return;
        }
        // The parts are built once and reused. Later runs only reopen the window.
        if (!UserList2) {
            m_service = std::make_unique<admin::UserAdminService>(m_host, m_asker, m_store.IB_CUserUpdate);
            // This is the same prefix that EditLoginBinding strips and adds back for its own logon
            // name.
            m_service->loginPrefix = QStringLiteral("0P0");
            UserList2 = new admin::TUserList2(*m_service, &m_window);
            UserList2->setWindowTitle(QStringLiteral("User List"));
            // The window stays on top; its dialogs must open above it.
            m_asker.setOwner(UserList2);
            m_asker.setLoginPrefix(m_service->loginPrefix);
            UserList2->setGuard([](const std::function<void()> &handler) { ui::guarded(handler); });
            for (QPushButton *w : {UserList2->AddUserBtn, UserList2->DelUserBtn, UserList2->PermissionsRefreshBtn})
                w->setEnabled(true);
        }
        settings::UserListByPrefix = true;
        const data::Connection &c = m_store.IB_Connection1;
        // The parameters are read at each opening, so values from a later reconnect are used.
        UserList2->openWith({c.databasePath(), c.server(), c.userName(), c.password(), c.role()});
    }

private:
    TMain &m_window;
    data::TdmLocalStore &m_store;
    MainAdminHost m_host;
    admin::DialogUserEntryAsker m_asker;
    std::unique_ptr<admin::UserAdminService> m_service;
    QPointer<admin::TUserList2> UserList2;
};

} // namespace

void installUserList(TMain &window, data::TdmLocalStore &store)
{
    // No pointer is kept here. The window's parentage owns the object that the handler captures.
    auto *commands = new UserListCommands(window, store);
    window.commands().setHandler(QStringLiteral("acnUserList"), [commands] { commands->acnUserListExecute(); });
}

} // namespace tivra::app
