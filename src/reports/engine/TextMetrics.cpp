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
    // Every text is drawn letter by letter, never as ligatures, so a PDF's
    // text is found and copied as typed.
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    // The Tahoma-metric bold face carries the regular letters' outlines on
    // bold widths: printed, it reads as spaced-out regular type. Its regular
    // face emboldened prints as bold (also in a PDF, where it stays text).
    if (f.bold() && f.family() == QLatin1String("Tahoma"))
        f.setStyleName(QStringLiteral("Regular"));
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
