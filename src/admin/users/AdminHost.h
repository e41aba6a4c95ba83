#pragma once
// What the user manager needs from the main program, which it cannot
// include: the activity marker, new passwords, the alert e-mail, and the
// logon details form.
#include <QString>

#include <optional>

namespace tivra::admin {

class AdminHost
{
public:
    virtual ~AdminHost() = default;
    virtual void HandleError(const QString &ErrorMsg, int Error) = 0;
    virtual QString CreatePassword(int PasswordLength) = 0;
    // Sends the alert when alerts are on; true only when it went out.
    virtual bool EmailAlertUser(const QString &userEmail, const QString &FirstName, const QString &LastName,
                                const QString &UserName, const QString &mBody) = 0;
    virtual bool emailAlertsOn() const = 0;
    // Alerts are on and the installation knows a sender for them.
    virtual bool alertsCanBeSent() const = 0;
};

// Logon details as the user dialog hands them back (names by its reading rule).
struct UserEntry
{
    QString userName;  // without the login prefix
    QString password;  // as typed
    QString firstName;
    QString lastName;
    QString email;
    int group = 0;
};

class UserEntryAsker
{
public:
    virtual ~UserEntryAsker() = default;
    // The dialog with `initial` filled in; the name locked for an existing
    // user. Nothing when the operator cancelled.
    virtual std::optional<UserEntry> askUser(const QString &caption, const UserEntry &initial, bool existing) = 0;
};

} // namespace tivra::admin
