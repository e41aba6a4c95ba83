// The review operations on a real database with the program's schema: an
// imported competition of two tees, reviewed through the service in a
// read-committed work transaction as the register does it.
#include "app/review/ReviewService.h"
#include "data/SchemaTestSupport.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <gtest/gtest.h>

#include <QDate>
#include <functional>
#include <map>
#include <memory>

using namespace tivra;
using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::app::ReviewGroup;
using tivra::app::ReviewPlayer;
using tivra::app::ReviewService;
using Result = ReviewService::Result;

namespace {

// One imported round. An empty finish gives a round with no finish time, as for BLACK.
struct Round
{
    const char *player, *tee, *teeTime, *finish;
};

// With the club's defaults the two 07:08 groups are issues (gap over the
// trigger, adjusted round over the par limit); BLACK has no finish; ROSE
// plays alone at the end of the 10th tee.
const Round rounds[] = {
    {"SMITH, JOHN", "1st Tee", "07:00", "11:10"},   {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
    {"JONES, MARY", "1st Tee", "07:08", "11:30"},   {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
    {"WHITE, TOM", "1st Tee", "08:08", "12:23:30"}, {"VISITOR, VIC", "1st Tee", "08:08", "12:25"},
    {"BLACK, JIM", "1st Tee", "09:09", ""},         {"GREY, SUE", "1st Tee", "09:09", "13:40"},
    {"KING, ROB", "10th Tee", "07:00", "11:05"},    {"LEE, AMY", "10th Tee", "07:00", "11:07"},
    {"HILL, BOB", "10th Tee", "07:08", "11:40"},    {"PARK, JO", "10th Tee", "07:08", "11:45"},
    {"WOOD, KIM", "10th Tee", "07:16", "12:55"},    {"FOX, DAN", "10th Tee", "07:24", "13:00"},
    {"ROSE, IVY", "10th Tee", "07:32", "12:59"},
};

// Set once when the program starts: ten days before the current day.
const QDate playedOn = QDate::currentDate().addDays(-10);

class ReviewDbTest : public ::testing::Test
{
protected:
    // The filter globals are cleared first so an earlier test's filter cannot carry over. All
    // rounds go in through one prepared statement inside one committed transaction.
    // POPPROCESSIMPORT then builds the single batch and its groups, which is why the unfiltered
    // SELECT ID returns the batch.
    void SetUp() override
    {
        settings::IssuesOnly = false;
        settings::DayFilter.clear();
        db = std::make_unique<TestDatabase>(QStringLiteral("review.fdb"));
        buildSchema(*db);
        {
            data::Transaction tx(c());
            data::Statement st(tx, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, "
                                   "ROUNDTIME, ROUNDTIMERAW) VALUES (:D, 'Saturday Stableford', :P, :T, :TT, :F, "
                                   "'4:10', '4:10')");
            for (const Round &r : rounds) {
                st.setParam("D", playedOn);
                st.setParam("P", QString::fromLatin1(r.player));
                st.setParam("T", QString::fromLatin1(r.tee));
                st.setParam("TT", t(r.teeTime));
                st.setParam("F", t(r.finish));
                st.execute();
            }
            tx.commit();
        }
        exec(c(), "EXECUTE PROCEDURE POPPROCESSIMPORT");
        batch = scalar(c(), "SELECT ID FROM POPIMPORTBATCH").toLongLong();
        // The service works in a read-committed transaction, so it sees the changes exec and
        // scalar commit on their own transactions between operations.
        work = std::make_unique<data::Transaction>(c(), data::Transaction::Isolation::ReadCommitted);
        service = std::make_unique<ReviewService>(*work);
        // The save hook counts every save the service asks for and commits the work transaction.
        // The tests compare saves with the number of operations that should have saved.
        service->setSave([this] {
            ++saves;
            work->commitAndRefresh();
        });
    }
    void TearDown() override
    {
        // The service is destroyed before the transaction it was built on.
        service.reset();
        work.reset();
        settings::IssuesOnly = false;
        settings::DayFilter.clear();
    }

    data::Connection &c() { return db->connection(); }

    // Both the tee and the start are needed, because the two tees each have groups at 07:00 and
    // 07:08.
    qint64 groupId(const char *tee, const char *start)
    {
        return scalar(c(), "SELECT ID FROM POPPROCESSED WHERE BATCHID = :B AND GROUPTEE = :T AND GROUPSTART = :S",
                      {{"B", batch}, {"T", QString::fromLatin1(tee)}, {"S", t(start)}})
            .toLongLong();
    }
    // If the service cannot load the group, a failure is recorded and a default group is returned,
    // so the test keeps running.
    ReviewGroup group(const char *tee, const char *start)
    {
        const auto g = service->group(groupId(tee, start));
        EXPECT_TRUE(g) << tee << " " << start;
        return g.value_or(ReviewGroup{});
    }
    ReviewPlayer player(const char *name)
    {
        // The player's round is found by name, which is unique in the imported rounds.
        const qint64 id = scalar(c(), "SELECT ID FROM POPIMPORT WHERE PLAYER = :P", {{"P", QString::fromLatin1(name)}})
                              .toLongLong();
        const auto p = service->player(id);
        EXPECT_TRUE(p) << name;
        return p.value_or(ReviewPlayer{});
    }
    // Committed state, read from a transaction of its own.
    QVariant stored(const char *column, qint64 groupId)
    {
        // The column name goes into the SQL text and the id is bound. Callers pass only literal
        // column names.
        return scalar(c(), QStringLiteral("SELECT %1 FROM POPPROCESSED WHERE ID = :ID").arg(QLatin1String(column)),
                      {{"ID", groupId}});
    }
    // Every row a review can touch, as text, to see that nothing changed.
    QString snapshot()
    {
        // Every value is joined with "|", so two snapshots are equal only if no listed row, count
        // or column changed.
        QString s;
        for (const auto &r : rows(c(), "SELECT ID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, GROUPGAP, "
                                       "COMMENTS, ISSUE, LATESWIPE, TEEBLOCK, ADJGROUPGAP, ADDNOTES, IGNORE "
                                       "FROM POPPROCESSED ORDER BY ID"))
            for (int i = 0; i < r.count(); ++i)
                s += r.value(i).toString() + "|";
        for (const auto &r : rows(c(), "SELECT ID, TEE, TEETIME, FINISHTIME, IGNORE, TEEBLOCK FROM POPIMPORT "
                                       "ORDER BY ID"))
            for (int i = 0; i < r.count(); ++i)
                s += r.value(i).toString() + "|";
        s += scalar(c(), "SELECT COUNT(*) FROM MEMBERGAPS").toString() + "|";
        s += scalar(c(), "SELECT COUNT(*) FROM EXPANSIONRATES").toString();
        return s;
    }
    // The starts of one tee in time order, as HH:mm, read from committed data.
    QStringList groupStarts(const char *tee)
    {
        QStringList starts;
        for (const auto &r : rows(c(), "SELECT GROUPSTART FROM POPPROCESSED WHERE BATCHID = :B AND GROUPTEE = :T "
                                       "ORDER BY GROUPSTART",
                                  {{"B", batch}, {"T", QString::fromLatin1(tee)}}))
            starts << hhmm(r.value(0));
        return starts;
    }

    ScriptedPresenter presenter;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<data::Transaction> work;
    std::unique_ptr<ReviewService> service;
    qint64 batch = 0;
    int saves = 0;
};

} // namespace

TEST_F(ReviewDbTest, ToggleSlowPlayStatus)
{
    // tee, start, stored before -> shown before, stored after, shown after
    const struct
    {
        const char *tee, *start;
        int storedBefore, shownBefore, storedAfter, shownAfter;
    } cases[] = {
        {"1st Tee", "07:08", 0, -1, 1, 0},   // computed issue: accepted
        {"10th Tee", "07:08", -1, -2, 0, -1}, // set by hand and computed: stays an issue
        {"1st Tee", "07:00", 0, 0, 0, 0},    // no issue
        {"10th Tee", "07:00", 1, 1, 0, 0},   // accepted without an issue
    };
    for (const auto &k : cases) {
        const qint64 id = groupId(k.tee, k.start);
        // Written and committed on a separate transaction, so the service's read-committed work
        // sees it at once.
        exec(c(), "UPDATE POPPROCESSED SET ISSUE = :I WHERE ID = :ID", {{"I", k.storedBefore}, {"ID", id}});
        const ReviewGroup before = group(k.tee, k.start);
        EXPECT_EQ(before.issue.toInt(), k.shownBefore) << k.tee << " " << k.start;
        // The toggle stores 1 only when the shown value is -1, as ReviewRules checks without a
        // database.
        EXPECT_EQ(service->toggleSlowPlayStatus(before), Result::Done);
        EXPECT_EQ(stored("ISSUE", id).toInt(), k.storedAfter) << k.tee << " " << k.start;
        EXPECT_EQ(group(k.tee, k.start).issue.toInt(), k.shownAfter) << k.tee << " " << k.start;
    }
    // Each of the four toggles saves once, and none shows a box.
    EXPECT_EQ(saves, 4);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ReviewDbTest, CreateSlowPlayIssueNeedsAnAdjustedGap)
{
    const qint64 id = groupId("1st Tee", "08:08");
    // LATESWIPE 1 and ISSUE 1 are set so that a successful create visibly changes both columns.
    exec(c(), "UPDATE POPPROCESSED SET LATESWIPE = 1, ISSUE = 1 WHERE ID = :ID", {{"ID", id}});
    // A null and a zero adjusted gap are refused in the same way.
    for (const QVariant adjusted : {QVariant(), QVariant(0)}) {
        exec(c(), "UPDATE POPPROCESSED SET ADJGROUPGAP = :G WHERE ID = :ID", {{"G", adjusted}, {"ID", id}});
        const QString before = snapshot();
        presenter.shown.clear();
        // Each refusal returns Missing, shows one error box with a single OK button and changes
        // nothing.
        EXPECT_EQ(service->createSlowPlayIssue(group("1st Tee", "08:08")), Result::Missing);
        ASSERT_EQ(presenter.shown.size(), 1u);
        const auto &box = presenter.shown.front();
        EXPECT_EQ(box.caption, "Missing Gap Time");
        EXPECT_EQ(box.type, ui::mtError);
        EXPECT_EQ(box.lines, QStringList({"Tee Time: 1st Tee",
                                          "has not adjusted gap time. Please enter adjusted gap time before "
                                          "continuing."}));
        ASSERT_EQ(box.buttons.size(), 1);
        EXPECT_EQ(box.buttons.front().caption, "OK");
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(saves, 0);

    // With a gap of 12 the issue is created: the late swipe is cleared, -1 is stored, and the
    // group shows as an issue.
    exec(c(), "UPDATE POPPROCESSED SET ADJGROUPGAP = 12 WHERE ID = :ID", {{"ID", id}});
    EXPECT_EQ(service->createSlowPlayIssue(group("1st Tee", "08:08")), Result::Done);
    EXPECT_EQ(stored("LATESWIPE", id).toInt(), 0);
    EXPECT_EQ(stored("ISSUE", id).toInt(), -1);
    EXPECT_LT(group("1st Tee", "08:08").issue.toInt(), 0);
}

TEST_F(ReviewDbTest, LateSwipeOnAcceptsAndOffKeepsItAccepted)
{
    const qint64 id = groupId("1st Tee", "07:08");
    ASSERT_EQ(group("1st Tee", "07:08").issue.toInt(), -1);
    // Turning the late swipe on also accepts the computed issue by storing ISSUE 1.
    service->toggleLateSwipeStatus(group("1st Tee", "07:08"));
    EXPECT_EQ(stored("LATESWIPE", id).toInt(), 1);
    EXPECT_EQ(stored("ISSUE", id).toInt(), 1);
    service->toggleLateSwipeStatus(group("1st Tee", "07:08"));
    EXPECT_EQ(stored("LATESWIPE", id).toInt(), 0);
    // The computed issue stays cancelled until reset.
    EXPECT_EQ(group("1st Tee", "07:08").issue.toInt(), 0);
    // Resetting, called from another group of the batch, sets every stored ISSUE back to 0. The
    // computed issue then shows -1 again.
    service->resetAllIssues(group("1st Tee", "07:00"));
    EXPECT_EQ(group("1st Tee", "07:08").issue.toInt(), -1);
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPPROCESSED WHERE ISSUE <> 0").toInt(), 0);
}

TEST_F(ReviewDbTest, ConfirmGapAndLessThan410)
{
    // The 1st Tee 07:08 gap gives "Gap 20 Minutes". The 07:00 group is first on its tee and has no
    // gap, which gives "Gap N/A Minutes".
    service->confirmGap(group("1st Tee", "07:08"));
    EXPECT_EQ(stored("COMMENTS", groupId("1st Tee", "07:08")).toString(), "Gap 20 Minutes");
    service->confirmGap(group("1st Tee", "07:00"));
    EXPECT_EQ(stored("COMMENTS", groupId("1st Tee", "07:00")).toString(), "Gap N/A Minutes");

    const qint64 id = groupId("10th Tee", "07:08");
    // Less than 4:10 writes its comment and stores 1. The group is a computed issue, so it then
    // shows 0.
    service->lessThan410(group("10th Tee", "07:08"));
    EXPECT_EQ(stored("COMMENTS", id).toString(), "Less than acceptable limit - OK");
    EXPECT_EQ(stored("ISSUE", id).toInt(), 1);
    EXPECT_EQ(group("10th Tee", "07:08").issue.toInt(), 0);

    // With the list's edit hook the comment goes through the current row.
    QString column;
    QVariant value;
    // With the hook set, the comment's column and text are handed to it. Here the 10th Tee 07:08
    // gap gives 35.
    service->setEditCurrentGroup([&](const QString &col, const QVariant &v) {
        column = col;
        value = v;
    });
    service->confirmGap(group("10th Tee", "07:08"));
    EXPECT_EQ(column, "COMMENTS");
    EXPECT_EQ(value.toString(), "Gap 35 Minutes");
}

TEST_F(ReviewDbTest, IgnoringPlayersAndGroupsRecalculatesTheGaps)
{
    // BLACK has no finish, so his group has none; ignoring him gives it GREY's.
    ASSERT_TRUE(stored("GROUPFINISH", groupId("1st Tee", "09:09")).isNull());
    // With BLACK ignored, GREY's 13:40 becomes the group's finish, and its round is 13:40 − 09:09
    // = 04:31.
    EXPECT_EQ(service->toggleIgnorePlayer(player("BLACK, JIM")), Result::Done);
    EXPECT_EQ(scalar(c(), "SELECT IGNORE FROM POPIMPORT WHERE PLAYER = 'BLACK, JIM'").toString(), "Y");
    EXPECT_EQ(hhmm(stored("GROUPFINISH", groupId("1st Tee", "09:09"))), "13:40");
    EXPECT_EQ(hhmm(stored("GROUPROUND", groupId("1st Tee", "09:09"))), "04:31");
    // Un-ignoring him brings back the group with no finish.
    service->toggleIgnorePlayer(player("BLACK, JIM"));
    EXPECT_EQ(scalar(c(), "SELECT IGNORE FROM POPIMPORT WHERE PLAYER = 'BLACK, JIM'").toString(), "N");
    EXPECT_TRUE(stored("GROUPFINISH", groupId("1st Tee", "09:09")).isNull());

    // An empty flag counts as not ignored.
    exec(c(), "UPDATE POPIMPORT SET IGNORE = NULL WHERE PLAYER = 'GREY, SUE'");
    // A null IGNORE is read as 'N', so one toggle sets 'Y'.
    service->toggleIgnorePlayer(player("GREY, SUE"));
    EXPECT_EQ(scalar(c(), "SELECT IGNORE FROM POPIMPORT WHERE PLAYER = 'GREY, SUE'").toString(), "Y");

    const qint64 id = groupId("10th Tee", "07:16");
    // Toggling the group twice goes 'Y' and back to 'N'.
    service->toggleIgnoreGroup(group("10th Tee", "07:16"));
    EXPECT_EQ(stored("IGNORE", id).toString(), "Y");
    service->toggleIgnoreGroup(group("10th Tee", "07:16"));
    EXPECT_EQ(stored("IGNORE", id).toString(), "N");
    // Five saves: three player toggles and two group toggles.
    EXPECT_EQ(saves, 5);
}

TEST_F(ReviewDbTest, MoveEarlierAndLaterCreateAndRemoveGroups)
{
    ASSERT_EQ(groupStarts("10th Tee"), QStringList({"07:00", "07:08", "07:16", "07:24", "07:32"}));
    // The lone ROSE one interval earlier joins FOX; her group goes, and her
    // earlier finish is now the group's.
    EXPECT_EQ(service->movePlayer(player("ROSE, IVY"), ReviewService::Move::Earlier), Result::Done);
    EXPECT_EQ(groupStarts("10th Tee"), QStringList({"07:00", "07:08", "07:16", "07:24"}));
    EXPECT_EQ(hhmm(stored("GROUPFINISH", groupId("10th Tee", "07:24"))), "12:59");
    EXPECT_EQ(stored("GROUPGAP", groupId("10th Tee", "07:24")).toInt(), 4);

    // GREY later onto a free time: a group of her own, in her block, with a
    // round of its own.
    EXPECT_EQ(service->movePlayer(player("GREY, SUE"), ReviewService::Move::Later), Result::Done);
    EXPECT_EQ(groupStarts("1st Tee"), QStringList({"07:00", "07:08", "08:08", "09:09", "09:17"}));
    const qint64 moved = groupId("1st Tee", "09:17");
    EXPECT_EQ(hhmm(stored("GROUPFINISH", moved)), "13:40");
    EXPECT_EQ(hhmm(stored("GROUPROUND", moved)), "04:23");
    EXPECT_EQ(stored("TEEBLOCK", moved).toInt(), stored("TEEBLOCK", groupId("1st Tee", "09:09")).toInt());

    // And back: the group she made goes again.
    service->movePlayer(player("GREY, SUE"), ReviewService::Move::Earlier);
    EXPECT_EQ(groupStarts("1st Tee"), QStringList({"07:00", "07:08", "08:08", "09:09"}));
    EXPECT_EQ(saves, 3);
}

TEST_F(ReviewDbTest, MovingWithoutATeeGapIsRefusedWithItsBox)
{
    // A database upgraded from the first version has no stroke tee gap, and
    // its stroke competitions none either.
    exec(c(), "UPDATE POPIMPORTBATCH SET TEEGAP = NULL WHERE ID = :B", {{"B", batch}});
    const QString before = snapshot();
    for (const auto move : {ReviewService::Move::Earlier, ReviewService::Move::Later}) {
        presenter.shown.clear();
        // Each refusal returns Missing and shows one four-line error box whose third line is the
        // event name. No data changes and nothing is saved.
        EXPECT_EQ(service->movePlayer(player("GREY, SUE"), move), Result::Missing);
        ASSERT_EQ(presenter.shown.size(), 1u);
        const auto &box = presenter.shown.front();
        EXPECT_EQ(box.caption, "Missing Tee Gap");
        EXPECT_EQ(box.type, ui::mtError);
        ASSERT_EQ(box.lines.size(), 4);
        EXPECT_EQ(box.lines[2], "Saturday Stableford");
        EXPECT_TRUE(box.lines[3].startsWith("has no tee gap.")) << box.lines[3].toStdString();
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(saves, 0);
    // GREY keeps her original tee time.
    EXPECT_EQ(hhmm(scalar(c(), "SELECT TEETIME FROM POPIMPORT WHERE PLAYER = 'GREY, SUE'")), "09:09");
}

TEST_F(ReviewDbTest, DeleteThisGroup)
{
    // POPPROCESSMEMBERGAPS fills MEMBERGAPS and EXPANSIONRATES for the batch. GAPPROCESSED is then
    // set back to 'N', since a processed competition refuses Delete this Group, as ReviewGuardTest
    // checks.
    exec(c(), "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", batch}});
    exec(c(), "UPDATE POPIMPORTBATCH SET GAPPROCESSED = 'N' WHERE ID = :B", {{"B", batch}});
    ASSERT_GT(scalar(c(), "SELECT COUNT(*) FROM EXPANSIONRATES").toInt(), 0);
    QString refreshedDay;
    // The callback records which field day's expansion chart the service asks to refresh.
    service->setRefreshExpansionChart([&](const QString &day) { refreshedDay = day; });

    // Deleting the 08:08 group removes it and its two rounds (15 to 13) and clears the batch's
    // member gaps and expansion rates. It asks for the chart of the batch's trimmed field day and
    // saves once.
    EXPECT_EQ(service->deleteGroup(group("1st Tee", "08:08")), Result::Done);
    EXPECT_EQ(groupStarts("1st Tee"), QStringList({"07:00", "07:08", "09:09"}));
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPIMPORT WHERE PLAYER IN ('WHITE, TOM', 'VISITOR, VIC')").toInt(),
              0);
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM MEMBERGAPS WHERE BATCHID = :B", {{"B", batch}}).toInt(), 0);
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM EXPANSIONRATES WHERE BATCHID = :B", {{"B", batch}}).toInt(), 0);
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPIMPORT").toInt(), 13);
    EXPECT_EQ(refreshedDay, scalar(c(), "SELECT FIELDDAY FROM POPIMPORTBATCH").toString().trimmed());
    EXPECT_EQ(saves, 1);
}

// Both tees start a group at 07:08: the rounds that go are those of the
// deleted group's tee only.
TEST_F(ReviewDbTest, DeleteThisGroupTakesOnlyItsOwnTeesRounds)
{
    // Only the 1st Tee's 07:08 rounds go; the 10th Tee's 07:08 group and both of its players stay.
    EXPECT_EQ(service->deleteGroup(group("1st Tee", "07:08")), Result::Done);
    EXPECT_EQ(groupStarts("1st Tee"), QStringList({"07:00", "08:08", "09:09"}));
    EXPECT_EQ(groupStarts("10th Tee"), QStringList({"07:00", "07:08", "07:16", "07:24", "07:32"}));
    const auto playersAt0708 = [this](const char *tee) {
        QStringList names;
        for (const auto &r : rows(c(), "SELECT PLAYER FROM POPIMPORT WHERE TEE = :T AND TEETIME = '07:08' "
                                       "ORDER BY PLAYER",
                                  {{"T", QString::fromLatin1(tee)}}))
            names << r.value(0).toString();
        return names;
    };
    EXPECT_TRUE(playersAt0708("1st Tee").isEmpty());
    EXPECT_EQ(playersAt0708("10th Tee"), QStringList({"HILL, BOB", "PARK, JO"}));
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPIMPORT").toInt(), 13);
}

TEST_F(ReviewDbTest, AFailingStatementUndoesTheOperationOnly)
{
    // The trigger makes any delete from POPPROCESSED raise NO_DELETE, so deleteGroup fails partway
    // through, after its round deletes.
    exec(c(), "CREATE EXCEPTION NO_DELETE 'groups stay'");
    exec(c(), "CREATE TRIGGER POPPROCESSED_NODELETE FOR POPPROCESSED BEFORE DELETE AS BEGIN "
              "EXCEPTION NO_DELETE; END");
    // Earlier work of the transaction, not yet saved.
    {
        // This update runs on the work transaction and is not saved before the failing operation.
        data::Statement st(*work, "UPDATE POPPROCESSED SET COMMENTS = 'pending' WHERE ID = :ID");
        st.setParam("ID", groupId("1st Tee", "07:00"));
        st.execute();
    }
    const ReviewGroup g = group("1st Tee", "08:08");
    // The database error reaches the caller, and no save is made.
    EXPECT_THROW(service->deleteGroup(g), data::FbError);
    EXPECT_EQ(saves, 0);
    // The commit shows the failed operation undone back to its own start: all 15 rounds are there,
    // while the earlier pending comment is kept.
    work->commit();
    // The rounds deleted before the failing statement are back; the earlier
    // work stays.
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPIMPORT").toInt(), 15);
    EXPECT_EQ(stored("COMMENTS", groupId("1st Tee", "07:00")).toString(), "pending");
}

namespace {

// Imported sets no flag, Processed sets GAPPROCESSED 'Y', and Final sets both GAPPROCESSED and
// EMAILPROCESSED to 'Y'.
enum class State { Imported, Processed, Final };

// The two flags decide when an operation is refused, following the refused expression in
// EachOperationInEachState.
struct Operation
{
    const char *name;
    bool guardG;           // refused once processed (else only once final)
    bool allowedAlways;    // no guard at all
    std::function<Result()> run;
};

} // namespace

class ReviewGuardTest : public ReviewDbTest, public ::testing::WithParamInterface<State>
{
};

TEST_P(ReviewGuardTest, EachOperationInEachState)
{
    const State state = GetParam();
    // Preconditions that make every operation change something when done.
    exec(c(), "UPDATE POPPROCESSED SET ADJGROUPGAP = 9 WHERE BATCHID = :B AND GROUPTEE = '10th Tee' "
              "AND GROUPSTART = '07:00'", {{"B", batch}});
    // A stored issue on another group gives Reset All Issues a value to clear.
    exec(c(), "UPDATE POPPROCESSED SET ISSUE = 1 WHERE BATCHID = :B AND GROUPTEE = '10th Tee' "
              "AND GROUPSTART = '07:24'", {{"B", batch}});
    if (state != State::Imported)
        exec(c(), "UPDATE POPIMPORTBATCH SET GAPPROCESSED = 'Y' WHERE ID = :B", {{"B", batch}});
    if (state == State::Final)
        exec(c(), "UPDATE POPIMPORTBATCH SET EMAILPROCESSED = 'Y' WHERE ID = :B", {{"B", batch}});

    const Operation operations[] = {
        {"Confirm GAP", false, false, [this] { return service->confirmGap(group("1st Tee", "07:08")); }},
        {"Less than 4:10", false, false,
         [this] { return service->lessThan410(group("1st Tee", "08:08")); }},
        {"Toggle Slow Play Status", false, false,
         [this] { return service->toggleSlowPlayStatus(group("10th Tee", "07:08")); }},
        {"Create Slow Play Issue", false, false,
         [this] { return service->createSlowPlayIssue(group("10th Tee", "07:00")); }},
        {"Toggle Late Swipe Status", false, false,
         [this] { return service->toggleLateSwipeStatus(group("1st Tee", "07:00")); }},
        {"Reset All Issues", false, false,
         [this] { return service->resetAllIssues(group("1st Tee", "07:00")); }},
        {"Ignore this Group", false, true,
         [this] { return service->toggleIgnoreGroup(group("10th Tee", "07:16")); }},
        {"Ignore this Player", true, false,
         [this] { return service->toggleIgnorePlayer(player("BLACK, JIM")); }},
        {"Move Earlier", true, false,
         [this] { return service->movePlayer(player("ROSE, IVY"), ReviewService::Move::Earlier); }},
        {"Move Later", true, false,
         [this] { return service->movePlayer(player("KING, ROB"), ReviewService::Move::Later); }},
        {"Delete this Group", true, false,
         [this] { return service->deleteGroup(group("1st Tee", "09:09")); }},
    };
    const QString fieldDay = scalar(c(), "SELECT FIELDDAY FROM POPIMPORTBATCH").toString().trimmed();
    for (const Operation &op : operations) {
        // Ignore this Group is never refused. In Final every other operation is refused, and in
        // Processed only the guardG ones are; Move Earlier is refused there while Confirm GAP
        // runs.
        const bool refused = !op.allowedAlways
                             && (state == State::Final || (state == State::Processed && op.guardG));
        const QString before = snapshot();
        const int savesBefore = saves;
        presenter.shown.clear();
        // The operations run in order on shared data, and each is compared with a snapshot taken
        // just before it.
        const Result r = op.run();
        if (refused) {
            EXPECT_EQ(r, Result::Refused) << op.name;
            EXPECT_EQ(snapshot(), before) << op.name;
            EXPECT_EQ(saves, savesBefore) << op.name;
            ASSERT_EQ(presenter.shown.size(), 1u) << op.name;
            const auto &box = presenter.shown.front();
            EXPECT_EQ(box.caption, "Event Processed");
            EXPECT_EQ(box.type, ui::mtInformation);
            // The box names the event as its trimmed field day and the date in dd.MM.yyyy form,
            // followed by the description.
            EXPECT_EQ(box.lines, QStringList({"Event:", fieldDay + ", " + playedOn.toString("dd.MM.yyyy"),
                                              "Saturday Stableford",
                                              "has been processed and can no longer be edited."}))
                << op.name;
        } else {
            EXPECT_EQ(r, Result::Done) << op.name;
            // Done means some row changed and exactly one save was made, with no box.
            EXPECT_NE(snapshot(), before) << op.name;
            EXPECT_EQ(saves, savesBefore + 1) << op.name;
            EXPECT_TRUE(presenter.shown.empty()) << op.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, ReviewGuardTest,
                         ::testing::Values(State::Imported, State::Processed, State::Final),
                         [](const auto &info) {
                             switch (info.param) {
                             case State::Imported: return std::string("Imported");
                             case State::Processed: return std::string("Processed");
                             case State::Final: return std::string("Final");
                             }
                             return std::string();
                         });

TEST_F(ReviewDbTest, FiltersBindTheirValues)
{
    // A second competition on another week day.
    exec(c(), "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, ROUNDTIMERAW) "
              "VALUES (:D, 'Midweek', 'SMITH, JOHN', '1st Tee', '07:00', '11:00', '4:00', '4:00')",
              {{"D", playedOn.addDays(3)}});
    // Running POPPROCESSIMPORT again makes a second batch. The fixture's batch stays the Saturday
    // one, whose field day is read next.
    exec(c(), "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const QString day = scalar(c(), "SELECT FIELDDAY FROM POPIMPORTBATCH WHERE ID = :B", {{"B", batch}}).toString();

    int invalidated = 0;
    service->setInvalidateCompetitionList([&] { ++invalidated; });
    // Toggling the day filter stores the trimmed day and invalidates the competition list once,
    // without saving.
    service->toggleDayFilter(day);
    EXPECT_EQ(settings::DayFilter, day.trimmed());
    EXPECT_EQ(invalidated, 1);
    const auto item = ReviewService::dayFilterItem(settings::DayFilter);
    ASSERT_TRUE(item);
    Params params;
    // The item's map of parameters is turned into the list form that rows() binds.
    for (auto it = item->params.cbegin(); it != item->params.cend(); ++it)
        params.append({it.key(), it.value()});
    const auto listed = rows(c(), "SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE " + item->condition, params);
    // Only the fixture's competition has that field day.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().text("DESCRIPTION"), "Saturday Stableford");
    // A value with a quote is only a value.
    EXPECT_TRUE(rows(c(), "SELECT ID FROM POPIMPORTBATCH WHERE " + item->condition, {{"DAYFILTER", "x' OR 'a'='a"}})
                    .isEmpty());
    // Toggling the same day again clears the filter.
    service->toggleDayFilter(day);
    EXPECT_TRUE(settings::DayFilter.isEmpty());
    EXPECT_EQ(saves, 0);

    int groupsInvalidated = 0;
    service->setInvalidateGroupList([&] { ++groupsInvalidated; });
    // Turning the issues filter on invalidates the group list once. Its condition then lists only
    // the two 07:08 groups, the computed issues named beside rounds[].
    service->toggleIssuesFilter();
    EXPECT_TRUE(settings::IssuesOnly);
    EXPECT_EQ(groupsInvalidated, 1);
    const auto issues = ReviewService::issuesFilterItem(settings::IssuesOnly);
    ASSERT_TRUE(issues);
    QStringList listedGroups;
    for (const auto &r : rows(c(), "SELECT GROUPTEE, GROUPSTART FROM POPPROCESSED WHERE BATCHID = :B AND "
                                       + issues->condition + " ORDER BY GROUPTEE, GROUPSTART",
                              {{"B", batch}}))
        listedGroups << r.text("GROUPTEE") + " " + hhmm(r.value("GROUPSTART"));
    // "10th Tee" sorts before "1st Tee" because '0' comes before 's'.
    EXPECT_EQ(listedGroups, QStringList({"10th Tee 07:08", "1st Tee 07:08"}));
    service->toggleIssuesFilter();
    EXPECT_FALSE(settings::IssuesOnly);
    // Neither filter makes a save.
    EXPECT_EQ(saves, 0);
}
