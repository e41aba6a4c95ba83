/*
 * Binds the report commands of the main window's actions to one shared set of report launchers
 * made on the store's report transaction. Each handler runs inside ui::guarded. The two letter
 * commands first look up the current competition and do nothing when there is none. The monthly
 * compilation is bound only when chart commands are given; it then gets chart steps that act on
 * the window, the store and those commands.
 */
#include "app/reports/ReportsBinding.h"

#include "app/charts/ChartsBinding.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "reports/MonthlyReport.h"
#include "reports/ReportLaunchers.h"
#include "ui/AppException.h"

#include <QTabWidget>

#include <memory>

namespace tivra::app {

namespace {

// Builds a QString from Latin-1 text, used here for action and column names.
QString S(const char *text) { return QString::fromLatin1(text); }

// The compilation's chart steps on the main window.
class WindowCharts : public reports::MonthlyCharts {
public:
    WindowCharts(TMain &window, data::TdmLocalStore &store, ChartCommands &charts)
        : m_window(window), m_store(store), m_charts(charts)
    {
    }
    void showDetailsPage() override { m_window.PanelEquipReg->pageControl1->setCurrentIndex(0); }
    void refreshExpansionChart(const QString &day, qint64 batchId) override
    {
        m_charts.RefreshExpansionChart(day, batchId);
    }
    void saveExpansionChart(const QString &day) override { m_charts.SaveExpansionChart(day); }
    void firstCompetition() override { m_store.IB_QEquipment.first(); }
    void saveTrendChart(const QString &dayName) override { m_charts.ShowTrendChart(true, dayName); }

private:
    TMain &m_window;
    data::TdmLocalStore &m_store;
    ChartCommands &m_charts;
};

// Gives the ID and DESCRIPTION of the competition list's current row, or nothing when the window
// has no data store or the list has no current row (currentRow below 0).
std::optional<reports::ReportEvent> currentEvent(const TMain &window)
{
    const MainDataStore *store = window.dataStore();
    if (!store || store->currentRow(RegisterList::Competitions) < 0)
        return std::nullopt;
    return reports::ReportEvent{store->currentValue(RegisterList::Competitions, S("ID")).toLongLong(),
                                store->currentValue(RegisterList::Competitions, S("DESCRIPTION")).toString()};
}

} // namespace

void installReports(TMain &window, data::TdmLocalStore &store, ChartCommands *charts)
{
    // Shared, so every handler's copy of the lambda keeps the same launchers alive after this
    // function returns.
    auto launchers = std::make_shared<reports::ReportLaunchers>(store.IB_TransactionReport, &window);
    MainActions &a = window.commands();
    TMain *w = &window;
    a.setHandler(S("GapReport1"), [launchers] { ui::guarded([&] { launchers->GapReport(); }); });
    a.setHandler(S("LettersthisEvent1"), [launchers, w] {
        ui::guarded([&] {
            if (const auto event = currentEvent(*w))
                launchers->LettersThisEvent(*event);
        });
    });
    a.setHandler(S("DraftLettersforthisEvent1"), [launchers, w] {
        ui::guarded([&] {
            if (const auto event = currentEvent(*w))
                launchers->DraftLettersThisEvent(*event);
        });
    });
    a.setHandler(S("acnExpansionRates"),
                 [launchers] { ui::guarded([&] { launchers->ShowExpansionRatesReport(false, {}); }); });
    a.setHandler(S("acnTopPerformers"),
                 [launchers] { ui::guarded([&] { launchers->ShowTopNonConformersReport(false, {}); }); });
    if (!charts)
        return;
    // Held by shared pointer for the same reason; each run builds a fresh CompileMonthlyReport on
    // the report transaction with these steps and launchers.
    auto steps = std::make_shared<WindowCharts>(window, store, *charts);
    data::Transaction *report = &store.IB_TransactionReport;
    a.setHandler(S("CompileMonthlyReport"), [launchers, steps, report] {
        ui::guarded([&] {
            reports::CompileMonthlyReport compile(*report, *steps, *launchers);
            compile.run();
        });
    });
}

} // namespace tivra::app
