// The tee block chart on a real database: what it reads (unsaved review
// edits included), its range from the raw rounds, the window's set-ups per
// source, and the files Save and the letter graph write.
#include "reports/ChartFixtures.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reports/charts/DrawnAxisLabels.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/charts/TrendChart.h"
#include "settings/vexoConst.h"

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <QGraphicsSimpleTextItem>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace tivra;
using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// Fixture for every test here: one club database shared by the whole suite, and for each test its
// own connection, a ReadCommitted transaction that all charts read through, a temporary export
// folder holding the settings file, and a guarded pointer to the window the test opens.
class TeeBlockChartTest : public ::testing::Test
{
protected:
    // One club database for the suite: making one runs every schema script.
    static void SetUpTestSuite()
    {
        // Built once and shared, so rows added by one test stay for later ones. Each test that
        // adds its own competitions gives ChartRows a distinct second number (9000, 5000, 7000,
        // 11000).
        db = new ClubDatabase;
        // A 10-minute gap adjustment for the club. It turns the raw round 03:55 into the adjusted
        // 03:45 of the first bar, and 04:50 into the 04:40 on the second bar's label.
        db->exec("UPDATE CUSTID SET GAPADJUST = 10 WHERE ID = 1");
        ChartRows rows(*db);
        // The stroke competition ("Y") has three groups in block 1. Only the first two count, so
        // its chart has two bars and its range comes from 03:55 and 04:50 alone.
        stroke = rows.competition(QDateTime(QDate(2018, 2, 24), QTime(0, 0)), "Club Champs. Round 1", "Y");
        rows.group(stroke, 1, "07:00", "03:55");
        // The "Rain" comment with the trailing 1 is expected to show as "Rain-Late Swipe" under
        // the bar's adjusted time.
        rows.group(stroke, 1, "07:08", "04:50", QString("Rain"), 1);
        rows.group(stroke, 1, "07:16", "05:30", {}, 0, "1st Tee", "Y"); // ignored: neither bar nor range
        // The par competition: 20 groups in block 1, eight minutes (480 s) apart from 07:00, each
        // of 04:10. Then 10 groups in block 2 on the 10th Tee from 12:00, each of 04:20. These
        // counts set the bar widths tested below.
        par = rows.competition(QDateTime(QDate(2018, 2, 25), QTime(0, 0)), "Sunday Par", "N");
        for (int i = 0; i < 20; ++i)
            rows.group(par, 1, qPrintable(QTime(7, 0).addSecs(480 * i).toString("HH:mm")), "04:10");
        for (int i = 0; i < 10; ++i)
            rows.group(par, 2, qPrintable(QTime(12, 0).addSecs(480 * i).toString("HH:mm")), "04:20", {}, 0, "10th Tee");
    }
    // Runs after the last test of the suite and releases the shared database.
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    // Pointing the export folder and settings file at this test's temporary folder keeps saved
    // images and stored window positions from carrying over between tests. The connection is
    // configured before it connects.
    void SetUp() override
    {
        settings::ExportFolder = exportDir.path();
        settings::setSettingsFilePath(exportDir.filePath("TivraManager.ini"));
        db->configure(connection);
        connection.connect();
        equipment = std::make_unique<data::Transaction>(connection, data::Transaction::Isolation::ReadCommitted);
    }
    // The window goes first, while the transaction it was built on still exists. Both round
    // sources are reset so that no lambda capturing this test's locals is called after the test
    // ends. Then the transaction, the connection and the settings path are dropped.
    void TearDown() override
    {
        delete window.data();
        setTeeBlockRoundSource(1, {});
        setTeeBlockRoundSource(2, {});
        equipment.reset();
        connection.disconnect();
        settings::setSettingsFilePath(QString());
    }

    // Builds the round description matching the fixture rows. Any batch other than the stroke one
    // gets the par competition's description, day, date and "N" flag.
    TeeBlockRound round(qint64 batch, int block, const QString &tee = "1st Tee")
    {
        TeeBlockRound r;
        r.batchId = batch;
        r.teeBlock = block;
        r.groupTee = tee;
        r.description = batch == stroke ? "Club Champs. Round 1" : "Sunday Par";
        r.fieldDay = batch == stroke ? "Sat" : "Sun";
        r.fieldDate = QDateTime(QDate(2018, 2, batch == stroke ? 24 : 25), QTime(0, 0));
        r.stroke = QString(batch == stroke ? "Y" : "N");
        return r;
    }
    // Hidden files are listed as well, so a leftover temporary file would also show up in the
    // checks.
    QStringList exported() const { return QDir(exportDir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Static inline so SetUpTestSuite can fill them before any test runs. stroke and par hold the
    // two batch ids.
    static inline ClubDatabase *db = nullptr;
    static inline qint64 stroke = 0, par = 0;
    QTemporaryDir exportDir;
    data::Connection connection;
    std::unique_ptr<data::Transaction> equipment;
    // A QPointer becomes null once the window is deleted, so TearDown's delete is harmless after a
    // window has closed itself.
    QPointer<TfrmGrphRoundTimeGaps> window;
};

} // namespace

TEST_F(TeeBlockChartTest, RangeFromRawRoundsUnderAdjustedBars)
{
    // Every load reads through the test's transaction, so uncommitted changes made on it are
    // visible.
    TeeBlockChart chart(*equipment);
    const TeeBlockChartContent &c = chart.load(round(stroke, 1), "Sat, 24.02.2018, 1st Tee");
    EXPECT_EQ(c.title, "Club Champs.");
    EXPECT_EQ(c.subtitle, "Sat, 24.02.2018, 1st Tee");
    // Raw rounds 03:55 and 04:50 give an axis of 03:40 to 04:55. That is fifteen minutes under the
    // shortest raw round and five over the longest, rather than a range around the adjusted bars.
    EXPECT_EQ(c.axisMin, QTime(3, 40));
    EXPECT_EQ(c.axisMax, QTime(4, 55));
    ASSERT_EQ(c.bars.size(), 2);
    EXPECT_EQ(c.bars[0].groupStart, QTime(7, 0));
    EXPECT_EQ(c.bars[0].adjustedRound, QTime(3, 45));
    EXPECT_EQ(c.bars[1].label, "04:40\nRain-Late Swipe");
    // The second bar carries both limits, and the bar colour is the stroke colour because the
    // competition is flagged "Y".
    EXPECT_EQ(c.bars[1].parLimit, QTime(4, 10));
    EXPECT_EQ(c.bars[1].strokeLimit, QTime(4, 30));
    EXPECT_EQ(c.barColour, TeeBlockChart::strokeColour);

    // A comment typed in the review and not yet saved shows.
    data::Statement edit(*equipment, "UPDATE POPPROCESSED SET COMMENTS = 'Lost ball' WHERE BATCHID = :B AND GROUPSTART = '07:00'");
    edit.setParam("B", stroke);
    edit.execute();
    EXPECT_EQ(chart.load(round(stroke, 1), QString()).bars[0].label, "03:45\nLost ball");
    equipment->rollback();

    // An empty block: range 0 to 0, no bar.
    const TeeBlockChartContent &empty = chart.load(round(stroke, 5), QString());
    EXPECT_TRUE(empty.bars.isEmpty());
    EXPECT_FALSE(empty.axisMin.isValid());
    EXPECT_FALSE(empty.axisMax.isValid());
}

TEST_F(TeeBlockChartTest, WidthFollowsLaunchersAndStaysOnRefresh)
{
    std::optional<TeeBlockRound> current = round(par, 2, "10th Tee");
    // The hook for source 1 returns whatever current holds when it is called. Assigning to current
    // therefore changes what the next Refresh1Click reads.
    setTeeBlockRoundSource(1, [&] { return current; });
    window = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
    window->LoadTeeBlock(*current, current->subtitle());
    // With the 10 bars of par block 2 the width is 70 percent. After a fresh LoadTeeBlock of the
    // 20 bars of block 1 it is 50.
    EXPECT_EQ(window->content().barWidthPercent, 70);
    EXPECT_EQ(window->content().bars.size(), 10);

    current = round(par, 1);
    window->Refresh1Click();
    EXPECT_EQ(window->content().bars.size(), 20);
    EXPECT_EQ(window->content().barWidthPercent, 70) << "a refresh keeps the width";
    // All block 1 rounds are 04:10, so the axis starts fifteen minutes lower, at 03:55.
    EXPECT_EQ(window->content().axisMin, QTime(3, 55));

    window->LoadTeeBlock(*current, current->subtitle());
    EXPECT_EQ(window->content().barWidthPercent, 50);

    // A launcher on the open window: the whole description, the range and
    // the colour kept from before, groups read anew.
    current = round(stroke, 1);
    // ReloadGroups on the stroke round keeps the par axis start (03:55) and the par colour, while
    // it reads the two stroke groups and takes the full description as the title.
    window->ReloadGroups(*current, current->subtitle());
    EXPECT_EQ(window->content().title, "Club Champs. Round 1");
    EXPECT_EQ(window->content().bars.size(), 2);
    EXPECT_EQ(window->content().axisMin, QTime(3, 55));
    EXPECT_EQ(window->content().barColour, TeeBlockChart::parColour);
}

TEST_F(TeeBlockChartTest, LetterGraphIsABaselineJpegOfItsRoundAtAnyWindowSize)
{
    // The file lands in the export folder, named from the batch id and tee block, and is the only
    // file written there.
    const QString path = RenderTeeBlockGraph(*equipment, round(stroke, 1), "Saturday, February 24, 2018");
    EXPECT_EQ(QFileInfo(path).fileName(), QString("Event-%1-1.jpg").arg(stroke));
    EXPECT_EQ(exported(), QStringList{QFileInfo(path).fileName()});
    const JpegFacts facts = jpegFacts(path);
    EXPECT_TRUE(facts.baseline);
    EXPECT_FALSE(facts.progressive);
    EXPECT_EQ(facts.width, 688);
    EXPECT_EQ(facts.height, 320);
    EXPECT_EQ(facts.components, 3);
    EXPECT_TRUE(facts.allQuantisationOne);

    // The orange bars are in the file's plot area.
    TeeBlockChart chart(*equipment);
    QRectF plot;
    // The same chart is rendered again at letter size only to learn where its plot area lies.
    // Inside that area the file must have more than 1000 pixels near the stroke colour and none
    // near the par colour.
    ChartToJpeg(TeeBlockChart::builder(chart.load(round(stroke, 1), "Saturday, February 24, 2018, 1st Tee")),
                TeeBlockChart::letterGraphSize, &plot);
    const QImage file(path);
    EXPECT_GT(pixelsNear(file, plot, overWhite(TeeBlockChart::strokeColour, 28), 22), 1000);
    EXPECT_EQ(pixelsNear(file, plot, overWhite(TeeBlockChart::parColour, 28), 12), 0);

    // The window's image does not depend on the window's size.
    window = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
    window->LoadTeeBlock(round(stroke, 1), "x");
    window->resize(300, 200);
    window->show();
    const QImage small = window->ChartToJpeg(688, 320);
    window->resize(1200, 800);
    const QImage large = window->ChartToJpeg(688, 320);
    EXPECT_EQ(small.size(), QSize(688, 320));
    EXPECT_TRUE(small == large);
}

TEST_F(TeeBlockChartTest, LetterGraphIsSubtitledWithTheLettersLongDateAndTee)
{
    // The letter subtitle is the long date followed by the tee. The second tee checks that a long
    // tee name is kept whole.
    struct Case { const char *tee; const char *subtitle; };
    const Case cases[] = {
        {"10th Tee", "Sunday, February 25, 2018, 10th Tee"},
        {"10th Tee - North Championship", "Sunday, February 25, 2018, 10th Tee - North Championship"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tee);
        const TeeBlockRound r = round(par, 2, c.tee);
        const QImage file(RenderTeeBlockGraph(*equipment, r, "Sunday, February 25, 2018"));

        // The file is the chart given that subtitle, which it draws whole.
        TeeBlockChart chart(*equipment);
        QString title;
        // The expected chart is written through writeJpeg and read back before the comparison.
        // That way both images have been through the same JPEG encoding.
        const QImage expected = ChartToJpeg(TeeBlockChart::builder(chart.load(r, c.subtitle)),
                                            TeeBlockChart::letterGraphSize, nullptr,
                                            [&](const QChart &drawn) { title = drawnTitle(drawn); });
        EXPECT_EQ(title.toStdString(), std::string("Sunday Par\n") + c.subtitle);
        const QString expectedPath = exportDir.filePath("expected.jpg");
        writeJpeg(expected, expectedPath);
        EXPECT_TRUE(file == QImage(expectedPath)) << "the letter graph is not subtitled " << c.subtitle;
        // When TIVRA_CHART_IMAGES names a folder, each rendered file is also saved there as a PNG,
        // named by the tee's length (8 and 29).
        const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
        if (!keep.isEmpty())
            file.save(QDir(keep).filePath(QString("letter-graph-subtitle-%1.png").arg(QString(c.tee).size())));
    }
}

TEST_F(TeeBlockChartTest, ALongEventNameGivesWayToTheDateAndTeeInTheWindowAndEveryImage)
{
    // Event names of 30 characters and of the 100 the column holds, each
    // with a short tee and with the 50 characters a tee can have.
    const QString name30 = "Saturday Stableford Medal Play";
    // The 100-character name fills the column and the 50-character tee is the longest a tee can
    // be. The asserts keep those lengths exact if the strings are edited.
    const QString name100 = "Riverside Golf and Country Club Mixed Foursomes Stableford Championship sponsored by Whitaker Motors";
    const QString longTee = "10th Tee - South Course Loop 12 (Shotgun Start B2)";
    ASSERT_EQ(name30.size(), 30);
    ASSERT_EQ(name100.size(), 100);
    ASSERT_EQ(longTee.size(), 50);
    // Rows here use their own number, so these competitions do not collide with the suite's
    // fixture rows.
    ChartRows rows(*db, 9000);
    const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
    int shown = 0;
    for (const QString &name : {name30, name100}) {
        const qint64 batch = rows.competition(QDateTime(QDate(2018, 3, 3), QTime(0, 0)), name, "N");
        for (int i = 0; i < 8; ++i)
            rows.group(batch, 1, qPrintable(QTime(7, 0).addSecs(480 * i).toString("HH:mm")), "04:20");
        for (const QString &tee : {QString("1st Tee"), longTee}) {
            TeeBlockRound r;
            r.batchId = batch;
            r.teeBlock = 1;
            r.description = name;
            r.fieldDay = "Sat";
            r.fieldDate = QDateTime(QDate(2018, 3, 3), QTime(0, 0));
            r.groupTee = tee;
            r.stroke = QString("N");
            // This subtitle is used only by the broadcast's letter graph. The window and Save use
            // r.subtitle().
            const QString letterSubtitle = r.letterSubtitle("Saturday, March 3, 2018");

            // Where the title is drawn: what it reads, the image it is in and
            // the plot's top there.
            struct Drawn { QString title; QImage image; double plotTop = 0; };
            // Takes the title the window's chart actually drew, a picture of the chart widget, and
            // the plot's top in that widget, so the ink bands are searched above the plot.
            const auto fromWindow = [&] {
                QChart *chart = window->DBChart1->chart();
                return Drawn{drawnTitle(*chart), widgetImage(*window->DBChart1), chart->plotArea().top()};
            };
            // A file is the chart drawn for it: the same pixels, and its title read there.
            const auto fromFile = [&](const QString &path, const QString &subtitle) {
                TeeBlockChart chart(*equipment);
                Drawn d;
                QRectF plot;
                const QImage expected = ChartToJpeg(TeeBlockChart::builder(chart.load(r, subtitle)),
                                                    TeeBlockChart::letterGraphSize, &plot,
                                                    [&](const QChart &c) { d.title = drawnTitle(c); });
                const QString expectedPath = exportDir.filePath("expected.jpg");
                writeJpeg(expected, expectedPath);
                d.image = QImage(path);
                EXPECT_TRUE(d.image == QImage(expectedPath)) << path.toStdString();
                d.plotTop = plot.top();
                return d;
            };
            struct Place { const char *name; std::function<Drawn()> draw; QString subtitle; };
            // The places must run in this order. The first creates the window, and the following
            // ones resize it, reload it and save from it.
            const Place places[] = {
                {"the window", [&] {
                     window = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
                     window->LoadTeeBlock(r, r.subtitle());
                     window->show();
                     return fromWindow();
                 }, r.subtitle()},
                {"the window made narrow", [&] { window->resize(480, 354); return fromWindow(); }, r.subtitle()},
                {"the window made wide", [&] { window->resize(1100, 420); return fromWindow(); }, r.subtitle()},
                {"the window after a launcher, the whole name", [&] {
                     window->resize(688, 354);
                     window->ReloadGroups(r, r.subtitle());
                     return fromWindow();
                 }, r.subtitle()},
                {"the letter graph Save writes", [&] {
                     window->LoadTeeBlock(r, r.subtitle());
                     window->SaveGraphtoFile2("saved.jpg");
                     return fromFile(exportDir.filePath("saved.jpg"), r.subtitle());
                 }, r.subtitle()},
                {"the broadcast's letter graph", [&] {
                     return fromFile(RenderTeeBlockGraph(*equipment, r, "Saturday, March 3, 2018"), letterSubtitle);
                 }, letterSubtitle},
            };
            for (const Place &place : places) {
                SCOPED_TRACE(testing::Message() << place.name << ", a name of " << name.size() << " characters, "
                                                << tee.toStdString());
                const Drawn d = place.draw();
                EXPECT_TRUE(titleLinesAre(d.title, name, place.subtitle));
                // Only a 100-character name drawn at most 688 pixels wide must end in an ellipsis
                // right before the newline and subtitle. That shows the name was cut and the
                // subtitle was not. The 1100-pixel window is not held to this.
                if (name.size() == 100 && d.image.width() <= 688)
                    EXPECT_TRUE(d.title.endsWith(QString(QChar(0x2026)) + '\n' + place.subtitle)) << "not cut";
                // Two lines of dark text above the plot, each inside the image.
                const QVector<InkBand> bands = inkBands(d.image, int(d.plotTop));
                ASSERT_EQ(bands.size(), 2) << d.title.toStdString();
                for (const InkBand &b : bands) {
                    EXPECT_GT(b.left, 2);
                    EXPECT_LT(b.right, d.image.width() - 3);
                }
                if (!keep.isEmpty())
                    d.image.save(QDir(keep).filePath(QString("title-%1.png").arg(++shown)));
            }
            // Deleted here so the next tee's first place builds a new window.
            delete window.data();
        }
    }
}

TEST_F(TeeBlockChartTest, SaveWritesTheBitmapAndTheLetterGraphOfItsOwnSource)
{
    // A dialog with no scripted answer behaves as cancelled. It records each request, so the
    // proposed title, folder and file name can be checked.
    ScriptedChartDialog dialog;
    setTeeBlockRoundSource(1, [&] { return std::optional(round(par, 2, "10th/1st Tee")); });
    setTeeBlockRoundSource(2, [&] { return std::optional(round(stroke, 1)); });
    // Window 2 reads round source 2, the stroke round, and is registered as the history window.
    window = new TfrmGrphRoundTimeGaps(*equipment, 2, nullptr);
    frmGrphRoundTimeGapsHistory = window;
    window->Refresh1Click();
    window->resize(500, 300);
    window->show();

    // Cancelled: nothing written.
    window->SaveGraphtoFile1Click();
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].title, "Save Tee Block Chart");
    EXPECT_EQ(dialog.asked[0].folder, exportDir.path());
    // The proposed name is the day, date, tee and block of the round, with a .bmp extension.
    EXPECT_EQ(dialog.asked[0].fileName, "Sat, 24.02.2018, 1st Tee, Block 1.bmp");
    EXPECT_TRUE(exported().isEmpty());

    QTemporaryDir elsewhere;
    // With an answer, the bitmap goes where the user chose and matches the chart widget's size.
    // The letter graph goes to the export folder and is named from this window's own source
    // (stroke block 1), not from source 1.
    dialog.answers.push_back(elsewhere.filePath("chart.bmp"));
    window->SaveGraphtoFile1Click();
    const QImage bitmap(elsewhere.filePath("chart.bmp"));
    EXPECT_EQ(bitmap.size(), window->DBChart1->size());
    EXPECT_EQ(exported(), QStringList{QString("Event-%1-1.jpg").arg(stroke)});

    // The main window's chart proposes its tee with the '/' made '_'.
    auto *main = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
    main->SaveGraphtoFile1Click();
    EXPECT_EQ(dialog.asked.back().fileName, "Sun, 25.02.2018, 10th_1st Tee, Block 2.bmp");
    delete main;

    // Only its own reference is cleared.
    frmGrphRoundTimeGaps = nullptr;
    delete window.data();
    EXPECT_EQ(frmGrphRoundTimeGapsHistory, nullptr);
}

TEST_F(TeeBlockChartTest, AnEmptyBlockStillWritesBothFilesAndAFailedWriteKeepsTheEarlierFile)
{
    ScriptedChartDialog dialog;
    // Block 7 of the stroke competition has no groups. Saving still writes both the chosen bitmap
    // and Event-<batch>-7.jpg.
    setTeeBlockRoundSource(1, [&] { return std::optional(round(stroke, 7)); });
    window = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
    window->Refresh1Click();
    dialog.answers.push_back(exportDir.filePath("empty.bmp"));
    window->SaveGraphtoFile1Click();
    QStringList files = exported();
    files.sort();
    EXPECT_EQ(files, QStringList({"Event-" + QString::number(stroke) + "-7.jpg", "empty.bmp"}));

    // With an export folder that does not exist, writing the letter graph throws
    // std::runtime_error.
    settings::ExportFolder = exportDir.filePath("missing");
    EXPECT_THROW(window->SaveGraphtoFile2("x.jpg"), std::runtime_error);

    // A write that fails: the earlier file stays whole.
    settings::ExportFolder = exportDir.path();
    QFile earlier(exportDir.filePath("keep.jpg"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // Writing a null image must throw and leave the existing file's bytes untouched. Because
    // exported() lists hidden files too, the last check also catches a hidden temporary name.
    EXPECT_THROW(writeJpeg(QImage(), exportDir.filePath("keep.jpg")), std::runtime_error);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(exported().join(",").contains(".keep.jpg.")) << "no temporary file left";
}

TEST_F(TeeBlockChartTest, EscClosesTheWindowAndKeepsItsPosition)
{
    window = new TfrmGrphRoundTimeGaps(*equipment, 1, nullptr);
    frmGrphRoundTimeGaps = window;
    window->move(40, 50);
    window->resize(700, 380);
    window->show();
    // Taken before Esc so it can be compared with the position stored when the window closes.
    const QRect bounds(window->pos(), window->size());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings::storedFormPosition("Tee Block Chart", QRect(), QSize(4000, 4000)), bounds);
    // The window is deleted through a posted deferred delete, so the QPointer reads null only
    // after those events are processed. The global reference is cleared as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(frmGrphRoundTimeGaps, nullptr);
}

TEST_F(TeeBlockChartTest, TrendLeavesOutABlockNobodyFinishedAndTakesItsAxisFromTheOthers)
{
    // Four Wednesdays; on the third no group has a round time.
    ChartRows rows(*db, 5000);
    const QDate first(2019, 1, 2);
    // Rounds for two groups in each of four weeks. In the third week both groups are added with
    // "00:00" and then have GROUPROUND set to NULL, so no group that week has a round time.
    const char *rounds[4][2] = {{"04:05", "04:25"}, {"04:15", "04:45"}, {nullptr, nullptr}, {"04:00", "04:30"}};
    for (int week = 0; week < 4; ++week) {
        const qint64 batch = rows.competition(QDateTime(first.addDays(7 * week), QTime(0, 0)), "Midweek", "N");
        for (int g = 0; g < 2; ++g) {
            const qint64 group = rows.group(batch, 1, g ? "07:08" : "07:00", rounds[week][g] ? rounds[week][g] : "00:00");
            if (!rounds[week][g])
                db->exec(QString("UPDATE POPPROCESSED SET GROUPROUND = NULL WHERE ID = %1").arg(group));
        }
    }
    TrendChart chart(*equipment);
    // Only weeks one, two and four have a point. The empty third week is left out rather than
    // plotted at zero.
    const TrendChartContent &c = chart.load("Wednesday", "N", QDateTime(QDate(2019, 1, 1), QTime(0, 0)),
                                            TrendChart::titleFor("Wednesday"), TrendChart::subtitleFor(false));
    QStringList dates;
    for (const TrendPoint &p : c.points)
        dates << p.teeDate.toString("dd.MM.yy");
    EXPECT_EQ(dates.join(' ').toStdString(), "02.01.19 09.01.19 23.01.19") << "no point for the 16th";

    // Rounds less the club's 10 minutes: 03:50 .. 04:35; the axis keeps a
    // margin and ends on round values, nowhere near midnight.
    const TrendTimeAxis axis = TrendChart::timeAxisOf(c);
    // The bounds are in minutes. 3*60+50 = 230 is 04:00 less 10, the shortest adjusted round, and
    // 4*60+35 = 275 is 04:45 less 10, the longest. The axis must stretch past both, with ends that
    // are multiples of the step and lie between 03:00 and 05:30.
    EXPECT_TRUE(axis.step == 5 || axis.step == 10 || axis.step == 15 || axis.step == 30 || axis.step == 60) << axis.step;
    EXPECT_EQ(std::fmod(axis.min, axis.step), 0);
    EXPECT_EQ(std::fmod(axis.max, axis.step), 0);
    EXPECT_LE(axis.min, 3 * 60 + 50);
    EXPECT_GE(axis.min, 3 * 60);
    EXPECT_GE(axis.max, 4 * 60 + 35);
    EXPECT_LE(axis.max, 5 * 60 + 30);

    // Every date drawn whole, the first included, inside the image and apart.
    QStringList texts;
    QVector<QRectF> rects;
    // The callback sees the chart as drawn, so the date labels and their scene rectangles come
    // from the actual layout. Each must lie inside the image and not overlap the label before it.
    const QImage image = ChartToJpeg(TrendChart::builder(c), TrendChart::jpegSize, nullptr, [&](const QChart &drawn) {
        for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(drawn)) {
            texts << label->text();
            rects << label->sceneBoundingRect();
        }
    });
    EXPECT_EQ(texts.join(' ').toStdString(), "02.01.19 09.01.19 23.01.19");
    for (int i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(QRectF(image.rect()).contains(rects[i])) << texts[i].toStdString();
        if (i > 0)
            EXPECT_FALSE(rects[i].intersects(rects[i - 1])) << texts[i].toStdString();
    }
    const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
    if (!keep.isEmpty())
        image.save(QDir(keep).filePath("trend.png"));
}

TEST_F(TeeBlockChartTest, TrendOfCompetitionsOnSeveralTeesRunsLeftToRight)
{
    // Thursdays: a competition on three tees; a date with two competitions
    // of two tee blocks each, the first on the 1st and 10th; a single tee.
    ChartRows rows(*db, 7000);
    const QDate first(2020, 1, 2);
    // Ten points in all: three tees of one competition in week one, then two blocks by two tees
    // (4) plus two blocks on one tee (2) in week two, and one in week three (3 + 4 + 2 + 1 = 10).
    const qint64 three = rows.competition(QDateTime(first, QTime(0, 0)), "Thursday Three Tees", "N");
    for (const char *tee : {"1st Tee", "10th Tee", "4th Tee"})
        for (const char *start : {"07:00", "07:08"})
            rows.group(three, 1, start, "04:20", {}, 0, tee);
    const qint64 morning = rows.competition(QDateTime(first.addDays(7), QTime(0, 0)), "Thursday Morning", "N");
    const qint64 evening = rows.competition(QDateTime(first.addDays(7), QTime(0, 0)), "Thursday Evening", "N");
    for (int block : {1, 2}) {
        // The 10th Tee rows go in before the 1st Tee rows. Even so, both drawn lines must visit
        // the points in x order 1 to 10 without turning back.
        for (const char *tee : {"10th Tee", "1st Tee"})
            rows.group(morning, block, block == 1 ? "07:00" : "09:00", block == 1 ? "04:10" : "04:30", {}, 0, tee);
        rows.group(evening, block, block == 1 ? "13:00" : "15:00", "04:25");
    }
    const qint64 single = rows.competition(QDateTime(first.addDays(14), QTime(0, 0)), "Thursday Single", "N");
    rows.group(single, 1, "07:00", "04:15");

    TrendChart chart(*equipment);
    const TrendChartContent &c = chart.load("Thursday", "N", QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                            TrendChart::titleFor("Thursday"), TrendChart::subtitleFor(false));
    ASSERT_EQ(c.points.size(), 10);
    const TrendAsDrawn drawn = trendAsDrawn(c);
    const QVector<double> inOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(drawn.average, inOrder) << "the average line doubles back";
    EXPECT_EQ(drawn.maximum, inOrder) << "the maximum line doubles back";
    ASSERT_EQ(drawn.dates, QStringList({"02.01.20", "09.01.20", "16.01.20"}));
    // Each date label must sit within 1.5 of the first point of its date.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(drawn.offsets[i], 0, 1.5) << drawn.dates[i].toStdString() << " not under its first point";
    const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
    if (!keep.isEmpty())
        drawn.image.save(QDir(keep).filePath("trend-thursdays.png"));
}

TEST_F(TeeBlockChartTest, TheTrendOfASingleCompetitionLabelsEveryPlaceItsLinesReach)
{
    // A week day with one competition in the cycle: on one tee, on the 1st
    // and 10th, and in two tee blocks on both.
    struct Case { const char *name; QDate date; const char *longDay; int blocks; int tees; };
    // One competition per week day: 1, 2 and 4 points, being the blocks times the tees.
    const Case cases[] = {
        {"one block on one tee", QDate(2021, 1, 4), "Monday", 1, 1},
        {"one block on two tees", QDate(2021, 1, 5), "Tuesday", 1, 2},
        {"two blocks on two tees", QDate(2021, 1, 8), "Friday", 2, 2},
    };
    ChartRows rows(*db, 11000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 batch = rows.competition(QDateTime(c.date, QTime(0, 0)), "Single", "N");
        for (int block = 1; block <= c.blocks; ++block)
            for (int tee = 0; tee < c.tees; ++tee)
                for (const char *start : {"07:00", "07:08"})
                    rows.group(batch, block, block == 1 ? start : "13:00", tee ? "04:25" : "04:15", {}, 0,
                               tee ? "10th Tee" : "1st Tee");
        TrendChart chart(*equipment);
        const TrendChartContent &content = chart.load(c.longDay, "N", QDateTime(QDate(2021, 1, 1), QTime(0, 0)),
                                                      TrendChart::titleFor(c.longDay), TrendChart::subtitleFor(false));
        ASSERT_EQ(content.points.size(), c.blocks * c.tees);
        const TrendAsDrawn drawn = trendAsDrawn(content);
        const QString date = c.date.toString("dd.MM.yy");
        // Every point belongs to the same competition, so every label is that one date, once per
        // point.
        ASSERT_EQ(drawn.dates.join(' ').toStdString(), QStringList(content.points.size(), date).join(' ').toStdString())
            << "each point under its date";
        for (const QVector<double> *line : {&drawn.average, &drawn.maximum})
            for (double x : *line) {
                // placeOf maps each x the lines reach to a drawn position. A label centre must lie
                // within 1.5 of it, so no line ends at an unlabelled spot.
                const double at = drawn.placeOf.value(x);
                const bool labelled = std::any_of(drawn.labelCentres.begin(), drawn.labelCentres.end(),
                                                  [at](double centre) { return std::abs(centre - at) <= 1.5; });
                EXPECT_TRUE(labelled) << "the line reaches an unlabelled place at " << x;
            }
        // The average line may merge points, but it never has more than there are points.
        EXPECT_LE(drawn.average.size(), content.points.size());
        const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
        if (!keep.isEmpty())
            drawn.image.save(QDir(keep).filePath(QString("trend-single-%1.png").arg(c.longDay)));
    }
}
