/*
 * Turns security-service users into the user list and its captions, and builds the alert bodies
 * and the access and quoting helpers of the user manager. loginUsers keeps the users whose names
 * begin with the login prefix, copies each into a TUserData with the middle name as its e-mail,
 * and sorts them by userListCaption. captionShortName takes a caption back to the short login
 * name. The two body builders join IDS texts with the given names, server and password into HTML.
 */
#include "admin/users/UserListRules.h"

#include "admin/users/UserTexts.h"

#include <algorithm>

namespace tivra::admin {

// A name field stored as one blank adds nothing to a caption.
bool isBlankName(const QString &value) { return value.isEmpty() || value == QLatin1String(" "); }

QString userListCaption(const TUserData &u, const QString &loginPrefix)
{
    // Strips the prefix by its length without checking it, and keeps at most 32 characters: with
    // prefix "AB", "ABJSMITH" gives "JSMITH".
    QString caption = u.uUserName.mid(loginPrefix.size(), 32);
    QString description;
    // Names take precedence over the e-mail; with only a first name, the description is that name
    // alone.
    if (!isBlankName(u.uLastName) || !isBlankName(u.uFirstName)) {
        if (!isBlankName(u.uLastName))
            description = u.uLastName + QStringLiteral(", ");
        if (!isBlankName(u.uFirstName))
            description += u.uFirstName;
    } else if (!isBlankName(u.uEmail)) {
        description = u.uEmail;
    }
    if (!description.isEmpty())
        caption += QStringLiteral(" : ") + description;
    return caption;
}

QString captionShortName(const QString &caption)
{
    const int at = caption.indexOf(QStringLiteral(" : "));
    return at < 0 ? caption : caption.left(at);
}

QVector<TUserData> loginUsers(const QVector<data::SecurityUser> &users, const QString &loginPrefix)
{
    QVector<TUserData> list;
    for (const data::SecurityUser &u : users) {
        if (!u.userName.startsWith(loginPrefix))
            continue;
        list.append({u.userName, u.firstName, u.lastName, u.middleName, u.groupId});
    }
    // The sort is stable, so users with equal captions keep the service's order. QString's <
    // compares code units, so upper-case letters sort before lower-case ones.
    std::stable_sort(list.begin(), list.end(), [&](const TUserData &a, const TUserData &b) {
        return userListCaption(a, loginPrefix) < userListCaption(b, loginPrefix);
    });
    return list;
}

QString newUserBody(const QString &firstName, const QString &lastName, const QString &shortName,
                    const QString &server, const QString &password)
{
    return IDS(1) + firstName + QLatin1Char(' ') + lastName + QStringLiteral(",<br>") + IDS(53)
           + QStringLiteral(": <b>") + shortName + QStringLiteral("</b> ") + IDS(54) + server
           + QStringLiteral("<br>") + IDS(55) + QStringLiteral(" <b>") + password + QStringLiteral("</b>.</p>")
           + QStringLiteral("<p>") + IDS(6) + QStringLiteral("<br>") + IDS(7);
}

QString detailsUpdatedBody(const QString &firstName, const QString &lastName, const QString &loginName,
                           const QString &server, const QString &password)
{
    QString body = IDS(1) + firstName + QLatin1Char(' ') + lastName + QStringLiteral(",<br>") + IDS(2)
                   + QStringLiteral(" <b>") + loginName + QStringLiteral("</b> ") + IDS(3) + server;
    // An empty password means no reset: the body ends with IDS(8) in place of the temporary
    // password and its warning.
    if (!password.isEmpty())
        body += QStringLiteral("<br>") + IDS(4) + QStringLiteral(" <b>") + password + QStringLiteral("</b>.</p>")
                + QStringLiteral("<p>") + IDS(6) + QStringLiteral("<br>") + IDS(7);
    else
        body += QStringLiteral("<br>") + IDS(8) + QStringLiteral("</p>");
    return body;
}

bool mayManageUsers(const QString &userName, const QString &role)
{
    // Both comparisons ignore case, so "sysdba" or "rdb$admin" also qualify.
    return userName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0
           || role.compare(QLatin1String("RDB$ADMIN"), Qt::CaseInsensitive) == 0;
}

QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    // Quotes are doubled before the name is wrapped: my"role becomes "my""role".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace tivra::admin
