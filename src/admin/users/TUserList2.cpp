/*
 * Shows a stay-on-top window listing the service's users, with the roles and details of the
 * selected one. Every user action goes through run, which hands it to the guard when one is set.
 * After each change to the service, GetUsersList rebuilds the list and selectIndex picks a row
 * again, which refreshes the labels and the role grid. openWith must come first because it opens
 * the service. Closing only hides the window and closes the service, so openWith can show it
 * again.
 */
#include "admin/users/TUserList2.h"

#include "admin/users/UserRoleReport.h"
#include "settings/vexoConst.h"
#include "ui/HelpHook.h"
#include "ui/TvexoGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tivra::admin {

namespace {

QLabel *boldLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TUserList2::TUserList2(UserAdminService &service, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_service(service)
{
    setWindowTitle(QStringLiteral("User list"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(365, 500);
    // Qt does not size a widget below its minimum, so this starts at the 365 x 500 minimum or
    // more.
    resize(357, 473);

    UserList1 = new QTreeWidget(this);
    UserList1->setColumnCount(2);
    UserList1->setHeaderLabels({QStringLiteral("Users"), QStringLiteral("Grp")});
    UserList1->setRootIsDecorated(false);
    UserList1->setAllColumnsShowFocus(true);
    // The name column stretches while the group column stays 30 pixels wide.
    UserList1->header()->setStretchLastSection(false);
    UserList1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    UserList1->header()->setMinimumSectionSize(30);
    UserList1->header()->resizeSection(1, 30);
    UserList1->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    UserList1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *right = new QWidget(this);
    right->setFixedWidth(195);
    m_right = right;
    AddUserBtn = new QPushButton(QStringLiteral("Add User"), right);
    DelUserBtn = new QPushButton(QStringLiteral("Delete User"), right);
    BitBtnEdit = new QPushButton(QStringLiteral("Edit Details"), right);
    PermissionsRefreshBtn = new QPushButton(QStringLiteral("Refresh"), right);
    StaticText1 = new QLabel(QStringLiteral("Roles for:"), right);
    StaticText2 = boldLabel(right);
    StaticText3 = boldLabel(right);
    StaticText4 = boldLabel(right);
    StaticText5 = boldLabel(right);
    Panel4 = new QLabel(QStringLiteral("No related database."), right);
    Panel4->setAlignment(Qt::AlignCenter);
    vexoGrid1 = new ui::TvexoGrid(right);
    m_roles = new QStandardItemModel(0, 2, this);
    m_roles->setHorizontalHeaderLabels({QStringLiteral("Role"), QStringLiteral("Set")});
    vexoGrid1->setModel(m_roles);
    vexoGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vexoGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    vexoGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vexoGrid1->verticalHeader()->hide();
    vexoGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    vexoGrid1->horizontalHeader()->resizeSection(1, 30);
    vexoGrid1->setFrameShape(QFrame::NoFrame);
    BitBtn1 = new QPushButton(QStringLiteral("Report All"), right);
    Button2 = new QPushButton(QStringLiteral("Help"), right);
    Button3 = new QPushButton(QStringLiteral("Close"), right);
    ui::connectHelpButton(*Button2, 1050);

    auto *roleArea = new QWidget(right);
    auto *stack = new QStackedLayout(roleArea);
    // StackAll leaves visibility to each child: showRoles shows the grid or the "No related
    // database." panel. The grid starts hidden, so the panel is shown until a user is selected.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(vexoGrid1);
    stack->addWidget(Panel4);
    vexoGrid1->hide();

    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(4, 0, 0, 0);
    for (QWidget *w : {static_cast<QWidget *>(AddUserBtn), static_cast<QWidget *>(DelUserBtn),
                       static_cast<QWidget *>(BitBtnEdit), static_cast<QWidget *>(PermissionsRefreshBtn),
                       static_cast<QWidget *>(StaticText1), static_cast<QWidget *>(StaticText2),
                       static_cast<QWidget *>(StaticText3), static_cast<QWidget *>(StaticText4),
                       static_cast<QWidget *>(StaticText5)})
        column->addWidget(w);
    column->addWidget(roleArea, 1);
    for (QWidget *w : {BitBtn1, Button2, Button3})
        column->addWidget(w);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(UserList1, 1);
    layout->addWidget(right);

    PopupActionBarEx2 = new QMenu(this);
    ResetPassword1 = PopupActionBarEx2->addAction(QStringLiteral("Reset Password"));
    PopupActionBarEx2->addSeparator();
    Close1 = PopupActionBarEx2->addAction(QStringLiteral("Close"));

    PopupActionBarEx1 = new QMenu(this);
    GrantthisRole1 = PopupActionBarEx1->addAction(QStringLiteral("Grant this Role"));
    RevokethisRole1 = PopupActionBarEx1->addAction(QStringLiteral("Revoke this Role"));
    PrintthisRole1 = PopupActionBarEx1->addAction(QStringLiteral("Report this Role"));
    PopupActionBarEx1->addSeparator();
    GrantAllRoles1 = PopupActionBarEx1->addAction(QStringLiteral("Grant All Roles"));
    ReevokeAllRoles1 = PopupActionBarEx1->addAction(QStringLiteral("Revoke All Roles"));
    PopupActionBarEx1->addSeparator();
    PurgeunusedRoles1 = PopupActionBarEx1->addAction(QStringLiteral("Purge unused Roles"));
    PurgeunusedRoles1->setToolTip(QStringLiteral("Remove roles granted to users which  do not exist"));
    vexoGrid1->setPopupMenu(PopupActionBarEx1);

    connect(UserList1, &QTreeWidget::itemSelectionChanged, this, [this] { run([this] { UserList1Click(); }); });
    connect(UserList1, &QTreeWidget::itemDoubleClicked, this, [this] { run([this] { UserList1DblClick(); }); });
    connect(UserList1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBarEx2->popup(UserList1->viewport()->mapToGlobal(p)); });
    connect(AddUserBtn, &QPushButton::clicked, this, [this] { run([this] { AddUserBtnClick(); }); });
    connect(DelUserBtn, &QPushButton::clicked, this, [this] { run([this] { DelUserBtnClick(); }); });
    // Editing needs a selected user; with none, the click does nothing.
    connect(BitBtnEdit, &QPushButton::clicked, this, [this] {
        if (!selectedLogin().isEmpty())
            run([this] { UserList1DblClick(); });
    });
    connect(PermissionsRefreshBtn, &QPushButton::clicked, this,
            [this] { run([this] { RefreshUserStatusBtnClick(); }); });
    connect(Button3, &QPushButton::clicked, this, &TUserList2::Button3Click);
    connect(Close1, &QAction::triggered, this, &TUserList2::Button3Click);
    connect(ResetPassword1, &QAction::triggered, this, [this] { run([this] { ResetPassword1Click(); }); });
    connect(GrantthisRole1, &QAction::triggered, this, [this] {
        run([this] { m_service.GrantThisRole(currentRole(), selectedLogin()); });
        afterRoleChange();
    });
    connect(RevokethisRole1, &QAction::triggered, this, [this] {
        run([this] { m_service.RevokeThisRole(currentRole(), selectedLogin()); });
        afterRoleChange();
    });
    // After all roles are granted or revoked, the first role row is selected.
    connect(GrantAllRoles1, &QAction::triggered, this, [this] {
        run([this] { m_service.GrantAllRoles(selectedLogin()); });
        afterRoleChange();
        vexoGrid1->selectRow(0);
    });
    connect(ReevokeAllRoles1, &QAction::triggered, this, [this] {
        run([this] { m_service.RevokeAllRoles(selectedLogin()); });
        afterRoleChange();
        vexoGrid1->selectRow(0);
    });
    connect(PrintthisRole1, &QAction::triggered, this, [this] {
        if (!selectedLogin().isEmpty())
            run([this] { PrintUserRoleReport(m_service, true, currentRole(), this); });
    });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { run([this] { PrintUserRoleReport(m_service, false, {}, this); }); });
    connect(PurgeunusedRoles1, &QAction::triggered, this, [this] {
        run([this] { m_service.PurgeUnusedRoles(); });
        afterRoleChange();
    });
}

// With a guard set, the guard receives the handler and decides how it runs; otherwise the handler
// runs directly.
void TUserList2::run(const std::function<void()> &handler)
{
    if (m_guard)
        m_guard(handler);
    else
        handler();
}

// Opens the service before listing, restores the saved position, brings the window forward and
// selects the first user.
void TUserList2::openWith(const AdminConnectionParams &params)
{
    m_service.open(params);
    GetUsersList();
    settings::LoadFormPosition(this);
    show();
    raise();
    activateWindow();
    selectIndex(0);
}

void TUserList2::GetUsersList()
{
    // Blocking signals keeps the clear and the refill from firing itemSelectionChanged partway
    // through. Captions are read by the same index as users, so the service must give at least as
    // many captions as users.
    const QSignalBlocker block(UserList1);
    UserList1->setUpdatesEnabled(false);
    UserList1->clear();
    const QStringList captions = m_service.captions();
    const auto &users = m_service.users();
    for (int i = 0; i < users.size(); ++i) {
        auto *item = new QTreeWidgetItem(UserList1, {captions[i], QString::number(users[i].uGroupID)});
        // The row shows the caption, but the login name kept in UserRole is what selection and
        // ticks report. The check box marks rows for delete and reset.
        item->setData(0, Qt::UserRole, users[i].uUserName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    UserList1->setUpdatesEnabled(true);
    // Every entry shows whole: the window grows past its design width for
    // the longest one.
    const QAbstractItemView *list = UserList1;
    // The window's minimum width is the list width plus the 195-pixel right column, the layout
    // spacing and the margins, and never less than 365. The list width is the widest caption plus
    // the 30-pixel group column, both frame edges and a scroll bar.
    const int listWidth = list->sizeHintForColumn(0) + UserList1->header()->sectionSize(1)
                          + 2 * UserList1->frameWidth() + UserList1->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    setMinimumWidth(qMax(365, listWidth + m_right->width() + layout()->spacing() + margins.left() + margins.right()));
}

QString TUserList2::selectedLogin() const
{
    const QTreeWidgetItem *item = UserList1->currentItem();
    // A current item that is not selected counts as no selection and gives an empty login.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

QStringList TUserList2::tickedLogins() const
{
    // Ticked logins, in list order.
    QStringList logins;
    for (int i = 0; i < UserList1->topLevelItemCount(); ++i)
        if (UserList1->topLevelItem(i)->checkState(0) == Qt::Checked)
            logins << UserList1->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return logins;
}

void TUserList2::selectIndex(int index)
{
    // An out-of-range index, such as 0 on an empty list, clears the current item. UserList1Click
    // still runs, so the labels are emptied.
    if (index < 0 || index >= UserList1->topLevelItemCount()) {
        UserList1->setCurrentItem(nullptr);
        UserList1Click();
        return;
    }
    UserList1->setCurrentItem(UserList1->topLevelItem(index));
    UserList1->topLevelItem(index)->setSelected(true);
    UserList1Click();
}

QString TUserList2::currentRole() const
{
    const QModelIndex current = vexoGrid1->currentIndex();
    // Empty when no grid row is current.
    return current.isValid() ? m_roles->item(current.row(), 0)->text() : QString();
}

void TUserList2::UserList1Click()
{
    const QString login = selectedLogin();
    // With nothing selected, the four detail labels and the e-mail tooltip are cleared.
    if (login.isEmpty()) {
        for (QLabel *l : {StaticText2, StaticText3, StaticText4, StaticText5})
            l->clear();
        StaticText4->setToolTip({});
        return;
    }
    // A login not found among the service's users leaves the labels as they were.
    for (const TUserData &u : m_service.users()) {
        if (u.uUserName != login)
            continue;
        showRoles(login);
        const ShownUser shown = m_service.showUser(u);
        StaticText2->setText(shown.shortName);
        StaticText3->setText(shown.names);
        StaticText4->setText(shown.email);
        // A shown e-mail of a single space gets no tooltip.
        StaticText4->setToolTip(shown.email == QLatin1String(" ") ? QString() : shown.email);
        StaticText5->setText(shown.lastUpdate);
        return;
    }
}

void TUserList2::showRoles(const QString &loginName)
{
    const bool database = m_service.hasDatabase();
    vexoGrid1->setVisible(database);
    Panel4->setVisible(!database);
    // Old rows are removed even when there is no database, so no stale roles remain behind the
    // panel.
    m_roles->removeRows(0, m_roles->rowCount());
    if (!database)
        return;
    // When ledgrn.bmp exists, held roles get that icon and others stay blank; otherwise the column
    // shows Y or N.
    const bool marker = QFile::exists(settings::AppFolder + QStringLiteral("ledgrn.bmp"));
    const QIcon led(settings::AppFolder + QStringLiteral("ledgrn.bmp"));
    for (const RoleRow &r : m_service.roles(loginName)) {
        auto *set = new QStandardItem;
        if (marker) {
            if (r.held)
                set->setIcon(led);
        } else {
            set->setText(r.held ? QStringLiteral("Y") : QStringLiteral("N"));
        }
        set->setTextAlignment(Qt::AlignCenter);
        m_roles->appendRow({new QStandardItem(r.role), set});
    }
}

void TUserList2::afterRoleChange()
{
    // The row is noted before showRoles removes every row. It is selected again only if the
    // refreshed grid still has it.
    const int row = vexoGrid1->currentIndex().row();
    run([this] { showRoles(selectedLogin()); });
    if (row >= 0 && row < m_roles->rowCount())
        vexoGrid1->selectRow(row);
    vexoGrid1->setFocus();
}

void TUserList2::UserList1DblClick()
{
    const QString login = selectedLogin();
    if (login.isEmpty())
        return;
    m_service.EditUserDetails(login);
    GetUsersList();
    UserList1->setFocus();
    // The user is found again by the name without its prefix: with a three-character prefix, login
    // "ABCJSMITH" is looked up as "JSMITH". A negative index falls back to the first row.
    selectIndex(std::max(0, m_service.indexStartingWith(login.mid(m_service.loginPrefix.size()))));
}

void TUserList2::AddUserBtnClick()
{
    const auto added = m_service.AddUser();
    GetUsersList();
    UserList1->setFocus();
    // With nothing added, for example when the dialog was cancelled, the first row is selected.
    selectIndex(added ? std::max(0, m_service.indexStartingWith(*added)) : 0);
}

void TUserList2::DelUserBtnClick()
{
    // Gets the ticked logins and the selected login. Once the list is empty the panel replaces the
    // grid.
    m_service.DeleteUsers(tickedLogins(), selectedLogin());
    GetUsersList();
    hideRolesWhenEmpty();
    UserList1->setFocus();
    selectIndex(0);
}

void TUserList2::hideRolesWhenEmpty()
{
    if (UserList1->topLevelItemCount() > 0)
        return;
    vexoGrid1->hide();
    Panel4->show();
}

void TUserList2::ResetPassword1Click()
{
    m_service.ResetPasswords(tickedLogins(), selectedLogin());
    GetUsersList();
    hideRolesWhenEmpty();
    selectIndex(0);
}

void TUserList2::RefreshUserStatusBtnClick()
{
    // The service reloads its users before the list is rebuilt from them.
    m_service.GetUsersList();
    GetUsersList();
    UserList1->setFocus();
    selectIndex(0);
}

void TUserList2::closeEvent(QCloseEvent *event)
{
    settings::SaveFormPosition(this);
    run([this] { m_service.close(); });
    hide();
    // Ignoring the event keeps the window alive after it is hidden.
    event->ignore();
}

} // namespace tivra::admin
