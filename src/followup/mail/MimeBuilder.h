#pragma once
// Turns a MailMessage into the complete RFC 5322 / MIME text that goes over
// SMTP: CRLF line ends, no line over 998 characters, 8-bit free.
#include "followup/mail/MailMessage.h"

#include <QByteArray>
#include <QDateTime>

namespace tivra::followup {

class MimeBuilder {
public:
    // Throws MailError when an attachment cannot be read or a part names a
    // parent that is not a multipart container.
    static QByteArray build(const MailMessage& message,
                            const QDateTime& date = QDateTime::currentDateTime());

    // Building blocks, public for their own tests.
    static QByteArray dateHeader(const QDateTime& date);            // "Sat, 12 Dec 2026 14:05:00 +0100"
    static QByteArray encodeWords(const QString& text);             // RFC 2047 when not plain ASCII
    static QByteArray formatAddress(const MailAddress& address);
    static QByteArray quotedPrintable(const QByteArray& text);      // line breaks become CRLF
    // The bytes of text in the wanted character set, or UTF-8 when that set
    // cannot carry it; charSet receives the set used.
    static QByteArray encodeText(const QString& text, const QString& wanted, QString* charSet);
};

} // namespace tivra::followup
