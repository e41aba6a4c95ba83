/*
 * Wires the main window's charts to its register. It embeds an expansion chart on the equipment
 * register panel, and drives a tee block gap window and a trend window from the current
 * competition and group rows. installCharts makes one ChartCommands owned by the window and hands
 * its detach, refresh and reattach calls to processing and review as hooks. The tee block windows
 * follow the register only while m_following is set: detachCharts clears it when it closes the tee
 * block window, and reattachCharts sets it again. Round source 1 reads the main window's current
 * row and is cleared when the commands are destroyed.
 */
#include "app/charts/ChartsBinding.h"

#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "app/processing/ProcessingBinding.h"
#include "app/review/ReviewService.h"
#include "data/store/LocalStore.h"
#include "reports/charts/ExpansionChartView.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/charts/TfrmGrphTimeTrends.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tivra::app {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

// The main window's current competition and group as the tee block chart reads them.
std::optional<reports::TeeBlockRound> currentRound(const MainDataStore *store)
{
    // Both a current competition and a current group are needed. A row index below zero means that
    // list has no current row, and the chart then gets no round.
    if (!store || store->currentRow(RegisterList::Competitions) < 0 || store->currentRow(RegisterList::Groups) < 0)
        return std::nullopt;
    const auto c = [&](const char *column) { return store->currentValue(RegisterList::Competitions, S(column)); };
    const auto g = [&](const char *column) { return store->currentValue(RegisterList::Groups, S(column)); };
    reports::TeeBlockRound r;
    r.batchId = g("BATCHID").toLongLong();
    r.teeBlock = g("TEEBLOCK").toInt();
    r.groupTee = g("GROUPTEE").toString();
    r.description = c("DESCRIPTION").toString();
    r.fieldDay = c("FIELDDAY").toString();
    r.fieldDate = c("FIELDDATE");
    r.stroke = c("STROKE");
    return r;
}

std::optional<reports::TrendCompetition> currentCompetition(const MainDataStore *store)
{
    // Only the competition row is read, since the trend chart takes no group.
    if (!store || store->currentRow(RegisterList::Competitions) < 0)
        return std::nullopt;
    const auto c = [&](const char *column) { return store->currentValue(RegisterList::Competitions, S(column)); };
    return reports::TrendCompetition{c("FIELDDAY").toString(), c("STROKE").toString(), c("LONGDAY").toString()};
}

} // namespace

ChartCommands::ChartCommands(TMain &window, data::TdmLocalStore &store, QObject *parent)
    : QObject(parent), m_window(window), m_store(store)
{
    // The view's lambda keeps the store's address rather than a copy, so the store must outlive
    // the expansion chart view.
    data::TdmLocalStore *s = &store;
    // The chart fills the panel's dbChart1 area with no margins around it.
    QWidget *place = window.PanelEquipReg->dbChart1;
    auto *layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    m_expansion = new reports::ExpansionChartView([s](int n) -> data::Dataset & { return s->IBOQuery(n); },
                                                  store.IB_QExpansionRate);
    layout->addWidget(m_expansion);

    const MainDataStore *main = window.dataStore();
    // The source reads the store each time it is called, so a chart that asks later sees whatever
    // row is current then, not the row current at install.
    reports::setTeeBlockRoundSource(1, [main] { return currentRound(main); });

    MainActions &a = window.commands();
    a.setHandler(S("acnGraphTeeBlock"), [this] { acnGraphTeeBlockExecute(); });
    a.setHandler(S("acnTrendGraph"), [this] { ShowTrendChart(false, {}); });
    // Saving with no current competition, and so no field day, does nothing.
    a.setHandler(S("SaveExpansionChart1"), [this] {
        const QString day = currentFieldDay();
        if (!day.isEmpty())
            m_expansion->Save2Click(day);
    });

    window.setEventScrollHook([this] { EventScroll(); });
    window.setRefreshTeeBlockHook([this] { RefreshTeeBlock(); });

    // TabSheet2Show.
    QTabWidget *pages = window.PanelEquipReg->pageControl1;
    // Only switching to page 1, the page holding the expansion chart, refreshes it, and only when
    // a competition with a field day is current.
    QObject::connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ui::guarded([this] {
                const QString day = currentFieldDay();
                if (!day.isEmpty())
                    RefreshExpansionChart(day);
            });
    });
}

ChartCommands::~ChartCommands()
{
    // The main window's current group goes with the window.
    reports::setTeeBlockRoundSource(1, {});
}

QString ChartCommands::currentFieldDay() const
{
    const MainDataStore *store = m_window.dataStore();
    // An empty day means there is nothing to chart; every caller here checks for it before
    // refreshing or saving.
    if (!store || store->currentRow(RegisterList::Competitions) < 0)
        return {};
    return store->currentValue(RegisterList::Competitions, S("FIELDDAY")).toString();
}

void ChartCommands::RefreshExpansionChart(const QString &day)
{
    m_expansion->RefreshExpansionChart(day);
}

void ChartCommands::RefreshExpansionChart(const QString &day, qint64 batchId)
{
    // This overload charts one batch through the equipment transaction; the other overload passes
    // only the day.
    m_expansion->RefreshExpansionChart(day, m_store.IB_TransactionEquipment, batchId);
}

void ChartCommands::SaveExpansionChart(const QString &day)
{
    m_expansion->SaveExpansionChart(day);
}

namespace {

// A chart command with nothing in the register to chart says so, rather than
// seeming to do nothing.
void nothingToChart(const QString &caption, const QString &what)
{
    ui::ExecuteMessageDlg(caption, {S("OK")}, ui::mbOK, ui::mtInformation,
                          {S("There is no %1 to chart.").arg(what),
                           S("Import a competition, or choose one in the register, first.")});
}

} // namespace

void ChartCommands::ShowTrendChart(bool autoSave, const QString &dayName)
{
    const MainDataStore *main = m_window.dataStore();
    // An auto-saved chart skips this check and is handed dayName; interactive use shows a box
    // instead when no competition is current.
    if (!autoSave && !currentCompetition(main)) {
        nothingToChart(S("Trend Graph"), S("competition"));
        return;
    }
    reports::ShowTrendChart(autoSave, dayName, m_store.IB_TransactionEquipment,
                            [main] { return currentCompetition(main); }, &m_window);
}

void ChartCommands::acnGraphTeeBlockExecute()
{
    const auto round = currentRound(m_window.dataStore());
    if (!round) {
        nothingToChart(S("Tee Block Graph"), S("playing group"));
        return;
    }
    using reports::frmGrphRoundTimeGaps;
    // The first call builds the window on source 1, loads the round and restores its stored
    // position. Later calls reuse that window: they set nSource back to 1, reload the groups for
    // the current round, and bring the window to the front.
    if (!frmGrphRoundTimeGaps) {
        frmGrphRoundTimeGaps = new reports::TfrmGrphRoundTimeGaps(m_store.IB_TransactionEquipment, 1, &m_window);
        frmGrphRoundTimeGaps->LoadTeeBlock(*round, round->subtitle());
        settings::LoadFormPosition(frmGrphRoundTimeGaps);
        frmGrphRoundTimeGaps->show();
        return;
    }
    frmGrphRoundTimeGaps->nSource = 1;
    frmGrphRoundTimeGaps->ReloadGroups(*round, round->subtitle());
    frmGrphRoundTimeGaps->show();
    frmGrphRoundTimeGaps->raise();
    frmGrphRoundTimeGaps->activateWindow();
}

void ChartCommands::RefreshTrend()
{
    if (reports::frmGrphTimeTrends)
        reports::frmGrphTimeTrends->Refresh1Click();
}

void ChartCommands::RefreshTeeBlock()
{
    // While the charts are detached the tee block windows are left as they are, even if open.
    if (!m_following)
        return;
    if (reports::frmGrphRoundTimeGaps)
        reports::frmGrphRoundTimeGaps->Refresh1Click();
    if (reports::frmGrphRoundTimeGapsHistory)
        reports::frmGrphRoundTimeGapsHistory->Refresh1Click();
}

void ChartCommands::EventScroll()
{
    // The expansion chart is refreshed only while its page is showing. The trend window, when
    // open, is refreshed on every scroll.
    if (m_window.PanelEquipReg->pageControl1->currentIndex() == 1) {
        const QString day = currentFieldDay();
        if (!day.isEmpty())
            RefreshExpansionChart(day);
    }
    RefreshTrend();
}

void ChartCommands::detachCharts()
{
    if (reports::frmGrphTimeTrends)
        delete reports::frmGrphTimeTrends;
    if (reports::frmGrphRoundTimeGaps) {
        // Following stops only when a tee block window was open to close.
        m_following = false;
        reports::frmGrphRoundTimeGaps->close();
        delete reports::frmGrphRoundTimeGaps;
    }
    // The expansion query is closed whether or not any window was open; reattachCharts reopens it.
    m_store.IB_QExpansionRate.close();
}

void ChartCommands::reattachCharts()
{
    m_following = true;
    // After a failed processing nobody refreshed the chart, which reopens the list.
    if (!m_store.IB_QExpansionRate.isOpen())
        m_store.IB_QExpansionRate.open();
}

ChartCommands *installCharts(TMain &window, data::TdmLocalStore &store, ProcessingCommands *processing,
                             ReviewService *review)
{
    // Without a data store no commands are made and the caller gets null. The commands are
    // parented to the window, which deletes them along with itself.
    if (!window.dataStore())
        return nullptr;
    auto *charts = new ChartCommands(window, store, &window);
    if (processing) {
        // Each hook holds the raw pointer, so processing and review reach the charts only through
        // these calls while the window lives.
        processing->processHooks.detachCharts = [charts] { charts->detachCharts(); };
        processing->processHooks.refreshExpansionChart = [charts](const QString &day) {
            charts->RefreshExpansionChart(day);
        };
        processing->processHooks.reattachCharts = [charts] { charts->reattachCharts(); };
    }
    if (review)
        review->setRefreshExpansionChart([charts](const QString &day) { charts->RefreshExpansionChart(day); });
    return charts;
}

} // namespace tivra::app
