#pragma once
// The look the club's charts share: shaded panel and back wall, Verdana
// texts with a bold title, dark axes with grey grid lines, legend below.
#include <QColor>

QT_BEGIN_NAMESPACE
class QAbstractAxis;
class QChart;
class QXYSeries;
QT_END_NAMESPACE

namespace tivra::reports::chartstyle {

inline const QColor lightGrey(234, 234, 234);
inline const QColor axisLine(64, 64, 64);
inline const QColor gridLine(169, 169, 169);

// `titlePixels` > 0 sets the title's height in pixels.
void applyChartLook(QChart &chart, int titlePixels = 0);
void applyAxisLook(QAbstractAxis &axis);
// A line `width` pixels wide with square points.
void squarePointLine(QXYSeries &series, const QColor &colour, int width, int pointSize);
// The colour with the given transparency in percent.
QColor transparent(QColor colour, int percent);

} // namespace tivra::reports::chartstyle
