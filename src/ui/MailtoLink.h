#pragma once
// The mailto: links every window opens. Every value is percent-encoded, so
// a name or address read from an imported file can never end the address
// list or add header fields to the mail.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tivra::ui {

// "mailto:" + the addresses joined by ";" + "?subject=" + subject (no
// "?subject=" when the subject is empty). An empty address keeps its empty entry.
QString mailtoText(const QStringList &addresses, const QString &subject = {});
QUrl mailtoUrl(const QStringList &addresses, const QString &subject = {});

// A value as one encoded piece of a link's query or path.
QString percentEncoded(const QString &value, const QByteArray &keep = {});

} // namespace tivra::ui
