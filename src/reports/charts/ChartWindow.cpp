/*
 * Lays out a chart window and swaps charts into its view. buildChartWindow installs a vertical
 * layout on the window and returns the view and the buttons so the caller can connect them. After
 * that, showChart replaces the view's chart each time content is rebuilt.
 */
#include "reports/charts/ChartWindow.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tivra::reports {

ChartWindowParts buildChartWindow(QWidget &window, const QStringList &buttonCaptions)
{
    ChartWindowParts parts;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    parts.chart = new QChartView;
    parts.chart->setObjectName(QStringLiteral("DBChart1"));
    parts.chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(parts.chart, 1);

    auto *strip = new QWidget;
    strip->setFixedHeight(34);
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch();
    for (const QString &caption : buttonCaptions) {
        auto *b = new QPushButton(caption);
        // The buttons never become a dialog's automatic default, so Enter does not press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        parts.buttons.append(b);
    }
    layout->addWidget(strip);
    return parts;
}

void showChart(QChartView &view, const ChartBuilder &build)
{
    auto *chart = new QChart;
    build(*chart);
    // The old chart is deleted only after the view holds the new one, so the view never points at
    // a deleted chart.
    QChart *old = view.chart();
    view.setChart(chart);
    delete old;
}

QTime timeValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A TIMESTAMP arrives as a QDateTime, and its time part is taken; any other value goes through
    // toTime.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return value.toTime();
}

} // namespace tivra::reports
