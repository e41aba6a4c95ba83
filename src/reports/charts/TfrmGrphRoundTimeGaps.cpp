#include "reports/charts/TfrmGrphRoundTimeGaps.h"

#include "reports/charts/ChartFileDialog.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tivra::reports {

namespace {

QHash<int, TeeBlockRoundSource> &sources()
{
    static QHash<int, TeeBlockRoundSource> all;
    return all;
}

} // namespace

void setTeeBlockRoundSource(int nSource, TeeBlockRoundSource source)
{
    if (source)
        sources().insert(nSource, std::move(source));
    else
        sources().remove(nSource);
}

std::optional<TeeBlockRound> teeBlockRound(int nSource)
{
    const auto it = sources().constFind(nSource);
    return it == sources().cend() ? std::nullopt : (*it)();
}

TfrmGrphRoundTimeGaps::TfrmGrphRoundTimeGaps(data::Transaction &equipment, int source, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), nSource(source), m_chart(equipment)
{
    setObjectName(QStringLiteral("frmGrphRoundTimeGaps"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tee Block Chart"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(688, 354);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DBChart1 = new QChartView;
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(DBChart1, 1);

    auto *strip = new QWidget;
    strip->setFixedHeight(34);
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch();
    Refresh1 = new QPushButton(QStringLiteral("Refresh"));
    Refresh1->hide();
    SaveGraphtoFile1 = new QPushButton(QStringLiteral("Save"));
    Close1 = new QPushButton(QStringLiteral("Close"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"));
    // Help routes through the main window's help router, not there yet.
    HelpBtn->setEnabled(false);
    for (QPushButton *b : {Refresh1, SaveGraphtoFile1, Close1, HelpBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addWidget(strip);

    connect(Refresh1, &QPushButton::clicked, this, [this] { ui::guarded([this] { Refresh1Click(); }); });
    connect(SaveGraphtoFile1, &QPushButton::clicked, this, [this] { ui::guarded([this] { SaveGraphtoFile1Click(); }); });
    connect(Close1, &QPushButton::clicked, this, &QWidget::close);
    redraw();
}

TfrmGrphRoundTimeGaps::~TfrmGrphRoundTimeGaps()
{
    if (frmGrphRoundTimeGaps == this)
        frmGrphRoundTimeGaps = nullptr;
    if (frmGrphRoundTimeGapsHistory == this)
        frmGrphRoundTimeGapsHistory = nullptr;
}

void TfrmGrphRoundTimeGaps::redraw()
{
    auto *chart = new QChart;
    TeeBlockChart::build(*chart, m_chart.content());
    QChart *old = DBChart1->chart();
    DBChart1->setChart(chart);
    delete old;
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
    if (!round)
        return;
    ChartSaveRequest request;
    request.title = QStringLiteral("Save Tee Block Chart");
    request.folder = settings::ExportFolder;
    request.fileName = TeeBlockChart::proposedFileName(*round);
    const QString chosen = chartFileDialog().chooseSaveFile(this, request);
    if (chosen.isEmpty())
        return;
    writeBitmap(widgetImage(*DBChart1), chosen);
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
    settings::SaveFormPosition(this);
    event->accept();
}

void TfrmGrphRoundTimeGaps::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tivra::reports
