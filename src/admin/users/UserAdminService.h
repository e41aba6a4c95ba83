#pragma once
// The user and role manager without its window: the login users of the
// server's security database and their roles in the club's database. Every
// step that changes a user or a grant is recorded with the activity marker;
// a generated password always reaches someone (the user's alert, or the
// administrator once in a box). Names reach GRANT, REVOKE and CREATE ROLE
// only as quoted identifiers.
#include "admin/users/AdminHost.h"
#include "admin/users/UserListRules.h"
#include "data/fb/Connection.h"
#include "data/fb/SecurityService.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QStringList>
#include <QVector>

#include <optional>
#include <stdexcept>

namespace tivra::admin {

// "User admininstration error! " and what went wrong.
class UserAdminError : public std::runtime_error
{
public:
    explicit UserAdminError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct AdminConnectionParams
{
    QString databasePath;  // empty: no database, users only
    QString server;        // "host" or "host/port"
    QString user;
    QString password;
    QString role;
};

struct ShownUser
{
    QString shortName;   // StaticText2
    QString names;       // StaticText3: first name, blank, last name
    QString email;       // StaticText4
    QString lastUpdate;  // StaticText5
};

struct RoleRow
{
    QString role;  // trimmed
    bool held = false;
};

struct ReportUserRow
{
    QString userName;
    QString dispUserName;
    QString firstName;
    QString lastName;
    QString email;
};

class UserAdminService
{
public:
    // `userUpdate` is the data store's IB_CUserUpdate, whose transaction is
    // IB_TransactionUserManagement: the minimum role is granted through it.
    UserAdminService(AdminHost &host, UserEntryAsker &asker, data::Statement &userUpdate);
    ~UserAdminService();

    QString loginPrefix = QStringLiteral("0P0");

    // Each opening: the connection and the service take the parameters,
    // the service is activated and the list filled.
    void open(const AdminConnectionParams &params);
    // Commits the pending role work, closes the connection, ends the service.
    void close();
    bool hasDatabase() const { return !IB_Connection1.databasePath().isEmpty(); }
    QString server() const { return IB_Connection1.server(); }

    void GetUsersList();
    const QVector<TUserData> &users() const { return m_users; }
    QStringList captions() const;
    // Index in the list of the first caption beginning with `text`, or -1.
    int indexStartingWith(const QString &text) const;

    ShownUser showUser(const TUserData &user);
    // Every role of the database, the ones the user holds marked.
    QVector<RoleRow> roles(const QString &loginName);

    // "Add User": the short name added or re-entered (to select), or nothing.
    std::optional<QString> AddUser();
    // Edits the user; true when a change was made.
    bool EditUserDetails(const QString &loginName);
    // Deletes the ticked users (asking once, then per user), or the selected one.
    void DeleteUsers(const QStringList &ticked, const QString &selected);
    // Resets the ticked users' passwords (asking once), or the selected one's.
    void ResetPasswords(const QStringList &ticked, const QString &selected);
    bool ResetUserPassword(const QString &loginName);

    void GrantRole(const QString &role, const QString &loginName);
    void RevokeRole(const QString &role, const QString &loginName);
    // The menu items; each commits.
    void GrantThisRole(const QString &role, const QString &loginName);
    void RevokeThisRole(const QString &role, const QString &loginName);
    void GrantAllRoles(const QString &loginName);
    void RevokeAllRoles(const QString &loginName);
    // Revokes the grants of users who are not login users any more; the
    // number revoked, nothing when cancelled or refused.
    std::optional<int> PurgeUnusedRoles();

    // The users-and-roles report's rows: login users, with the filter only
    // those holding the role, sorted by last name and login name.
    QVector<ReportUserRow> reportRows(bool filter, const QString &role);

    data::Connection IB_Connection1;
    data::Transaction IB_Transaction1;
    data::SecurityService IBOSecurityService1;

private:
    int grantCount(const QString &role, const QString &loginName);
    void deleteOne(const QString &loginName);
    void showPasswordOnce(const QString &loginName, const QString &password);
    void record(const QString &text) { m_host.HandleError(text, 0); }

    AdminHost &m_host;
    UserEntryAsker &m_asker;
    data::Statement &m_userUpdate;
    QVector<TUserData> m_users;
};

} // namespace tivra::admin
