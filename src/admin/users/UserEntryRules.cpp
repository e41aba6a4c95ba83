/*
 * Validates what the administrator types for a user before it reaches the server. checkUserName
 * and checkUserEntries return the first rule that fails as an enum value, and userNameMessage and
 * userEntryMessage turn that value into the text shown. The checks run in a fixed order, so a name
 * with both a space and a bad character reports the space. ExtractEmail and readNameField
 * normalise single fields.
 */
#include "admin/users/UserEntryRules.h"

#include <QRegularExpression>

namespace tivra::admin {

QString ExtractEmail(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("[_a-zA-Z\\d\\-\\.]+@[_a-zA-Z\\d\\-]+(\\.[_a-zA-Z\\d\\-]+)+"));
    QString last;
    for (auto it = address.globalMatch(text); it.hasNext();)
        last = it.next().captured(0);
    return last;
}

QString readNameField(const QString &text)
{
    // An empty field becomes a single blank; otherwise leading blanks are removed and trailing
    // ones kept.
    if (text.isEmpty())
        return QStringLiteral(" ");
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

namespace {

// A character the server cannot keep in a name as typed, or the empty string.
QString badNameCharacter(const QString &userName)
{
    // Login names are the security database's, not the club's text: the
    // server keeps ISO 8859-1 letters in them and nothing beyond.
    for (qsizetype i = 0; i < userName.size(); ++i) {
        const QChar c = userName.at(i);
        // A surrogate pair is returned as both halves, so the message shows the whole character.
        if (c.isHighSurrogate() && i + 1 < userName.size())
            return userName.mid(i, 2);
        // Anything above U+00FF fails, and so does a control character.
        if (c.unicode() > 0xFF || c.category() == QChar::Other_Control)
            return QString(c);
    }
    return {};
}

// The bytes left for the short name once the prefix's UTF-8 bytes are taken from maxLoginBytes;
// the three-byte prefix "0P0" leaves maxLoginBytes minus 3.
int nameBytesLeft(const QString &loginPrefix) { return maxLoginBytes - int(loginPrefix.toUtf8().size()); }

} // namespace

UserNameCheck checkUserName(const QString &userName, const QString &loginPrefix)
{
    if (userName.isEmpty())
        return UserNameCheck::Empty;
    for (const QChar c : userName)
        if (c.isSpace())
            return UserNameCheck::HasBlank;
    if (!badNameCharacter(userName).isEmpty())
        return UserNameCheck::BadCharacter;
    // Length is counted in UTF-8 bytes, so an accented Latin-1 letter takes two. Only ISO 8859-1
    // text reaches this check.
    if (userName.toUtf8().size() > nameBytesLeft(loginPrefix))
        return UserNameCheck::TooLong;
    return UserNameCheck::Accepted;
}

QString userNameMessage(UserNameCheck check, const QString &userName, const QString &loginPrefix)
{
    switch (check) {
    case UserNameCheck::Empty:
        return QStringLiteral("User name can't be empty!");
    case UserNameCheck::HasBlank:
        return QStringLiteral("User name can't contain spaces!");
    case UserNameCheck::BadCharacter: {
        const QString c = badNameCharacter(userName);
        // A control character is shown as its code point, so U+0001 prints as "U+0001"; anything
        // else is shown in quotes.
        const QString shown = c.at(0).category() == QChar::Other_Control
                                  ? QStringLiteral("U+%1").arg(c.at(0).unicode(), 4, 16, QLatin1Char('0')).toUpper()
                                  : QLatin1Char('"') + c + QLatin1Char('"');
        return QStringLiteral("User name can't contain %1: only Western European (ISO 8859-1) characters are "
                              "allowed!")
            .arg(shown);
    }
    case UserNameCheck::TooLong:
        return QStringLiteral("User name can't be longer than %1 characters (an accented letter counts as two)!")
            .arg(nameBytesLeft(loginPrefix));
    case UserNameCheck::Accepted:
        break;
    }
    return {};
}

UserEntryCheck checkUserEntries(const QString &password, const QString &confirmation, const QString &email,
                                bool emailAlerts)
{
    // A blank in the password is reported before a mismatch. The e-mail is required only when
    // alerts are on, and any text containing one address passes.
    if (password.contains(QLatin1Char(' ')))
        return UserEntryCheck::PasswordHasBlank;
    if (password != confirmation)
        return UserEntryCheck::ConfirmDiffers;
    if (emailAlerts && ExtractEmail(email).isEmpty())
        return UserEntryCheck::EmailMissing;
    return UserEntryCheck::Accepted;
}

QString userEntryMessage(UserEntryCheck check)
{
    switch (check) {
    case UserEntryCheck::PasswordHasBlank:
        return QStringLiteral("User password can't contain spaces!");
    case UserEntryCheck::ConfirmDiffers:
        return QStringLiteral("Error password confirmation!");
    case UserEntryCheck::EmailMissing:
        return QStringLiteral("Users must have a valid email address!");
    case UserEntryCheck::Accepted:
        break;
    }
    return {};
}

} // namespace tivra::admin
