// Grid datasets on a real embedded database: rows and their presentation,
// editing through key columns and through an own update statement, inserting,
// refusals, master-detail links, WHERE items of the prepare hook, calculated
// columns, refresh, the transaction's refresh and the current row.
#include "data/fb/ColumnText.h"
#include "data/fb/FbError.h"
#include "data/fb/LayerErrors.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

using namespace tivra::data;

namespace {

// The correlated sub-select counts the groups of each competition, so GROUPCOUNT is an expression
// column. With the seed rows it gives 2 for competition 1, 1 for competition 2 and 0 for
// competition 3, and 0 for a row inserted later.
const char *competitionsSql =
    "SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, STROKE, PARLIMIT, COMMENTS, "
    "(SELECT COUNT(*) FROM POPPROCESSED WHERE POPPROCESSED.BATCHID=POPIMPORTBATCH.ID) GROUPCOUNT "
    "FROM POPIMPORTBATCH";

// GROUPGAP is a CASE expression, not a table column, so it shows 'N/A' where the stored gap is 0
// (group 11) and cannot be edited.
const char *groupsSql =
    "SELECT ID, BATCHID, GROUPTEE, GROUPSTART, GROUPROUND, COMMENTS, "
    "CASE WHEN GROUPGAP=0 THEN 'N/A' ELSE GROUPGAP END GROUPGAP, ADJGROUPGAP, TEEBLOCK, "
    "EXPAND, EXPANSION, RATE FROM POPPROCESSED";

// The three named parameters are filled from the current row of a master dataset by the parameter
// links in the details test. The join keeps only players whose batch, tee time and tee match a
// processed group.
const char *playersSql =
    "SELECT I.ID IID, I.PLAYER, I.TEETIME FROM POPIMPORT I "
    "JOIN POPPROCESSED P ON P.BATCHID=I.BATCHID AND P.GROUPSTART=I.TEETIME AND P.GROUPTEE=I.TEE "
    "WHERE P.BATCHID=:BATCHID AND I.TEETIME=:GROUPSTART AND I.TEE=:GROUPTEE";

// Returns the message of an FbError thrown by the callable, or an empty string when nothing is
// thrown; the tests read an empty result as no refusal. Exceptions of other types propagate to the
// test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const FbError &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Each test gets a fresh test database with three tables and seed rows, one read-committed
// transaction, and datasets that the fixture owns and that are bound to that transaction.
class DatasetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // STROKE defaults to 'N'; the insert test reads that default back after posting a row that
        // never set it.
        db.exec("CREATE TABLE POPIMPORTBATCH (ID BIGINT NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(60), "
                "FIELDDATE TIMESTAMP, FIELDDAY VARCHAR(10), STROKE CHAR(1) DEFAULT 'N', PARLIMIT TIME, "
                "COMMENTS VARCHAR(200))");
        db.exec("CREATE TABLE POPPROCESSED (ID BIGINT NOT NULL PRIMARY KEY, BATCHID BIGINT, "
                "GROUPTEE VARCHAR(20), GROUPSTART TIME, GROUPROUND TIME, COMMENTS VARCHAR(100), "
                "GROUPGAP INTEGER, ADJGROUPGAP INTEGER, TEEBLOCK SMALLINT, EXPAND INTEGER, "
                "EXPANSION INTEGER, RATE NUMERIC(3,2))");
        db.exec("CREATE TABLE POPIMPORT (ID BIGINT NOT NULL PRIMARY KEY, BATCHID BIGINT, PLAYER VARCHAR(40), "
                "TEE VARCHAR(20), TEETIME TIME)");
        // The dates 3, 9 and 10 March make the descending FIELDDATE order competition 3, 2, 1, so
        // row 0 is competition 3 and row 2 is competition 1. The doubled quote in competition 3's
        // day stores the text O'Sun.
        db.exec("INSERT INTO POPIMPORTBATCH VALUES (1, 'Monthly Medal', '2024-03-03', 'Sun', 'Y', '04:20:00', NULL)");
        db.exec("INSERT INTO POPIMPORTBATCH VALUES (2, 'Club Stableford', '2024-03-09', 'Sat', 'N', '04:10:00', 'x')");
        db.exec("INSERT INTO POPIMPORTBATCH VALUES (3, 'Twilight', '2024-03-10', 'O''Sun', 'N', '04:10:00', NULL)");
        // Group 11 has a gap of 0, which shows as 'N/A'. Group 12 has EXPAND -1, EXPANSION 3 and
        // RATE 0.50, which the calculated columns turn into -3 and -0.50.
        db.exec("INSERT INTO POPPROCESSED VALUES (11, 1, '1st Tee', '07:00:00', '04:12:00', NULL, 0, NULL, 1, 1, 5, 0.25)");
        db.exec("INSERT INTO POPPROCESSED VALUES (12, 1, '1st Tee', '07:08:00', '04:31:00', 'slow', 14, 10, 1, -1, 3, 0.50)");
        db.exec("INSERT INTO POPPROCESSED VALUES (21, 2, '10th Tee', '08:00:00', '04:05:00', NULL, 3, NULL, 2, 1, 2, 0.10)");
        // Players 101 and 102 match group 11 (07:00, 1st Tee), 103 matches group 12 (07:08) and
        // 201 matches group 21 of competition 2.
        db.exec("INSERT INTO POPIMPORT VALUES (101, 1, 'SMITH, JOHN', '1st Tee', '07:00:00')");
        db.exec("INSERT INTO POPIMPORT VALUES (102, 1, 'BROWN, ANN', '1st Tee', '07:00:00')");
        db.exec("INSERT INTO POPIMPORT VALUES (103, 1, 'GREEN, TOM', '1st Tee', '07:08:00')");
        db.exec("INSERT INTO POPIMPORT VALUES (201, 2, 'WHITE, SUE', '10th Tee', '08:00:00')");
        // The transaction starts after the seeding. The seed rows are visible to the second
        // connection used by committed(), which counts three competitions.
        tx = std::make_unique<Transaction>(db.connection(), Transaction::Isolation::ReadCommitted);
    }
    void TearDown() override
    {
        // Datasets go before their transaction.
        datasets.clear();
        // A test may already have ended the transaction. Only an active one is rolled back, which
        // drops work that was posted but never committed.
        if (tx->isActive())
            tx->rollback();
    }

    // With ID as the key column the dataset can write edits without an own update statement.
    Dataset &competitions()
    {
        Dataset &ds = make();
        ds.setSql(competitionsSql);
        ds.setKeyColumns({"ID"});
        // The last clause is the descending form; it is the one that appears as ORDER BY FIELDDATE
        // DESC in the prepared statement.
        ds.addOrderingItem("FIELDDATE", "FIELDDATE", "FIELDDATE DESC");
        ds.setOrdering("FIELDDATE", Qt::DescendingOrder);
        return ds;
    }
    // The master link compares the detail's BATCHID with the master's ID. It is bound as a
    // parameter whose name appears in the prepared text as :MASTER_LINK_1.
    Dataset &groups(Dataset &master)
    {
        Dataset &ds = make();
        ds.setSql(groupsSql);
        ds.setKeyColumns({"ID"});
        ds.setMaster(&master);
        ds.addMasterLink("BATCHID", "ID");
        ds.addOrderingItem("TEEBLOCK, GROUPSTART", "TEEBLOCK, GROUPSTART");
        ds.setOrdering("TEEBLOCK, GROUPSTART");
        return ds;
    }
    // Datasets are held through unique_ptr, so the references handed out stay valid when the
    // vector grows.
    Dataset &make()
    {
        datasets.push_back(std::make_unique<Dataset>());
        datasets.back()->setTransaction(tx.get());
        return *datasets.back();
    }
    // Reads a value as another connection sees it (committed work only).
    QVariant committed(const QString &sql)
    {
        auto other = db.newConnection();
        other->connect();
        QVariant v;
        {
            Transaction t(*other, Transaction::Isolation::ReadCommitted, true);
            Statement q(t, sql);
            auto row = q.selectOne();
            v = row ? row->value(0) : QVariant();
            t.commit();
        }
        other->disconnect();
        return v;
    }
    // Reads through the fixture's own transaction, so rows posted but not yet committed are
    // visible.
    QVariant inTx(const QString &sql)
    {
        Statement q(*tx, sql);
        auto row = q.selectOne();
        return row ? row->value(0) : QVariant();
    }

    tivra::test::TestDatabase db;
    std::unique_ptr<Transaction> tx;
    std::vector<std::unique_ptr<Dataset>> datasets;
};

TEST_F(DatasetTest, ShowsRowsWithTitlesHintsWidthsAndFormats)
{
    Dataset &ds = competitions();
    // The listed columns move to the front. With true the others are hidden, as the check on ID
    // below shows, while GROUPCOUNT stays visible.
    ds.setColumnOrder({"FIELDDATE", "FIELDDAY", "DESCRIPTION", "GROUPCOUNT"}, true);
    ds.setColumnTitle("FIELDDATE", "Date");
    ds.setColumnWidth("FIELDDATE", 68);
    ds.setColumnFormat("FIELDDATE", "dd.mm.yy");
    ds.setColumnTitle("FIELDDAY", "Day");
    ds.setColumnTitle("GROUPCOUNT", "GAP");
    ds.setColumnFormat("PARLIMIT", "HH:MM");
    ds.setColumnAlignment("PARLIMIT", Qt::AlignRight);
    // The NOSUCH entry names no column and is ignored. The second call replaces this whole list,
    // so FIELDDATE loses its hint.
    ds.setColumnHints({"FIELDDATE=Event Date\r\namber cells=stroke round", "NOSUCH=ignored"});
    ds.setColumnHints({"FIELDDAY=Event Day\r\namber cells=stroke round",
                       "DESCRIPTION=Event Description:\r\nblue bar=gap statistics processed"});
    ds.open();

    ASSERT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(ds.columnNames().mid(0, 4), QStringList({"FIELDDATE", "FIELDDAY", "DESCRIPTION", "GROUPCOUNT"}));
    EXPECT_EQ(ds.headerData(0, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(ds.headerData(0, Qt::Horizontal, Dataset::ColumnWidthRole).toInt(), 68);
    EXPECT_EQ(ds.headerData(2, Qt::Horizontal).toString(), "DESCRIPTION"); // no title: the name
    // The hint list was replaced, not added to.
    EXPECT_FALSE(ds.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The CR LF pair in a hint comes back as a single line feed in the tooltip.
    EXPECT_EQ(ds.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Event Day\namber cells=stroke round");
    EXPECT_TRUE(ds.headerData(3, Qt::Horizontal, Dataset::ColumnVisibleRole).toBool());
    // ID comes after the four columns placed first, so its index is at least 4.
    const int id = ds.columnIndex("ID");
    EXPECT_GE(id, 4);
    EXPECT_FALSE(ds.isColumnVisible(id));

    // Newest first; dates and times as formatted.
    EXPECT_EQ(ds.data(ds.index(0, 0)).toString(), "10.03.24");
    EXPECT_EQ(ds.data(ds.index(0, 1)).toString(), "O'Sun");
    const int par = ds.columnIndex("PARLIMIT");
    // Row 2 is competition 1. Its PARLIMIT of 04:20:00 is shown as 04:20 under HH:MM, while the
    // edit role still gives the QTime value.
    EXPECT_EQ(ds.data(ds.index(2, par)).toString(), "04:20");
    EXPECT_EQ(ds.data(ds.index(2, par), Qt::EditRole).toTime(), QTime(4, 20));
    EXPECT_TRUE(ds.data(ds.index(0, par), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    // Column 3 is GROUPCOUNT; competition 1 has groups 11 and 12.
    EXPECT_EQ(ds.data(ds.index(2, 3)).toString(), "2");

    // A grid shows the same, hidden columns hidden.
    QTableView view;
    view.setModel(&ds);
    // The test copies the dataset's visibility and widths onto the view itself; a width of 0 or
    // less means none was set and the view's default stays.
    for (int c = 0; c < ds.columnCount(); ++c) {
        view.setColumnHidden(c, !ds.isColumnVisible(c));
        if (ds.columnWidth(c) > 0)
            view.setColumnWidth(c, ds.columnWidth(c));
    }
    view.resize(600, 200);
    view.show();
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(view.columnWidth(0), 68);
    EXPECT_TRUE(view.isColumnHidden(id));
    EXPECT_FALSE(view.isColumnHidden(2));
}

// NUMERIC(3,2) shows its two decimals with no format set. A format set later applies at once,
// without reopening.
TEST_F(DatasetTest, NumericColumnsShowTheirScale)
{
    Dataset &ds = make();
    ds.setSql("SELECT ID, RATE FROM POPPROCESSED WHERE ID = 11");
    ds.open();
    EXPECT_EQ(ds.data(ds.index(0, 1)).toString(), "0.25");
    ds.setColumnFormat("RATE", "0.000");
    EXPECT_EQ(ds.data(ds.index(0, 1)).toString(), "0.250");
}

TEST_F(DatasetTest, EditsThroughKeyColumnsAndPostsOnCommit)
{
    Dataset &master = competitions();
    Dataset &ds = groups(master);
    // GROUPTEE is a plain table column made read-only by hand, unlike the GROUPGAP expression.
    ds.setColumnReadOnly("GROUPTEE", true);
    master.open();
    ds.open();
    // Locating competition 1 moves the detail to its groups 11 and 12, in TEEBLOCK, GROUPSTART
    // order.
    master.locate({1});
    ASSERT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(ds.value("ID").toLongLong(), 11);

    const int comments = ds.columnIndex("COMMENTS");
    const int gap = ds.columnIndex("GROUPGAP");
    const int adj = ds.columnIndex("ADJGROUPGAP");
    EXPECT_TRUE(ds.flags(ds.index(0, comments)) & Qt::ItemIsEditable);
    EXPECT_FALSE(ds.flags(ds.index(0, gap)) & Qt::ItemIsEditable); // an expression
    EXPECT_FALSE(ds.flags(ds.index(0, ds.columnIndex("GROUPTEE"))) & Qt::ItemIsEditable);
    EXPECT_EQ(ds.data(ds.index(0, gap)).toString(), "N/A");

    // The grid edits the second row: it becomes current and is edited.
    ASSERT_TRUE(ds.setData(ds.index(1, comments), "Gap 14 Minutes"));
    ASSERT_TRUE(ds.setData(ds.index(1, adj), "12"));
    EXPECT_EQ(ds.currentRow(), 1);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    // The background role marks the row that holds pending edits.
    EXPECT_TRUE(ds.data(ds.index(1, 0), Qt::BackgroundRole).isValid());
    QStringList reported;
    // With an error handler set, setData reports its refusal to the handler and returns false.
    // setValue still throws, as errorOf shows.
    ds.setErrorHandler([&](const FbError &e) { reported << e.message(); });
    EXPECT_FALSE(ds.setData(ds.index(1, gap), "3"));
    EXPECT_EQ(reported, QStringList({"Column GROUPGAP is read only"}));
    EXPECT_EQ(errorOf([&] { ds.setValue("GROUPTEE", "2nd"); }), "Column GROUPTEE is read only");

    // Commit with refresh writes the pending edit first.
    tx->commitAndRefresh();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    // Reading through the other connection proves the edit was both written and committed. The
    // read-only GROUPTEE keeps its stored value.
    EXPECT_EQ(committed("SELECT COMMENTS FROM POPPROCESSED WHERE ID = 12").toString(), "Gap 14 Minutes");
    EXPECT_EQ(committed("SELECT ADJGROUPGAP FROM POPPROCESSED WHERE ID = 12").toInt(), 12);
    EXPECT_EQ(committed("SELECT GROUPTEE FROM POPPROCESSED WHERE ID = 12").toString(), "1st Tee");
    EXPECT_EQ(ds.value("ADJGROUPGAP").toInt(), 12);
    // The reread keeps group 12 as the current row.
    EXPECT_EQ(ds.currentRow(), 1);
}

TEST_F(DatasetTest, OwnUpdateStatementGetsOldAndNewValues)
{
    Dataset &ds = competitions();
    // :OLD_ID takes ID as it was read, and the other parameters take the edited values, so the
    // statement can change the key itself.
    ds.setUpdateSql("UPDATE POPIMPORTBATCH SET ID = :ID, DESCRIPTION = :DESCRIPTION, STROKE = :STROKE "
                    "WHERE ID = :OLD_ID");
    // The CHAR(1) column is shown as a check box. Competition 2 stores 'N', which reads as
    // unchecked, and checking it writes 'Y'.
    ds.setBooleanColumn("STROKE");
    ds.open();
    ASSERT_TRUE(ds.locate({2}));
    ds.edit();
    ds.setValue("ID", 20);
    // The semicolon and both kinds of quotes must arrive verbatim, which the read-back below
    // checks.
    ds.setValue("DESCRIPTION", "Stableford; it's \"new\"");
    const QModelIndex stroke = ds.index(ds.currentRow(), ds.columnIndex("STROKE"));
    EXPECT_EQ(ds.data(stroke, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_TRUE(ds.setData(stroke, Qt::Checked, Qt::CheckStateRole));
    // The old value stays the one read from the database while the edit holds 20.
    EXPECT_EQ(ds.oldValue("ID").toLongLong(), 2);
    ds.post();

    // Row 2 is gone and row 20 exists, so the key change went through :OLD_ID.
    EXPECT_EQ(inTx("SELECT COUNT(*) FROM POPIMPORTBATCH WHERE ID = 2").toInt(), 0);
    EXPECT_EQ(inTx("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID = 20").toString(), "Stableford; it's \"new\"");
    EXPECT_EQ(inTx("SELECT STROKE FROM POPIMPORTBATCH WHERE ID = 20").toString(), "Y");
    EXPECT_EQ(ds.value("ID").toLongLong(), 20);
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
}

// What the own update statement does not write cannot be typed into: it
// would look changed in the grid and never be saved.
TEST_F(DatasetTest, ColumnsTheOwnUpdateStatementLeavesOutAreReadOnly)
{
    Dataset &ds = competitions();
    ds.setUpdateSql("UPDATE POPIMPORTBATCH SET DESCRIPTION = :DESCRIPTION, COMMENTS = :COMMENTS "
                    "WHERE ID = :OLD_ID");
    ds.open();
    ASSERT_TRUE(ds.locate({2}));
    // Only the columns the SET list assigns are writable. ID appears only in the WHERE clause, as
    // :OLD_ID, so it counts as read-only.
    const struct
    {
        const char *column;
        bool writable;
    } cases[] = {{"DESCRIPTION", true}, {"COMMENTS", true}, {"FIELDDATE", false},
                 {"FIELDDAY", false},   {"ID", false},      {"PARLIMIT", false}};
    for (const auto &c : cases) {
        const QModelIndex cell = ds.index(ds.currentRow(), ds.columnIndex(c.column));
        EXPECT_EQ(bool(ds.flags(cell) & Qt::ItemIsEditable), c.writable) << c.column;
        EXPECT_EQ(ds.headerData(cell.column(), Qt::Horizontal, Dataset::ColumnReadOnlyRole).toBool(), !c.writable)
            << c.column;
        if (!c.writable) {
            // A refused setData returns false here even without an error handler, while setValue
            // throws a message.
            EXPECT_FALSE(ds.setData(cell, "05.12.2026")) << c.column;
            EXPECT_FALSE(errorOf([&] { ds.setValue(c.column, "x"); }).isEmpty()) << c.column;
        }
    }
    EXPECT_TRUE(ds.setData(ds.index(ds.currentRow(), ds.columnIndex("DESCRIPTION")), "Stableford"));
    ds.post();
    // FIELDDAY still reads Sat, so only the column that was typed into was written.
    EXPECT_EQ(inTx("SELECT DESCRIPTION || '/' || FIELDDAY FROM POPIMPORTBATCH WHERE ID = 2").toString(),
              "Stableford/Sat");
}

TEST_F(DatasetTest, DatesShowAndAreTypedDayFirstWithDots)
{
    Dataset &ds = competitions();
    ds.open();
    ASSERT_TRUE(ds.locate({2}));
    ds.edit();
    // The typed text is read day first, so this is 5 December 2026. The cast drops the time part
    // of the TIMESTAMP column.
    ds.setValue("FIELDDATE", "05.12.2026");
    ds.post();
    EXPECT_EQ(inTx("SELECT CAST(FIELDDATE AS DATE) FROM POPIMPORTBATCH WHERE ID = 2").toDate(), QDate(2026, 12, 5));
    ASSERT_TRUE(ds.locate({2}));
    // With no format set, the date reads back day first with dots and a four-digit year.
    EXPECT_EQ(ds.data(ds.index(ds.currentRow(), ds.columnIndex("FIELDDATE"))).toString(), "05.12.2026");
}

TEST_F(DatasetTest, InsertsWithDefaultsFromTheAfterInsertHook)
{
    Dataset &ds = competitions();
    int inserts = 0;
    // The hook runs once for each new row and fills in FIELDDAY before the operator types.
    ds.setAfterInsert([&](Dataset &d) {
        ++inserts;
        d.setValue("FIELDDAY", "Mon");
    });
    ds.open();
    // append adds the new row at the end: index 3 of 4 rows.
    ds.append();
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.currentRow(), 3);
    ds.setValue("ID", 4);
    ds.setValue("DESCRIPTION", "Four Ball");
    ds.setValue("FIELDDATE", "11/03/2024");
    ds.post();
    EXPECT_EQ(inTx("SELECT DESCRIPTION || '/' || FIELDDAY FROM POPIMPORTBATCH WHERE ID = 4").toString(),
              "Four Ball/Mon");
    // Read back: the sub-select and the default of the table are filled in.
    EXPECT_EQ(ds.value("GROUPCOUNT").toInt(), 0);
    EXPECT_EQ(ds.value("STROKE").toString(), "N");

    // A cancelled insert leaves nothing behind.
    ds.insert();
    // insert also adds a row, and cancel takes it out again.
    EXPECT_EQ(ds.rowCount(), 5);
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.state(), Dataset::State::Browse);

    // And a row removed goes from the table.
    ASSERT_TRUE(ds.locate({4}));
    // The delete goes to the table in the transaction at once, as the count through inTx shows.
    ds.remove();
    EXPECT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(inTx("SELECT COUNT(*) FROM POPIMPORTBATCH WHERE ID = 4").toInt(), 0);
}

// A row the operator added but never typed into holds only what the
// after-insert hook put there; leaving it or saving drops it unwritten.
TEST_F(DatasetTest, ANewRowWithOnlyItsDefaultsIsDroppedNotWritten)
{
    struct Case
    {
        const char *how;
        std::function<void(Dataset &, QTableView &)> leave;
    };
    // Each case leaves the new row in a different way: through the dataset, through the bound
    // view, through a commit with refresh, and through a plain commit.
    const std::vector<Case> cases = {
        {"moving to another row", [](Dataset &d, QTableView &) { d.setCurrentRow(0); }},
        {"the grid moving to another row", [](Dataset &d, QTableView &v) { v.setCurrentIndex(d.index(0, 1)); }},
        {"Save (commit with refresh)", [this](Dataset &, QTableView &) { tx->commitAndRefresh(); }},
        {"a commit", [this](Dataset &, QTableView &) { tx->commit(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Dataset &ds = competitions();
        ds.setAfterInsert([](Dataset &d) {
            // The hook sets the key too, so the row is complete enough to post; it must still be
            // dropped because nothing was typed into it.
            d.setValue("ID", 99);
            d.setValue("FIELDDAY", "Mon");
        });
        ds.open();
        QTableView view;
        view.setModel(&ds);
        // Binding the selection model ties the view's current index to the dataset's current row,
        // so moving in the view moves the dataset.
        ds.bindSelectionModel(view.selectionModel());
        ds.append();
        ASSERT_EQ(ds.rowCount(), 4);
        ASSERT_EQ(ds.value("ID").toLongLong(), 99);

        c.leave(ds, view);
        EXPECT_EQ(ds.state(), Dataset::State::Browse);
        EXPECT_EQ(ds.rowCount(), 3);
        EXPECT_EQ(ds.findRow({99}), -1);
        // The row reached neither the open transaction nor committed data.
        EXPECT_EQ(inTx("SELECT COUNT(*) FROM POPIMPORTBATCH").toInt(), 3);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM POPIMPORTBATCH").toInt(), 3);
        // The dataset stays in the fixture's vector; closing it keeps it out of the next case,
        // which builds its own.
        ds.close();
    }
}

TEST_F(DatasetTest, RefusalsUseTheLayersTexts)
{
    struct Case
    {
        const char *what;
        std::function<void(Dataset &)> setUp;
        std::function<void(Dataset &)> act;
        const char *text;
    };
    // The third argument marks the transaction read-only. A dataset on it refuses even setValue.
    Transaction readOnlyTx(db.connection(), Transaction::Isolation::ReadCommitted, true);
    const std::vector<Case> cases = {
        {"read-only edit", [](Dataset &d) { d.setReadOnly(true); }, [](Dataset &d) { d.edit(); },
         errors::datasetReadOnly},
        {"read-only insert", [](Dataset &d) { d.setReadOnly(true); }, [](Dataset &d) { d.insert(); },
         errors::datasetReadOnly},
        {"read-only transaction", [&](Dataset &d) { d.setTransaction(&readOnlyTx); },
         [](Dataset &d) { d.setValue("DESCRIPTION", "x"); }, errors::datasetReadOnly},
        {"no key, no statement", [](Dataset &d) { d.setKeyColumns({}); }, [](Dataset &d) { d.edit(); },
         errors::cannotEditRow},
        {"no row", [](Dataset &d) { d.addWhereItem("1 = 0"); },
         [](Dataset &d) { d.edit(); }, errors::cannotEditRow},
        {"inserting not allowed", [](Dataset &d) { d.setInsertAllowed(false); },
         [](Dataset &d) { d.append(); }, errors::cannotInsertRow},
        {"closed", [](Dataset &) {}, [](Dataset &d) { d.close(); d.insert(); }, errors::cannotInsertRow},
    };
    // Each case applies its setup before open, then acts, and compares the thrown message with the
    // layer's own constant.
    for (const Case &c : cases) {
        Dataset ds;
        ds.setTransaction(tx.get());
        ds.setSql(competitionsSql);
        ds.setKeyColumns({"ID"});
        c.setUp(ds);
        ds.open();
        EXPECT_EQ(errorOf([&] { c.act(ds); }), QString::fromLatin1(c.text)) << c.what;
        // A refused action never leaves the dataset in edit state.
        EXPECT_NE(ds.state(), Dataset::State::Edit) << c.what;
        ds.setTransaction(nullptr);
    }

    // Hooks that run while rows are fetched may not reread or edit.
    Dataset &ds = competitions();
    QStringList seen;
    // The calculated column's function runs while rows are fetched. It tries a reread and an edit
    // there, and records each refusal; rereading and editing give different texts.
    ds.addCalculatedColumn("PROBE", [&](const DatasetRow &) {
        seen << errorOf([&] { ds.refresh(); }) << errorOf([&] { ds.edit(); });
        return QVariant();
    });
    ds.open();
    // The function runs for each fetched row and records two messages each time, so at least two
    // are expected.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], errors::busyFetching);
    EXPECT_EQ(seen[1], errors::currentlyFetching);
}

TEST_F(DatasetTest, DetailsFollowTheMastersCurrentRow)
{
    Dataset &master = competitions();
    Dataset &groupList = groups(master);
    // Players: parameter links to the current group's columns.
    Dataset &players = make();
    players.setSql(playersSql);
    players.setMaster(&groupList);
    // Each parameter link fills the named parameter of playersSql from the same-named column of
    // the current group, so the players dataset follows the group, which in turn follows the
    // competition.
    players.addMasterParamLink("BATCHID", "BATCHID");
    players.addMasterParamLink("GROUPSTART", "GROUPSTART");
    players.addMasterParamLink("GROUPTEE", "GROUPTEE");
    players.addOrderingItem("PLAYER", "I.PLAYER");
    players.setOrdering("PLAYER");
    master.open();
    groupList.open();
    players.open();

    // Newest first: competition 3 has no groups, so no players either.
    EXPECT_EQ(master.value("ID").toLongLong(), 3);
    EXPECT_EQ(groupList.rowCount(), 0);
    EXPECT_EQ(players.rowCount(), 0);

    // Row 2 is competition 1 under the descending dates. Its first group is 11, whose two players
    // sort by name, BROWN before SMITH.
    master.setCurrentRow(2); // competition 1
    ASSERT_EQ(groupList.rowCount(), 2);
    EXPECT_EQ(groupList.value("ID").toLongLong(), 11);
    ASSERT_EQ(players.rowCount(), 2);
    EXPECT_EQ(players.value(0, "PLAYER").toString(), "BROWN, ANN");

    // Group 12 starts at 07:08, which only GREEN, TOM matches.
    groupList.next();
    ASSERT_EQ(players.rowCount(), 1);
    EXPECT_EQ(players.value("PLAYER").toString(), "GREEN, TOM");

    master.setCurrentRow(1); // competition 2
    ASSERT_EQ(groupList.rowCount(), 1);
    EXPECT_EQ(groupList.value("GROUPTEE").toString(), "10th Tee");
    ASSERT_EQ(players.rowCount(), 1);
    EXPECT_EQ(players.value("PLAYER").toString(), "WHITE, SUE");
    EXPECT_TRUE(groupList.preparedSql().contains("BATCHID = :MASTER_LINK_1"));
}

TEST_F(DatasetTest, PrepareHookAddsBoundWhereItems)
{
    Dataset &ds = competitions();
    QString dayFilter = "Sun";
    int prepared = 0;
    ds.setPrepareHook([&](Dataset &d) {
        ++prepared;
        d.clearWhereItems();
        if (!dayFilter.isEmpty())
            d.addWhereItem("FIELDDAY = :DAYFILTER", {{"DAYFILTER", dayFilter}});
    });
    ds.open();
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value("ID").toLongLong(), 1);

    // A value with a quote in it is bound, never written into the text.
    dayFilter = "O'Sun";
    // Without invalidating, the refresh reuses the prepared statement with the value bound
    // earlier, Sun, so competition 1 is still the only row.
    ds.refresh();
    EXPECT_EQ(ds.rowCount(), 1) << "not prepared again until invalidated";
    EXPECT_EQ(ds.value("ID").toLongLong(), 1);
    // Invalidating makes the next refresh run the hook again, which now binds O'Sun and finds
    // competition 3.
    ds.invalidateSql();
    ds.refresh();
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value("ID").toLongLong(), 3);
    EXPECT_FALSE(ds.preparedSql().contains("O'Sun"));
    // The WHERE item is wrapped in parentheses and comes before the ordering clause.
    EXPECT_TRUE(ds.preparedSql().contains("WHERE (FIELDDAY = :DAYFILTER) ORDER BY FIELDDATE DESC"))
        << ds.preparedSql().toStdString();

    // With an empty filter the hook adds no item. The commit with refresh prepares again, so the
    // hook has run three times: on open and after each invalidation.
    dayFilter.clear();
    ds.invalidateSql();
    tx->commitAndRefresh();
    EXPECT_EQ(ds.rowCount(), 3);
    EXPECT_EQ(prepared, 3);
}

TEST_F(DatasetTest, CalculatedColumnsFollowTheRow)
{
    Dataset &master = competitions();
    Dataset &ds = groups(master);
    // Group 11 gives 1 * 5 = 5 and group 12 gives -1 * 3 = -3.
    ds.addCalculatedColumn("CALCEXPAND", [](const DatasetRow &r) {
        return r.value("EXPAND").toInt() * r.value("EXPANSION").toInt();
    });
    ds.addCalculatedColumn("CALCRATE", [](const DatasetRow &r) {
        // For group 12 this is -1 * 0.50, shown as -0.50 under the 0.00 format.
        return r.value("EXPAND").toInt() * r.value("RATE").toDouble();
    });
    ds.setColumnFormat("CALCRATE", "0.00");
    master.open();
    master.locate({1});
    ds.open();
    ASSERT_EQ(ds.rowCount(), 2);
    const int calc = ds.columnIndex("CALCEXPAND");
    EXPECT_EQ(ds.data(ds.index(0, calc)).toString(), "5");
    EXPECT_EQ(ds.data(ds.index(1, calc)).toString(), "-3");
    EXPECT_EQ(ds.data(ds.index(1, ds.columnIndex("CALCRATE"))).toString(), "-0.50");
    EXPECT_FALSE(ds.flags(ds.index(0, calc)) & Qt::ItemIsEditable);

    ds.setCurrentRow(1);
    // setValue starts an edit, and the calculated column is worked out again from the edited
    // values: -1 * 7 = -7. Cancel restores -3.
    ds.setValue("EXPANSION", 7);
    EXPECT_EQ(ds.value("CALCEXPAND").toInt(), -7);
    ds.cancel();
    EXPECT_EQ(ds.value("CALCEXPAND").toInt(), -3);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowByKey)
{
    Dataset &ds = competitions();
    ds.open();
    ASSERT_TRUE(ds.locate({2}));
    EXPECT_EQ(ds.currentRow(), 1);

    // A newer competition arrives on top: the same competition stays current.
    Statement(*tx, "INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE) VALUES (5, 'New', '2024-04-01')")
        .execute();
    ds.refresh();
    EXPECT_EQ(ds.rowCount(), 4);
    EXPECT_EQ(ds.currentRow(), 2);
    EXPECT_EQ(ds.value("ID").toLongLong(), 2);

    // When it is gone the position is kept.
    Statement(*tx, "DELETE FROM POPIMPORTBATCH WHERE ID = 2").execute();
    ds.refresh();
    EXPECT_EQ(ds.currentRow(), 2);
    // Row 2 now holds competition 1, the oldest.
    EXPECT_EQ(ds.value("ID").toLongLong(), 1);

    // Switching the ordering from the column title keeps it too.
    ds.sort(ds.columnIndex("FIELDDATE"), Qt::AscendingOrder);
    EXPECT_EQ(ds.orderingOrder(), Qt::AscendingOrder);
    EXPECT_EQ(ds.value(0, "ID").toLongLong(), 1);
    EXPECT_EQ(ds.value("ID").toLongLong(), 1);
    EXPECT_EQ(ds.currentRow(), 0);
}

TEST_F(DatasetTest, TransactionRefreshAndCancelReachTheDataset)
{
    Dataset &ds = competitions();
    ds.open();
    ASSERT_TRUE(ds.locate({1}));

    // A write through a scratch statement, then commit with refresh.
    Statement(*tx, "UPDATE POPIMPORTBATCH SET DESCRIPTION = 'Medal' WHERE ID = 1").execute();
    // The dataset keeps the value it fetched until something rereads it.
    EXPECT_EQ(ds.value("DESCRIPTION").toString(), "Monthly Medal");
    tx->commitAndRefresh();
    EXPECT_EQ(ds.value("DESCRIPTION").toString(), "Medal");
    EXPECT_EQ(committed("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID = 1").toString(), "Medal");

    // Cancel edits drops a pending change.
    ds.setValue("DESCRIPTION", "typed");
    tx->cancelEdits();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.value("DESCRIPTION").toString(), "Medal");

    // Roll back with refresh discards posted work and rereads.
    ds.setValue("DESCRIPTION", "posted");
    ds.post();
    EXPECT_EQ(ds.value("DESCRIPTION").toString(), "posted");
    ds.setValue("COMMENTS", "not posted");
    // The rollback discards the posted description, and the refresh drops the pending COMMENTS
    // edit. The reread keeps competition 1 current.
    tx->rollbackAndRefresh();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(ds.value("DESCRIPTION").toString(), "Medal");
    EXPECT_TRUE(ds.value("COMMENTS").isNull());
    EXPECT_EQ(inTx("SELECT COUNT(*) FROM POPIMPORTBATCH WHERE COMMENTS = 'not posted'").toInt(), 0);
    EXPECT_EQ(ds.value("ID").toLongLong(), 1);

    // A transaction that goes first leaves its dataset closed, not dangling.
    auto shortLived = std::make_unique<Transaction>(db.connection());
    Dataset other;
    other.setTransaction(shortLived.get());
    other.setSql(competitionsSql);
    other.open();
    EXPECT_EQ(other.rowCount(), 3);
    // Destroying the transaction closes the dataset and detaches it, leaving no rows and no
    // transaction pointer.
    shortLived.reset();
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(other.transaction(), nullptr);
    EXPECT_EQ(other.rowCount(), 0);
}

TEST_F(DatasetTest, AfterScrollFollowsTheGridsCurrentRow)
{
    Dataset &ds = competitions();
    QVector<qint64> scrolled;
    ds.setAfterScroll([&](Dataset &d) { scrolled.append(d.value("ID").toLongLong()); });
    ds.open();
    // Opening reports the first row, competition 3, once. Setting the same row again reports
    // nothing.
    EXPECT_EQ(scrolled, QVector<qint64>({3}));

    ds.setCurrentRow(0);
    EXPECT_EQ(scrolled.size(), 1) << "same row: no scroll";
    ds.next();
    EXPECT_EQ(scrolled.last(), 2);

    QTableView view;
    view.setModel(&ds);
    ds.bindSelectionModel(view.selectionModel());
    view.show();
    // Binding moves the view's current index to the dataset's current row, which is 1 after
    // next().
    EXPECT_EQ(view.currentIndex().row(), 1);
    view.setCurrentIndex(ds.index(2, 2));
    EXPECT_EQ(ds.currentRow(), 2);
    // Row 2 is competition 1, and first() moves the view back to row 0, competition 3.
    EXPECT_EQ(scrolled.last(), 1);
    ds.first();
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(scrolled.last(), 3);

    // Leaving an edited row posts it; a failing post keeps the grid on the row.
    QStringList reported;
    ds.setErrorHandler([&](const FbError &e) { reported << e.message(); });
    ds.setValue("DESCRIPTION", "Twilight Nine");
    view.setCurrentIndex(ds.index(1, 2));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(inTx("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID = 3").toString(), "Twilight Nine");
    // Competition 1 already holds ID 1, so the post on leaving the row fails. The database error
    // reaches the handler, and both the dataset and the view stay on row 1 in edit.
    ds.setValue("ID", 1); // a duplicate key
    view.setCurrentIndex(ds.index(2, 2));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("ISC ERROR CODE:")) << reported[0].toStdString();
    EXPECT_EQ(ds.currentRow(), 1);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    // Dropping the failed edit leaves the dataset in browse for TearDown.
    ds.cancel();
}

// A typed value its column cannot take is refused in the words the error
// handling knows, naming the value; a text column tells how many
// characters it holds.
TEST_F(DatasetTest, TypedValuesTheColumnsCannotTakeAreRefusedInTheErrorHandlingsWords)
{
    Dataset &comps = competitions();
    comps.open();
    Dataset &grps = groups(comps);
    grps.open();
    ASSERT_TRUE(comps.locate({1}));
    const struct
    {
        Dataset *ds;
        const char *column;
        const char *typed;
        const char *refusal;
    } cases[] = {
        {&grps, "ADJGROUPGAP", "abc", "'abc' is not a valid integer value"},
        {&grps, "ADJGROUPGAP", "12.5", "'12.5' is not a valid integer value"},
        {&grps, "ADJGROUPGAP", "99999999999", "Value out of range"},
        {&grps, "TEEBLOCK", "40000", "Value out of range"},
        {&grps, "ADJGROUPGAP", "-99999999999", "Value out of range"},
        {&grps, "TEEBLOCK", "-40000", "Value out of range"},
        {&grps, "RATE", "fast", "'fast' is not a valid floating point value"},
        {&comps, "PARLIMIT", "25:99", "'25:99' is not a valid date and time"},
        {&comps, "FIELDDATE", "31.02.2024", "'31.02.2024' is not a valid date and time"},
    };
    // Each refused value must produce the quoted text within its message. SMALLINT TEEBLOCK
    // overflows at 40000, where the INTEGER column overflows only at 99999999999. Each case ends
    // with cancel so no edit carries into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const QString error = errorOf([&] { c.ds->setValue(c.column, QString::fromLatin1(c.typed)); });
        EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
        c.ds->cancel();
    }
    // The maximum length is the declared VARCHAR size of a text column and 0 for the timestamp and
    // for the computed count.
    for (const auto &[column, holds] : {std::pair{"DESCRIPTION", 60}, std::pair{"COMMENTS", 200},
                                        std::pair{"FIELDDATE", 0}, std::pair{"GROUPCOUNT", 0}})
        EXPECT_EQ(comps.headerData(comps.columnIndex(column), Qt::Horizontal, Dataset::ColumnMaxLengthRole).toInt(),
                  holds)
            << column;
}

// The one check where a user's text enters the data layer: a value its
// column cannot hold (a character Windows text lacks, more characters than
// the column's length) is refused when it is set, naming the column as the
// user knows it, and the row stays as it was; Windows text of the length
// the column holds is stored and read back as typed.
TEST_F(DatasetTest, TextTheColumnCannotHoldIsRefusedWhereItIsSetAndTheRowStays)
{
    Dataset &comps = competitions();
    comps.setColumnTitle("DESCRIPTION", "Description");
    comps.open();
    ASSERT_TRUE(comps.locate({1}));
    const struct
    {
        const char *what;
        QString typed;
        // A null refusal marks a case that must be stored and read back unchanged.
        const char *refusal; // nullptr: stored
        TextRefused::Reason reason;
    } cases[] = {
        {"a letter Windows text lacks", QStringLiteral("\u0141ukasz Cup"),
         "The character '\u0141' (U+0141) in Description cannot be stored in the database",
         TextRefused::Reason::Character},
        {"an emoji, whole", QStringLiteral("Cup \U0001F600"),
         "The character '\U0001F600' (U+1F600) in Description cannot be stored", TextRefused::Reason::Character},
        {"one character more than the column holds", QString(61, QLatin1Char('x')),
         "A text of 61 characters in Description cannot be stored in the database: it holds at most 60",
         TextRefused::Reason::Length},
        {"typographic characters", QStringLiteral("O\u2019Brien\u2019s \u201cCup\u201d \u2013 \u20ac5 \u2026"),
         nullptr, {}},
        {"as many characters as the column holds", QString(60, QChar(0x2019)), nullptr, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Kept to check that a refused value leaves the row's value as it was.
        const QVariant before = comps.value("DESCRIPTION");
        try {
            comps.setValue("DESCRIPTION", c.typed);
            // Reaching this point means the value was taken. Commit with refresh, read through the
            // other connection, then locate competition 1 again, since the next case edits it.
            ASSERT_EQ(c.refusal, nullptr) << "taken";
            tx->commitAndRefresh();
            EXPECT_EQ(committed("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID = 1").toString(), c.typed);
            ASSERT_TRUE(comps.locate({1}));
        } catch (const TextRefused &e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            // The message names the column by its title, Description, not by its name.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.refusal))) << e.what();
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_EQ(comps.state(), Dataset::State::Browse) << "the row is not taken into editing";
            EXPECT_EQ(comps.value("DESCRIPTION"), before);
        }
    }
}
