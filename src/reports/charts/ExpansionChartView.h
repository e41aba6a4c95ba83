#pragma once
// The main window's expansion chart (tab "Event Expansions"): shows the
// expansion chart of the last refresh and saves it for the monthly report.
#include "reports/charts/ExpansionChart.h"

#include <QWidget>

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace tivra::reports {

class ExpansionChartView : public QWidget
{
    Q_OBJECT
public:
    ExpansionChartView(std::function<data::Dataset &(int n)> query, data::Dataset &expansionRates,
                       QWidget *parent = nullptr);

    void RefreshExpansionChart(const QString &day);
    // The compilation's variant: the titles from the given competition's blocks.
    void RefreshExpansionChart(const QString &day, data::Transaction &transaction, qint64 batchId);
    // The two files of the day in the export folder, without a dialog.
    void SaveExpansionChart(const QString &day);
    // Save through the dialog, for the current competition's week day.
    void Save2Click(const QString &fieldDay);
    QImage ChartToJpeg(int width, int height, QRectF *plotArea = nullptr) const;

    const ExpansionChartContent &content() const { return m_chart.content(); }
    QChartView *DBChart1 = nullptr;

private:
    void redraw();
    void writeFiles(const QString &bitmapPath, const QString &day);
    ExpansionChart m_chart;
};

} // namespace tivra::reports
