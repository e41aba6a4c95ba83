// Transactions: isolation, read-only, no-wait conflicts, bound datasets.
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tivra::data;

class Transactions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts with the single row ID 1, N 10.
        db.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
        db.exec("INSERT INTO T VALUES (1, 10)");
    }
    int valueIn(Transaction &tx)
    {
        Statement q(tx, "SELECT N FROM T WHERE ID = 1");
        return q.selectOne()->integer("N");
    }
    tivra::test::TestDatabase db;
};

TEST_F(Transactions, WriteConflictBetweenConnectionsFailsAtOnce)
{
    auto other = db.newConnection();
    other->connect();
    // The shared working transaction of the program is read committed.
    Transaction mine(db.connection(), Transaction::Isolation::ReadCommitted);
    Transaction theirs(*other, Transaction::Isolation::ReadCommitted);
    Statement a(mine, "UPDATE T SET N = 11 WHERE ID = 1");
    // mine now holds an uncommitted change of row 1.
    a.execute();

    Statement b(theirs, "UPDATE T SET N = 12 WHERE ID = 1");
    QElapsedTimer timer;
    timer.start();
    try {
        // The other connection's update of the same row must fail at once, under 3 seconds,
        // instead of waiting for mine to finish.
        b.execute();
        FAIL() << "expected a lock conflict";
    } catch (const FbError &e) {
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(e.message().contains("ISC ERROR CODE:335544345")) << e.what();
        EXPECT_EQ(e.errorCode(), isc::lock_conflict);
        EXPECT_GT(e.errorCodes().size(), 1);
    }
    // theirs is rolled back before mine commits, so no changed row is left locked.
    theirs.rollback();
    mine.commit();
}

TEST_F(Transactions, SnapshotWriteConflictIsAnUpdateConflictAtOnce)
{
    auto other = db.newConnection();
    other->connect();
    Transaction mine(db.connection());
    Transaction theirs(*other);
    // Both transactions use the default isolation, the snapshot one shown below, so the second
    // update meets a different conflict code.
    Statement(mine, "UPDATE T SET N = 11 WHERE ID = 1").execute();
    Statement b(theirs, "UPDATE T SET N = 12 WHERE ID = 1");
    QElapsedTimer timer;
    timer.start();
    try {
        b.execute();
        FAIL() << "expected a conflict";
    } catch (const FbError &e) {
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_TRUE(e.hasCode(isc::update_conflict)) << e.what();
    }
}

TEST_F(Transactions, ReadOnlyRefusesWrites)
{
    // The third argument makes the transaction read-only; the write fails while reads still work.
    Transaction ro(db.connection(), Transaction::Isolation::Concurrency, true);
    Statement w(ro, "UPDATE T SET N = 5");
    EXPECT_THROW(w.execute(), FbError);
    EXPECT_EQ(valueIn(ro), 10);
}

TEST_F(Transactions, SnapshotAndReadCommittedSeeDifferently)
{
    Transaction snapshot(db.connection());
    Transaction committed(db.connection(), Transaction::Isolation::ReadCommitted);
    EXPECT_EQ(valueIn(snapshot), 10);
    EXPECT_EQ(valueIn(committed), 10);

    Transaction writer(db.connection());
    Statement(writer, "UPDATE T SET N = 20").execute();
    writer.commit();

    // The snapshot still sees 10 after the writer's commit, while read committed sees 20.
    EXPECT_EQ(valueIn(snapshot), 10);
    EXPECT_EQ(valueIn(committed), 20);
    snapshot.commit();
    EXPECT_EQ(valueIn(snapshot), 20);  // a new snapshot starts on first use
}

TEST_F(Transactions, RollbackUndoesAndCommitRetainingKeepsCursor)
{
    Transaction tx(db.connection());
    Statement(tx, "UPDATE T SET N = 99").execute();
    tx.rollback();
    EXPECT_FALSE(tx.isActive());
    // After the rollback the same object reads again and sees the original 10.
    EXPECT_EQ(valueIn(tx), 10);

    db.exec("INSERT INTO T VALUES (2, 20)");
    // db.exec committed row 2 elsewhere; ending tx lets its next use see that row.
    tx.commit();
    Statement q(tx, "SELECT ID FROM T ORDER BY ID");
    q.open();
    // open placed the cursor on ID 1, so reading ID 2 after commitRetaining shows the cursor
    // stayed open.
    tx.commitRetaining();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.row().integer("ID"), 2);
    tx.commit();
    // A plain commit does close the cursor.
    EXPECT_FALSE(q.isOpen());
}

namespace {
// Counts the calls a transaction makes to its observers.
struct Dataset : TransactionObserver
{
    int refreshed = 0;
    int cancelled = 0;
    void refresh() override { ++refreshed; }
    void cancelEdits() override { ++cancelled; }
};
} // namespace

TEST_F(Transactions, RefreshAndCancelReachBoundDatasets)
{
    Transaction tx(db.connection(), Transaction::Isolation::ReadCommitted);
    Dataset one, two;
    tx.addObserver(&one);
    tx.addObserver(&two);
    Statement(tx, "UPDATE T SET N = 30").execute();
    // commitAndRefresh and rollbackAndRefresh each refresh every observer once, cancelEdits calls
    // only cancelEdits, and a removed observer gets nothing more.
    tx.commitAndRefresh();
    EXPECT_EQ(one.refreshed, 1);
    EXPECT_EQ(two.refreshed, 1);
    tx.rollbackAndRefresh();
    EXPECT_EQ(one.refreshed, 2);
    tx.cancelEdits();
    EXPECT_EQ(two.cancelled, 1);
    tx.removeObserver(&one);
    tx.commitAndRefresh();
    EXPECT_EQ(one.refreshed, 2);
    EXPECT_EQ(two.refreshed, 3);
    // 30 was committed by the first commitAndRefresh, so the later rollback did not undo it.
    EXPECT_EQ(valueIn(tx), 30);
}

TEST_F(Transactions, ConnectionListsItsTransactions)
{
    Connection &c = db.connection();
    // The connection may already list transactions of its own, so only the difference is checked.
    const auto before = c.transactions().size();
    {
        Transaction a(c), b(c, Transaction::Isolation::ReadCommitted, true);
        EXPECT_EQ(c.transactions().size(), before + 2);
        EXPECT_TRUE(c.transactions().contains(&b));
        // Switching a, which was writable, to read-only makes the DELETE fail.
        for (Transaction *t : c.transactions())
            t->setReadOnly(true);
        Statement w(a, "DELETE FROM T");
        EXPECT_THROW(w.execute(), FbError);
    }
    // Destroying the two transactions takes them off the connection's list.
    EXPECT_EQ(c.transactions().size(), before);
}
