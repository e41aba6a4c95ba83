/*
 * Checks that text fits ISO8859_1 before converting it, and reports the first character that does
 * not fit by its code point.
 */
#include "data/fb/Latin1.h"

#include "data/fb/FbError.h"

namespace tivra::data {

QString firstNonLatin1(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF)
            continue;
        // A lone high surrogate, or a low surrogate on its own, is reported as that single unit.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        return pair ? text.mid(i, 2) : QString(c);
    }
    return {};
}

QByteArray toLatin1Checked(const QString &text)
{
    const QString shown = firstNonLatin1(text);
    if (shown.isEmpty())
        return text.toLatin1();
    const uint code = shown.size() == 2 ? QChar::surrogateToUcs4(shown.at(0), shown.at(1)) : shown.at(0).unicode();
    // The code point is printed in upper-case hex padded to four digits; for example 0x100 shows
    // as "0100".
    throw FbError(QStringLiteral("The character '%1' (U+%2) cannot be stored in the ISO8859_1 character set")
                      .arg(shown, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

} // namespace tivra::data
