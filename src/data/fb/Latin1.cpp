#include "data/fb/Latin1.h"

#include "data/fb/FbError.h"

namespace tivra::data {

QByteArray toLatin1Checked(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF)
            continue;
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString shown = pair ? text.mid(i, 2) : QString(c);
        const uint code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        throw FbError(QStringLiteral("The character '%1' (U+%2) cannot be stored in the ISO8859_1 character set")
                          .arg(shown, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    return text.toLatin1();
}

} // namespace tivra::data
