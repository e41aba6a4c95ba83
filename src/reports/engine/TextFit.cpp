/*
 * Fits one line into a width by shrinking the font and, failing that, shortening the text at 6
 * points, and reports how far the smaller text must drop to keep its neighbours' baseline.
 */
#include "reports/engine/TextFit.h"

#include "reports/engine/TextMetrics.h"

#include <QFontMetricsF>

#include <algorithm>

namespace tivra::reports {

namespace {

// Measured as it is drawn: trailing blanks show nothing.
double shownWidth(const QString &text, const QFont &font)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return textSizeMm(text.left(end), font).width();
}

double ascentMm(const QFont &font) { return QFontMetricsF(unitFont(font)).ascent() / kUnitsPerMm; }

FittedText smaller(const QString &text, const QFont &original, const QFont &font)
{
    return {text, font, ascentMm(original) - ascentMm(font)};
}

} // namespace

FittedText fitText(const QString &text, const QFont &font, double widthMm, int keptEnd)
{
    FittedText fitted{text, font};
    if (widthMm <= 0 || text.isEmpty() || shownWidth(text, font) <= widthMm)
        return fitted;
    // A pixel-sized font has no point size and counts as 9 points; from 9 the loop tries 8.5, 8
    // and so on down to 6, and a font already at 6 or less skips it.
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    while (points > kSmallestFitPoints) {
        points = std::max(kSmallestFitPoints, points - 0.5);
        fitted.font.setPointSizeF(points);
        if (shownWidth(text, fitted.font) <= widthMm)
            return smaller(text, font, fitted.font);
    }
    const qsizetype kept = std::clamp<qsizetype>(keptEnd, 0, text.size());
    const QString tail = QChar(0x2026) + text.right(kept);
    QString body = text.left(text.size() - kept);
    // Chops one character at a time, plus any blanks left at the end, until body, ellipsis and
    // kept end fit; the body may run empty, leaving only the tail.
    while (!body.isEmpty()) {
        body.chop(1);
        while (body.endsWith(QLatin1Char(' ')))
            body.chop(1);
        if (shownWidth(body + tail, fitted.font) <= widthMm)
            break;
    }
    return smaller(body + tail, font, fitted.font);
}

} // namespace tivra::reports
