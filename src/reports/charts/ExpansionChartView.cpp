/*
 * Wraps the widget-free ExpansionChart in a QChartView. Each refresh reloads the chart's content,
 * then redraw rebuilds the view from that content, so refresh must come before redraw. Saving
 * takes the bitmap from the view as it is shown. It then renders the JPEG off-screen from the same
 * content at the fixed jpegSize. Both files therefore reflect only the last refresh.
 */
#include "reports/charts/ExpansionChartView.h"

#include "reports/charts/ChartFileDialog.h"
#include "reports/charts/ChartWindow.h"
#include "settings/vexoConst.h"

#include <QChartView>
#include <QVBoxLayout>

namespace tivra::reports {

ExpansionChartView::ExpansionChartView(std::function<data::Dataset &(int n)> query, data::Dataset &expansionRates,
                                       QWidget *parent)
    : QWidget(parent), m_chart(std::move(query), expansionRates)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBChart1 = new QChartView;
    DBChart1->setRenderHint(QPainter::Antialiasing);
    // The pop-up menu ("Save") belongs to the place the chart sits in.
    DBChart1->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(DBChart1);
    // Until the first refresh, the view shows the default content, with no dates and no points.
    redraw();
}

void ExpansionChartView::redraw()
{
    showChart(*DBChart1, ExpansionChart::builder(m_chart.content()));
}

void ExpansionChartView::RefreshExpansionChart(const QString &day)
{
    m_chart.refresh(day);
    redraw();
}

void ExpansionChartView::RefreshExpansionChart(const QString &day, data::Transaction &transaction, qint64 batchId)
{
    m_chart.refresh(day, transaction, batchId);
    redraw();
}

void ExpansionChartView::writeFiles(const QString &bitmapPath, const QString &day)
{
    // The bitmap is taken from the view at its current on-screen size, whatever the size of the
    // JPEG.
    writeBitmap(widgetImage(*DBChart1), bitmapPath);
    const QSize size = ExpansionChart::jpegSize;
    // The JPEG always goes to the export folder under the day's name, even when the bitmap path
    // was chosen elsewhere through the dialog.
    writeJpeg(ChartToJpeg(size.width(), size.height()), folderFile(settings::ExportFolder, ExpansionChart::jpegName(day)));
    DBChart1->update();
}

void ExpansionChartView::SaveExpansionChart(const QString &day)
{
    writeFiles(folderFile(settings::ExportFolder, ExpansionChart::bitmapName(day)), day);
}

void ExpansionChartView::Save2Click(const QString &fieldDay)
{
    ChartSaveRequest request;
    request.title = QStringLiteral("Save Expansion Graph");
    request.folder = settings::ExportFolder;
    request.fileName = ExpansionChart::bitmapName(fieldDay);
    const QString chosen = chartFileDialog().chooseSaveFile(this, request);
    // An empty path, meaning the dialog chose no file, writes neither file.
    if (!chosen.isEmpty())
        writeFiles(chosen, fieldDay);
}

QImage ExpansionChartView::ChartToJpeg(int width, int height, QRectF *plotArea) const
{
    // Renders a fresh chart from the content, not from the widget; plotArea, when given, is passed
    // on to the renderer.
    return reports::ChartToJpeg(ExpansionChart::builder(m_chart.content()), QSize(width, height), plotArea);
}

} // namespace tivra::reports
