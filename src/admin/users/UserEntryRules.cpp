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
    if (text.isEmpty())
        return QStringLiteral(" ");
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

UserEntryCheck checkUserEntries(const QString &password, const QString &confirmation, const QString &email,
                                bool emailAlerts)
{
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
