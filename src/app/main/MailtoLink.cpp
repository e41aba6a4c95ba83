/*
 * Both functions build the same subject and pass it, with the addresses, to the shared ui encoder:
 * one returns it as text, the other as a QUrl.
 */
#include "app/main/MailtoLink.h"

#include "ui/MailtoLink.h"

namespace tivra::app {

namespace {
QString subject(const QString &description, const QString &date)
{
    // Example: description "Club Cup" and date "Saturday" give "Pace of Play - Club Cup,
    // Saturday". Empty parts keep their separators.
    return QStringLiteral("Pace of Play - ") + description + QStringLiteral(", ") + date;
}
} // namespace

QString playerMailtoText(const QStringList &addresses, const QString &description, const QString &date)
{
    return ui::mailtoText(addresses, subject(description, date));
}

QUrl playerMailtoUrl(const QStringList &addresses, const QString &description, const QString &date)
{
    return ui::mailtoUrl(addresses, subject(description, date));
}

} // namespace tivra::app
