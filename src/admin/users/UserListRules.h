#pragma once
// How login users are shown and written about: the list's captions and
// filter, and the alert bodies. Login users are security-database users
// whose names begin with the login prefix; the prefix is never shown.
#include "data/fb/SecurityService.h"

#include <QString>
#include <QVector>

namespace tivra::admin {

struct TUserData
{
    QString uUserName;  // the full login name, prefix included
    QString uFirstName;
    QString uLastName;
    QString uEmail;     // the security database's middle name
    int uGroupID = 0;
};

// A name field of one blank counts as empty.
bool isBlankName(const QString &value);

// "JSMITH : Smith, John", "JSMITH : jo@club.test", or "JSMITH".
QString userListCaption(const TUserData &user, const QString &loginPrefix);
// The caption up to " : ", the short login name.
QString captionShortName(const QString &caption);

// The login users among all users, sorted by caption.
QVector<TUserData> loginUsers(const QVector<data::SecurityUser> &users, const QString &loginPrefix);

// The new-user body.
QString newUserBody(const QString &firstName, const QString &lastName, const QString &shortName,
                    const QString &server, const QString &password);
// The details-updated body; an empty password gives the no-change ending.
QString detailsUpdatedBody(const QString &firstName, const QString &lastName, const QString &loginName,
                           const QString &server, const QString &password);

// Only SYSDBA or a login under the role RDB$ADMIN manages users.
bool mayManageUsers(const QString &userName, const QString &role);

// An identifier in double quotes, a quote inside it doubled.
QString quotedIdentifier(const QString &name);

} // namespace tivra::admin
