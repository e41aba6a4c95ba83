/*
 * Adds a login prefix to typed user names and strips it for display, leaving SYSDBA and PUBLIC
 * untouched in any case.
 */
#include "data/fb/UserPrefix.h"

namespace tivra::data {

namespace {

bool isExempt(const QString &name)
{
    return name.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString addUserPrefix(const QString &typedName, const QString &prefix)
{
    const QString name = typedName.trimmed().toUpper();
    if (name.isEmpty() || prefix.isEmpty() || isExempt(name))
        return name;
    // A name already starting with the prefix keeps it, so " clerk " and "t_clerk" with prefix
    // "t_" both give "T_CLERK".
    if (name.startsWith(prefix, Qt::CaseInsensitive))
        return name;
    return prefix.toUpper() + name;
}

QString stripUserPrefix(const QString &loginName, const QString &prefix)
{
    // No trimming or case change here: "T_CLERK" with prefix "t_" gives "CLERK".
    if (prefix.isEmpty() || isExempt(loginName) || !loginName.startsWith(prefix, Qt::CaseInsensitive))
        return loginName;
    return loginName.mid(prefix.size());
}

} // namespace tivra::data
