/*
 * Converts between QString and Windows-1252 bytes and names characters the encoding cannot hold.
 * One 32-entry table covers bytes 0x80 to 0x9F; every other byte equals its code point, so both
 * directions are plain arithmetic outside that range.
 */
#include "data/fb/WindowsText.h"

#include "data/fb/ColumnText.h"

#include <array>

namespace tivra::data {

namespace {

// Characters of the bytes 0x80-0x9F; an unassigned code reads as itself.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of a character, or -1 when Windows-1252 has none.
int byteOf(char32_t c)
{
    // Characters above U+00FF that are not in the table return -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c)
            return int(0x80 + i);
    return -1;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

bool isWindows1252(char32_t character) { return byteOf(character) >= 0; }

QString firstNotWindows1252(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is reported whole, since no character above U+FFFF has a byte.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            return text.mid(i, 2);
        if (!isWindows1252(c.unicode()))
            return QString(c);
    }
    return {};
}

QString describeCharacter(const QString &character)
{
    // The code point is rebuilt from a surrogate pair; "é" gives "'é' (U+00E9)", padded to four
    // hex digits, and an empty string gives U+0000.
    const uint code = character.size() == 2 && character.at(0).isHighSurrogate()
                          ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                          : (character.isEmpty() ? 0u : character.at(0).unicode());
    return QStringLiteral("'%1' (U+%2)")
        .arg(character, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Works per UTF-16 unit, so a surrogate fails byteOf and throws, naming the first refused
        // character from this point on.
        const int b = byteOf(text.at(i).unicode());
        if (b < 0)
            throw TextRefused::character(firstNotWindows1252(text.mid(i)), QString());
        bytes[i] = char(b);
    }
    return bytes;
}

QString upperLikeDatabase(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        const char16_t u = c.unicode();
        // Only a to z and U+00E0 to U+00FE without U+00F7 move down by 0x20, e.g. é becomes É;
        // U+00FF stays.
        if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = QChar(char16_t(u - 0x20));
    }
    return upper;
}

} // namespace tivra::data
