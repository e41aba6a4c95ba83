// The monthly report compilation on a real club database: chart steps in
// order with each day's own competition, the two reports joined with their
// document information, stale files of the month never joined, and the
// result opened only when this run wrote it.
#include "ReportClub.h"
#include "reports/MonthlyReport.h"
#include "reports/ReportLaunchers.h"
#include "support/ScriptedPresenter.h"
#include "ui/ProgramName.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// Records each chart call as one string, in call order, so a test can compare the whole sequence
// at once. A refresh is recorded with its day and batch id, and the expected lists use 0 for a day
// that no competition counts for.
class RecordingCharts : public MonthlyCharts {
public:
    void showDetailsPage() override { calls << S("details"); }
    void refreshExpansionChart(const QString &day, qint64 batchId) override
    {
        calls << S("refresh %1 %2").arg(day).arg(batchId);
    }
    void saveExpansionChart(const QString &day) override { calls << S("save ") + day; }
    void firstCompetition() override { calls << S("first"); }
    void saveTrendChart(const QString &dayName) override { calls << S("trend ") + dayName; }
    QStringList calls;
};

// Runs pdfinfo and returns the value on the line that begins with the key and a colon, trimmed.
// For example, "Title" matches "Title:   Monthly Expansion Report". The multiline option lets ^
// and $ match at each line. A missing key gives an empty string.
QString pdfInfo(const QString &path, const char *key)
{
    const QString info = runTool(S("pdfinfo"), {path});
    const auto m = QRegularExpression(S("^%1:\\s*(.*)$").arg(S(key)), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// A PDF of `pages` pages that an earlier run might have left.
void stalePdf(const QString &path, int rounds)
{
    // A fatal ASSERT here returns only from this helper, so the calling test goes on with whatever
    // file is or is not on disk.
    auto rows = roundsOf({rounds});
    Report r = historyReport(rows.get());
    ASSERT_TRUE(exportReport(r.prepare(), ExportFormat::Pdf, path, {}).ok());
}

// The clock is fixed at 15 March 2018, so every file of the month ends in "-3-2018". The opener
// records the path instead of launching anything. Members are built in declaration order, so club
// must come before launchers and compile, which take its transaction, and charts must come before
// compile.
class MonthlyCompilation : public ::testing::Test {
protected:
    MonthlyCompilation()
    {
        compile.setClock([] { return QDate(2018, 3, 15); });
        compile.setOpener([this](const QString &path) { opened << path; });
    }
    ReportClub club;
    tivra::test::ScriptedPresenter presenter;
    RecordingCharts charts;
    ReportLaunchers launchers{club.transaction};
    CompileMonthlyReport compile{club.transaction, charts, launchers};
    QStringList opened;
};

} // namespace

TEST_F(MonthlyCompilation, JoinsBothReportsOfTheMonthAndOpensTheResultOnce)
{
    const QString monthly = club.dataPath("Monthly Expansion Report-3-2018.pdf");
    const QString rates = club.dataPath("Monthly Expansion Rates-3-2018.pdf");
    const QString top = club.dataPath("Top Non Conformers-3-2018.pdf");
    // The monthly file name comes from the clock's month and year: 15 March 2018 gives "Monthly
    // Expansion Report-3-2018.pdf" in the data folder.
    EXPECT_EQ(CompileMonthlyReport::monthlyFile(QDate(2018, 3, 15)), monthly);
    stalePdf(monthly, 10);
    // The top file is given 200 rounds so it runs to many pages. After the run it has 1 page and
    // the joined report has 2, which is rates plus top, so no stale page got in.
    stalePdf(top, 200); // a stale file of the month is replaced, never joined

    ASSERT_TRUE(compile.run());
    // No message box may appear on a successful run.
    EXPECT_TRUE(presenter.shown.empty());
    ASSERT_EQ(opened, QStringList{monthly});
    EXPECT_EQ(pdfPages(rates), 1);
    EXPECT_EQ(pdfPages(top), 1);
    EXPECT_EQ(pdfPages(monthly), 2);
    EXPECT_EQ(pdfInfo(monthly, "Title"), S("Monthly Expansion Report"));
    EXPECT_EQ(pdfInfo(monthly, "Author"), tivra::ui::programDescriptiveName());
    EXPECT_EQ(pdfInfo(monthly, "Subject"), S("Expansion Rates and Top Non-Conformers"));
    const QString text = runTool(S("pdftotext"), {monthly, S("-")});
    EXPECT_TRUE(text.contains(S("Monthly Round Expansion Rates")));
    EXPECT_TRUE(text.contains(S("Top Performers - Non-Conformance")));
    // Hidden files are counted too, so exactly the three reports may remain and no working files.
    const QStringList left = QDir(club.dataDir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), 3) << left.join(' ').toStdString();
}

TEST_F(MonthlyCompilation, EachDaysChartTakesItsLinesFromThatDaysNewestCompetition)
{
    const QDate today = QDate::currentDate();
    // Another week day: an ignored competition newer than the one that counts.
    club.competition(3, today.addDays(-9), "Counted", "N");
    club.competition(4, today.addDays(-2), "Ignored", "N");
    // Batch 4 is newer but marked ignored, so that weekday must chart batch 3.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET IGNORE='Y' WHERE ID=4"));
    ASSERT_TRUE(compile.run());

    // English day names make "Sun".."Sat" match whatever the system locale is.
    const QLocale en(QLocale::English);
    const QString parDay = en.toString(today.addDays(-5), S("ddd"));
    const QString otherDay = en.toString(today.addDays(-2), S("ddd"));
    // The expected order is the details page, then a refresh and a save for each day from Sun to
    // Sat, then "first", then a trend chart per full day name. In this order, the weekday of
    // today-5 charts ReportClub::par, the weekday of today-2 charts batch 3, and every other day
    // charts 0.
    QStringList expected{S("details")};
    for (const char *d : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
        const QString day = S(d);
        const qint64 batch = day == parDay ? ReportClub::par : day == otherDay ? 3 : 0;
        expected << S("refresh %1 %2").arg(day).arg(batch) << S("save ") + day;
    }
    expected << S("first");
    for (const char *d : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        expected << S("trend ") + S(d);
    EXPECT_EQ(charts.calls, expected);
}

TEST_F(MonthlyCompilation, WithoutActivityNothingIsWrittenOrOpenedAndAStaleRatesFileIsIgnored)
{
    // Moving every competition 60 days back leaves none in the last 30 days.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET FIELDDATE=FIELDDATE-60"));
    const QString rates = club.dataPath("Monthly Expansion Rates-3-2018.pdf");
    stalePdf(rates, 5);
    EXPECT_FALSE(compile.run());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text(), S("No Activity in last 30 days"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(club.dataPath("Monthly Expansion Report-3-2018.pdf")));
    EXPECT_FALSE(QFile::exists(rates));
}

TEST_F(MonthlyCompilation, AMissingDataFolderSaysFileMustBeOpenAndOpensNothing)
{
    // Points a global setting at a folder that does not exist.
    tivra::settings::DataFolder = club.dataPath("missing");
    EXPECT_FALSE(compile.run());
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown[0].text(), S("File must be open"));
    EXPECT_TRUE(opened.isEmpty());
}
