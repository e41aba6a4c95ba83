/*
 * Carries out user and role administration against two back ends: the security service, which
 * lists, adds, modifies and deletes login users, and a database connection whose transaction reads
 * and changes role grants in the system tables. open must run first: it points both at the server,
 * connects to the database only when a path is given, and fills the cached user list that
 * captions, indexStartingWith and the window read. Methods that change users refresh that cache
 * with GetUsersList afterwards and write what they did through record to the host. Grants and
 * revokes accumulate in IB_Transaction1 until a menu-level method commits them, and close commits
 * whatever is still pending.
 */
#include "admin/users/UserAdminService.h"

#include "admin/users/UserEntryRules.h"
#include "admin/users/UserTexts.h"
#include "data/fb/FbError.h"
#include "data/model/DisplayFormat.h"
#include "ui/MessageDialog.h"

#include <QSet>

#include <algorithm>

namespace tivra::admin {

namespace {

// Uses the driver's own message for a data::FbError; any other exception falls back to what(),
// decoded from the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    if (const auto *fb = dynamic_cast<const data::FbError *>(&e))
        return fb->message();
    return QString::fromLocal8Bit(e.what());
}

// Names read from the system tables come back blank-padded to the column width; only trailing
// blanks are removed, so "ADMIN   " becomes "ADMIN" while a leading blank stays.
QString trimmedRight(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The role every login user gets on creation; RevokeThisRole refuses to remove it.
const QString kEnquirer = QStringLiteral("ENQUIRER");

} // namespace

// The transaction can be bound to IB_Connection1 here because the connection member is declared
// before the transaction. Both the connection and the security service are set to TCP/IP before
// any open.
UserAdminService::UserAdminService(AdminHost &host, UserEntryAsker &asker, data::Statement &userUpdate)
    : IB_Transaction1(IB_Connection1, data::Transaction::Isolation::ReadCommitted),
      m_host(host),
      m_asker(asker),
      m_userUpdate(userUpdate)
{
    IB_Connection1.setProtocol(data::Connection::Protocol::TcpIp);
    IBOSecurityService1.setProtocol(data::ServiceProtocol::TcpIp);
}

UserAdminService::~UserAdminService()
{
    // commit or disconnect inside close can throw; the exception is swallowed because it must not
    // escape a destructor.
    try {
        close();
    } catch (...) {
    }
}

void UserAdminService::open(const AdminConnectionParams &p)
{
    // A second open drops the earlier connection first, so the new parameters take effect.
    if (IB_Connection1.isConnected())
        IB_Connection1.disconnect();
    IB_Connection1.setDatabasePath(p.databasePath);
    IB_Connection1.setServer(p.server);
    IB_Connection1.setUserName(p.user);
    IB_Connection1.setPassword(p.password);
    IB_Connection1.setRole(p.role);
    // With an empty database path only the security service is used; hasDatabase then reports
    // false, showUser skips its audit query and roles returns nothing.
    if (!p.databasePath.isEmpty())
        IB_Connection1.connect();
    // The service is deactivated before the new credentials are set and reactivated afterwards, so
    // each open starts it with the current server, user, password and role.
    IBOSecurityService1.deactivate();
    IBOSecurityService1.setServerName(p.server);
    IBOSecurityService1.setUserName(p.user);
    IBOSecurityService1.setPassword(p.password);
    IBOSecurityService1.setRole(p.role);
    IBOSecurityService1.activate();
    GetUsersList();
}

void UserAdminService::close()
{
    // Pending role changes are committed rather than lost. The connection is left alone when it
    // was never connected, but the service is deactivated in every case.
    if (IB_Connection1.isConnected()) {
        if (IB_Transaction1.isActive())
            IB_Transaction1.commit();
        IB_Connection1.disconnect();
    }
    IBOSecurityService1.deactivate();
}

void UserAdminService::GetUsersList()
{
    // Replaces the cache with the service's users as loginUsers filters them by loginPrefix;
    // captions and indexes computed before this call may no longer match.
    m_users = loginUsers(IBOSecurityService1.displayUsers(), loginPrefix);
}

QStringList UserAdminService::captions() const
{
    // Captions follow the order of m_users, so an index into this list is also an index into
    // users().
    QStringList list;
    for (const TUserData &u : m_users)
        list << userListCaption(u, loginPrefix);
    return list;
}

int UserAdminService::indexStartingWith(const QString &text) const
{
    // A linear scan that returns the first match: with captions "ANNA" and "ANDY" and text "AN"
    // the result is 0. An empty text matches index 0 whenever the list is not empty.
    const QStringList list = captions();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].startsWith(text))
            return i;
    return -1;
}

ShownUser UserAdminService::showUser(const TUserData &user)
{
    ShownUser shown;
    // The short name is cut from the same caption text the list shows, so the panel and the list
    // agree.
    shown.shortName = captionShortName(userListCaption(user, loginPrefix));
    shown.names = user.uFirstName + QLatin1Char(' ') + user.uLastName;
    shown.email = user.uEmail;
    // Stays "Never updated" when there is no database, when the query returns no row, or when MAX
    // is NULL because the user has no audit rows.
    shown.lastUpdate = QStringLiteral("Never updated");
    if (hasDatabase()) {
        data::Statement q(IB_Transaction1,
                          QStringLiteral("SELECT MAX(RCDCREATE) LASTUPDATE FROM USERAUDIT WHERE USER_NAME=:USERNAME"));
        q.setParam(QStringLiteral("USERNAME"), user.uUserName);
        if (const auto row = q.selectOne(); row && !row->isNull(QStringLiteral("LASTUPDATE")))
            shown.lastUpdate = QStringLiteral("Last Update: ")
                               + data::formatDisplayValue(row->value(QStringLiteral("LASTUPDATE")),
                                                          QStringLiteral("dd.mm.yy hh:nn"));
    }
    return shown;
}

QVector<RoleRow> UserAdminService::roles(const QString &loginName)
{
    QVector<RoleRow> rows;
    // Without a database there are no roles to read, so the caller gets an empty list.
    if (!hasDatabase())
        return rows;
    // One row per database role in name order, with COUNTACTIVE "Y" when the user holds a
    // membership ('M') grant of it. A user holding only ENQUIRER out of three roles yields three
    // rows, one of them marked held.
    data::Statement q(IB_Transaction1,
                      QStringLiteral("SELECT R.RDB$ROLE_NAME, CASE WHEN EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES P "
                                     "WHERE P.RDB$USER = :USERNAME AND P.RDB$PRIVILEGE = 'M' "
                                     "AND P.RDB$RELATION_NAME = R.RDB$ROLE_NAME) THEN 'Y' ELSE 'N' END COUNTACTIVE "
                                     "FROM RDB$ROLES R ORDER BY R.RDB$ROLE_NAME"));
    q.setParam(QStringLiteral("USERNAME"), loginName);
    for (q.open(); !q.eof(); q.next())
        rows.append({trimmedRight(q.row().text(QStringLiteral("RDB$ROLE_NAME"))),
                     q.row().text(QStringLiteral("COUNTACTIVE")) == QLatin1String("Y")});
    q.close();
    return rows;
}

std::optional<QString> UserAdminService::AddUser()
{
    UserEntry initial;
    // A preset password is only worth having when the new user will be told it.
    const bool preset = m_host.alertsCanBeSent();
    // The generated password becomes the dialog's default and stays in initial, so the entry that
    // comes back can be compared with it.
    if (preset)
        initial.password = m_host.CreatePassword(8);
    const auto entry = m_asker.askUser(IDS(49), initial, false);
    // A cancelled dialog still refreshes the list and returns nothing, so nothing gets selected.
    if (!entry) {
        GetUsersList();
        return std::nullopt;
    }
    const QString shortName = entry->userName.trimmed();
    // The stored login is the prefix plus the short name: with prefix "0P0" and "SMITH" it is
    // "0P0SMITH".
    const QString login = loginPrefix + shortName;
    // The dialog refuses these already; an entry from elsewhere gets the same rule.
    if (const UserNameCheck check = checkUserName(shortName, loginPrefix); check != UserNameCheck::Accepted)
        throw UserAdminError(IDS(65) + userNameMessage(check, shortName, loginPrefix));

    // The service's server name is reset to the connection's before each user call, here and in
    // the other user-changing methods.
    IBOSecurityService1.setServerName(IB_Connection1.server());
    // Whether the login already exists decides both the confirmation text and whether the change
    // below is a modify or an add.
    const bool exists = IBOSecurityService1.displayUser(login).has_value();
    if (ui::MessageDlg(IDS(exists ? 50 : 51), ui::mtConfirmation, ui::mbOK) != ui::mrOk) {
        GetUsersList();
        return std::nullopt;
    }

    QString password = entry->password.trimmed();
    // typed is true when no preset was offered or the administrator changed it. An existing user
    // with the preset left untouched gets an empty password in the change. A new user with no
    // password gets a fresh one. A new user who keeps the preset counts as generated too. Example:
    // alerts on, preset returned unchanged for a new login gives typed false and generated true.
    const bool typed = !preset || password != initial.password;
    bool generated = false;
    if (exists && !typed) {
        password.clear();  // an existing user keeps a password nobody typed
    } else if (!exists && password.isEmpty()) {
        password = m_host.CreatePassword(8);
        generated = true;
    } else if (!exists && !typed) {
        generated = true;
    }

    data::SecurityUserChange change;
    change.userName = login;
    change.firstName = entry->firstName;
    // The e-mail address is stored in the security database's middle-name field; EditUserDetails
    // and ResetUserPassword read it back from there.
    change.middleName = entry->email;
    change.lastName = entry->lastName;
    change.password = password;
    change.groupId = entry->group;
    // added records whether the account was created in this call, so a later failure undoes only
    // what this call made.
    bool added = false;
    try {
        if (exists) {
            IBOSecurityService1.modifyUser(change);
        } else {
            IBOSecurityService1.addUser(change);
            added = true;
        }
        // Granted to new and existing users alike, through the separate user-update statement,
        // whose own transaction is committed here.
        m_userUpdate.setSql(QStringLiteral("GRANT ENQUIRER TO ") + quotedIdentifier(login));
        m_userUpdate.execute();
        m_userUpdate.transaction().commit();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        // Failures during cleanup are swallowed, so the original error text is what reaches the
        // caller.
        try {
            if (m_userUpdate.transaction().isActive())
                m_userUpdate.transaction().rollback();
            // A new user without his minimum role would be half made.
            if (added)
                IBOSecurityService1.deleteUser(login);
        } catch (const std::exception &) {
        }
        // The list is refreshed before throwing, so it shows the server's state after the
        // rollback.
        GetUsersList();
        throw UserAdminError(IDS(65) + text);
    }

    // Only a newly created user gets the message and the record; a re-entered existing user only
    // gets the refresh.
    if (!exists) {
        // The new-user message.
        const QString body = newUserBody(entry->firstName, entry->lastName, shortName, server(), password);
        record(IDS(143) + login + IDS(144) + server() + QStringLiteral("; Password=") + password);
        // sent stays false when alerts are off, so a generated password is then shown to the
        // administrator once. A password the administrator typed is not shown.
        bool sent = false;
        if (m_host.emailAlertsOn())
            sent = m_host.EmailAlertUser(entry->email, entry->firstName, entry->lastName, shortName, body);
        if (generated && !sent)
            showPasswordOnce(login, password);
    }
    GetUsersList();
    return shortName;
}

bool UserAdminService::EditUserDetails(const QString &loginName)
{
    IBOSecurityService1.setServerName(IB_Connection1.server());
    // A login missing from the server raises an error instead of returning false, so the caller
    // can tell a vanished user from a cancelled dialog.
    const auto stored = IBOSecurityService1.displayUser(loginName.toUpper());
    if (!stored)
        throw UserAdminError(IDS(65) + QStringLiteral("The user %1 no longer exists on the server.").arg(loginName));
    UserEntry initial;
    // The dialog gets the short name by cutting the prefix's length off the front of the login.
    initial.userName = loginName.mid(loginPrefix.size());
    initial.firstName = stored->firstName;
    initial.email = stored->middleName;
    initial.lastName = stored->lastName;
    initial.group = stored->groupId;
    const auto entry = m_asker.askUser(IDS(0), initial, true);
    if (!entry)
        return false;
    // An empty password is passed on as it is; the recorded text differs only by whether a
    // password was entered.
    const QString password = entry->password.trimmed();
    data::SecurityUserChange change;
    change.userName = loginName;
    change.firstName = entry->firstName;
    change.middleName = entry->email;
    change.lastName = entry->lastName;
    change.password = password;
    change.groupId = entry->group;
    IBOSecurityService1.modifyUser(change);

    const QString body = detailsUpdatedBody(entry->firstName, entry->lastName, loginName, server(), password);
    if (!password.isEmpty())
        record(IDS(9) + loginName + IDS(10) + password + IDS(11) + server());
    else
        record(IDS(9) + loginName + IDS(13) + server());
    if (m_host.emailAlertsOn())
        m_host.EmailAlertUser(entry->email, entry->firstName, entry->lastName, loginName, body);
    GetUsersList();
    return true;
}

void UserAdminService::deleteOne(const QString &loginName)
{
    IBOSecurityService1.setServerName(IB_Connection1.server());
    IBOSecurityService1.deleteUser(loginName);
    record(IDS(39) + loginName + IDS(40) + server());
}

void UserAdminService::DeleteUsers(const QStringList &ticked, const QString &selected)
{
    // Ticked users take precedence, and the selection is then ignored. After one general
    // confirmation each user is asked about separately: Cancel for one skips only that user, and
    // the list is refreshed after each deletion.
    if (!ticked.isEmpty()) {
        if (ui::ExecuteMessageDlg(IDS(27), {IDS(28), IDS(29)}, ui::mbOK | ui::mbCancel, ui::mtConfirmation,
                                  {IDS(30), IDS(31)})
            != ui::mrOk)
            return;
        for (const QString &login : ticked) {
            if (ui::MessageDlg(IDS(37) + login + IDS(38), ui::mtConfirmation, ui::mbYes | ui::mbCancel) != ui::mrYes)
                continue;
            deleteOne(login);
            GetUsersList();
        }
        return;
    }
    // With nothing ticked and nothing selected there is nothing to do.
    if (selected.isEmpty())
        return;
    if (ui::MessageDlg(IDS(37) + selected.mid(3) + IDS(38), ui::mtConfirmation, ui::mbYes | ui::mbCancel)
        != ui::mrYes)
        return;
    deleteOne(selected);
    GetUsersList();
}

void UserAdminService::ResetPasswords(const QStringList &ticked, const QString &selected)
{
    if (!ticked.isEmpty()) {
        if (ui::ExecuteMessageDlg(IDS(27), {IDS(28), IDS(29)}, ui::mbOK | ui::mbCancel, ui::mtConfirmation,
                                  {IDS(30), IDS(256), IDS(257), IDS(251)})
            != ui::mrOk)
            return;
        // Users whose reset returns false are skipped without a message; the list is refreshed
        // only after a successful reset.
        for (const QString &login : ticked)
            if (ResetUserPassword(login))
                GetUsersList();
        return;
    }
    if (!selected.isEmpty() && ResetUserPassword(selected))
        GetUsersList();
}

bool UserAdminService::ResetUserPassword(const QString &loginName)
{
    // Any exception from the steps below becomes false, so one failing user does not stop a ticked
    // batch.
    try {
        IBOSecurityService1.setServerName(IB_Connection1.server());
        const auto stored = IBOSecurityService1.displayUser(loginName);
        if (!stored)
            return false;
        const QString password = m_host.CreatePassword(8);
        data::SecurityUserChange change;
        change.userName = loginName;
        // Only the name and the password are set in the change.
        change.password = password;
        IBOSecurityService1.modifyUser(change);
        const QString body =
            detailsUpdatedBody(stored->firstName, stored->lastName, loginName, server(), password);
        record(QStringLiteral("Password reset for user: ") + loginName + IDS(10) + password + IDS(13) + server());
        bool sent = false;
        if (m_host.emailAlertsOn())
            sent = m_host.EmailAlertUser(stored->middleName, stored->firstName, stored->lastName, loginName, body);
        // When no alert was sent the administrator sees the new password once, so someone always
        // receives it.
        if (!sent)
            showPasswordOnce(loginName, password);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void UserAdminService::showPasswordOnce(const QString &loginName, const QString &password)
{
    ui::ExecuteMessageDlg(QStringLiteral("New Password"), {IDS(28)}, ui::mbOK, ui::mtInformation,
                          {QStringLiteral("No alert e-mail reached the user ") + loginName.mid(loginPrefix.size())
                               + QLatin1Char('.'),
                           QStringLiteral("The new password is: ") + password,
                           QStringLiteral("Please pass it on to the user; it is not shown again.")});
}

int UserAdminService::grantCount(const QString &role, const QString &loginName)
{
    // Counts membership grants of the role to the user. Several grantors can give the same role,
    // so the count can exceed 1; it is 0 when no row comes back.
    data::Statement q(IB_Transaction1,
                      QStringLiteral("SELECT COUNT(*) ROLEGRANTED FROM RDB$USER_PRIVILEGES WHERE RDB$USER=:USER "
                                     "AND RDB$PRIVILEGE='M' AND RDB$RELATION_NAME=:ROLENAME"));
    q.setParam(QStringLiteral("USER"), loginName);
    q.setParam(QStringLiteral("ROLENAME"), role);
    const auto row = q.selectOne();
    return row ? row->integer(QStringLiteral("ROLEGRANTED")) : 0;
}

void UserAdminService::GrantRole(const QString &role, const QString &loginName)
{
    data::Statement q(IB_Transaction1,
                      QStringLiteral("SELECT COUNT(*) ROLEEXISTS FROM RDB$ROLES WHERE RDB$ROLE_NAME=:ROLENAME"));
    q.setParam(QStringLiteral("ROLENAME"), role);
    const auto exists = q.selectOne();
    // The count is taken before any creation, so for a role that did not exist it is 0 and the
    // grant goes ahead.
    const int granted = grantCount(role, loginName);
    const QString database = IB_Connection1.databasePath();
    if (!exists || exists->integer(QStringLiteral("ROLEEXISTS")) == 0) {
        try {
            data::Statement create(IB_Transaction1, QStringLiteral("CREATE ROLE ") + quotedIdentifier(role));
            create.execute();
            // commitRetaining commits the CREATE ROLE so the grant below can use the role, while
            // keeping the transaction open.
            IB_Transaction1.commitRetaining();
            record(QStringLiteral("Role: ") + role + QStringLiteral(", Created on server/database ") + database);
        } catch (const std::exception &) {
            record(QStringLiteral("Failed to create Role: ") + role + QStringLiteral(", on server/database ")
                   + database);
        }
    }
    // A role already held is not granted again, so repeated calls add no duplicate grant.
    if (granted > 0)
        return;
    data::Statement grant(IB_Transaction1,
                          QStringLiteral("GRANT ") + quotedIdentifier(role) + QStringLiteral(" TO ")
                              + quotedIdentifier(loginName));
    // Not committed here; GrantThisRole and GrantAllRoles commit afterwards.
    grant.execute();
    record(IDS(92) + role + IDS(93) + loginName + IDS(48) + server());
}

void UserAdminService::RevokeRole(const QString &role, const QString &loginName)
{
    data::Statement q(IB_Transaction1,
                      QStringLiteral("SELECT DISTINCT RDB$GRANTOR FROM RDB$USER_PRIVILEGES WHERE RDB$USER=:USER "
                                     "AND RDB$PRIVILEGE='M' AND RDB$RELATION_NAME=:ROLENAME"));
    q.setParam(QStringLiteral("USER"), loginName);
    q.setParam(QStringLiteral("ROLENAME"), role);
    QStringList grantors;
    // Collects every grantor of the user's membership in the role; with none, nothing is revoked
    // or recorded.
    for (q.open(); !q.eof(); q.next())
        grantors << trimmedRight(q.row().text(QStringLiteral("RDB$GRANTOR")));
    q.close();
    if (grantors.isEmpty())
        return;
    // Firebird 3 refuses to revoke another grantor's grant unless it is named.
    for (const QString &grantor : grantors) {
        data::Statement revoke(IB_Transaction1,
                               QStringLiteral("REVOKE ") + quotedIdentifier(role) + QStringLiteral(" FROM ")
                                   + quotedIdentifier(loginName) + QStringLiteral(" GRANTED BY ")
                                   + quotedIdentifier(grantor));
        revoke.execute();
    }
    record(IDS(46) + role + IDS(47) + loginName + IDS(48) + server());
}

void UserAdminService::GrantThisRole(const QString &role, const QString &loginName)
{
    // Empty names return at once, without a commit.
    if (loginName.isEmpty() || role.isEmpty())
        return;
    GrantRole(role, loginName);
    IB_Transaction1.commitAndRefresh();
}

void UserAdminService::RevokeThisRole(const QString &role, const QString &loginName)
{
    if (loginName.isEmpty() || role.isEmpty())
        return;
    // ENQUIRER is never revoked here; the dialog explains why, and the commit below still runs.
    if (role != kEnquirer)
        RevokeRole(role, loginName);
    else
        ui::ExecuteMessageDlg(QStringLiteral("Minimum Role required"), {QStringLiteral("OK")}, ui::mbOK,
                              ui::mtConfirmation,
                              {QStringLiteral("The minimum role required is ENQUIRER."),
                               QStringLiteral("Delete user or grant/revoke other roles.")});
    IB_Transaction1.commitAndRefresh();
}

void UserAdminService::GrantAllRoles(const QString &loginName)
{
    if (loginName.isEmpty())
        return;
    // Iterates every role of the database, not only the unheld ones; GrantRole skips those already
    // held.
    for (const RoleRow &r : roles(loginName))
        GrantRole(r.role, loginName);
    IB_Transaction1.commitAndRefresh();
}

void UserAdminService::RevokeAllRoles(const QString &loginName)
{
    if (loginName.isEmpty())
        return;
    // RevokeRole does nothing for a role the user does not hold, so only held roles are revoked,
    // ENQUIRER among them.
    for (const RoleRow &r : roles(loginName))
        RevokeRole(r.role, loginName);
    IB_Transaction1.commitAndRefresh();
}

std::optional<int> UserAdminService::PurgeUnusedRoles()
{
    const QString database = IB_Connection1.databasePath();
    if (ui::ExecuteMessageDlg(IDS(220), {IDS(28), IDS(29)}, ui::mbOK | ui::mbCancel, ui::mtConfirmation,
                              {IDS(223), database, IDS(224), server(), IDS(225)})
        != ui::mrOk)
        return std::nullopt;

    // Who exists is read afresh. A login that may see only its own entry
    // learns nothing about the others, and a short list must never strip
    // everyone's roles.
    const QVector<data::SecurityUser> all = IBOSecurityService1.displayUsers();
    // Unless the caller is SYSDBA, the purge goes ahead only if the list holds some user other
    // than the caller, or the caller's own entry has admin set. A non-SYSDBA caller whose list
    // holds only his own entry without admin, or an empty list, gets the warning below.
    const QString caller = IB_Connection1.userName().toUpper();
    bool trusted = caller == QLatin1String("SYSDBA");
    for (const data::SecurityUser &u : all) {
        if (u.userName.compare(caller, Qt::CaseInsensitive) != 0)
            trusted = true;
        else if (u.admin)
            trusted = true;
    }
    if (!trusted) {
        ui::ExecuteMessageDlg(IDS(220), {IDS(28)}, ui::mbOK, ui::mtWarning,
                              {QStringLiteral("This login may not read the server's user list in full,"),
                               QStringLiteral("so no grant was purged.")});
        return std::nullopt;
    }
    // The login names as loginUsers reports them; a grantee whose name is not in this set has its
    // role grants revoked.
    QSet<QString> listed;
    for (const TUserData &u : loginUsers(all, loginPrefix))
        listed.insert(u.uUserName);

    struct Grant { QString user, role, grantor; };
    QVector<Grant> grants;
    // Every grant is read into memory and the cursor closed before any REVOKE runs on the same
    // transaction.
    data::Statement list(IB_Transaction1);
    list.setSql(QStringList{QStringLiteral("SELECT P.RDB$USER, R.RDB$ROLE_NAME, P.RDB$GRANTOR"),
                                     QStringLiteral("FROM RDB$USER_PRIVILEGES P JOIN RDB$ROLES R ON "
                                                    "P.RDB$RELATION_NAME=R.RDB$ROLE_NAME")});
    for (list.open(); !list.eof(); list.next())
        grants.append({trimmedRight(list.row().text(QStringLiteral("RDB$USER"))),
                       trimmedRight(list.row().text(QStringLiteral("RDB$ROLE_NAME"))),
                       trimmedRight(list.row().text(QStringLiteral("RDB$GRANTOR")))});
    list.close();

    record(IDS(226));
    int count = 0;
    for (const Grant &g : grants) {
        if (listed.contains(g.user))
            continue;
        QString sql = QStringLiteral("REVOKE ") + quotedIdentifier(g.role) + QStringLiteral(" FROM ")
                      + quotedIdentifier(g.user);
        // A grant with an empty grantor is revoked without GRANTED BY.
        if (!g.grantor.isEmpty())
            sql += QStringLiteral(" GRANTED BY ") + quotedIdentifier(g.grantor);
        data::Statement revoke(IB_Transaction1, sql);
        revoke.execute();
        record(IDS(46) + g.role + IDS(47) + g.user + IDS(48) + server());
        ++count;
    }
    // All revokes are committed together at the end. An exception from any REVOKE leaves this
    // commit, the closing record and the summary undone.
    IB_Transaction1.commit();
    record(IDS(237));
    ui::ExecuteMessageDlg(IDS(238), {IDS(28)}, ui::mbOK, ui::mtInformation,
                          {IDS(240), QString::number(count) + IDS(241), server(), IDS(242)});
    return count;
}

QVector<ReportUserRow> UserAdminService::reportRows(bool filter, const QString &role)
{
    QVector<ReportUserRow> rows;
    // Reads the service afresh instead of using m_users.
    for (const data::SecurityUser &u : IBOSecurityService1.displayUsers()) {
        if (!u.userName.startsWith(loginPrefix))
            continue;
        // With the filter, one grant query runs per login user.
        if (filter && grantCount(role, u.userName) == 0)
            continue;
        // dispUserName is the login without the prefix, cut to at most 32 characters; names
        // isBlankName accepts become empty strings.
        rows.append({u.userName, u.userName.mid(loginPrefix.size(), 32), isBlankName(u.firstName) ? QString() : u.firstName,
                     isBlankName(u.lastName) ? QString() : u.lastName, u.middleName});
    }
    // Last names are compared case-insensitively, then logins, so "smith" and "Smith" are ordered
    // by login. Rows equal on both keys keep the service's order.
    std::stable_sort(rows.begin(), rows.end(), [](const ReportUserRow &a, const ReportUserRow &b) {
        const int c = a.lastName.compare(b.lastName, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.userName.compare(b.userName, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

} // namespace tivra::admin
