// A dataset that reads its rows in batches: what the grid shows at open, what
// a scrolling view, next(), last(), locate(), refresh and a change of order
// read on, and that the end of the transaction never leaves rows unread.
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace tivra::data;

namespace {

// 23 rows in batches of 5: open reads 5, and the rest takes four more batches (5, 5, 5, 3).
constexpr int competitionCount = 23;
constexpr int batch = 5;

// Competition n is played on day n and has n rounds, so every row shows
// which one it is and its own count.
const char *competitionsSql = "SELECT ID, DESCRIPTION, FIELDDATE, "
                              "(SELECT COUNT(*) FROM ROUNDS WHERE ROUNDS.BATCHID=COMPETITIONS.ID) FCOUNT "
                              "FROM COMPETITIONS";

// Reads only the rows fetched so far, since rowCount grows batch by batch.
QList<qint64> idsOf(const Dataset &ds)
{
    QList<qint64> ids;
    for (int r = 0; r < ds.rowCount(); ++r)
        ids.append(ds.value(r, "ID").toLongLong());
    return ids;
}

// The IDs the descending date order gives for the first count rows; for example, newestFirst(3) is
// 23, 22, 21.
QList<qint64> newestFirst(int count)
{
    QList<qint64> ids;
    for (int id = competitionCount; id > competitionCount - count; --id)
        ids.append(id);
    return ids;
}

} // namespace

class DatasetFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec("CREATE TABLE COMPETITIONS (ID BIGINT NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(60), "
                "FIELDDATE DATE)");
        db.exec("CREATE TABLE ROUNDS (ID BIGINT NOT NULL PRIMARY KEY, BATCHID BIGINT)");
        // Competition N gets N rows in ROUNDS with IDs N*100+R, and its date is N days after a
        // fixed start. The date order therefore matches the ID order.
        db.exec("EXECUTE BLOCK AS DECLARE N INT = 1; DECLARE R INT = 0; BEGIN "
                "WHILE (N <= 23) DO BEGIN "
                "  INSERT INTO COMPETITIONS VALUES (:N, 'Competition ' || :N, DATEADD(:N DAY TO DATE '2024-01-01'));"
                "  R = 0; WHILE (R < N) DO BEGIN R = R + 1; INSERT INTO ROUNDS VALUES (:N * 100 + :R, :N); END "
                "  N = N + 1; END END");
        tx = std::make_unique<Transaction>(db.connection(), Transaction::Isolation::ReadCommitted);
        ds = std::make_unique<Dataset>();
        ds->setTransaction(tx.get());
        ds->setSql(competitionsSql);
        ds->setKeyColumns({"ID"});
        // The arguments are the item name, its ascending text, its own descending text, and the
        // column it is linked to, so sorting on FIELDDATE picks this item.
        ds->addOrderingItem("FIELDDATE", "FIELDDATE", "FIELDDATE DESC", "FIELDDATE");
        ds->setOrdering("FIELDDATE", Qt::DescendingOrder);
        // LABEL joins two values of the same row, so a calculated column read in a later batch
        // shows whether it was computed from its own row.
        ds->addCalculatedColumn("LABEL", [](const DatasetRow &row) {
            return QStringLiteral("%1/%2").arg(row.value("ID").toLongLong()).arg(row.value("FCOUNT").toInt());
        });
        ds->setFetchBatch(batch);
    }
    void TearDown() override
    {
        // The dataset is released before the transaction it uses is ended.
        ds.reset();
        if (tx && tx->isActive())
            tx->rollback();
    }

    // Expects all 23 rows, newest first, with every row's FCOUNT and LABEL matching its ID. For
    // example, row 0 is ID 23 with FCOUNT 23 and LABEL "23/23".
    void expectEveryRowItsOwn()
    {
        ASSERT_EQ(idsOf(*ds), newestFirst(competitionCount));
        for (int r = 0; r < ds->rowCount(); ++r) {
            const qint64 id = ds->value(r, "ID").toLongLong();
            EXPECT_EQ(ds->value(r, "FCOUNT").toLongLong(), id) << "row " << r;
            EXPECT_EQ(ds->value(r, "LABEL").toString(), QStringLiteral("%1/%1").arg(id)) << "row " << r;
        }
    }

    tivra::test::TestDatabase db;
    std::unique_ptr<Transaction> tx;
    std::unique_ptr<Dataset> ds;
};

TEST_F(DatasetFetchTest, OpenReadsOneBatchAndAScrollingViewReadsTheRest)
{
    ds->open();
    EXPECT_EQ(idsOf(*ds), newestFirst(batch));
    EXPECT_TRUE(ds->hasMoreRows());
    EXPECT_TRUE(ds->canFetchMore({}));

    QSignalSpy inserted(ds.get(), &QAbstractItemModel::rowsInserted);
    QTableView view;
    view.resize(300, 120);
    view.setModel(ds.get());
    view.show();
    // Scrolling to the bottom again and again, as an operator would.
    for (int i = 0; i < 20 && ds->hasMoreRows(); ++i) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_FALSE(ds->hasMoreRows());
    EXPECT_FALSE(ds->canFetchMore({}));
    // More than one rowsInserted shows the rest arrived in several batches, not all at once.
    EXPECT_GE(inserted.count(), 2);
    expectEveryRowItsOwn();
}

TEST_F(DatasetFetchTest, MovingAndFindingReadOnAsFarAsNeeded)
{
    struct Case
    {
        const char *name;
        std::function<bool(Dataset &)> act;
        qint64 currentId;
        int rowsRead;
    };
    // Row r holds ID 23-r. next from row 4 (ID 19) reads one more batch to reach ID 18. Locating
    // ID 7 needs row 16, which is in the fourth batch, so 20 rows are read. A failed locate reads
    // everything and leaves the current row on ID 23.
    const Case cases[] = {
        {"next past the batch", [](Dataset &d) { d.setCurrentRow(batch - 1); return d.next(); }, 18, 2 * batch},
        {"last", [](Dataset &d) { return d.last(); }, 1, competitionCount},
        {"locate an old one", [](Dataset &d) { return d.locate({7}); }, 7, 20},
        {"locate one never there", [](Dataset &d) { return !d.locate({99}); }, 23, competitionCount},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ds->close();
        ds->open();
        ASSERT_EQ(ds->rowCount(), batch);
        EXPECT_TRUE(c.act(*ds));
        EXPECT_EQ(ds->value("ID").toLongLong(), c.currentId);
        EXPECT_EQ(ds->rowCount(), c.rowsRead);
        EXPECT_EQ(idsOf(*ds), newestFirst(c.rowsRead));
    }
    ds->fetchAll();
    expectEveryRowItsOwn();
}

TEST_F(DatasetFetchTest, RefreshAndAnotherOrderKeepARowBeyondTheFirstBatch)
{
    ds->open();
    // ID 4 is row 19, the last row of the fourth batch, so locate reads 20 rows.
    ASSERT_TRUE(ds->locate({4}));

    // refresh rereads from the start but must keep the current row by its key, reading on to row
    // 19 again.
    ds->refresh();
    EXPECT_EQ(ds->value("ID").toLongLong(), 4);
    EXPECT_EQ(ds->currentRow(), competitionCount - 4);

    // Oldest first: competition 4 is now inside the first batch.
    ds->sort(ds->columnIndex("FIELDDATE"), Qt::AscendingOrder);
    EXPECT_EQ(ds->value("ID").toLongLong(), 4);
    EXPECT_EQ(ds->currentRow(), 3);
    EXPECT_EQ(ds->rowCount(), batch);

    // Back to newest first: read on until it is found again.
    ds->sort(ds->columnIndex("FIELDDATE"), Qt::DescendingOrder);
    EXPECT_EQ(ds->value("ID").toLongLong(), 4);
    EXPECT_EQ(ds->currentRow(), competitionCount - 4);
    EXPECT_EQ(ds->value("FCOUNT").toInt(), 4);
}

TEST_F(DatasetFetchTest, EndingTheTransactionLeavesNoRowUnread)
{
    struct Case
    {
        const char *name;
        std::function<void(Transaction &)> end;
        int rowsAfter;
        bool moreAfter;
    };
    // Commit and rollback close the cursor, so the dataset reads all remaining rows first. The
    // retaining variants keep the cursor and leave the 5 read rows. The refresh variants reread
    // one batch.
    const Case cases[] = {
        {"commit", [](Transaction &t) { t.commit(); }, competitionCount, false},
        {"rollback", [](Transaction &t) { t.rollback(); }, competitionCount, false},
        // The cursor lives on: the rest is read when wanted.
        {"commit retaining", [](Transaction &t) { t.commitRetaining(); }, batch, true},
        // Reread anyway: one batch again.
        {"commit and refresh", [](Transaction &t) { t.commitAndRefresh(); }, batch, true},
        {"rollback and refresh", [](Transaction &t) { t.rollbackAndRefresh(); }, batch, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ds->close();
        ds->open();
        ASSERT_TRUE(ds->hasMoreRows());
        c.end(*tx);
        EXPECT_EQ(ds->rowCount(), c.rowsAfter);
        EXPECT_EQ(ds->hasMoreRows(), c.moreAfter);
        ds->fetchAll();
        expectEveryRowItsOwn();
    }
}

TEST_F(DatasetFetchTest, AnEditedRowIsWrittenWhileRowsAreStillWaiting)
{
    ds->open();
    // Row 1 is ID 22. Its change is still unposted when the next batch arrives.
    ds->setCurrentRow(1);
    ds->setValue("DESCRIPTION", "Twilight");
    ds->fetchMore({});
    EXPECT_EQ(ds->rowCount(), 2 * batch);
    ds->setCurrentRow(2 * batch - 1); // leaving the row posts it
    tx->commit();
    EXPECT_EQ(ds->rowCount(), competitionCount);

    // A separate transaction reads the committed value, showing the posted edit survived the
    // commit that read the rest.
    Transaction check(db.connection(), Transaction::Isolation::ReadCommitted, true);
    Statement q(check, "SELECT DESCRIPTION FROM COMPETITIONS WHERE ID = 22");
    EXPECT_EQ(q.selectOne()->value(0).toString(), "Twilight");
}

TEST_F(DatasetFetchTest, AGoneTransactionLeavesTheDatasetClosed)
{
    ds->open();
    ASSERT_TRUE(ds->hasMoreRows());
    // Destroying the transaction must close the dataset, leaving no rows and nothing more to
    // fetch.
    tx.reset();
    EXPECT_FALSE(ds->isOpen());
    EXPECT_FALSE(ds->hasMoreRows());
    EXPECT_EQ(ds->rowCount(), 0);
    EXPECT_FALSE(ds->canFetchMore({}));
}
