/*
 * Builds mailto links by percent-encoding each address, keeping only '@' literal, and the subject,
 * then joining the addresses with ';'.
 */
#include "ui/MailtoLink.h"

namespace tivra::ui {

QString percentEncoded(const QString &value, const QByteArray &keep)
{
    // Example: "a b;c@x" becomes "a%20b%3Bc@x", so a ';' in a value cannot split the address list.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

QString mailtoText(const QStringList &addresses, const QString &subject)
{
    QStringList to;
    for (const QString &a : addresses)
        to << percentEncoded(a, "@");
    QString text = QStringLiteral("mailto:") + to.join(QLatin1Char(';'));
    if (!subject.isEmpty())
        text += QStringLiteral("?subject=") + percentEncoded(subject);
    return text;
}

QUrl mailtoUrl(const QStringList &addresses, const QString &subject)
{
    // The encoded text is pure ASCII, so the Latin-1 conversion loses nothing.
    return QUrl::fromEncoded(mailtoText(addresses, subject).toLatin1(), QUrl::StrictMode);
}

} // namespace tivra::ui
