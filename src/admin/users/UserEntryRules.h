#pragma once
// The program's rule for acceptable logon details, without the form: a new
// user's name that the server's user management takes as typed, a password
// without blanks that matches its confirmation and, while e-mail alerts are
// on, an e-mail address somewhere in the e-mail text.
#include <QString>

namespace tivra::admin {

// The last well-formed address in the text, or the empty string.
QString ExtractEmail(const QString &text);

// How the dialog reads a name or e-mail edit: empty reads as " " (so that
// the security service overwrites the stored value), anything else without
// its leading blanks.
QString readNameField(const QString &text);

// What the server's user management does with a name it cannot take as
// typed is worse than a refusal: it cuts the name at a blank and makes a
// different login, a character outside the club database's ISO 8859-1 makes
// a login that cannot connect or hold a role, and a login over Firebird's
// 31 bytes (UTF-8, the login prefix counted) is refused on add and stops the
// server on a look-up.
enum class UserNameCheck {
    Accepted,
    Empty,        // "User name can't be empty!"
    HasBlank,     // "User name can't contain spaces!"
    BadCharacter, // a character outside ISO 8859-1, or a control character
    TooLong,      // more bytes than the login leaves after the prefix
};

constexpr int maxLoginBytes = 31;

UserNameCheck checkUserName(const QString &userName, const QString &loginPrefix);
// The message of a failed check, naming the rule; empty for Accepted.
QString userNameMessage(UserNameCheck check, const QString &userName, const QString &loginPrefix);

enum class UserEntryCheck {
    Accepted,
    PasswordHasBlank,  // "User password can't contain spaces!" - the dialog ends as cancelled
    ConfirmDiffers,    // "Error password confirmation!" - shown again
    EmailMissing,      // "Users must have a valid email address!" - shown again
};

UserEntryCheck checkUserEntries(const QString &password, const QString &confirmation, const QString &email,
                                bool emailAlerts);
// The message of a failed check; empty for Accepted.
QString userEntryMessage(UserEntryCheck check);

} // namespace tivra::admin
