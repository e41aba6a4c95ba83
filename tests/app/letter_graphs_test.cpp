// The broadcast's missing letter graph, drawn by the tee block chart from a
// processed competition.
#include "StoreTestSupport.h"
#include "app/letters/TeeBlockLetterGraphs.h"
#include "reports/ChartFixtures.h"
#include "reports/charts/TeeBlockChart.h"
#include "settings/vexoConst.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

using namespace tivra;

TEST(LetterGraphs, AMissingGraphIsDrawnAtTheBroadcastsSize)
{
    // Four players in two groups on the 1st Tee make one processed competition; the tee block is
    // taken from its first processed row.
    test::store::ClubDatabase db;
    const qint64 batch = test::store::importCompetition(db, QDate(2026, 12, 5), {
        {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
        {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
    });
    const int teeBlock = db.scalar(QStringLiteral("SELECT FIRST 1 TEEBLOCK FROM POPPROCESSED")).toInt();
    QTemporaryDir exportDir, elsewhere;
    // The export folder setting points at one temporary folder while the second pass writes
    // elsewhere, showing the graph goes to the request's filePath either way.
    settings::ExportFolder = exportDir.path();

    data::Connection c;
    db.configure(c);
    c.connect();
    {
        // The graphs are drawn inside one read-committed transaction on a separate connection,
        // committed before disconnecting.
        data::Transaction equipment(c, data::Transaction::Isolation::ReadCommitted);
        app::TeeBlockLetterGraphs graphs(equipment);
        followup::LetterGraphRequest r;
        r.batchId = batch;
        r.teeBlock = teeBlock;
        r.description = QStringLiteral("Saturday Stableford");
        r.groupTee = QStringLiteral("1st Tee");
        r.stroke = QStringLiteral("N");
        // fieldDate and groupTee are what the letter's subtitle is built from; graphic is the file
        // name the letter refers to, Event-<batch>-<block>.jpg.
        r.fieldDate = QStringLiteral("Saturday, December 5, 2026");
        r.graphic = QStringLiteral("Event-%1-%2.jpg").arg(batch).arg(teeBlock);
        for (const QString &folder : {exportDir.path(), elsewhere.path()}) {
            r.filePath = QDir(folder).filePath(r.graphic);
            graphs.makeLetterGraph(r);
            const QImage image(r.filePath);
            // Each file must come out at 688 by 320, the broadcast's letter graph size.
            EXPECT_EQ(image.size(), QSize(688, 320)) << folder.toStdString();
        }
        equipment.commit();
    }
    c.disconnect();
}

TEST(LetterGraphs, ALongEventNameLeavesTheLettersDateAndTeeWhole)
{
    test::store::ClubDatabase db;
    const qint64 batch = test::store::importCompetition(db, QDate(2026, 12, 5), {
        {"SMITH, JOHN", "10th Tee", "07:00", "11:10"}, {"JONES, MARY", "10th Tee", "07:08", "11:30"},
    });
    const int teeBlock = db.scalar(QStringLiteral("SELECT FIRST 1 TEEBLOCK FROM POPPROCESSED")).toInt();
    QTemporaryDir exportDir;
    settings::ExportFolder = exportDir.path();
    // The subtitle is the letter's long date followed by its tee, as the broadcast writes it.
    const QString subtitle = QStringLiteral("Saturday, December 5, 2026, 10th Tee");

    data::Connection c;
    db.configure(c);
    c.connect();
    {
        data::Transaction equipment(c, data::Transaction::Isolation::ReadCommitted);
        app::TeeBlockLetterGraphs graphs(equipment);
        // The names are 30 and 100 characters long, so the kept images are broadcast-title-30.png
        // and broadcast-title-100.png.
        const QString names[] = {
            QStringLiteral("Saturday Stableford Medal Play"),
            QStringLiteral("Riverside Golf and Country Club Mixed Foursomes Stableford Championship sponsored by Whitaker Motors"),
        };
        for (const QString &name : names) {
            SCOPED_TRACE(testing::Message() << "a name of " << name.size() << " characters");
            followup::LetterGraphRequest r;
            r.batchId = batch;
            r.teeBlock = teeBlock;
            r.description = name;
            r.groupTee = QStringLiteral("10th Tee");
            r.stroke = QStringLiteral("N");
            r.fieldDate = QStringLiteral("Saturday, December 5, 2026");
            r.graphic = QStringLiteral("Event-%1-%2.jpg").arg(batch).arg(teeBlock);
            r.filePath = QDir(exportDir.path()).filePath(r.graphic);
            graphs.makeLetterGraph(r);
            const QImage file(r.filePath);
            ASSERT_EQ(file.size(), QSize(688, 320));

            // The title as the chart draws it for the letter, and the plot's top there.
            reports::TeeBlockRound round;
            round.batchId = batch;
            round.teeBlock = teeBlock;
            round.description = name;
            round.groupTee = r.groupTee;
            round.stroke = r.stroke;
            reports::TeeBlockChart chart(equipment);
            QString title;
            QRectF plot;
            reports::ChartToJpeg(reports::TeeBlockChart::builder(chart.load(round, subtitle)),
                                 reports::TeeBlockChart::letterGraphSize, &plot,
                                 [&](const QChart &drawn) { title = reports::test::drawnTitle(drawn); });
            EXPECT_TRUE(reports::test::titleLinesAre(title, name, subtitle));

            // In the file: two lines of dark text above the plot, inside the image.
            const QVector<reports::test::InkBand> bands = reports::test::inkBands(file, int(plot.top()));
            // Exactly two ink bands above the plot, each starting more than 2 pixels from the left
            // edge and ending at least 4 pixels before the right, mean neither title line was cut
            // at the image's sides.
            ASSERT_EQ(bands.size(), 2);
            for (const reports::test::InkBand &b : bands) {
                EXPECT_GT(b.left, 2);
                EXPECT_LT(b.right, file.width() - 3);
            }
            // The second is the subtitle, as wide as its text.
            QFont font(QStringLiteral("Verdana"));
            font.setPixelSize(12);
            font.setBold(true);
            EXPECT_NEAR(bands[1].right - bands[1].left, QFontMetricsF(font).horizontalAdvance(subtitle), 12);
            const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
            if (!keep.isEmpty())
                file.save(QDir(keep).filePath(QStringLiteral("broadcast-title-%1.png").arg(name.size())));
        }
        equipment.commit();
    }
    c.disconnect();
}
