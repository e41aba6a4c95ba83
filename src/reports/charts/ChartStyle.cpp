/*
 * Sets the shared chart look on Qt Charts objects. The chart and its plot area get the same
 * grey-to-white shading, texts are Verdana, axes get dark lines with grey grids, and line series
 * get solid square points. Each function only sets properties, so the caller decides the order,
 * and a later setting of the same property wins.
 */
#include "reports/charts/ChartStyle.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QXYSeries>

namespace tivra::reports::chartstyle {

namespace {

QBrush shade()
{
    // Light grey at the bottom to white at the top, in item coordinates.
    QLinearGradient g(QPointF(0, 1), QPointF(0, 0));
    // ObjectMode measures the 0..1 coordinates against each item's own bounds, so one brush shades
    // both the whole chart and the smaller plot area from bottom to top.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, lightGrey);
    g.setColorAt(1, Qt::white);
    return QBrush(g);
}

} // namespace

void applyChartLook(QChart &chart, int titlePixels)
{
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundBrush(shade());
    chart.setPlotAreaBackgroundBrush(shade());
    chart.setPlotAreaBackgroundVisible(true);
    chart.setBackgroundRoundness(0);
    QFont title(QStringLiteral("Verdana"));
    title.setBold(true);
    // Zero or a negative value leaves the title at the font's default size.
    if (titlePixels > 0)
        title.setPixelSize(titlePixels);
    chart.setTitleFont(title);
    chart.legend()->setAlignment(Qt::AlignBottom);
    chart.legend()->setFont(QFont(QStringLiteral("Verdana"), 8));
    chart.legend()->setVisible(true);
}

void applyAxisLook(QAbstractAxis &axis)
{
    axis.setLinePen(QPen(axisLine, 1));
    axis.setGridLinePen(QPen(gridLine, 1));
    axis.setLabelsFont(QFont(QStringLiteral("Verdana"), 7));
    axis.setLabelsColor(axisLine);
}

void squarePointLine(QXYSeries &series, const QColor &colour, int width, int pointSize)
{
    series.setPen(QPen(colour, width));
    series.setColor(colour);
    series.setPointsVisible(true);
    series.setMarkerSize(pointSize);
    // The marker image is a filled square of pointSize pixels in the line's colour.
    QImage square(pointSize, pointSize, QImage::Format_ARGB32);
    square.fill(colour);
    series.setLightMarker(square);
}

QColor transparent(QColor colour, int percent)
{
    // The percentage is transparency, not opacity: 42 gives alpha 0.58, 0 stays opaque and 100 is
    // invisible.
    colour.setAlphaF(1.0 - percent / 100.0);
    return colour;
}

} // namespace tivra::reports::chartstyle
