#pragma once
// Text crosses the connection as ISO8859_1. A character outside it is an
// error the caller sees, never a silent '?'.
#include <QByteArray>
#include <QString>

namespace tivra::data {

// The first character ISO8859_1 cannot hold (a surrogate pair whole), or
// the empty string when the text fits.
QString firstNonLatin1(const QString &text);
// Throws FbError naming the first character that Latin-1 cannot hold.
QByteArray toLatin1Checked(const QString &text);
inline QString fromLatin1(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
inline QString fromLatin1(const char *data, int length) { return QString::fromLatin1(data, length); }

} // namespace tivra::data
