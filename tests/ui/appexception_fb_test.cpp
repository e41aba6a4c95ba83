// The error rules on errors raised by a real database.
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/InstalledErrorHandler.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "ui/AppException.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tivra;
using namespace tivra::ui;

namespace {

using CountingActions = test::CountingErrorActions;

// Runs the handler's rules on errors raised by a real embedded database, so the texts and codes
// come from the engine itself, not from hand-written strings.
class FirebirdErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Logging goes to a file in a temporary folder, and the handler is installed globally so
        // that guarded() hands it whatever a test throws.
        ASSERT_TRUE(m_logDir.isValid());
        setAppLogFilePath(m_logDir.filePath("TivraManager.log"));
        setAppExceptionHandler(&handler);
        db.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
        // One committed row with ID 1 gives the conflict tests a record to fight over.
        db.exec("INSERT INTO T (ID, NAME) VALUES (1, 'a')");
    }
    // The global handler and log path are cleared before the members they refer to are destroyed.
    void TearDown() override
    {
        setAppExceptionHandler(nullptr);
        setAppLogFilePath(QString());
    }

    QTemporaryDir m_logDir;
    test::TestDatabase db;
    test::ScriptedPresenter presenter;
    CountingActions actions;
    // Declared after actions, which it holds on to, so it is built after actions and destroyed
    // before it.
    AppExceptionHandler handler{actions};
};

// Two read-committed transactions, as the shared grids edit in: the second
// writer meets an active editor.
TEST_F(FirebirdErrors, WriteConflictShowsEditConflict)
{
    auto other = db.newConnection();
    other->connect();
    data::Transaction first(db.connection(), data::Transaction::Isolation::ReadCommitted);
    data::Transaction second(*other, data::Transaction::Isolation::ReadCommitted);
    data::Statement update1(first, "UPDATE T SET NAME = :NAME WHERE ID = 1");
    update1.setParam("NAME", QStringLiteral("b"));
    // first's update is left uncommitted, so ID 1 stays locked by an active transaction.
    update1.execute();

    // One answer is queued for the single box this error is expected to show.
    presenter.answer(1);
    const bool ok = guarded([&] {
        data::Statement update2(second, "UPDATE T SET NAME = :NAME WHERE ID = 1");
        update2.setParam("NAME", QStringLiteral("c"));
        update2.execute();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(handler.lastRule(), 2);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Edit Conflict");
    EXPECT_EQ(presenter.shown[0].type, mtWarning);
    EXPECT_TRUE(presenter.shown[0].lines.last().contains("ISC ERROR CODE:335544345"))
        << presenter.shown[0].lines.last().toStdString();
    // This rule neither ends the program nor cancels edits.
    EXPECT_EQ(actions.ends + actions.cancels, 0);

    // Both transactions are rolled back before the extra connection disconnects.
    first.rollback();
    second.rollback();
    other->disconnect();
}

// A snapshot transaction writing a record that another one changed and
// committed since the snapshot began.
TEST_F(FirebirdErrors, SupersededRecordVersion)
{
    auto other = db.newConnection();
    other->connect();
    data::Transaction mine(*other, data::Transaction::Isolation::Concurrency);
    {
        data::Statement read(mine, "SELECT NAME FROM T");
        // The read runs in mine before the other change commits, so the update below writes over a
        // version newer than mine's snapshot.
        read.open();
    }
    db.exec("UPDATE T SET NAME = 'saved' WHERE ID = 1");

    presenter.answer(1);
    guarded([&] {
        data::Statement update(mine, "UPDATE T SET NAME = :NAME WHERE ID = 1");
        update.setParam("NAME", QStringLiteral("mine"));
        update.execute();
    });
    EXPECT_EQ(handler.lastRule(), 2);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Record Version Superceded");
    EXPECT_EQ(presenter.shown[0].type, mtError);
    mine.rollback();
    other->disconnect();
}

// Firebird 3 words privilege errors by statement kind; the embedded engine
// enforces grants for any user name.
TEST_F(FirebirdErrors, PrivilegeErrorsOfTheCurrentServer)
{
    // READER may only select, and STRANGER has no grant at all, which gives one refused read and
    // one refused write.
    db.exec("GRANT SELECT ON T TO READER");
    auto reader = db.newConnection();
    reader->setUserName("READER");
    reader->connect();
    auto stranger = db.newConnection();
    stranger->setUserName("STRANGER");
    stranger->connect();
    {
        data::Transaction tx(*stranger);
        presenter.answer(1);
        guarded([&] {
            data::Statement select(tx, "SELECT NAME FROM T");
            select.open();
        });
        EXPECT_EQ(handler.lastRule(), 3);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, "Permissions Error");
        EXPECT_EQ(presenter.shown[0].type, mtError);
        // A refused read ends the program.
        EXPECT_EQ(actions.ends, 1);
        tx.rollback();
    }
    {
        data::Transaction tx(*reader);
        presenter.answer(1);
        guarded([&] {
            data::Statement update(tx, "UPDATE T SET NAME = :NAME WHERE ID = 1");
            update.setParam("NAME", QStringLiteral("x"));
            update.execute();
        });
        EXPECT_EQ(handler.lastRule(), 4);
        // presenter.shown is never cleared between the two blocks, so the second box is at index
        // 1.
        ASSERT_EQ(presenter.shown.size(), 2u);
        EXPECT_EQ(presenter.shown[1].type, mtWarning);
        EXPECT_EQ(presenter.shown[1].lines.last(), "[update/write access]");
        // A refused write cancels edits instead of ending the program.
        EXPECT_EQ(actions.cancels, 1);
        tx.rollback();
    }
    reader->disconnect();
    stranger->disconnect();
}

// Counts the cancelEdits calls a transaction passes on to its observers; refresh is ignored.
class EditedDataset : public data::TransactionObserver
{
public:
    void refresh() override {}
    void cancelEdits() override { ++cancelled; }
    int cancelled = 0;
};

TEST_F(FirebirdErrors, CancelEditsReachesEveryTransactionOfTheConnection)
{
    data::Transaction a(db.connection(), data::Transaction::Isolation::ReadCommitted);
    data::Transaction b(db.connection());
    EditedDataset onA, onB;
    a.addObserver(&onA);
    b.addObserver(&onB);
    DefaultAppErrorActions program;
    // This uses the program's real actions, not the counting ones, so the test follows the hook
    // from the handler through the connection to every transaction on it.
    program.cancelEditsHook = DefaultAppErrorActions::cancelEditsOf(db.connection());
    AppExceptionHandler real(program);
    presenter.answer(1);
    // The date text falls under the rule that cancels edits; both the read-committed and the
    // default transaction hear of it once.
    real.AppException("'31.02.2024' is not a valid date and time");
    EXPECT_EQ(onA.cancelled, 1);
    EXPECT_EQ(onB.cancelled, 1);
    EXPECT_FALSE(program.endRequested());
    a.removeObserver(&onA);
    b.removeObserver(&onB);
}

} // namespace
