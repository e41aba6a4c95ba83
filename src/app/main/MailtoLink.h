#pragma once
// The mailto: links of "Email Member" and "Email Group". Every value is
// percent-encoded, so a name or address read from an imported file can never
// end the address list or add header fields to the mail.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tivra::app {

// "mailto:" + the addresses joined by ";" + "?subject=Pace of Play - " +
// description + ", " + date. An empty address keeps its empty entry.
QString playerMailtoText(const QStringList &addresses, const QString &description, const QString &date);
QUrl playerMailtoUrl(const QStringList &addresses, const QString &description, const QString &date);

} // namespace tivra::app
