/*
 * Compiles the monthly report. Each week day's expansion chart is refreshed from that day's newest
 * competition and saved, then each day's trend chart is saved, all through MonthlyCharts.
 * ReportLaunchers then writes the rates and top non-conformers PDFs. These are joined into a
 * temporary file, and document information is stamped on it to produce the monthly file, which is
 * handed to the opener. The clock and opener can be replaced; by default they are the current date
 * and the desktop's file handler. newestCompetition restarts the same report transaction that the
 * launchers use.
 */
#include "reports/MonthlyReport.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reports/ReportLaunchers.h"
#include "reports/output/PdfInfo.h"
#include "reports/output/PdfOutput.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramName.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

QString inDataFolder(const QString &name) { return QDir(settings::DataFolder).filePath(name); }

// The month is not zero-padded: month 3 of year Y gives "-3-Y", so March's files differ from those
// of other months only by this suffix.
QString monthYear(const QDate &date) { return QStringLiteral("-%1-%2").arg(date.month()).arg(date.year()); }

} // namespace

CompileMonthlyReport::CompileMonthlyReport(data::Transaction &reportTransaction, MonthlyCharts &charts,
                                           ReportLaunchers &launchers)
    : m_transaction(reportTransaction), m_charts(charts), m_launchers(launchers),
      m_clock([] { return QDate::currentDate(); }),
      m_opener([](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
}

QString CompileMonthlyReport::monthlyFile(const QDate &date)
{
    return inDataFolder(S("Monthly Expansion Report") + monthYear(date) + S(".pdf"));
}

QString CompileMonthlyReport::ratesFile(const QDate &date)
{
    return inDataFolder(S("Monthly Expansion Rates") + monthYear(date) + S(".pdf"));
}

QString CompileMonthlyReport::topFile(const QDate &date)
{
    return inDataFolder(S("Top Non Conformers") + monthYear(date) + S(".pdf"));
}

qint64 CompileMonthlyReport::newestCompetition(const QString &day)
{
    // Committing and restarting lets the query run in a fresh transaction, as the report launches
    // do.
    if (m_transaction.isActive())
        m_transaction.commit();
    m_transaction.start();
    // Keeps batches for the day not marked ignored and newer than DAYSCYCLE days back (taken from
    // CUSTID row 1). Ties on FIELDDATE go to the higher ID.
    data::Statement q(m_transaction,
                      S("SELECT FIRST 1 ID FROM POPIMPORTBATCH WHERE FIELDDAY=:DAY AND IGNORE='N'\n"
                        "AND FIELDDATE>CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM CUSTID WHERE ID=1)\n"
                        "ORDER BY FIELDDATE DESC, ID DESC"));
    q.setParam(S("DAY"), day);
    const auto row = q.selectOne();
    // No matching batch gives 0, which refreshExpansionChart receives as "no competition".
    return row ? row->value(0).toLongLong() : 0;
}

bool CompileMonthlyReport::run()
{
    const QDate today = m_clock();
    // Must come before the chart refreshes that follow.
    m_charts.showDetailsPage();
    // Each day's lines come from that day's own newest competition.
    for (const char *day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
        m_charts.refreshExpansionChart(S(day), newestCompetition(S(day)));
        m_charts.saveExpansionChart(S(day));
    }
    // Called after all seven expansion charts and before any trend chart is saved.
    m_charts.firstCompetition();
    for (const char *day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        m_charts.saveTrendChart(S(day));

    const QString monthly = monthlyFile(today);
    // Removed up front so that a failed run leaves no monthly file from an earlier run of the same
    // month for the opener or the user to mistake for this one.
    QFile::remove(monthly);

    // An intermediate file of an earlier run must never be joined.
    const QString rates = ratesFile(today);
    QFile::remove(rates);
    m_launchers.ShowExpansionRatesReport(true, rates);
    // The rates part is required. It is missing when the launch refused an empty report or the
    // export failed, and then the run stops without touching the monthly file.
    if (!QFile::exists(rates))
        return false;

    const QString top = topFile(today);
    QFile::remove(top);
    m_launchers.ShowTopNonConformersReport(true, top);
    QStringList parts{rates};
    // The top non-conformers part is optional; without it the monthly file holds only the rates
    // report.
    if (QFile::exists(top))
        parts << top;

    // The join goes to a side file, and setPdfDocumentInfo writes the final name from it. The side
    // file is removed whether or not either step succeeded.
    const QString joined = monthly + S(".joining");
    QString error;
    bool ok = joinPdfFiles(parts, joined, &error);
    if (ok)
        ok = setPdfDocumentInfo(joined, monthly,
                                {S("Monthly Expansion Report"), ui::programDescriptiveName(),
                                 S("Expansion Rates and Top Non-Conformers")},
                                &error);
    QFile::remove(joined);
    if (!ok) {
        ui::ShowMessage(S("File must be open"));
        return false;
    }
    // Reached only when both steps succeeded, so the opener always gets a file written by this
    // run.
    m_opener(monthly);
    return true;
}

} // namespace tivra::reports
