#include "reports/engine/TextMetrics.h"

#include <QFontMetricsF>

#include <cmath>

namespace tivra::reports {

QFont unitFont(const QFont &font)
{
    QFont f = font;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    f.setPixelSize(std::max(1, int(std::lround(points * kMmPerPoint * kUnitsPerMm))));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QSizeF textSizeMm(const QString &text, const QFont &font, double widthMm)
{
    const QFontMetricsF metrics(unitFont(font));
    if (widthMm > 0) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, widthMm * kUnitsPerMm, 1e9),
                                                Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        return box.size() / kUnitsPerMm;
    }
    const QRectF box = metrics.boundingRect(QRectF(0, 0, 1e9, 1e9), Qt::AlignLeft | Qt::AlignTop, text);
    return box.size() / kUnitsPerMm;
}

} // namespace tivra::reports
