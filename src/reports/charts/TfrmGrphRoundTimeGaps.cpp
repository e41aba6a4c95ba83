/*
 * Keeps a registry of round sources by number and the "Tee Block Chart" window that reads them. A
 * source is looked up each time Refresh or Save is clicked, so the window follows whatever round
 * its source gives at that moment. LoadTeeBlock and ReloadGroups update the window's own
 * TeeBlockChart and redraw the view. Save writes a bitmap of the view to the chosen file and then
 * the letter graph, which is rendered off-screen from the content. The window deletes itself on
 * close, and its destructor clears the global reference that points to it.
 */
#include "reports/charts/TfrmGrphRoundTimeGaps.h"

#include "reports/charts/ChartFileDialog.h"
#include "reports/charts/ChartWindow.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/HelpHook.h"

#include <QChartView>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>

namespace tivra::reports {

namespace {

QHash<int, TeeBlockRoundSource> &sources()
{
    // Created on first use and shared by every window and caller.
    static QHash<int, TeeBlockRoundSource> all;
    return all;
}

} // namespace

void setTeeBlockRoundSource(int nSource, TeeBlockRoundSource source)
{
    // An empty function removes the registration, so teeBlockRound then gives nullopt; registering
    // the same number again replaces the old source.
    if (source)
        sources().insert(nSource, std::move(source));
    else
        sources().remove(nSource);
}

std::optional<TeeBlockRound> teeBlockRound(int nSource)
{
    const auto it = sources().constFind(nSource);
    // An unknown source gives nullopt, and so does a source whose function itself finds no round.
    return it == sources().cend() ? std::nullopt : (*it)();
}

TfrmGrphRoundTimeGaps::TfrmGrphRoundTimeGaps(data::Transaction &equipment, int source, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), nSource(source), m_chart(equipment)
{
    setObjectName(QStringLiteral("frmGrphRoundTimeGaps"));
    // Closing destroys the window, which lets the destructor clear the global reference.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tee Block Chart"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(688, 354);

    // The buttons come back in the order of this list, so indices 0 to 3 match the names.
    const ChartWindowParts parts = buildChartWindow(*this, {QStringLiteral("Refresh"), QStringLiteral("Save"),
                                                             QStringLiteral("Close"), QStringLiteral("&Help")});
    DBChart1 = parts.chart;
    Refresh1 = parts.buttons[0];
    SaveGraphtoFile1 = parts.buttons[1];
    Close1 = parts.buttons[2];
    HelpBtn = parts.buttons[3];
    // The Refresh button is hidden, but Refresh1Click can still be called directly.
    Refresh1->hide();
    ui::connectHelpButton(*HelpBtn, 1000005068);

    connect(Refresh1, &QPushButton::clicked, this, [this] { ui::guarded([this] { Refresh1Click(); }); });
    connect(SaveGraphtoFile1, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveGraphtoFile1Click(); }); });
    connect(Close1, &QPushButton::clicked, this, &QWidget::close);
    // Until the first load, the view shows the empty default content.
    redraw();
}

TfrmGrphRoundTimeGaps::~TfrmGrphRoundTimeGaps()
{
    // Each window clears a global only when that global points to it, so closing one window leaves
    // the other's reference in place.
    if (frmGrphRoundTimeGaps == this)
        frmGrphRoundTimeGaps = nullptr;
    if (frmGrphRoundTimeGapsHistory == this)
        frmGrphRoundTimeGapsHistory = nullptr;
}

void TfrmGrphRoundTimeGaps::redraw()
{
    showChart(*DBChart1, TeeBlockChart::builder(m_chart.content()));
}

void TfrmGrphRoundTimeGaps::LoadTeeBlock(const TeeBlockRound &round, const QString &subtitle, bool keepWidth)
{
    m_chart.load(round, subtitle, keepWidth);
    redraw();
}

void TfrmGrphRoundTimeGaps::ReloadGroups(const TeeBlockRound &round, const QString &subtitle)
{
    m_chart.reloadGroups(round, subtitle);
    redraw();
}

void TfrmGrphRoundTimeGaps::Refresh1Click()
{
    if (const auto round = teeBlockRound(nSource))
        LoadTeeBlock(*round, round->subtitle(), true);
}

void TfrmGrphRoundTimeGaps::SaveGraphtoFile1Click()
{
    const auto round = teeBlockRound(nSource);
    // Without a round, no dialog opens and nothing is written.
    if (!round)
        return;
    ChartSaveRequest request;
    request.title = QStringLiteral("Save Tee Block Chart");
    request.folder = settings::ExportFolder;
    request.fileName = TeeBlockChart::proposedFileName(*round);
    const QString chosen = chartFileDialog().chooseSaveFile(this, request);
    // Cancelling the dialog writes neither the bitmap nor the letter graph.
    if (chosen.isEmpty())
        return;
    writeBitmap(widgetImage(*DBChart1), chosen);
    // Always written to the export folder under the batch and block name, whichever path the
    // bitmap went to.
    SaveGraphtoFile2(TeeBlockChart::letterGraphName(round->batchId, round->teeBlock));
    DBChart1->update();
}

void TfrmGrphRoundTimeGaps::SaveGraphtoFile2(const QString &fileName)
{
    const QSize size = TeeBlockChart::letterGraphSize;
    writeJpeg(ChartToJpeg(size.width(), size.height()), folderFile(settings::ExportFolder, fileName));
}

QImage TfrmGrphRoundTimeGaps::ChartToJpeg(int width, int height, QRectF *plotArea) const
{
    return reports::ChartToJpeg(TeeBlockChart::builder(m_chart.content()), QSize(width, height), plotArea);
}

void TfrmGrphRoundTimeGaps::closeEvent(QCloseEvent *event)
{
    // The position is saved on every close, including one caused by Escape.
    settings::SaveFormPosition(this);
    event->accept();
}

void TfrmGrphRoundTimeGaps::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the window; any other key goes to the default handling.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tivra::reports
