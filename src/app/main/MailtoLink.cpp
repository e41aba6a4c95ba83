#include "app/main/MailtoLink.h"

namespace tivra::app {

namespace {
QString encoded(const QString &value, const QByteArray &keep = {})
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}
} // namespace

QString playerMailtoText(const QStringList &addresses, const QString &description, const QString &date)
{
    QStringList to;
    for (const QString &a : addresses)
        to << encoded(a, "@");
    return QStringLiteral("mailto:") + to.join(QLatin1Char(';')) + QStringLiteral("?subject=")
           + encoded(QStringLiteral("Pace of Play - ") + description + QStringLiteral(", ") + date);
}

QUrl playerMailtoUrl(const QStringList &addresses, const QString &description, const QString &date)
{
    return QUrl::fromEncoded(playerMailtoText(addresses, description, date).toLatin1(), QUrl::StrictMode);
}

} // namespace tivra::app
