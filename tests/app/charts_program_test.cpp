// The charts in the program as it starts: the data store's own lists and
// chart queries, the main window the program makes on them. The expansion
// chart follows the register, the chart commands open one window each, and
// processing closes the chart windows and refreshes the expansion chart.
#include "StoreTestSupport.h"
#include "reports/ChartFixtures.h"
#include "reports/ReportClub.h"
#include "reports/output/ReportExport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/charts/ChartsBinding.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "reports/charts/ExpansionChartView.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/charts/TfrmGrphTimeTrends.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <QChartView>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

class ChartsProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tivra::test::store::useFreshRegisterSettings(m_dir);
        settings::ExportFolder = exportDir.path();
    }
    void open()
    {
        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        charts = window->findChild<ChartCommands *>();
        ASSERT_NE(charts, nullptr);
    }
    void TearDown() override
    {
        delete window.data();
        store.reset();
        settings::setSettingsFilePath(QString());
    }
    ExpansionChartView &expansion() { return *charts->expansionChart(); }
    QStringList activeTitles()
    {
        QStringList t;
        for (const ExpansionLine &l : expansion().content().lines)
            if (l.active)
                t << l.title;
        return t;
    }
    QStringList exported() const
    {
        QStringList files = QDir(exportDir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        return files;
    }

    QTemporaryDir m_dir, exportDir;
    ClubDatabase db;
    ChartRows rows{db};
    tivra::test::ScriptedPresenter presenter;
    ScriptedChartDialog dialog;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    ChartCommands *charts = nullptr;
};

} // namespace

TEST_F(ChartsProgramTest, ExpansionChartFollowsTheRegistersWeekDay)
{
    // Two competitions of today's week day (2 and 9 tee blocks), one of another day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const qint64 two = rows.competition(today.addDays(-7), "Two blocks", "N");
    const qint64 nine = rows.competition(today.addDays(-14), "Nine blocks", "Y");
    const qint64 other = rows.competition(today.addDays(-10), "Other day", "N");
    rows.group(two, 1, "07:00", "04:00", {}, 0, "1st Tee");
    rows.group(two, 2, "07:00", "04:00", {}, 0, "10th Tee");
    rows.rate(two, 1, 0.5);
    rows.rate(two, 2, 1.5);
    rows.rate(two, 3, QVariant()); // a block without a rate: no point, never 0
    for (int b = 1; b <= 9; ++b) {
        rows.group(nine, b, "07:00", "04:00", {}, 0, qPrintable(QString("Tee %1").arg(b)));
        rows.rate(nine, b, 0.25 * b);
    }
    rows.group(other, 1, "07:00", "04:00");
    rows.rate(other, 1, 3.0);
    open();
    ASSERT_NE(charts, nullptr);
    const QString day = store->IB_QEquipment.value("FIELDDAY").toString();

    ASSERT_TRUE(store->IB_QEquipment.locate({two}));
    window->PanelEquipReg->pageControl1->setCurrentIndex(1); // TabSheet2Show
    EXPECT_EQ(activeTitles(), QStringList({"1st Tee", "10th Tee"}));
    EXPECT_TRUE(expansion().content().averageActive);
    // The bars: the two competitions of the day, oldest first, each point above its own.
    ASSERT_EQ(expansion().content().averages.size(), 2);
    EXPECT_DOUBLE_EQ(expansion().content().averages[0], 1.25); // nine blocks, 14 days ago
    EXPECT_DOUBLE_EQ(expansion().content().averages[1], 1.0);
    ASSERT_EQ(expansion().content().lines[1].points.size(), 2);
    EXPECT_EQ(expansion().content().lines[1].points[1], QPointF(1, 1.5));
    EXPECT_EQ(expansion().content().lines[1].points[0], QPointF(0, 0.5));

    // Scrolling while the tab is active reloads: nine blocks give eight lines.
    ASSERT_TRUE(store->IB_QEquipment.locate({nine}));
    EXPECT_EQ(activeTitles().size(), 8);
    EXPECT_EQ(activeTitles().last(), "Tee 8");
    EXPECT_EQ(expansion().content().averageTitle, "Average");
    // Blocks 3 and 4 have a rate at the nine-block competition only (block 3
    // a NULL one at the other, block 4 none): one point each.
    EXPECT_EQ(expansion().content().lines[2].points, QList<QPointF>({QPointF(0, 0.75)}));
    EXPECT_EQ(expansion().content().lines[3].points, QList<QPointF>({QPointF(0, 1.0)}));

    // Save: the dialog's bitmap and the report's JPEG.
    window->commands().trigger("SaveExpansionChart1");
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].title, "Save Expansion Graph");
    EXPECT_EQ(dialog.asked[0].fileName, "Expansion Rates for " + day + ".bmp");
    EXPECT_TRUE(exported().isEmpty()) << "cancelled";
    dialog.answers.push_back(exportDir.filePath("Expansion Rates for " + day + ".bmp"));
    window->commands().trigger("SaveExpansionChart1");
    EXPECT_EQ(exported(), QStringList({"Expansion Rates for " + day + ".bmp", "Expansion-" + day + ".jpg"}));
    const JpegFacts facts = jpegFacts(exportDir.filePath("Expansion-" + day + ".jpg"));
    EXPECT_EQ(QSize(facts.width, facts.height), QSize(688, 234));
    QRectF plot;
    expansion().ChartToJpeg(688, 234, &plot);
    const QImage image(exportDir.filePath("Expansion-" + day + ".jpg"));
    EXPECT_GT(pixelsNear(image, plot, overWhite(QColor(68, 102, 163), 42), 20), 500) << "average bars";
    EXPECT_GT(pixelsNear(image, plot, QColor(220, 0, 0), 30), 50) << "first line";

    // The compilation's variant takes the titles from the competition it names.
    charts->RefreshExpansionChart(day, two);
    EXPECT_EQ(activeTitles(), QStringList({"1st Tee", "10th Tee"}));
    charts->RefreshExpansionChart(day);
    EXPECT_EQ(activeTitles().size(), 8);

    // Scrolling while "Details" is active leaves the chart alone.
    window->PanelEquipReg->pageControl1->setCurrentIndex(0);
    ASSERT_TRUE(store->IB_QEquipment.locate({two}));
    EXPECT_EQ(activeTitles().size(), 8);

    // A week day without competitions: an empty image.
    const QString none = QDate::currentDate().addDays(-1).toString("ddd");
    charts->RefreshExpansionChart(none);
    charts->SaveExpansionChart(none);
    const QImage empty(exportDir.filePath("Expansion-" + none + ".jpg"));
    expansion().ChartToJpeg(688, 234, &plot);
    EXPECT_EQ(pixelsNear(empty, plot, overWhite(QColor(68, 102, 163), 42), 12), 0);
    EXPECT_EQ(pixelsNear(empty, plot, QColor(220, 0, 0), 20), 0);
}

namespace {

// Two tees from 07:00 to 07:48, a group every 8 minutes on each: one block
// of fourteen groups.
QList<tivra::test::store::ImportedRound> twoTeeStart()
{
    return {
        {"FIRST, A1", "1st Tee", "07:00", "11:17"}, {"FIRST, A2", "1st Tee", "07:08", "11:18"},
        {"FIRST, A3", "1st Tee", "07:16", "11:26"}, {"FIRST, A4", "1st Tee", "07:24", "11:34"},
        {"FIRST, A5", "1st Tee", "07:32", "11:42"}, {"FIRST, A6", "1st Tee", "07:40", "11:50"},
        {"FIRST, A7", "1st Tee", "07:48", "12:24"},
        {"TENTH, B1", "10th Tee", "07:00", "11:07"}, {"TENTH, B2", "10th Tee", "07:08", "11:18"},
        {"TENTH, B3", "10th Tee", "07:16", "11:26"}, {"TENTH, B4", "10th Tee", "07:24", "11:34"},
        {"TENTH, B5", "10th Tee", "07:32", "11:42"}, {"TENTH, B6", "10th Tee", "07:40", "11:50"},
        {"TENTH, B7", "10th Tee", "07:48", "12:16"},
    };
}

} // namespace

// A two-tee start: fourteen groups in one block, two at its first tee time
// (07:00) and two at its last (07:48). Adjusted rounds (less the 5 minutes of
// the gap adjust): at 07:00 the 1st tee 04:12, the 10th 04:02; at 07:48 the
// 1st tee 04:31, the 10th 04:23. The 10th tee sorts first by name; the
// largest round counts: 04:12 and 04:31, 21 minutes over the par limit of
// 04:10, over 14 groups a rate of 1.50 (the first tee by name would give 13
// minutes, 0.92). The competition's limit is the club's, so the register,
// the stored rates, the chart and the report have one figure.
TEST_F(ChartsProgramTest, ATwoTeeStartHasOneExpansionFigureEverywhere)
{
    const qint64 batch = tivra::test::store::importCompetition(db, QDate::currentDate().addDays(-7), twoTeeStart());
    ASSERT_EQ(db.scalar("SELECT COUNT(DISTINCT TEEBLOCK) FROM POPPROCESSED").toInt(), 1);
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM POPIMPORTBATCH B JOIN CUSTID C ON C.ID = 1 "
                        "WHERE B.STROKE = 'N' AND B.PARLIMIT = C.PARLIMIT AND C.PARLIMIT = '04:10' "
                        "AND C.GAPADJUST = 5").toInt(), 1);
    CapturingViewer viewer;
    open();
    ASSERT_TRUE(store->IB_QEquipment.locate({batch}));

    // The register's expansion list, before and after processing.
    const auto expectList = [&](const char *when) {
        SCOPED_TRACE(when);
        data::Dataset &x = store->IB_QExpansionRate;
        ASSERT_EQ(x.rowCount(), 1);
        EXPECT_EQ(x.value(0, "ADJUSTEDROUND1").toTime().toString("HH:mm"), "04:12");
        EXPECT_EQ(x.value(0, "ADJUSTEDROUND2").toTime().toString("HH:mm"), "04:31");
        EXPECT_EQ(x.value(0, "TEECOUNT").toInt(), 14);
        EXPECT_EQ(x.value(0, "CALCEXPAND").toInt(), 21);
        EXPECT_EQ(x.data(x.index(0, x.columnIndex("CALCRATE"))).toString(), "1.50");
    };
    expectList("imported");
    window->commands().trigger("acnProcessComp");
    ASSERT_EQ(db.scalar("SELECT GAPPROCESSED FROM POPIMPORTBATCH").toString(), "Y");
    expectList("processed");

    // The stored rate.
    EXPECT_EQ(db.scalar("SELECT ADJUSTEDROUND1 FROM EXPANSIONRATES").toTime().toString("HH:mm"), "04:12");
    EXPECT_EQ(db.scalar("SELECT ADJUSTEDROUND2 FROM EXPANSIONRATES").toTime().toString("HH:mm"), "04:31");
    EXPECT_EQ(db.scalar("SELECT EXPANSION FROM EXPANSIONRATES").toInt(), 21);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT EXPRATE FROM EXPANSIONRATES").toDouble(), 1.5);

    // The chart: the block's point and the competition's bar.
    window->PanelEquipReg->pageControl1->setCurrentIndex(1);
    EXPECT_EQ(expansion().content().lines[0].points, QList<QPointF>({QPointF(0, 1.5)}));
    EXPECT_EQ(expansion().content().averages, QList<double>({1.5}));

    // The report's row for the block, under the chart's picture as the
    // monthly report prints them.
    charts->SaveExpansionChart(store->IB_QEquipment.value("FIELDDAY").toString());
    window->commands().trigger("acnExpansionRates");
    ASSERT_FALSE(viewer.shown.empty());
    const QString pdf = exportDir.filePath("rates.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    if (const QString keep = qEnvironmentVariable("TIVRA_REPORT_PDFS"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath("two-tee-expansion-rates.pdf"));
    const QStringList lines = pdfLines(pdf);
    const QStringList rows = lines.filter(QRegularExpression("^07:00 am "));
    ASSERT_EQ(rows.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith("07:00 am 04:12 07:48 am 04:31 21 14 1.50 ")) << rows[0].toStdString();
}

// A group ignored on review beside others at its block's first or last tee
// time sets no figure: the register's expansion list, the stored rate, the
// chart, the monthly report and the tee block chart take the largest
// adjusted round of the groups not ignored; the group count keeps them all.
// The two-tee start above (at 07:00: 1st tee 04:12, 10th 04:02; at 07:48:
// 1st 04:31, 10th 04:23; par limit 04:10, gap adjust 5), changed per case.
struct IgnoredGroupCase
{
    const char *name;
    QList<tivra::test::store::ImportedRound> changed;  // rounds in place of, or beside, the start's
    const char *ignoredTee, *ignoredStart;
    int groups;
    const char *round1, *round2;
    int expansion;
    double rate;
};

void PrintTo(const IgnoredGroupCase &c, std::ostream *os) { *os << c.name; }

class IgnoredGroupProgramTest : public ChartsProgramTest, public ::testing::WithParamInterface<IgnoredGroupCase>
{
};

TEST_P(IgnoredGroupProgramTest, SetsNoFigureAnywhere)
{
    const IgnoredGroupCase &k = GetParam();
    QList<tivra::test::store::ImportedRound> rounds = twoTeeStart();
    for (const auto &c : k.changed) {
        const auto same = std::find_if(rounds.begin(), rounds.end(), [&](const auto &r) {
            return qstrcmp(r.player, c.player) == 0;
        });
        if (same != rounds.end())
            *same = c;
        else
            rounds << c;
    }
    const qint64 batch = tivra::test::store::importCompetition(db, QDate::currentDate().addDays(-7), rounds);
    ASSERT_EQ(db.scalar("SELECT COUNT(DISTINCT TEEBLOCK) FROM POPPROCESSED").toInt(), 1);
    CapturingViewer viewer;
    open();
    ASSERT_TRUE(store->IB_QEquipment.locate({batch}));

    // Ignored as on review: its group in the list, then "Ignore this Group".
    data::Dataset &groups = store->IB_QMaintEvents;
    int row = 0;
    while (row < groups.rowCount()
           && !(groups.value(row, "GROUPTEE").toString() == QLatin1String(k.ignoredTee)
                && groups.value(row, "GROUPSTART").toTime().toString("HH:mm") == QLatin1String(k.ignoredStart)))
        ++row;
    ASSERT_LT(row, groups.rowCount());
    groups.setCurrentRow(row);
    window->commands().trigger("IgnorethisGroup3");
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM POPPROCESSED WHERE IGNORE = 'Y'").toInt(), 1);
    ASSERT_EQ(db.scalar("SELECT GROUPTEE || ' ' || SUBSTRING(CAST(GROUPSTART AS VARCHAR(13)) FROM 1 FOR 5) "
                        "FROM POPPROCESSED WHERE IGNORE = 'Y'").toString(),
              QString::fromLatin1(k.ignoredTee) + ' ' + QString::fromLatin1(k.ignoredStart));

    const QString rate = QString::number(k.rate, 'f', 2);

    // The register's expansion list, as the group is ignored and once the
    // competition is processed.
    const auto expectList = [&](const char *when) {
        SCOPED_TRACE(when);
        data::Dataset &x = store->IB_QExpansionRate;
        ASSERT_EQ(x.rowCount(), 1);
        EXPECT_EQ(x.value(0, "ADJUSTEDROUND1").toTime().toString("HH:mm").toStdString(), k.round1);
        EXPECT_EQ(x.value(0, "ADJUSTEDROUND2").toTime().toString("HH:mm").toStdString(), k.round2);
        EXPECT_EQ(x.value(0, "TEECOUNT").toInt(), k.groups);
        EXPECT_EQ(x.value(0, "CALCEXPAND").toInt(), k.expansion);
        EXPECT_EQ(x.data(x.index(0, x.columnIndex("CALCRATE"))).toString().toStdString(), rate.toStdString());
    };
    expectList("ignored");
    window->commands().trigger("acnProcessComp");
    ASSERT_EQ(db.scalar("SELECT GAPPROCESSED FROM POPIMPORTBATCH").toString(), "Y");
    expectList("processed");

    // The stored rate.
    const auto storedRound = [&](const char *column) {
        return db.scalar(QStringLiteral("SELECT %1 FROM EXPANSIONRATES").arg(QLatin1String(column)))
            .toTime()
            .toString("HH:mm")
            .toStdString();
    };
    EXPECT_EQ(storedRound("ADJUSTEDROUND1"), k.round1);
    EXPECT_EQ(storedRound("ADJUSTEDROUND2"), k.round2);
    EXPECT_EQ(db.scalar("SELECT EXPANSION FROM EXPANSIONRATES").toInt(), k.expansion);
    EXPECT_EQ(db.scalar("SELECT TEECOUNT FROM EXPANSIONRATES").toInt(), k.groups);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT EXPRATE FROM EXPANSIONRATES").toDouble(), k.rate);

    // The chart: the block's point and the competition's bar.
    window->PanelEquipReg->pageControl1->setCurrentIndex(1);
    EXPECT_EQ(expansion().content().lines[0].points, QList<QPointF>({QPointF(0, k.rate)}));
    EXPECT_EQ(expansion().content().averages, QList<double>({k.rate}));

    // The tee block chart draws every group but the ignored one.
    window->commands().trigger("acnGraphTeeBlock");
    ASSERT_NE(frmGrphRoundTimeGaps, nullptr);
    EXPECT_EQ(frmGrphRoundTimeGaps->content().bars.size(), k.groups - 1);

    // The report's row for the block.
    charts->SaveExpansionChart(store->IB_QEquipment.value("FIELDDAY").toString());
    window->commands().trigger("acnExpansionRates");
    ASSERT_FALSE(viewer.shown.empty());
    const QString pdf = exportDir.filePath("rates.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    const QStringList lines = pdfLines(pdf);
    const QStringList rows = lines.filter(QRegularExpression("^07:00 am "));
    ASSERT_EQ(rows.size(), 1) << lines.join('\n').toStdString();
    const QString row0 = QStringLiteral("07:00 am %1 07:48 am %2 %3 %4 %5 ")
                             .arg(QString::fromLatin1(k.round1), QString::fromLatin1(k.round2))
                             .arg(k.expansion)
                             .arg(k.groups)
                             .arg(rate);
    EXPECT_TRUE(rows[0].startsWith(row0)) << rows[0].toStdString() << " / " << row0.toStdString();
    EXPECT_TRUE(presenter.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredGroupProgramTest,
    ::testing::Values(
        // At 07:48 the 1st tee's 04:20 (finish 12:13) and, the only other
        // group there, the 10th tee's 04:32 (12:25) ignored: 04:20, 10 over,
        // 10/14 = 0.71 (with it: 04:32, 22, 1.57).
        IgnoredGroupCase{"OnlyOtherGroupAtTheLastTeeTime",
                         {{"FIRST, A7", "1st Tee", "07:48", "12:13"}, {"TENTH, B7", "10th Tee", "07:48", "12:25"}},
                         "10th Tee", "07:48", 14, "04:12", "04:20", 10, 0.71},
        // At 07:48 three groups: the 4th tee's 04:32 ignored, the 1st tee's
        // 04:20, the 10th's 04:23: 13 over, 13/15 = 0.86 cut (with it: 04:32,
        // 22, 1.46).
        IgnoredGroupCase{"LargestOfThreeAtTheLastTeeTime",
                         {{"FIRST, A7", "1st Tee", "07:48", "12:13"}, {"FOURTH, C7", "4th Tee", "07:48", "12:25"}},
                         "4th Tee", "07:48", 15, "04:12", "04:23", 13, 0.86},
        // At 07:00 the 1st tee's 04:12 ignored: the 10th tee's 04:02 counts.
        // The last tee time keeps 04:31, 21 over, 21/14 = 1.50.
        IgnoredGroupCase{"AtTheFirstTeeTime", {}, "1st Tee", "07:00", 14, "04:02", "04:31", 21, 1.5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChartsProgramTest, ChartWindowsOpenOnceAndProcessingClosesThem)
{
    const qint64 batch = tivra::test::store::importCompetition(db, QDate::currentDate().addDays(-9), {
        {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
        {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
        {"GREY, SUE", "1st Tee", "09:09", "13:40"},
    });
    db.exec("UPDATE POPIMPORTBATCH SET DESCRIPTION = 'Stableford. Round one'");
    open();
    ASSERT_NE(charts, nullptr);
    ASSERT_TRUE(store->IB_QEquipment.locate({batch}));
    const QString day = store->IB_QEquipment.value("FIELDDAY").toString();

    window->commands().trigger("acnGraphTeeBlock");
    QPointer<TfrmGrphRoundTimeGaps> teeBlock = frmGrphRoundTimeGaps;
    ASSERT_NE(teeBlock, nullptr);
    EXPECT_TRUE(teeBlock->isVisible());
    EXPECT_EQ(teeBlock->content().title, "Stableford.");
    window->commands().trigger("acnGraphTeeBlock");
    EXPECT_EQ(frmGrphRoundTimeGaps, teeBlock.data()) << "one window";
    EXPECT_EQ(teeBlock->content().title, "Stableford. Round one");
    EXPECT_EQ(window->findChildren<TfrmGrphRoundTimeGaps *>().size(), 1);

    // The chart follows the group list.
    store->IB_QMaintEvents.last();
    EXPECT_EQ(teeBlock->content().bars.size(), 1);
    EXPECT_EQ(teeBlock->content().bars[0].groupStart, QTime(9, 9));

    window->commands().trigger("acnTrendGraph");
    QPointer<TfrmGrphTimeTrends> trend = frmGrphTimeTrends;
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->content().title, "Round Time Trend - " + store->IB_QEquipment.value("LONGDAY").toString());
    EXPECT_EQ(trend->content().subtitle, "Average and Maximum Trend");
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        teeBlock->grab().save(QDir(dir).filePath(QStringLiteral("tee-block-chart.png")));
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        trend->grab().save(QDir(dir).filePath(QStringLiteral("trend-chart.png")));

    window->PanelEquipReg->pageControl1->setCurrentIndex(1);
    EXPECT_TRUE(expansion().content().dates.isEmpty());

    window->commands().trigger("acnProcessComp");
    EXPECT_TRUE(teeBlock.isNull());
    EXPECT_TRUE(trend.isNull());
    EXPECT_EQ(frmGrphRoundTimeGaps, nullptr);
    EXPECT_EQ(frmGrphTimeTrends, nullptr);
    EXPECT_TRUE(store->IB_QExpansionRate.isOpen());
    EXPECT_EQ(expansion().content().dates.size(), 1) << "refreshed for " << day.toStdString();
    EXPECT_TRUE(presenter.shown.empty());

    // The chart windows follow again: a new one is refreshed on scrolling.
    window->commands().trigger("acnGraphTeeBlock");
    ASSERT_NE(frmGrphRoundTimeGaps, nullptr);
    store->IB_QMaintEvents.first();
    EXPECT_EQ(frmGrphRoundTimeGaps->content().bars[0].groupStart, QTime(7, 0));
}

TEST_F(ChartsProgramTest, TrendChartSavesAndAutoSaves)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Processed, e-mailed competitions of today's week day with two blocks each.
    qint64 lastWeek = 0;
    for (int week = 1; week <= 6; ++week) {
        const qint64 b = rows.competition(today.addDays(-7 * week), "Weekly", "N");
        if (week == 1)
            lastWeek = b;
        rows.group(b, 1, "07:00", qPrintable(QTime(4, 10 + week).toString("HH:mm")));
        rows.group(b, 1, "07:08", qPrintable(QTime(4, 30 + week).toString("HH:mm")));
        rows.group(b, 2, "12:00", "04:05");
    }
    const qint64 strokeDay = rows.competition(today.addDays(-1), "Yesterday", "Y");
    // A stroke competition on the same week day stays out of its chart.
    const qint64 strokeWeek = rows.competition(today.addDays(-56), "Stroke on the day", "Y");
    rows.group(strokeWeek, 1, "07:00", "05:30");
    rows.group(strokeWeek, 2, "12:00", "05:40");
    open();
    ASSERT_TRUE(store->IB_QEquipment.locate({lastWeek}));
    ASSERT_NE(charts, nullptr);
    const QString longDay = store->IB_QEquipment.value("LONGDAY").toString();

    window->commands().trigger("acnTrendGraph");
    ASSERT_NE(frmGrphTimeTrends, nullptr);
    TfrmGrphTimeTrends *trend = frmGrphTimeTrends;
    EXPECT_EQ(trend->content().points.size(), 12);
    EXPECT_FALSE(trend->content().averageTrend.isEmpty());

    dialog.answers.push_back(m_dir.filePath("elsewhere.bmp"));
    trend->BitBtn3->click();
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].title, "Save Trend Chart");
    EXPECT_EQ(dialog.asked[0].fileName, "Trend for " + longDay + ".bmp");
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("elsewhere.bmp")));
    EXPECT_EQ(exported(), QStringList{"Trend for " + longDay + ".jpg"}) << "the JPEG always goes to the export folder";
    const QImage image(exportDir.filePath("Trend for " + longDay + ".jpg"));
    EXPECT_EQ(image.size(), QSize(689, 334));
    QRectF plot;
    trend->ChartToJpeg(689, 334, &plot);
    EXPECT_GT(pixelsNear(image, plot, QColor(192, 0, 0), 30), 100) << "maximum line";
    EXPECT_GT(pixelsNear(image, plot, QColor(0, 128, 0), 30), 100) << "average line";

    // The open window follows the register's competition.
    ASSERT_TRUE(store->IB_QEquipment.locate({strokeDay}));
    EXPECT_EQ(trend->content().title, "Round Time Trend - " + QDate::currentDate().addDays(-1).toString("dddd"));
    EXPECT_EQ(trend->content().subtitle, "Average and Maximum Trend - Stroke");
    EXPECT_TRUE(trend->content().points.isEmpty());

    // The compilation's unattended save closes the open window; a day
    // without competitions still writes both images, without series.
    const QString otherDay = QDate::currentDate().addDays(-2).toString("dddd");
    charts->ShowTrendChart(true, otherDay);
    EXPECT_EQ(frmGrphTimeTrends, nullptr);
    const QImage bitmap(exportDir.filePath("Trend for " + otherDay + ".bmp"));
    EXPECT_EQ(bitmap.size(), QSize(731, 378));
    const QImage jpeg(exportDir.filePath("Trend for " + otherDay + ".jpg"));
    ASSERT_EQ(jpeg.size(), QSize(689, 334));
    EXPECT_EQ(pixelsNear(jpeg, plot, QColor(192, 0, 0), 20), 0);
    EXPECT_EQ(pixelsNear(jpeg, plot, QColor(0, 128, 0), 20), 0);
}

// A new club's empty register: the chart commands say there is nothing to
// chart instead of seeming to do nothing.
TEST(ChartsOnAnEmptyRegister, EachCommandSaysThereIsNothingToChart)
{
    QTemporaryDir settingsDir;
    tivra::test::store::useFreshRegisterSettings(settingsDir);
    ClubDatabase db;
    tivra::test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    data::TdmLocalStore store(env);
    db.configure(store.IB_Connection1);
    store.ConnectMain();
    store.OpenDatasets();
    TMainWindowFactory windows;
    std::unique_ptr<QWidget> window(windows.createMainWindow(store));
    auto *main = qobject_cast<TMain *>(window.get());
    ASSERT_NE(main, nullptr);

    const struct
    {
        const char *command, *caption;
    } cases[] = {{"acnTrendGraph", "Trend Graph"}, {"acnGraphTeeBlock", "Tee Block Graph"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        presenter.shown.clear();
        main->commands().trigger(QString::fromLatin1(c.command));
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(presenter.shown[0].text().contains(QStringLiteral("to chart"))) << presenter.shown[0].text().toStdString();
    }
    EXPECT_EQ(reports::frmGrphTimeTrends, nullptr);
    EXPECT_EQ(reports::frmGrphRoundTimeGaps, nullptr);
    window.reset();
    settings::setSettingsFilePath(QString());
}
