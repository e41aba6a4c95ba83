#pragma once
// What the chart windows share: the chart filling the window above a strip
// of 34 pixels with right-aligned buttons, and putting a freshly built
// chart into the view.
#include "reports/charts/ChartImage.h"

#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

QT_BEGIN_NAMESPACE
class QChartView;
class QPushButton;
QT_END_NAMESPACE

namespace tivra::reports {

struct ChartWindowParts
{
    QChartView *chart = nullptr;
    QVector<QPushButton *> buttons; // in the order of the captions
};

ChartWindowParts buildChartWindow(QWidget &window, const QStringList &buttonCaptions);

// Replaces the view's chart by one made by `build`.
void showChart(QChartView &view, const ChartBuilder &build);

// A TIME or TIMESTAMP column's time of day; invalid for NULL.
QTime timeValue(const QVariant &value);

} // namespace tivra::reports
