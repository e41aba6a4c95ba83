// The review through the main window on a real database: the pop-up
// commands and the "Details" buttons act on the current rows, the register
// is reread after each change, and the two filters narrow the lists.
#include "MainDataTestSupport.h"

#include "app/main/DatasetMainData.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "app/review/ReviewBinding.h"
#include "app/review/ReviewService.h"
#include "data/SchemaTestSupport.h"
#include "data/model/Dataset.h"
#include "data/store/GroupValues.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::schema;

namespace {

// Walks forward from 14 days ago to the first Saturday, so the date always falls 8 to 14 days
// back. For example, if today is a Wednesday, 14 days back is a Wednesday and three steps reach
// the Saturday 11 days ago.
const QDate saturday = [] {
    QDate d = QDate::currentDate().addDays(-14);
    while (d.dayOfWeek() != Qt::Saturday)
        d = d.addDays(1);
    return d;
}();

// Each test gets a fresh schema holding two imported events. It also gets three chained datasets
// (competitions, then groups, then players) sharing one transaction, and a main window with the
// review installed over them.
class ReviewWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are written to a file inside the per-test temporary directory, and TearDown
        // clears the path again.
        settings::setSettingsFilePath(m_dir.filePath("TivraManager.ini"));
        settings::ServerSettingsOK = true;
        // The filter settings are global, so they are reset here and in TearDown. Otherwise a
        // filter left on by one test would narrow the lists of the next.
        settings::TeeStarts = 2;
        settings::IssuesOnly = false;
        settings::DayFilter.clear();
        buildSchema(db);
        // `days` is an offset from `saturday`. Rows with 0 form the Saturday event at tee times
        // 07:00 (two players), 07:08 (two) and 09:09 (one). The single row with 2 becomes a
        // separate Monday event.
        struct R { const char *player, *tee, *teeTime, *finish; int days; };
        const R rounds[] = {
            {"SMITH, JOHN", "1st Tee", "07:00", "11:10", 0}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12", 0},
            {"JONES, MARY", "1st Tee", "07:08", "11:30", 0}, {"GREEN, ANN", "1st Tee", "07:08", "11:31", 0},
            {"GREY, SUE", "1st Tee", "09:09", "13:40", 0},   {"KING, ROB", "1st Tee", "07:00", "11:00", 2},
        };
        // The event name follows the day offset, so the import yields exactly two batches, which
        // FiltersNarrowTheLists relies on.
        for (const R &r : rounds)
            exec(db.connection(),
                 "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, "
                 "ROUNDTIMERAW) VALUES (:D, :E, :P, :T, :TT, :F, '4:10', '4:10')",
                 {{"D", saturday.addDays(r.days)},
                  {"E", r.days ? "Monday Stableford" : "Saturday Stableford"},
                  {"P", r.player}, {"T", r.tee}, {"TT", t(r.teeTime)}, {"F", t(r.finish)}});
        // The stored procedure turns the imported rows into POPIMPORTBATCH and POPPROCESSED rows.
        // The tests read its Saturday result as three groups.
        exec(db.connection(), "EXECUTE PROCEDURE POPPROCESSIMPORT");
        // The Saturday batch is found by its description, since its ID is assigned by the
        // database.
        saturdayId = scalar(db.connection(), "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = 'Saturday Stableford'")
                         .toLongLong();

        // One read-committed transaction serves every dataset. Edits made through the lists stay
        // pending in it until a command saves them, and TearDown rolls back whatever is still
        // active.
        equipment = std::make_unique<data::Transaction>(db.connection(), data::Transaction::Isolation::ReadCommitted);
        competitions = std::make_unique<data::Dataset>();
        competitions->setTransaction(equipment.get());
        competitions->setSql("SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, EMAILPROCESSED, GAPPROCESSED, IGNORE, "
                             "STROKE, COMMENTS, TEEGAP, STROKELIMIT, PARLIMIT FROM POPIMPORTBATCH");
        competitions->setKeyColumns({"ID"});
        // Competitions are listed newest first.
        competitions->addOrderingItem("FIELDDATE", "FIELDDATE", "FIELDDATE DESC", "FIELDDATE");
        competitions->setOrdering("FIELDDATE", Qt::DescendingOrder);

        groups = std::make_unique<data::Dataset>();
        groups->setTransaction(equipment.get());
        // GROUPGAP and ISSUE are SQL expressions from groupvalues, not the stored columns. This is
        // why the shown ISSUE can differ from the saved one, as in the first test.
        groups->setSql(QStringLiteral("SELECT ID, BATCHID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, COMMENTS, ")
                       + data::groupvalues::gapDisplay() + QStringLiteral(" GROUPGAP, ")
                       + data::groupvalues::shownIssue()
                       + QStringLiteral(" ISSUE, LATESWIPE, TEEBLOCK, ADJGROUPGAP, ADDNOTES, IGNORE FROM POPPROCESSED"));
        groups->setKeyColumns({"ID"});
        // Linking BATCHID to the competition ID limits the groups to those of the current
        // competition.
        groups->setMaster(competitions.get());
        groups->addMasterLink("BATCHID", "ID");
        groups->addOrderingItem("TEEBLOCK", "TEEBLOCK, GROUPSTART");
        groups->setOrdering("TEEBLOCK");
        // Computed and key columns are locked, so only comments, flags and the adjusted gap can be
        // edited in the grid.
        for (const char *c : {"GROUPGAP", "GROUPROUND", "GROUPTEE", "GROUPSTART", "GROUPFINISH", "ID", "ISSUE",
                              "BATCHID"})
            groups->setColumnReadOnly(c, true);

        players = std::make_unique<data::Dataset>();
        players->setTransaction(equipment.get());
        // The three parameters come from the current group row. The players list therefore holds
        // the rounds of one tee and start time; for 09:09 that is the single GREY, SUE row.
        players->setSql("SELECT I.ID IID, I.PLAYER, I.TEETIME, I.FINISHTIME, COALESCE(I.IGNORE, 'N') IGNORE "
                        "FROM POPIMPORT I WHERE I.BATCHID=:BATCHID AND I.TEETIME=:GROUPSTART AND I.TEE=:GROUPTEE");
        players->setReadOnly(true);
        players->setMaster(groups.get());
        for (const char *c : {"BATCHID", "GROUPSTART", "GROUPTEE"})
            players->addMasterParamLink(c, c);
        expansion = std::make_unique<data::Dataset>();

        // The filters are installed before the first open, so the initial lists already honour
        // DayFilter and IssuesOnly.
        installReviewFilters(*competitions, *groups);
        // Masters are opened before their details, so each detail opens against a current master
        // row.
        competitions->open();
        groups->open();
        players->open();

        // The store only borrows these datasets, so TearDown destroys it before them.
        store = std::make_unique<DatasetMainData>(
            test::mainDataParts(db.connection(), *equipment, *competitions, *groups, *players, *expansion));
        // The scripted presenter records each message box in `shown`. Tests check its size and
        // caption instead of a box appearing.
        window = new TMain(store.get(), &presenter);
        service = installReview(*window);
    }
    void TearDown() override
    {
        // The QPointer is null if the window was already destroyed, and deleting null does
        // nothing.
        delete window.data();
        store.reset();
        players.reset();
        groups.reset();
        competitions.reset();
        expansion.reset();
        // Uncommitted grid edits are discarded here rather than saved.
        if (equipment->isActive())
            equipment->rollback();
        equipment.reset();
        settings::IssuesOnly = false;
        settings::DayFilter.clear();
        settings::setSettingsFilePath(QString());
    }

    // A fatal assertion inside a helper only returns from the helper, so the calling test goes on
    // even if the key is not found.
    void selectCompetition(qint64 id) { ASSERT_TRUE(competitions->locate({id})); }
    // Groups are matched by their HH:MM start text. The first match becomes current, which also
    // requeries the players list.
    void selectGroup(const char *start)
    {
        for (int r = 0; r < groups->rowCount(); ++r)
            if (hhmm(groups->value(r, "GROUPSTART")) == QLatin1String(start)) {
                groups->setCurrentRow(r);
                return;
            }
        // Like the ASSERT above, FAIL only leaves this helper, not the test.
        FAIL() << "no group at " << start;
    }
    // Start times are returned in the list's TEEBLOCK, GROUPSTART order.
    QStringList groupStarts()
    {
        QStringList s;
        for (int r = 0; r < groups->rowCount(); ++r)
            s << hhmm(groups->value(r, "GROUPSTART"));
        return s;
    }
    // The value is read on a separate connection, so it shows what was saved rather than the
    // fixture transaction's pending state.
    QVariant committed(const QString &sql)
    {
        auto other = db.newConnection();
        other->connect();
        const QVariant v = scalar(*other, sql);
        other->disconnect();
        return v;
    }

    QTemporaryDir m_dir;
    test::TestDatabase db;
    test::ScriptedPresenter presenter;
    std::unique_ptr<data::Transaction> equipment;
    std::unique_ptr<data::Dataset> competitions, groups, players, expansion;
    std::unique_ptr<DatasetMainData> store;
    QPointer<TMain> window;
    ReviewService *service = nullptr;
    qint64 saturdayId = 0;
};

} // namespace

TEST_F(ReviewWindowTest, CommandsAreBoundAndActOnTheCurrentGroup)
{
    ASSERT_NE(service, nullptr);
    for (const char *name : {"ConfirmGAP1", "Lessthan4101", "MarkasComplete1", "CreateSlowPlayIssue1", "ToggleLateSwipe",
                             "ResetAllIssues1", "IgnorethisGroup1", "IgnorethisGroup3", "IgnorethisPlayer1",
                             "BitBtnIgnorePlayer", "BitBtn3", "BitBtn4", "AuditItem1", "acnFilterThisDay"})
        EXPECT_TRUE(window->commands().action(name)->isEnabled()) << name;

    selectCompetition(saturdayId);
    selectGroup("07:08");
    // In the fixture the 07:08 group starts with a shown ISSUE of -1.
    ASSERT_EQ(groups->value("ISSUE").toInt(), -1);
    window->commands().trigger("MarkasComplete1");
    // Saved, and the list reread with the group where it was.
    EXPECT_EQ(committed(QStringLiteral("SELECT ISSUE FROM POPPROCESSED WHERE BATCHID=%1 AND GROUPSTART='07:08'")
                            .arg(saturdayId))
                  .toInt(),
              1);
    // The reread keeps 07:08 current, and its shown ISSUE is 0 even though 1 was stored.
    EXPECT_EQ(hhmm(groups->value("GROUPSTART")), "07:08");
    EXPECT_EQ(groups->value("ISSUE").toInt(), 0);

    // Confirm GAP writes through the list's current row and is saved.
    window->commands().trigger("ConfirmGAP1");
    EXPECT_EQ(committed(QStringLiteral("SELECT COMMENTS FROM POPPROCESSED WHERE BATCHID=%1 AND GROUPSTART='07:08'")
                            .arg(saturdayId))
                  .toString(),
              "Gap 20 Minutes");
    // No message box was raised by either command.
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ReviewWindowTest, CreateSlowPlayIssueTakesTheAdjustedGapJustTyped)
{
    // The flags are set directly on the connection. commitAndRefresh then makes the datasets
    // reread them before the group is selected.
    exec(db.connection(), "UPDATE POPPROCESSED SET LATESWIPE=1, ISSUE=1 WHERE BATCHID=:B AND GROUPSTART='07:00'",
         {{"B", saturdayId}});
    equipment->commitAndRefresh();
    selectCompetition(saturdayId);
    selectGroup("07:00");
    // Typed in the grid, not yet posted.
    ASSERT_TRUE(groups->setData(groups->index(groups->currentRow(), groups->columnIndex("ADJGROUPGAP")), 14));
    window->commands().trigger("CreateSlowPlayIssue1");
    EXPECT_TRUE(presenter.shown.empty());
    const QString where = QStringLiteral(" FROM POPPROCESSED WHERE BATCHID=%1 AND GROUPSTART='07:00'").arg(saturdayId);
    EXPECT_EQ(committed("SELECT ADJGROUPGAP" + where).toInt(), 14);
    EXPECT_EQ(committed("SELECT ISSUE" + where).toInt(), -1);
    EXPECT_EQ(committed("SELECT LATESWIPE" + where).toInt(), 0);
    EXPECT_LT(groups->value("ISSUE").toInt(), 0);

    // Without one: the box, and nothing saved.
    selectGroup("07:08");
    window->commands().trigger("CreateSlowPlayIssue1");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown.front().caption, "Missing Gap Time");
}

TEST_F(ReviewWindowTest, MoveLaterButtonMakesANewGroup)
{
    selectCompetition(saturdayId);
    // The 09:09 group has one player, which the assert below checks before the buttons act.
    selectGroup("09:09");
    ASSERT_EQ(players->rowCount(), 1);
    // BitBtn4 moves the group from 09:09 to 09:17 and keeps three groups. BitBtn3 then returns it
    // to 09:09.
    window->PanelEquipReg->detailButtons.value("BitBtn4")->click();
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:17"}));
    window->PanelEquipReg->detailButtons.value("BitBtn3")->click();
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:09"}));
}

TEST_F(ReviewWindowTest, RefusedOnAFinalCompetition)
{
    // Both processed flags set to 'Y' mark the competition as final for the review commands.
    exec(db.connection(), "UPDATE POPIMPORTBATCH SET GAPPROCESSED='Y', EMAILPROCESSED='Y' WHERE ID=:B",
         {{"B", saturdayId}});
    equipment->commitAndRefresh();
    selectCompetition(saturdayId);
    selectGroup("07:00");
    window->commands().trigger("Lessthan4101");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown.front().caption, "Event Processed");
    // The refused command left COMMENTS null in the database.
    EXPECT_TRUE(committed(QStringLiteral("SELECT COMMENTS FROM POPPROCESSED WHERE BATCHID=%1 AND GROUPSTART='07:00'")
                              .arg(saturdayId))
                    .isNull());
    // Ignoring a group is still allowed.
    window->commands().trigger("IgnorethisGroup3");
    // Still one box, meaning ignoring a group raised nothing new.
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(groups->value("IGNORE").toString(), "Y");
}

TEST_F(ReviewWindowTest, FiltersNarrowTheLists)
{
    // The Saturday and Monday events are both listed before any filter is applied.
    ASSERT_EQ(competitions->rowCount(), 2);
    selectCompetition(saturdayId);
    window->commands().trigger("acnFilterThisDay");
    // The day filter takes the current competition's day, here "Sat", and leaves only that event.
    // Triggering the action again unchecks it and brings back both events.
    EXPECT_EQ(settings::DayFilter, "Sat");
    EXPECT_TRUE(window->commands().action("acnFilterThisDay")->isChecked());
    ASSERT_EQ(competitions->rowCount(), 1);
    EXPECT_EQ(competitions->value(0, "DESCRIPTION").toString(), "Saturday Stableford");
    window->commands().trigger("acnFilterThisDay");
    EXPECT_FALSE(window->commands().action("acnFilterThisDay")->isChecked());
    EXPECT_EQ(competitions->rowCount(), 2);

    // The Saturday competition is selected again after the list was narrowed and widened.
    selectCompetition(saturdayId);
    ASSERT_EQ(groups->rowCount(), 3);
    window->commands().trigger("AuditItem1");
    EXPECT_TRUE(settings::IssuesOnly);
    EXPECT_TRUE(window->commands().action("AuditItem1")->isChecked());
    // With IssuesOnly on, only the 07:08 group remains. Turning it off restores all three groups.
    EXPECT_EQ(groupStarts(), QStringList({"07:08"}));
    window->commands().trigger("AuditItem1");
    EXPECT_EQ(groups->rowCount(), 3);
}
