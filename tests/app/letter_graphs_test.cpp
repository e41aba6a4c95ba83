// The broadcast's missing letter graph, drawn by the tee block chart from a
// processed competition.
#include "StoreTestSupport.h"
#include "app/letters/TeeBlockLetterGraphs.h"
#include "settings/vexoConst.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tivra;

TEST(LetterGraphs, AMissingGraphIsDrawnAtTheBroadcastsSize)
{
    test::store::ClubDatabase db;
    const qint64 batch = test::store::importCompetition(db, QDate(2026, 12, 5), {
        {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
        {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
    });
    const int teeBlock = db.scalar(QStringLiteral("SELECT FIRST 1 TEEBLOCK FROM POPPROCESSED")).toInt();
    QTemporaryDir exportDir, elsewhere;
    settings::ExportFolder = exportDir.path();

    data::Connection c;
    db.configure(c);
    c.connect();
    {
        data::Transaction equipment(c, data::Transaction::Isolation::ReadCommitted);
        app::TeeBlockLetterGraphs graphs(equipment);
        followup::LetterGraphRequest r;
        r.batchId = batch;
        r.teeBlock = teeBlock;
        r.description = QStringLiteral("Saturday Stableford");
        r.groupTee = QStringLiteral("1st Tee");
        r.stroke = QStringLiteral("N");
        r.fieldDate = QStringLiteral("Saturday, December 5, 2026");
        r.graphic = QStringLiteral("Event-%1-%2.jpg").arg(batch).arg(teeBlock);
        for (const QString &folder : {exportDir.path(), elsewhere.path()}) {
            r.filePath = QDir(folder).filePath(r.graphic);
            graphs.makeLetterGraph(r);
            const QImage image(r.filePath);
            EXPECT_EQ(image.size(), QSize(688, 320)) << folder.toStdString();
        }
        equipment.commit();
    }
    c.disconnect();
}
