#pragma once
// The mailto: links of "Email Member" and "Email Group": the program's one
// encoder (ui/MailtoLink.h) with the register's subject.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tivra::app {

// "mailto:" + the addresses joined by ";" + "?subject=Pace of Play - " +
// description + ", " + date. An empty address keeps its empty entry.
QString playerMailtoText(const QStringList &addresses, const QString &description, const QString &date);
QUrl playerMailtoUrl(const QStringList &addresses, const QString &description, const QString &date);

} // namespace tivra::app
