/*
 * Turns "R, G, B" text into a 0x00BBGGRR number, and such a number back into a QColor. Parsing
 * throws std::invalid_argument when any part is missing or not a whole number.
 */
#include "app/about/LinkColours.h"

#include <stdexcept>

namespace tivra::app {

namespace {

int wholeNumber(const QString &part)
{
    bool ok = false;
    // Trims the part first, so blanks before or after each number are allowed.
    const int value = part.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(("'" + part.toStdString() + "' is not a valid integer value"));
    return value;
}

} // namespace

unsigned ParseRgbTriple(const QString &text)
{
    // Splits at the first comma, then splits the rest at its next comma. A third comma makes the
    // blue part fail to parse.
    const int first = text.indexOf(QLatin1Char(','));
    if (first < 0)
        throw std::invalid_argument(("'" + text.toStdString() + "' is not a valid integer value"));
    const int r = wholeNumber(text.left(first));
    const QString rest = text.mid(first + 1).trimmed();
    const int second = rest.indexOf(QLatin1Char(','));
    if (second < 0)
        throw std::invalid_argument(("'" + rest.toStdString() + "' is not a valid integer value"));
    const int g = wholeNumber(rest.left(second));
    const int b = wholeNumber(rest.mid(second + 1));
    // Each part wraps modulo 256: 256 gives 0 and -1 gives 255. For example, "255, 128, 0" gives
    // 255 + 256*128 = 33023 (0x0080FF).
    auto byte = [](int v) { return static_cast<unsigned>(v) & 0xFFu; };
    return byte(r) + 256u * byte(g) + 65536u * byte(b);
}

QColor colourOfBgr(unsigned bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace tivra::app
