// The review in the program as it starts: the data store's own lists, the
// main window the program makes on them, a club database made by the
// program's tool. The review commands, the store's filters and the colour
// rules meet on the same rows.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "app/review/RegisterCells.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/TvexoGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;

namespace {

// Starts the real program on a fresh club database holding one competition played nine days ago.
// Tests drive the window's commands and read the results back from the store's group list and from
// the database.
class ReviewProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tivra::test::store::useFreshRegisterSettings(m_dir);
        // The competition's tee times form three groups on the 1st Tee: two players at 07:00, two
        // at 07:08 and GREY alone at 09:09. batch keeps the new competition's id.
        batch = importCompetition(db, QDate::currentDate().addDays(-9), {
            {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
            {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
            {"GREY, SUE", "1st Tee", "09:09", "13:40"},
        });

        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        // The competition is made current so the group list holds its groups.
        ASSERT_TRUE(store->IB_QEquipment.locate({batch}));
    }
    void TearDown() override
    {
        delete window.data();
        store.reset();
        // DayFilter and IssuesOnly are globals, so they are reset here to keep a filter from
        // carrying over into the next test.
        settings::DayFilter.clear();
        settings::IssuesOnly = false;
        settings::setSettingsFilePath(QString());
    }

    // The group list of the current competition is the store's IB_QMaintEvents dataset.
    data::Dataset &groups() { return store->IB_QMaintEvents; }
    // Returns the first row whose start time reads as the given HH:mm, or -1 when no row matches,
    // for example when a filter hides the group.
    int groupRow(const char *start)
    {
        for (int r = 0; r < groups().rowCount(); ++r)
            if (groups().value(r, "GROUPSTART").toTime().toString("HH:mm") == QLatin1String(start))
                return r;
        return -1;
    }
    // Start times in the list's current order, after any filter.
    QStringList groupStarts()
    {
        QStringList s;
        for (int r = 0; r < groups().rowCount(); ++r)
            s << groups().value(r, "GROUPSTART").toTime().toString("HH:mm");
        return s;
    }
    // Uses the registerCell overload that takes a model index, so the style comes from the row as
    // the store holds it.
    CellStyle groupCellStyle(int row, const char *column)
    {
        return registerCell(RegisterList::Groups, groups().index(row, groups().columnIndex(column)));
    }

    QTemporaryDir m_dir;
    ClubDatabase db;
    test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    qint64 batch = 0;
};

} // namespace

TEST_F(ReviewProgramTest, AcceptingAnIssueChangesItsCellsAndTheIssuesFilter)
{
    // The 07:08 group is a computed issue: it shows ISSUE -1, and its start cell has the orange
    // background.
    const int row = groupRow("07:08");
    ASSERT_GE(row, 0);
    EXPECT_EQ(groups().value(row, "ISSUE").toInt(), -1);
    EXPECT_EQ(groupCellStyle(row, "GROUPSTART").background, colours::orange);

    // AuditItem1 turns the issues filter on, which leaves only the 07:08 group in the list.
    window->commands().trigger("AuditItem1");
    EXPECT_EQ(groupStarts(), QStringList({"07:08"}));

    // Row 0 is the only row left, the 07:08 group.
    groups().setCurrentRow(0);
    window->commands().trigger("MarkasComplete1");
    // Accepting the group stores ISSUE 1, checked directly in the database.
    EXPECT_EQ(db.scalar("SELECT ISSUE FROM POPPROCESSED WHERE BATCHID = :B AND GROUPSTART = '07:08'", {{"B", batch}})
                  .toInt(),
              1);
    // Accepted: no longer an issue, so the filtered list is empty.
    EXPECT_TRUE(groupStarts().isEmpty());
    // Triggering AuditItem1 again turns the filter off, and all three groups come back.
    window->commands().trigger("AuditItem1");
    ASSERT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:09"}));
    // Stored 1 on a computed issue shows as 0, so the start cell loses its orange background.
    EXPECT_EQ(groups().value(groupRow("07:08"), "ISSUE").toInt(), 0);
    EXPECT_FALSE(groupCellStyle(groupRow("07:08"), "GROUPSTART").background);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ReviewProgramTest, MovingAndDeletingThroughTheWindow)
{
    groups().setCurrentRow(groupRow("09:09"));
    // The selected 09:09 group has a single player, GREY. The detail button clicked next moves her
    // group's start from 09:09 to 09:17.
    ASSERT_EQ(store->IB_QPlayingGroup.rowCount(), 1);
    window->PanelEquipReg->detailButtons.value("BitBtn4")->click();
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:17"}));

    groups().setCurrentRow(groupRow("09:17"));
    // On an editable competition, IgnorethisGroup1 removes the 09:17 group, and its round leaves
    // POPIMPORT, so the count drops from 5 to 4.
    window->commands().trigger("IgnorethisGroup1");
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM POPIMPORT").toInt(), 4);

    // Processed: Delete this Group is refused with the box.
    db.exec("UPDATE POPIMPORTBATCH SET GAPPROCESSED = 'Y'");
    // The update is made outside the store. commitAndRefresh makes the store see the competition
    // as processed.
    store->IB_TransactionEquipment.commitAndRefresh();
    groups().setCurrentRow(groupRow("07:00"));
    window->commands().trigger("IgnorethisGroup1");
    // With the competition processed, the command shows exactly one box and leaves the list
    // unchanged.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown.front().caption, "Event Processed");
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08"}));
}

// What the operator typed and has not saved is part of the operation that
// follows: the operation sees it, and its Save does not write old values of
// the lists back over the operation's own.
TEST_F(ReviewProgramTest, OperationsTakeWhatWasTypedButNotSaved)
{
    // The 07:00 group is given a hand-set issue, so the whole setup is committed before the
    // window's edits begin.
    db.exec("UPDATE POPPROCESSED SET ISSUE = -1 WHERE BATCHID = :B AND GROUPSTART = '07:00'", {{"B", batch}});
    store->IB_TransactionEquipment.commitAndRefresh();
    // Builds the tail of a query for one group of this competition. The batch id is put into the
    // SQL text, and the start time is quoted as a literal.
    const auto where = [this](const char *start) {
        return QStringLiteral(" FROM POPPROCESSED WHERE BATCHID = %1 AND GROUPSTART = '%2'")
            .arg(batch)
            .arg(QLatin1String(start));
    };
    // Opens the cell's editor, types into it and leaves it open, so the text is still unsaved when
    // the command that follows runs.
    const auto typeIntoGroupCell = [this](const char *start, const char *column, const char *text) {
        ui::TvexoGrid *g = window->grid(RegisterList::Groups);
        const QModelIndex cell = groups().index(groupRow(start), groups().columnIndex(column));
        g->setCurrentIndex(cell);
        g->edit(cell);
        QWidget *editor = g->indexWidget(cell);
        ASSERT_NE(editor, nullptr);
        // Left open: the menus and the tool bar take no focus.
        QTest::keyClicks(editor, QString::fromLatin1(text));
    };

    // type makes the unsaved input, command is triggered with that input still pending, and check
    // reads the committed database afterwards.
    struct Case
    {
        const char *what;
        std::function<void()> type;
        const char *command;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"Toggle Event Stroke Flag keeps the note typed on the competition, and the note its toggle",
         [this] { window->PanelEquipReg->ibMemo2->setPlainText("Wet course"); }, "acnToggleStrokeFlag",
         [this] {
             // The toggle stores STROKE 'Y' and copies the stroke tee gap from CUSTID row 1 into
             // the competition's TEEGAP.
             EXPECT_EQ(db.scalar("SELECT STROKE FROM POPIMPORTBATCH WHERE ID = :B", {{"B", batch}}).toString(), "Y");
             EXPECT_EQ(db.scalar("SELECT TEEGAP FROM POPIMPORTBATCH WHERE ID = :B", {{"B", batch}}).toInt(),
                       db.scalar("SELECT TEEGAPSTROKE FROM CUSTID WHERE ID = 1").toInt());
             // The note typed into the competition's memo is saved together with the toggle.
             EXPECT_EQ(db.scalar("SELECT COMMENTS FROM POPIMPORTBATCH WHERE ID = :B", {{"B", batch}}).toString(),
                       "Wet course");
         }},
        {"Less than 4:10 comes after the comment typed on its group",
         [&] { typeIntoGroupCell("09:09", "COMMENTS", "typed first"); }, "Lessthan4101",
         [&] {
             // The command's comment replaces the text typed into the cell, and ISSUE is stored as
             // 1.
             EXPECT_EQ(db.scalar("SELECT COMMENTS" + where("09:09")).toString(), "Less than acceptable limit - OK");
             EXPECT_EQ(db.scalar("SELECT ISSUE" + where("09:09")).toInt(), 1);
         }},
        {"Process Competition writes the letters with the Adj Gap typed into a cell still open",
         [&] { typeIntoGroupCell("07:00", "ADJGROUPGAP", "17"); }, "acnProcessComp",
         [&] {
             EXPECT_EQ(db.scalar("SELECT ADJGROUPGAP" + where("07:00")).toInt(), 17);
             // The query joins the count, minimum and maximum gap into one string. "2:17/17" means
             // both 07:00 players got letters with the typed gap of 17.
             EXPECT_EQ(db.scalar("SELECT COUNT(*) || ':' || MIN(GAP) || '/' || MAX(GAP) FROM POPMEMBERLETTERS "
                                 "WHERE BATCHID = :B AND LETTERTYPE = 0 AND PLAYER IN ('SMITH, JOHN', 'BROWN, PAUL')",
                                 {{"B", batch}})
                           .toString(),
                       "2:17/17");
         }},
    };
    // The cases run in order on the same data, so each one sees what the earlier ones saved.
    // SCOPED_TRACE names the case in any failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.type();
        window->commands().trigger(QString::fromLatin1(c.command));
        c.check();
    }
    // None of the cases may show a message box.
    EXPECT_TRUE(presenter.shown.empty());
}
