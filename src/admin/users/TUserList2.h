#pragma once
// The "User List" window: the login users on the left, the selected user's
// details and roles on the right. It only binds widgets; the work is the
// UserAdminService's.
#include "admin/users/UserAdminService.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTreeWidget;

namespace tivra::ui { class TvexoGrid; }

namespace tivra::admin {

class TUserList2 : public QWidget
{
    Q_OBJECT
public:
    TUserList2(UserAdminService &service, QWidget *parent = nullptr);

    // Opening: the service takes the parameters and fills the list; the
    // window is shown with its first user selected.
    void openWith(const AdminConnectionParams &params);

    void GetUsersList();
    void UserList1Click();
    void UserList1DblClick();
    void AddUserBtnClick();
    void DelUserBtnClick();
    void ResetPassword1Click();
    void RefreshUserStatusBtnClick();
    void Button3Click() { close(); }

    // The login name of the selected item; empty when none.
    QString selectedLogin() const;
    QStringList tickedLogins() const;
    void selectIndex(int index);
    QString currentRole() const;

    // Runs a handler; errors go to the application-wide error handling.
    void setGuard(std::function<void(const std::function<void()> &)> guard) { m_guard = std::move(guard); }

    QTreeWidget *UserList1;
    QPushButton *AddUserBtn;
    QPushButton *DelUserBtn;
    QPushButton *BitBtnEdit;
    QPushButton *PermissionsRefreshBtn;
    QLabel *StaticText1;
    QLabel *StaticText2;
    QLabel *StaticText3;
    QLabel *StaticText4;
    QLabel *StaticText5;
    QLabel *Panel4;
    ui::TvexoGrid *vexoGrid1;
    QPushButton *BitBtn1;
    QPushButton *Button2;
    QPushButton *Button3;
    QMenu *PopupActionBarEx1;
    QMenu *PopupActionBarEx2;
    QAction *GrantthisRole1;
    QAction *RevokethisRole1;
    QAction *PrintthisRole1;
    QAction *GrantAllRoles1;
    QAction *ReevokeAllRoles1;
    QAction *PurgeunusedRoles1;
    QAction *ResetPassword1;
    QAction *Close1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_right = nullptr; // the buttons and the selected user's panel
    void run(const std::function<void()> &handler);
    void showRoles(const QString &loginName);
    void afterRoleChange();
    void hideRolesWhenEmpty();

    UserAdminService &m_service;
    QStandardItemModel *m_roles;
    std::function<void(const std::function<void()> &)> m_guard;
};

} // namespace tivra::admin
