/*
 * Runs the round time trend window: it builds the chart and its four buttons, loads the trend
 * through TrendChart and redraws from that content, and saves the chart as a bitmap grab plus a
 * JPEG rendered at TrendChart::jpegSize. The competition source is asked anew on each refresh and
 * save, so the window follows whatever it returns at that moment. ShowTrendChart keeps the single
 * window in frmGrphTimeTrends and reuses it while it exists. The destructor clears that pointer,
 * and WA_DeleteOnClose deletes a closed window, so the next call makes a new one.
 */
#include "reports/charts/TfrmGrphTimeTrends.h"

#include "reports/charts/ChartFileDialog.h"
#include "reports/charts/ChartWindow.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/HelpHook.h"

#include <QChartView>
#include <QKeyEvent>
#include <QPushButton>

namespace tivra::reports {

namespace {

// Builds a saved file name, e.g. day "Sunday" with ".bmp" gives "Trend for Sunday.bmp".
QString trendName(const QString &day, const char *suffix)
{
    return QStringLiteral("Trend for ") + day + QString::fromLatin1(suffix);
}

} // namespace

TfrmGrphTimeTrends::TfrmGrphTimeTrends(data::Transaction &equipment, TrendCompetitionSource competition,
                                       QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_chart(equipment), m_competition(std::move(competition))
{
    setObjectName(QStringLiteral("frmGrphTimeTrends"));
    // Closing deletes the window, and its destructor then clears frmGrphTimeTrends.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Round Time Trend Chart"));
    resize(731, 412);

    const ChartWindowParts parts = buildChartWindow(*this, {QStringLiteral("Refresh"), QStringLiteral("Save"),
                                                             QStringLiteral("Close"), QStringLiteral("&Help")});
    DBChart1 = parts.chart;
    BitBtn1 = parts.buttons[0];
    BitBtn3 = parts.buttons[1];
    CancelBtn = parts.buttons[2];
    HelpBtn = parts.buttons[3];
    ui::connectHelpButton(*HelpBtn, 1000005087);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guarded([this] { Refresh1Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveGraphtoFile1Click(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);
    // Draws whatever content the chart holds so far; Load fills it and redraws later.
    redraw();
}

TfrmGrphTimeTrends::~TfrmGrphTimeTrends()
{
    // Only the window the global points to clears it, so a window already unhooked by
    // ShowTrendChart's auto-save leaves a newer one alone.
    if (frmGrphTimeTrends == this)
        frmGrphTimeTrends = nullptr;
}

void TfrmGrphTimeTrends::redraw()
{
    showChart(*DBChart1, TrendChart::builder(m_chart.content()));
}

void TfrmGrphTimeTrends::Load(const QString &day, const QString &stroke, const QString &title,
                              const QString &subtitle)
{
    // The procedure's start is TrendCycle days before the current moment.
    m_chart.load(day, stroke, QDateTime::currentDateTime().addDays(-settings::TrendCycle), title, subtitle);
    redraw();
}

void TfrmGrphTimeTrends::Refresh1Click()
{
    // With no source, or no current competition, the chart stays as it is.
    const auto c = m_competition ? m_competition() : std::nullopt;
    if (!c)
        return;
    // A stroke flag of "Y" picks the stroke subtitle; any other value picks the plain one.
    Load(c->fieldDay, c->stroke, TrendChart::titleFor(c->longDay), TrendChart::subtitleFor(c->stroke == QLatin1String("Y")));
}

void TfrmGrphTimeTrends::SaveGraphtoFile1Click()
{
    const auto c = m_competition ? m_competition() : std::nullopt;
    // Without a competition, the suggested name carries no day.
    const QString longDay = c ? c->longDay : QString();
    ChartSaveRequest request;
    request.title = QStringLiteral("Save Trend Chart");
    request.folder = settings::ExportFolder;
    request.fileName = trendName(longDay, ".bmp");
    const QString chosen = chartFileDialog().chooseSaveFile(this, request);
    // Cancelling the dialog saves nothing, not even the JPEG.
    if (chosen.isEmpty())
        return;
    // The bitmap is a grab of the chart as shown, at the window's current size.
    writeBitmap(widgetImage(*DBChart1), chosen);
    // Whatever folder was chosen, the report's image goes to the export folder.
    const QSize size = TrendChart::jpegSize;
    // The JPEG is rendered afresh from the content at the fixed size, whatever the window's size,
    // and its name follows the day rather than the chosen file.
    writeJpeg(ChartToJpeg(size.width(), size.height()), folderFile(settings::ExportFolder, trendName(longDay, ".jpg")));
    DBChart1->update();
}

void TfrmGrphTimeTrends::AutoSaveGraphtoFile(const QString &sDay)
{
    writeBitmap(widgetImage(*DBChart1), folderFile(settings::ExportFolder, trendName(sDay, ".bmp")));
    const QSize size = TrendChart::jpegSize;
    writeJpeg(ChartToJpeg(size.width(), size.height()), folderFile(settings::ExportFolder, trendName(sDay, ".jpg")));
    DBChart1->update();
}

// Renders the current content off screen at the given size; plotArea is handed on to
// reports::ChartToJpeg.
QImage TfrmGrphTimeTrends::ChartToJpeg(int width, int height, QRectF *plotArea) const
{
    return reports::ChartToJpeg(TrendChart::builder(m_chart.content()), QSize(width, height), plotArea);
}

void TfrmGrphTimeTrends::keyPressEvent(QKeyEvent *event)
{
    // Escape closes, and so deletes, the window; other keys keep the default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowTrendChart(bool autoSave, const QString &dayName, data::Transaction &equipment,
                    const TrendCompetitionSource &competition, QWidget *owner)
{
    // Unattended mode needs both autoSave and a day name, and then no competition is needed.
    const bool unattended = autoSave && !dayName.isEmpty();
    const auto c = competition ? competition() : std::nullopt;
    // autoSave with an empty day name falls back to the current competition; without one, nothing
    // is shown or saved.
    if (!unattended && !c)
        return;
    if (!frmGrphTimeTrends)
        frmGrphTimeTrends = new TfrmGrphTimeTrends(equipment, competition, owner);
    TfrmGrphTimeTrends *w = frmGrphTimeTrends;
    // Unattended charts are always the non-stroke trend of dayName.
    if (unattended)
        w->Load(dayName, QStringLiteral("N"), TrendChart::titleFor(dayName), TrendChart::subtitleFor(false));
    else
        w->Load(c->fieldDay, c->stroke, TrendChart::titleFor(c->longDay),
                TrendChart::subtitleFor(c->stroke == QLatin1String("Y")));
    if (autoSave) {
        // The window goes at once, also when the user had it open.
        const QString name = unattended ? dayName : c->longDay;
        // Unhooking first keeps the destructor from touching the global; the unique_ptr deletes
        // the window after saving, also when saving throws.
        frmGrphTimeTrends = nullptr;
        std::unique_ptr<TfrmGrphTimeTrends> gone(w);
        gone->AutoSaveGraphtoFile(name);
        return;
    }
    // raise brings an existing window forward when it was already on screen.
    w->show();
    w->raise();
}

} // namespace tivra::reports
