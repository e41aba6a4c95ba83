#include "reports/charts/BarLabelBoxes.h"

#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tivra::reports {

namespace {

QSizeF textSize(const QString &text, const QFont &font)
{
    // Measured as the item that draws it measures itself.
    QGraphicsSimpleTextItem probe(text);
    probe.setFont(font);
    return probe.boundingRect().size();
}

QString fitLines(const QString &text, const QString &keptEnding, const QFont &font, double maxWidth)
{
    const QFontMetricsF metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (textSize(line, font).width() <= maxWidth)
            continue;
        const bool kept = i == lines.size() - 1 && !keptEnding.isEmpty() && line.endsWith(keptEnding);
        const QString ending = kept ? keptEnding : QString();
        const QString head = line.left(line.size() - ending.size());
        if (head.size() <= kWholeChars)
            continue;
        // What is cut keeps at least a round's time of room.
        const double room = std::max(maxWidth - textSize(ending, font).width(),
                                     textSize(QStringLiteral("00:00"), font).width());
        line = metrics.elidedText(head, Qt::ElideRight, room - 1) + ending;
    }
    return lines.join(QLatin1Char('\n'));
}

bool clear(const QRectF &box, const QVector<QRectF> &placed)
{
    const QRectF spaced = box.adjusted(-1, -1, 1, 1);
    for (const QRectF &other : placed)
        if (!other.isNull() && spaced.intersects(other))
            return false;
    return true;
}

// The nearest spot to the one wanted, moving the box only up or down.
std::optional<QRectF> place(const QRectF &wanted, const QRectF &region, const QVector<QRectF> &placed)
{
    const double lowest = region.bottom() - wanted.height();
    if (lowest < region.top())
        return std::nullopt;
    const double y0 = std::clamp(wanted.top(), region.top(), lowest);
    QVector<double> tops{y0, region.top(), lowest};
    for (const QRectF &other : placed) {
        if (other.isNull() || other.right() + 1 < wanted.left() || other.left() - 1 > wanted.right())
            continue;
        tops << other.top() - 2 - wanted.height() << other.bottom() + 2;
    }
    std::sort(tops.begin(), tops.end(), [y0](double a, double b) { return std::abs(a - y0) < std::abs(b - y0); });
    for (double y : tops) {
        if (y < region.top() || y > lowest)
            continue;
        QRectF box = wanted;
        box.moveTop(y);
        if (clear(box, placed))
            return box;
    }
    return std::nullopt;
}

int pixelSizeOf(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
}

// In lanes, every other box starts from the top of the region and the others
// from its bottom, so that neighbours too long to stand over their own bars
// share the height.
BarLabelLayout attempt(const QVector<BarLabel> &bars, const QRectF &region, const QFont &font, bool upright,
                       double maxLength, bool lanes = false)
{
    BarLabelLayout layout;
    layout.font = font;
    layout.upright = upright;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const BarLabel &bar = bars[i];
        if (bar.text.trimmed().isEmpty()) {
            layout.boxes << QRectF();
            layout.texts << QString();
            continue;
        }
        const QString text = fitLines(bar.text, bar.keptEnding, font, maxLength - 2 * kBoxPadding);
        const QSizeF s = textSize(text, font);
        const QSizeF box = upright ? QSizeF(s.height() + 2 * kBoxPadding, s.width() + 2 * kBoxPadding)
                                   : QSizeF(s.width() + 2 * kBoxPadding, s.height() + 2 * kBoxPadding);
        const double left = std::clamp(bar.x - box.width() / 2, region.left(), region.right() - box.width());
        const double top = !lanes ? bar.top - 3 - box.height()
                           : i % 2 == 0 ? region.top()
                                        : region.bottom() - box.height();
        const QRectF wanted(QPointF(left, top), box);
        const auto spot = place(wanted, region, layout.boxes);
        if (!spot) {
            layout.overlapFree = false;
            QRectF fallback = wanted;
            fallback.moveTop(std::clamp(wanted.top(), region.top(), std::max(region.top(), region.bottom() - box.height())));
            layout.boxes << fallback;
        } else {
            layout.boxes << *spot;
        }
        layout.texts << text;
    }
    return layout;
}

} // namespace

BarLabelLayout layoutBarLabels(const QVector<BarLabel> &bars, double pitch, const QRectF &region, const QFont &base,
                               int minPixels)
{
    const int basePixels = pixelSizeOf(base);
    QFont font = base;
    font.setPixelSize(basePixels);
    // Side by side only where the round's time fits its bar's slot.
    if (textSize(QStringLiteral("00:00"), font).width() + 2 * kBoxPadding + 2 <= pitch) {
        const double length = std::max(20.0, std::min(pitch - 2, 140.0));
        BarLabelLayout side = attempt(bars, region, font, false, length);
        // A label kept whole but wider than its slot is turned instead.
        const bool inSlots = std::all_of(side.boxes.begin(), side.boxes.end(),
                                         [length](const QRectF &box) { return box.width() <= length + 0.5; });
        if (side.overlapFree && inSlots)
            return side;
    }
    // Upright boxes run up the plot; where they crowd, their long comments
    // are cut shorter, then the boxes stand in lanes, before the face gets
    // smaller. The round's time itself (five characters) always fits.
    BarLabelLayout last;
    for (int pixels = basePixels; pixels >= std::min(minPixels, basePixels); --pixels) {
        font.setPixelSize(pixels);
        const double time = textSize(QStringLiteral("00:00"), font).width() + 2 * kBoxPadding + 1;
        for (bool lanes : {false, true})
            for (double share : {0.5, 0.35, 0.25}) {
                last = attempt(bars, region, font, true, std::max(time, std::min(region.height() * share, 100.0)),
                               lanes);
                if (last.overlapFree)
                    return last;
            }
    }
    return last;
}

} // namespace tivra::reports
