#pragma once
// Category labels a chart draws itself under its plot area. Qt Charts elides
// an axis label that does not fit its slot, even when turned, and merges
// repeated categories into one; these labels are laid out for the slots they
// label instead: side by side while they fit, else turned upright, else in a
// smaller face, and never cut. The plot area is shortened to leave them room
// at every size the chart takes (window or image), and every label stays
// inside the chart.
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QChart;
class QGraphicsItem;
class QGraphicsSimpleTextItem;
QT_END_NAMESPACE

namespace tivra::reports {

// How one row of labels fits slots `pitch` pixels apart.
struct AxisLabelFit
{
    QFont font;
    bool upright = false;
    double band = 0; // the height the labels take under the plot area
};

// The first that fits: side by side in `base`, upright in `base`, then
// upright one pixel smaller at a time down to `minPixels`; the smallest
// upright when none fits.
AxisLabelFit fitAxisLabels(const QStringList &texts, double pitch, const QFont &base, int minPixels);

class DrawnAxisLabels : public QObject
{
public:
    // Draws texts[i] under the plot position of xValues[i] (in the axes
    // `series` is attached to). The axis' own labels should be hidden. The
    // object belongs to the chart.
    static DrawnAxisLabels *attach(QChart &chart, QAbstractSeries *series, const QStringList &texts,
                                   const QVector<double> &xValues, const QFont &font);

    // Each item drawn carries this key in its data(), with the value "axis-label".
    static constexpr int itemKey = 0x7a11;

    // Runs after every placement, with the plot area settled (label boxes
    // over the bars follow it).
    std::function<void()> placed;

    const QVector<QGraphicsSimpleTextItem *> &items() const { return m_items; }
    const AxisLabelFit &fit() const { return m_fit; }

    // Lays the labels out for the chart's present size.
    void relayout();

private:
    DrawnAxisLabels(QChart &chart, QAbstractSeries *series, const QStringList &texts, const QVector<double> &xValues,
                    const QFont &font);

    QChart &m_chart;
    QAbstractSeries *m_series;
    QStringList m_texts;
    QVector<double> m_xValues;
    QFont m_font;
    QVector<QGraphicsSimpleTextItem *> m_items;
    AxisLabelFit m_fit;
    bool m_busy = false;
};

// The text items of a chart's drawn axis labels, in their order.
QVector<const QGraphicsSimpleTextItem *> drawnAxisLabels(const QChart &chart);

} // namespace tivra::reports
