#pragma once
// Users of the server's security database through the service manager:
// list one or all, add, modify, delete. Values travel as service parameters,
// never inside SQL text.
#include "data/fb/ServiceConnection.h"

#include <QString>
#include <QVector>

#include <optional>

namespace tivra::data {

struct SecurityUser
{
    QString userName;    // as stored: upper case
    QString firstName;
    QString middleName;  // the program keeps the user's e-mail address here
    QString lastName;
    int userId = 0;
    int groupId = 0;
    bool admin = false;  // holds RDB$ADMIN in the security database
};

// What to write for one user. Empty texts are not sent, so the stored value
// stays; a single blank " " overwrites it. An empty password keeps the
// password; a group id is only sent when given.
struct SecurityUserChange
{
    QString userName;
    QString password;
    QString firstName;
    QString middleName;
    QString lastName;
    std::optional<int> groupId;
};

class SecurityService : public ServiceConnection
{
public:
    // Every operation activates the service when it is not active yet and
    // throws FbError with the server's text when the server refuses.
    QVector<SecurityUser> displayUsers();
    // The named user (case does not matter), or nothing when there is none.
    std::optional<SecurityUser> displayUser(const QString &userName);
    void addUser(const SecurityUserChange &user);
    void modifyUser(const SecurityUserChange &user);
    void deleteUser(const QString &userName);

private:
    QVector<SecurityUser> fetchUsers(const QString &userName);
    void writeUser(unsigned char action, const SecurityUserChange &user);
};

} // namespace tivra::data
