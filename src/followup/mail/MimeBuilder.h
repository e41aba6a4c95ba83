#pragma once
// Turns a MailMessage into the complete RFC 5322 / MIME text that goes over
// SMTP: CRLF line ends, no line over 998 characters, 8-bit free. Every text
// arrives whole: names and subjects beyond ASCII as encoded words, HTML in
// the wanted character set with character references, other text in it or,
// when it cannot carry the text, in UTF-8.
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
    // HTML in the wanted character set: each character the set lacks (’ € –
    // in iso-8859-1) as a character reference, so the set the HTML declares
    // in its head and its part stays true and nothing of it is lost.
    static QString htmlInCharSet(const QString& html, const QString& wanted);
};

} // namespace tivra::followup
