#pragma once
// The program's rule for acceptable logon details, without the form: a
// password without blanks that matches its confirmation and, while e-mail
// alerts are on, an e-mail address somewhere in the e-mail text.
#include <QString>

namespace tivra::admin {

// The last well-formed address in the text, or the empty string.
QString ExtractEmail(const QString &text);

// How the dialog reads a name or e-mail edit: empty reads as " " (so that
// the security service overwrites the stored value), anything else without
// its leading blanks.
QString readNameField(const QString &text);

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
