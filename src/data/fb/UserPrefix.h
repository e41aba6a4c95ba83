#pragma once
// Database login names carry a fixed prefix in front of what the user types;
// "SYSDBA" and "PUBLIC" are exempt, and screens show the name without it.
#include <QString>

namespace tivra::data {

inline const QString defaultUserPrefix = QStringLiteral("0P0");

// The name to log in with: trimmed, upper case, prefix in front (once).
QString addUserPrefix(const QString &typedName, const QString &prefix = defaultUserPrefix);
// The name to show: the prefix taken off when present.
QString stripUserPrefix(const QString &loginName, const QString &prefix = defaultUserPrefix);

} // namespace tivra::data
