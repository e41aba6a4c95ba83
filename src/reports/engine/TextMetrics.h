#pragma once
// Fonts for drawing in millimetre space. Painters used by the writers are
// scaled so that one unit is 1/100 mm; fonts are then sized in those units so
// that a 9-point text is as big on screen, paper and PDF, and measures alike.
#include <QFont>
#include <QSizeF>
#include <QString>

namespace tivra::reports {

constexpr double kUnitsPerMm = 100.0;
constexpr double kMmPerPoint = 25.4 / 72.0;

QFont unitFont(const QFont &font);
// Size of a text in millimetres; wrapped to `widthMm` when that is above 0.
QSizeF textSizeMm(const QString &text, const QFont &font, double widthMm = 0);

} // namespace tivra::reports
