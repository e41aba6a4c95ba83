#pragma once
// Puts the charts into the main window: the expansion chart on the tab
// "Event Expansions", the commands "Tee Block Graph", "Trend Graph" and the
// chart's "Save", the window's hooks that make open chart windows follow the
// current competition and group, and the chart part of processing and review.
#include <QObject>
#include <QString>

namespace tivra::data { class TdmLocalStore; }
namespace tivra::reports { class ExpansionChartView; }

namespace tivra::app {

class ProcessingCommands;
class ReviewService;
class TMain;

class ChartCommands : public QObject
{
    Q_OBJECT
public:
    ChartCommands(TMain &window, data::TdmLocalStore &store, QObject *parent);
    ~ChartCommands() override;

    reports::ExpansionChartView *expansionChart() const { return m_expansion; }

    // Reloads the expansion chart for a week day ("Sun").
    void RefreshExpansionChart(const QString &day);
    // The same, the lines titled from the tee blocks of the given competition.
    void RefreshExpansionChart(const QString &day, qint64 batchId);
    void SaveExpansionChart(const QString &day);
    // "Trend Graph"; with autoSave and a day name ("Sunday") the compilation's
    // unattended save.
    void ShowTrendChart(bool autoSave, const QString &dayName);
    // "Tee Block Graph" for the current group.
    void acnGraphTeeBlockExecute();
    void RefreshTrend();
    void RefreshTeeBlock();
    void EventScroll();

    // Processing: chart windows closed, the tee-block charts stop following
    // the group list, the expansion list closed; reattach undoes the last two.
    void detachCharts();
    void reattachCharts();

private:
    QString currentFieldDay() const;

    TMain &m_window;
    data::TdmLocalStore &m_store;
    reports::ExpansionChartView *m_expansion = nullptr;
    bool m_following = true;
};

// The charts on the window, for the program's data store; processing and
// review (either may be nullptr) get their chart hooks. nullptr when the
// window has no data.
ChartCommands *installCharts(TMain &window, data::TdmLocalStore &store, ProcessingCommands *processing,
                             ReviewService *review);

} // namespace tivra::app
