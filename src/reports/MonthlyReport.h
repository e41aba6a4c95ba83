#pragma once
// The monthly report compilation: each week day's expansion chart and trend
// chart saved to the export folder, the expansion rates and top
// non-conformers reports written as PDF files to the data folder, and the
// two joined into "Monthly Expansion Report-<month>-<year>.pdf" with its
// document information, which is then opened. The monthly file is written
// whole or not at all, and opened only when this run wrote it.
#include <QDate>
#include <QString>

#include <functional>

namespace tivra::data { class Transaction; }

namespace tivra::reports {

class ReportLaunchers;

// What the compilation asks of the main window's charts.
class MonthlyCharts {
public:
    virtual ~MonthlyCharts() = default;
    // "Details" made the active page, so moving the register leaves the chart alone.
    virtual void showDetailsPage() = 0;
    // The chart for a week day ("Sun"), its lines titled from the tee blocks
    // of the given competition (none: 0).
    virtual void refreshExpansionChart(const QString &day, qint64 batchId) = 0;
    virtual void saveExpansionChart(const QString &day) = 0;
    virtual void firstCompetition() = 0;
    // The trend chart of a week day ("Sunday") saved without being shown.
    virtual void saveTrendChart(const QString &dayName) = 0;
};

class CompileMonthlyReport {
public:
    using Clock = std::function<QDate()>;
    using Opener = std::function<void(const QString &path)>;

    CompileMonthlyReport(data::Transaction &reportTransaction, MonthlyCharts &charts, ReportLaunchers &launchers);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The file names of a month, in the data folder.
    static QString monthlyFile(const QDate &date);
    static QString ratesFile(const QDate &date);
    static QString topFile(const QDate &date);

    // True when the monthly file was written (and handed to the opener).
    bool run();

    // The newest competition of a week day within the club's statistics
    // window that is not ignored; 0 when there is none.
    qint64 newestCompetition(const QString &day);

private:
    data::Transaction &m_transaction;
    MonthlyCharts &m_charts;
    ReportLaunchers &m_launchers;
    Clock m_clock;
    Opener m_opener;
};

} // namespace tivra::reports
