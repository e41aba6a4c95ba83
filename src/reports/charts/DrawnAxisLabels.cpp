/*
 * Draws category labels as the chart's own text items and keeps the plot area short enough for
 * them. attach makes one item per text and reruns relayout on every geometry change. relayout
 * restores the chart's own plot area, measures the closest gap between label centres, and gets a
 * face and turn from fitAxisLabels. It then shortens the plot by the resulting band and places the
 * items. drawnAxisLabels finds the items again through their data tags.
 */
#include "reports/charts/DrawnAxisLabels.h"

#include "reports/charts/ChartStyle.h"

#include <QAbstractSeries>
#include <QBrush>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>

#include <algorithm>
#include <cmath>

namespace tivra::reports {

namespace {

const QString kLabelTag = QStringLiteral("axis-label");
// Holds each item's index, so drawnAxisLabels can restore the order of the texts.
constexpr int kOrderKey = DrawnAxisLabels::itemKey + 1;
constexpr double kTickGap = 3;   // between the plot's bottom edge and the labels
constexpr double kLegendGap = 2; // between the labels and the legend

QSizeF textSize(const QString &text, const QFont &font)
{
    // Measured as the item that draws it measures itself.
    QGraphicsSimpleTextItem probe(text);
    probe.setFont(font);
    return probe.boundingRect().size();
}

int pixelSizeOf(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // Points convert at 96 pixels per inch, so 9 pt gives 12 px.
    return std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
}

} // namespace

AxisLabelFit fitAxisLabels(const QStringList &texts, double pitch, const QFont &base, int minPixels)
{
    const int basePixels = pixelSizeOf(base);
    AxisLabelFit fit;
    // With a 10 px base and a minimum of 7, the sizes 10, 9, 8 and 7 are tried. A base already
    // below the minimum is tried alone.
    for (int pixels = basePixels; pixels >= std::min(minPixels, basePixels); --pixels) {
        QFont font = base;
        font.setPixelSize(pixels);
        double widest = 0, height = 0;
        for (const QString &t : texts) {
            const QSizeF s = textSize(t, font);
            widest = std::max(widest, s.width());
            height = std::max(height, s.height());
        }
        // With no texts the height stays 0, so a digit's height keeps the band usable.
        if (height == 0)
            height = textSize(QStringLiteral("0"), font).height();
        fit.font = font;
        // Side by side is tried only at the base size, with 4 pixels between neighbours: labels 40
        // wide need a pitch of 44.
        if (pixels == basePixels && widest + 4 <= pitch) {
            fit.upright = false;
            fit.band = height;
            return fit;
        }
        fit.upright = true;
        fit.band = widest;
        if (height + 1 <= pitch)
            return fit;
    }
    return fit;
}

DrawnAxisLabels::DrawnAxisLabels(QChart &chart, QAbstractSeries *series, const QStringList &texts,
                                 const QVector<double> &xValues, const QFont &font)
    : QObject(&chart), m_chart(chart), m_series(series), m_texts(texts), m_xValues(xValues), m_font(font)
{
    for (int i = 0; i < m_texts.size(); ++i) {
        auto *item = new QGraphicsSimpleTextItem(m_texts[i], &m_chart);
        item->setBrush(chartstyle::axisLine);
        item->setData(itemKey, kLabelTag);
        item->setData(kOrderKey, i);
        item->setZValue(15);
        m_items.append(item);
    }
}

DrawnAxisLabels *DrawnAxisLabels::attach(QChart &chart, QAbstractSeries *series, const QStringList &texts,
                                         const QVector<double> &xValues, const QFont &font)
{
    auto *labels = new DrawnAxisLabels(chart, series, texts, xValues, font);
    QObject::connect(&chart, &QGraphicsWidget::geometryChanged, labels, [labels] { labels->relayout(); });
    return labels;
}

void DrawnAxisLabels::relayout()
{
    // Stops relayout from re-entering itself through signals raised by its own layout passes.
    if (m_busy)
        return;
    m_busy = true;
    // The plot area as the chart lays it out by itself at this size, then
    // shortened by the labels' band.
    m_chart.setPlotArea(QRectF());
    if (m_chart.layout()) {
        m_chart.layout()->invalidate();
        m_chart.layout()->activate();
    }
    QRectF plot = m_chart.plotArea();
    const double width = m_chart.size().width();

    QVector<double> centres;
    for (double v : m_xValues)
        centres << m_chart.mapToPosition(QPointF(v, 0), m_series).x();
    // The pitch starts at the plot width, so a single label is measured against the whole plot.
    // Centres at 100, 130 and 170 give a pitch of 30.
    double pitch = plot.width();
    QVector<double> sorted = centres;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 1; i < sorted.size(); ++i)
        pitch = std::min(pitch, sorted[i] - sorted[i - 1]);
    m_fit = fitAxisLabels(m_texts, pitch, m_font, 7);

    QLegend *legend = m_chart.legend();
    // The floor is 2 pixels above the legend when the legend is shown in the chart, otherwise 2
    // pixels above the chart's bottom.
    const double floor = legend && legend->isVisible() && legend->isAttachedToChart()
                             ? legend->geometry().top() - kLegendGap
                             : m_chart.size().height() - kLegendGap;
    if (plot.bottom() + kTickGap + m_fit.band > floor)
        plot.setBottom(floor - kTickGap - m_fit.band);
    m_chart.setPlotArea(plot);
    // The axes take their places along the plot area only in a layout pass.
    if (m_chart.layout()) {
        m_chart.layout()->invalidate();
        m_chart.layout()->activate();
    }

    const double top = plot.bottom() + kTickGap;
    for (int i = 0; i < m_items.size(); ++i) {
        QGraphicsSimpleTextItem *item = m_items[i];
        item->setFont(m_fit.font);
        const QSizeF s = item->boundingRect().size();
        const double cx = i < centres.size() ? centres[i] : plot.center().x();
        if (m_fit.upright) {
            // Turned a quarter left: it reads upwards and ends at the axis.
            item->setRotation(-90);
            // Turned by -90, the text runs upwards from its position and is s.height() wide on
            // screen. Placing it at top + width makes its end meet the band's top, and the clamp
            // keeps it inside the chart.
            const double x = std::clamp(cx - s.height() / 2, 0.0, std::max(0.0, width - s.height()));
            item->setPos(x, top + s.width());
        } else {
            item->setRotation(0);
            item->setPos(std::clamp(cx - s.width() / 2, 0.0, std::max(0.0, width - s.width())), top);
        }
        // A plot area squeezed to nothing hides the labels.
        item->setVisible(plot.isValid());
    }
    m_busy = false;
    // placed runs after m_busy is cleared, so any relayout the callback causes is not ignored.
    if (placed)
        placed();
}

QVector<const QGraphicsSimpleTextItem *> drawnAxisLabels(const QChart &chart)
{
    QVector<const QGraphicsSimpleTextItem *> found;
    for (const QGraphicsItem *child : chart.childItems())
        if (child->data(DrawnAxisLabels::itemKey).toString() == kLabelTag)
            found << static_cast<const QGraphicsSimpleTextItem *>(child);
    // Sorts the found items back into the order of the texts they were made from.
    std::sort(found.begin(), found.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return a->data(kOrderKey).toInt() < b->data(kOrderKey).toInt();
    });
    return found;
}

} // namespace tivra::reports
