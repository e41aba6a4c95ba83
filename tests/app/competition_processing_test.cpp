// Processing a competition into letters and the operations around it, on
// one competition whose groups take every state (competition-states.csv):
//
//   07:00 ADAMS, BAKER                 round 4:00, first group       nothing
//   07:10 CARTER (two members), NOBODY round 4:20, gap 30            issue
//         (no member), IGGY (ignored), DELL (deleted member)
//   07:20 EVANS, FOX                   round 4:15, gap 5, late swipe late-swipe letters
//   07:30 GRANT                        round 4:30, gap 25, late swipe issue: gap letters only
//   07:40 HALL                         round 4:40, gap 20, accepted  nothing
//   07:50 JONES                        gap 2, issue set by hand      gap letter, gap 2
//   09:00 KELLY (block 2)              gap 0 ("N/A"), set by hand,   gap letter, adjusted gap 12
//                                      adjusted gap 12
// The club's defaults: gap trigger 14, gap adjustment 5, par limit 04:10.
#include "ProcessingFixture.h"

#include "app/processing/CompetitionImportService.h"
#include "app/processing/CompetitionProcessingService.h"
#include "data/fb/FbError.h"

#include <tuple>

using namespace tivra;
using namespace tivra::test;
using app::CompetitionProcessingService;
using Result = app::CompetitionProcessingService::Result;

namespace {

using LetterRow = std::tuple<QString, QString, int, QVariant, int>; // player, golflink, type, gap, tee block

// Fixture that imports one competition, links its players to members and then sets each group's
// state by hand. The tests share the batch `id` and drive `service` through process, unprocess,
// finalise, delete and touch rating.
class CompetitionProcessingTest : public ProcessingTest
{
protected:
    // The order matters. Members go in before the import so the import can find golflinks for its
    // players. The import must run before the group updates, because those rows and the batch `id`
    // only exist afterwards.
    void SetUp() override
    {
        ProcessingTest::SetUp();
        // Built only after the base SetUp, because it is constructed from `*ws`.
        service = std::make_unique<CompetitionProcessingService>(*ws);
        // Plain C strings keep the table short; each is turned into a QString with fromLatin1 at
        // insert time.
        struct M { const char *link, *golflink, *deleted; };
        // Both CARTER rows match the player CARTER, so CARTER gets two letters (2001 and 2011).
        // DELL and the second FAY are deleted and get none. The name that matters for the second
        // FAY also has a trailing space. MEMBERNO is filled from the same `:G` value as GOLFLINK.
        const M members[] = {{"ADAMS, AL", "2000", "N"},  {"CARTER, CY", "2001", "N"}, {"Iggy, Ian", "2003", "N"},
                             {"DELL, DON", "2004", "Y"},  {"EVANS, EVE", "2005", "N"}, {"FOX, FAY", "2006", "N"},
                             {"GRANT, GUS", "2007", "N"}, {"HALL, HAL", "2008", "N"},  {"JONES, JAN", "2009", "N"},
                             {"KELLY, KIM", "2010", "N"},
                             // A second member of the same name, and a deleted one.
                             {"carter, cy", "2011", "N"},  {"FOX, FAY ", "2016", "Y"}};
        for (const M &m : members)
            exec(QStringLiteral("INSERT INTO MEMBERSIMPORT (LINKNAME, GOLFLINK, DELETED, MEMBERNO) "
                                "VALUES (:L, :G, :D, :G)"),
                 {{"L", QString::fromLatin1(m.link)}, {"G", QString::fromLatin1(m.golflink)},
                  {"D", QString::fromLatin1(m.deleted)}});

        // The file answer is queued before the importer is built, so its request for a file is met
        // by the fixture path.
        files.answers.push_back(fixturePath("competition-states.csv"));
        app::CompetitionImportService importer(*ws, files);
        ASSERT_EQ(importer.run(), app::CompetitionImportService::Outcome::Imported);
        // At this point only one batch exists, so the unfiltered SELECT returns it. The delete
        // test therefore finds its second batch with `ID<>:B`.
        id = scalar(QStringLiteral("SELECT ID FROM POPIMPORTBATCH")).toLongLong();

        // Matches on both the batch and the group's start time. The start time goes through
        // `schema::t`, the same conversion used for the start times below.
        auto group = [&](const char *start, const QString &set) {
            exec(QStringLiteral("UPDATE POPPROCESSED SET ") + set + QStringLiteral(" WHERE BATCHID=:B AND GROUPSTART=:S"),
                 {{"B", id}, {"S", schema::t(start)}});
        };
        // 07:20 is a late-swipe group under the gap trigger, so its players get late-swipe
        // letters. 07:30 is a late swipe whose gap of 25 exceeds the trigger of 14, so it is
        // treated as a gap issue instead.
        group("07:20", QStringLiteral("LATESWIPE=1"));
        group("07:30", QStringLiteral("LATESWIPE=1"));
        // ISSUE=1 marks the 07:40 gap of 20 as accepted, so HALL gets no letter even though 20 is
        // above the trigger.
        group("07:40", QStringLiteral("ISSUE=1"));
        // ISSUE=-1 forces a gap letter for JONES although his gap of 2 is below the trigger.
        group("07:50", QStringLiteral("ISSUE=-1"));
        // KELLY's group has no gap of its own, so the forced letter carries the adjusted gap of 12
        // instead.
        group("09:00", QStringLiteral("ISSUE=-1, ADJGROUPGAP=12"));
        // Ignoring IGGY's round does not keep IGGY out of the letters: the expected issue letters
        // below still include IGGY.
        exec(QStringLiteral("UPDATE POPIMPORT SET IGNORE='Y' WHERE PLAYER='IGGY, IAN'"));
        // Clears the saves and boxes left by the import, so each test counts only what it causes
        // itself.
        saves = 0;
        boxes.shown.clear();
    }

    void TearDown() override
    {
        // Released before the base teardown, the reverse of the order SetUp created them in.
        service.reset();
        ProcessingTest::TearDown();
    }

    // Reads this batch's letters in insertion order. The join checks that each letter's EVENTID
    // names a group of the same batch. GAP stays a QVariant so a NULL gap compares equal to
    // `noGap`.
    QList<LetterRow> letters()
    {
        QList<LetterRow> out;
        for (const auto &r : rows(QStringLiteral("SELECT L.PLAYER, L.GOLFLINK, L.LETTERTYPE, L.GAP, L.TEEBLOCK, "
                                                 "L.EVENTID, P.BATCHID PB FROM POPMEMBERLETTERS L "
                                                 "JOIN POPPROCESSED P ON P.ID=L.EVENTID WHERE L.BATCHID=:B "
                                                 "ORDER BY L.ID"),
                                  {{"B", id}})) {
            EXPECT_EQ(r.int64("PB"), id);
            out.append({r.text("PLAYER"), r.text("GOLFLINK"), r.integer("LETTERTYPE"), r.value("GAP"),
                        r.integer("TEEBLOCK")});
        }
        return out;
    }

    // The column name is pasted into the SQL, so only the literal column names used in these tests
    // belong here.
    QString flag(const char *column)
    {
        return scalar(QStringLiteral("SELECT ") + QString::fromLatin1(column)
                          + QStringLiteral(" FROM POPIMPORTBATCH WHERE ID=:B"),
                      {{"B", id}})
            .toString();
    }

    // ID of the batch imported in SetUp; every query and service call in the tests uses it.
    qint64 id = 0;
    std::unique_ptr<CompetitionProcessingService> service;
};

// A default QVariant is null, which is what the late-swipe letters hold in GAP.
const QVariant noGap;

// Runs both filter modes on the same competition. Each pass ends with an unprocess, so the second
// pass starts from an unprocessed event.
TEST_F(CompetitionProcessingTest, LettersFollowTheStateOfEachGroup)
{
    struct Case
    {
        bool issuesOnly;
        QList<LetterRow> expected;
    };
    // These are the 07:10 group's letters, with gap 30 against a trigger of 14. NOBODY has no
    // member, so the golflink is empty. DELL is deleted and gets no letter.
    const QList<LetterRow> issueLetters = {
        {"CARTER, CY", "2001", 0, 30, 1}, {"CARTER, CY", "2011", 0, 30, 1}, {"NOBODY, NED", "", 0, 30, 1},
        {"IGGY, IAN", "2003", 0, 30, 1}};
    // Type 1 marks a late-swipe letter; these letters carry no gap.
    const QList<LetterRow> lateSwipe = {{"EVANS, EVE", "2005", 1, noGap, 1}, {"FOX, FAY", "2006", 1, noGap, 1}};
    // HALL is missing because his gap was accepted. KELLY's letter alone is in tee block 2, and it
    // carries the adjusted gap of 12.
    const QList<LetterRow> rest = {
        {"GRANT, GUS", "2007", 0, 25, 1}, {"JONES, JAN", "2009", 0, 2, 1}, {"KELLY, KIM", "2010", 0, 12, 2}};
    // The expected lists run in group start order, which matches the ORDER BY L.ID in `letters()`.
    const Case cases[] = {
        {false, issueLetters + lateSwipe + rest},
        // "Filter on Issues": the late-swipe group is not listed, so it gets none.
        {true, issueLetters + rest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.issuesOnly ? "issues only" : "all groups");
        int detached = 0, reattached = 0;
        QString chartDay;
        app::ProcessHooks hooks;
        hooks.detachCharts = [&] { ++detached; };
        hooks.reattachCharts = [&] { ++reattached; };
        hooks.refreshExpansionChart = [&](const QString &day) { chartDay = day; };

        // Each pass calls each chart hook exactly once, even when letters are filtered.
        EXPECT_EQ(service->process(id, c.issuesOnly, hooks), Result::Done);
        EXPECT_EQ(letters(), c.expected);
        EXPECT_EQ(flag("GAPPROCESSED"), QStringLiteral("Y"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EXPANSIONRATES WHERE BATCHID=:B"), {{"B", id}}), 2);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERGAPS WHERE BATCHID=:B"), {{"B", id}}), 0);
        EXPECT_EQ(detached, 1);
        EXPECT_EQ(reattached, 1);
        // The expansion chart is refreshed for the event's weekday, the same "Sat" shown in the
        // event's message lines.
        EXPECT_EQ(chartDay, QStringLiteral("Sat"));
        // One successful process saves exactly once and shows no box.
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(boxes.shown.empty());

        EXPECT_EQ(service->unprocess(id), Result::Done);
        saves = 0;
    }
}

// Each step runs on the state left by the steps before it, so the table must be read top to
// bottom.
TEST_F(CompetitionProcessingTest, StateRules)
{
    enum Op { Process, Unprocess, Mark };
    struct Step
    {
        Op op;
        int answer; // queued box answer, -1 none
        Result result;
        const char *box; // caption expected, "" none
        const char *gapProcessed;
        const char *emailProcessed;
        int letters;
    };
    // Nine letters is 4 issue letters, 2 late-swipe letters and 3 others. Marking works only once
    // the event is processed, and it asks for confirmation. While emails are marked processed,
    // unprocess is refused. Marking again clears the email flag, which lets unprocess remove every
    // letter. After that the event can be processed again.
    const Step steps[] = {
        {Mark, -1, Result::Refused, "Event not Processed", "N", "N", 0},
        {Process, -1, Result::Done, "", "Y", "N", 9},
        {Process, -1, Result::Refused, "Already Processed", "Y", "N", 9},
        {Mark, ui::mrCancel, Result::Cancelled, "Event Processed", "Y", "N", 9},
        {Mark, ui::mrOk, Result::Done, "Event Processed", "Y", "Y", 9},
        {Unprocess, -1, Result::Refused, "Email Processed", "Y", "Y", 9},
        {Mark, ui::mrOk, Result::Done, "Event Processed", "Y", "N", 9},
        {Unprocess, -1, Result::Done, "", "N", "N", 0},
        {Process, -1, Result::Done, "", "Y", "N", 9},
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        boxes.shown.clear();
        // An answer is queued only for steps that expect a confirmation box; the other boxes need
        // no answer.
        if (s.answer >= 0)
            boxes.answer(s.answer);
        // Every case of the switch below overwrites this starting value.
        Result r = Result::NotFound;
        switch (s.op) {
        case Process: r = service->process(id, false); break;
        case Unprocess: r = service->unprocess(id); break;
        case Mark: r = service->toggleEmailsProcessed(id); break;
        }
        EXPECT_EQ(r, s.result);
        // An empty caption in the table means no box may appear at all.
        if (*s.box) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, QString::fromLatin1(s.box));
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        EXPECT_EQ(flag("GAPPROCESSED"), QString::fromLatin1(s.gapProcessed));
        EXPECT_EQ(flag("EMAILPROCESSED"), QString::fromLatin1(s.emailProcessed));
        EXPECT_EQ(letters().size(), s.letters);
    }
}

// Checks the exact wording of three boxes, in the order the state rules allow them to appear.
TEST_F(CompetitionProcessingTest, BoxesCarryTheirTexts)
{
    // The event is not yet processed, so toggling shows the refusal. Its empty QString line
    // separates the event from the reason.
    service->toggleEmailsProcessed(id);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].type, ui::mtInformation);
    EXPECT_EQ(boxes.shown[0].lines,
              QStringList({QStringLiteral("Event:"), QStringLiteral("Sat, 03.03.2018"), QStringLiteral("Club Championship"),
                           QString(), QStringLiteral("Emails not processed, cannot toggle finalise status")}));

    // The first process succeeds silently; only the repeat shows the "already processed" box.
    service->process(id, false);
    boxes.shown.clear();
    service->process(id, false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines, QStringList({QStringLiteral("This event has already been processed.")}));
    ASSERT_EQ(boxes.shown[0].buttons.size(), 1);
    EXPECT_EQ(boxes.shown[0].buttons[0].caption, QStringLiteral("Ok"));
    // The single button is captioned "Ok" but returns mrYes.
    EXPECT_EQ(boxes.shown[0].buttons[0].modalResult, ui::mrYes);

    boxes.shown.clear();
    // Confirms finalising, so the unprocess below meets the "emails processed" refusal.
    boxes.answer(ui::mrOk);
    service->toggleEmailsProcessed(id);
    boxes.shown.clear();
    service->unprocess(id);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines, QStringList({QStringLiteral("Emails for this event have been processed."),
                                                 QStringLiteral("Event must be unfinalised before being unprocessed."),
                                                 QStringLiteral("See System Administration Menu.")}));
}

// The second competition is processed too. This way every table holds rows of both batches, and
// the delete must choose by batch.
TEST_F(CompetitionProcessingTest, DeleteLeavesNoRowOfTheCompetitionAnywhere)
{
    // A second competition that must stay whole.
    files.answers.push_back(fixturePath("round-time-report.csv"));
    app::CompetitionImportService importer(*ws, files);
    ASSERT_EQ(importer.run(), app::CompetitionImportService::Outcome::Imported);
    ASSERT_EQ(service->process(id, false), Result::Done);
    const qint64 other = scalar(QStringLiteral("SELECT MIN(ID) FROM POPIMPORTBATCH WHERE ID<>:B"), {{"B", id}}).toLongLong();
    // Forcing every group of the second batch to an issue makes sure it has letters of its own.
    exec(QStringLiteral("UPDATE POPPROCESSED SET ISSUE=-1 WHERE BATCHID=:B"), {{"B", other}});
    ASSERT_EQ(service->process(other, false), Result::Done);
    const QStringList tables = {QStringLiteral("POPIMPORT"),  QStringLiteral("POPPROCESSED"),
                                QStringLiteral("EXPANSIONRATES"), QStringLiteral("MEMBERGAPS"),
                                QStringLiteral("POPMEMBERLETTERS")};
    // Counts the batch row plus this batch's rows in each dependent table. A count of 0 means
    // nothing of the competition is left.
    auto rowsOf = [&](qint64 batch) {
        int n = count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH WHERE ID=:B"), {{"B", batch}});
        for (const QString &t : tables)
            n += count(QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE BATCHID=:B"), {{"B", batch}});
        return n;
    };
    const int otherRows = rowsOf(other);
    // More than 20 rows guards against a delete that passes only because there was nothing to
    // remove.
    ASSERT_GT(rowsOf(id), 20);

    boxes.shown.clear();
    boxes.answer(ui::mrCancel);
    // Cancelling the confirmation must leave every row in place.
    EXPECT_EQ(service->deleteCompetition(id), Result::Cancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Delete Event"));
    EXPECT_EQ(boxes.shown[0].lines,
              QStringList({QStringLiteral("Delete event:"), QStringLiteral("Sat, 03.03.2018"),
                           QStringLiteral("Club Championship"),
                           QStringLiteral("This action will remove the event and associated gap statistics and letter "
                                          "count records"),
                           QStringLiteral("if present, Cancel or click OK to continue.")}));
    EXPECT_GT(rowsOf(id), 20);

    boxes.answer(ui::mrOk);
    EXPECT_EQ(service->deleteCompetition(id), Result::Done);
    EXPECT_EQ(rowsOf(id), 0);
    EXPECT_EQ(rowsOf(other), otherRows);
}

// Starting from NULL flags, the first toggle gives 'N' and the second 'Y'. Toggling stroke copies
// the club's TEEGAP when the flag turns 'N' and its TEEGAPSTROKE when it turns 'Y', which gives 8
// and then 11 here.
TEST_F(CompetitionProcessingTest, FlagTogglesAndReprocessingMemberGaps)
{
    // Empty flags: Ignore and Stroke go to 'N' first.
    exec(QStringLiteral("UPDATE POPIMPORTBATCH SET IGNORE=NULL, STROKE=NULL, TEEGAP=NULL WHERE ID=:B"), {{"B", id}});
    exec(QStringLiteral("UPDATE CUSTID SET TEEGAP=8, TEEGAPSTROKE=11 WHERE ID=1"));
    EXPECT_EQ(service->toggleIgnore(id), Result::Done);
    EXPECT_EQ(flag("IGNORE"), QStringLiteral("N"));
    EXPECT_EQ(service->toggleIgnore(id), Result::Done);
    EXPECT_EQ(flag("IGNORE"), QStringLiteral("Y"));
    EXPECT_EQ(service->toggleStroke(id), Result::Done);
    EXPECT_EQ(flag("STROKE"), QStringLiteral("N"));
    EXPECT_EQ(flag("TEEGAP"), QStringLiteral("8"));
    EXPECT_EQ(service->toggleStroke(id), Result::Done);
    EXPECT_EQ(flag("STROKE"), QStringLiteral("Y"));
    EXPECT_EQ(flag("TEEGAP"), QStringLiteral("11"));
    // This third toggle leaves STROKE at 'N'.
    EXPECT_EQ(service->toggleStroke(id), Result::Done);

    // Ignored: member gaps go, the competition is no longer processed.
    exec(QStringLiteral("UPDATE POPIMPORTBATCH SET GAPPROCESSED='Y' WHERE ID=:B"), {{"B", id}});
    // IGNORE is 'Y' after the two toggles, so reprocessing removes the member gaps and resets
    // GAPPROCESSED.
    EXPECT_EQ(service->reprocessMemberGaps(id), Result::Done);
    EXPECT_EQ(flag("GAPPROCESSED"), QStringLiteral("N"));
    // Not ignored and never processed: processed without letters.
    EXPECT_EQ(service->toggleIgnore(id), Result::Done);
    EXPECT_EQ(service->reprocessMemberGaps(id), Result::Done);
    EXPECT_EQ(flag("GAPPROCESSED"), QStringLiteral("Y"));
    EXPECT_TRUE(letters().isEmpty());
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERGAPS WHERE BATCHID=:B"), {{"B", id}}), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// A second connection holds an uncommitted update on the batch row, so the service's own claim on
// that row fails with an FbError.
TEST_F(CompetitionProcessingTest, AClaimHeldElsewhereWritesNothing)
{
    // Another workstation is processing the same competition right now.
    auto other = db.newConnection();
    other->connect();
    {
        // The transaction stays open until the rollback below, so the row stays locked for the
        // whole process call.
        data::Transaction tx(*other, data::Transaction::Isolation::ReadCommitted);
        data::Statement claim(tx, QStringLiteral("UPDATE POPIMPORTBATCH SET GAPPROCESSED='Y' WHERE ID=:ID"));
        claim.setParam(QStringLiteral("ID"), id);
        claim.execute();

        int reattached = 0;
        app::ProcessHooks hooks;
        hooks.reattachCharts = [&] { ++reattached; };
        EXPECT_THROW(service->process(id, false, hooks), data::FbError);
        // The claim fails before the charts are detached, so reattach must not run either.
        EXPECT_EQ(reattached, 0) << "nothing was detached";
        tx.rollback();
    }
    other->disconnect();
    // A later Save commits nothing of it.
    ws->save();
    EXPECT_TRUE(letters().isEmpty());
    EXPECT_EQ(flag("GAPPROCESSED"), QStringLiteral("N"));
    // Once the other gives up, processing goes through.
    EXPECT_EQ(service->process(id, false), Result::Done);
    EXPECT_EQ(letters().size(), 9);
}

// The trigger makes every MEMBERGAPS insert raise an exception, so processing fails after the
// claim and the letters have been written.
TEST_F(CompetitionProcessingTest, AFailureHalfWayUndoesTheWholeOperationOnly)
{
    // The member gaps cannot be written: the letters and the claim before
    // them must go too, while other pending work of the transaction stays.
    exec(QStringLiteral("CREATE EXCEPTION E_NO_GAPS 'member gaps refused'"));
    exec(QStringLiteral("CREATE TRIGGER MEMBERGAPS_REFUSE FOR MEMBERGAPS BEFORE INSERT AS BEGIN EXCEPTION E_NO_GAPS; END"));
    {
        // This update is written through the shared work transaction before processing starts, so
        // it must survive the failed operation.
        data::Statement pending(*workTx, QStringLiteral("UPDATE POPIMPORTBATCH SET COMMENTS='kept' WHERE ID=:ID"));
        pending.setParam(QStringLiteral("ID"), id);
        pending.execute();
    }
    int reattached = 0;
    app::ProcessHooks hooks;
    // The charts are detached here, so the failure path must reattach them exactly once and must
    // not save.
    hooks.detachCharts = [] {};
    hooks.reattachCharts = [&] { ++reattached; };
    EXPECT_THROW(service->process(id, false, hooks), data::FbError);
    EXPECT_EQ(reattached, 1);
    EXPECT_EQ(saves, 0);

    ws->save();
    EXPECT_TRUE(letters().isEmpty());
    EXPECT_EQ(flag("GAPPROCESSED"), QStringLiteral("N"));
    EXPECT_EQ(flag("COMMENTS"), QStringLiteral("kept"));
}

// Adds 26 past rounds for GRANT and for EVANS, one more than the 25 the test's title names. EVANS
// is written in mixed case, so only a case-insensitive match finds those rounds.
TEST_F(CompetitionProcessingTest, TouchRatingCoversMembersWithMoreThan25Rounds)
{
    {
        data::Transaction tx(db.connection());
        data::Statement st(tx, QStringLiteral("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME) "
                                              "VALUES (:B, :D, 'Old', :P, '1st Tee', '07:00')"));
        for (int i = 0; i < 26; ++i)
            for (const char *p : {"GRANT, GUS", "Evans, Eve"}) {
                // Each round gets its own batch ID from 900000 upward, dated one to 26 days back.
                st.setParam(QStringLiteral("B"), 900000 + i);
                st.setParam(QStringLiteral("D"), QDate::currentDate().addDays(-1 - i)); // within DAYSCYCLE
                st.setParam(QStringLiteral("P"), QString::fromLatin1(p));
                st.execute();
            }
        tx.commit();
    }
    // Setting both columns on every member first shows which rows the rating rewrites and which it
    // clears.
    exec(QStringLiteral("UPDATE MEMBERSIMPORT SET TOUCH=1, UNIQUES=1"));
    std::vector<int> progress;
    // The process runs whatever the first box's answer.
    boxes.answer(ui::mrCancel);
    // Only the two members with 26 rounds are rated, so the call returns 2.
    EXPECT_EQ(service->updateTouchRating([&](int p) { progress.push_back(p); }), 2);
    // With two members, progress moves 0, 50, 100 and then ends with -1.
    EXPECT_EQ(progress, (std::vector<int>{0, 50, 100, -1}));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Members Touch Rating"));
    EXPECT_EQ(boxes.shown[0].lines, QStringList({QStringLiteral("This process evaluates members' touch rating - refer to help"),
                                                 QStringLiteral("Please wait for completion message.")}));
    EXPECT_EQ(boxes.shown[1].lines, QStringList({QStringLiteral("Process Complete")}));
    EXPECT_EQ(boxes.shown[1].type, ui::mtInformation);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE TOUCH IS NOT NULL")), 2);
    // Every member that is not rated has UNIQUES cleared to NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE UNIQUES IS NULL")),
              count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT")) - 2);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT TOUCHUPDATE FROM CUSTID WHERE ID=1")).isNull());
}

// A member's rounds are found by the database's UPPER on both names; the
// name the program hands to the touch rating must be upper-cased the same
// way, or a name holding a letter UPPER leaves alone (ß, µ, ÿ, š) finds no
// round - or cannot be stored at all.
TEST_F(CompetitionProcessingTest, TouchRatingFindsTheRoundsOfNamesUpperLeavesPartlyAlone)
{
    // All five names share round batch IDs 900000 to 900025, so each round holds the other four
    // players.
    const struct
    {
        const char *what;
        QString link; // as the member list holds it; the rounds name the player in small letters
    } cases[] = {
        {"a sharp s", QStringLiteral("Wei\u00df, Hans")},
        {"a micro sign", QStringLiteral("\u00b5ller, Ina")},
        {"a y with diaeresis", QStringLiteral("Ha\u00ffes, Ted")},
        {"an s with caron", QStringLiteral("Ko\u0161ir, Ana")},
        {"an e with acute", QStringLiteral("Ren\u00e9e, Zo\u00eb")},
    };
    {
        data::Transaction tx(db.connection());
        data::Statement member(tx, QStringLiteral("INSERT INTO MEMBERSIMPORT (LINKNAME, GOLFLINK, MEMBERNO) "
                                                  "VALUES (:L, :G, :G)"));
        data::Statement round(tx, QStringLiteral("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, "
                                                 "TEETIME) VALUES (:B, :D, 'Old', :P, '1st Tee', '07:00')"));
        // These golflinks start at 3000, apart from the fixture's 2000 range.
        int golflink = 3000;
        for (const auto &c : cases) {
            member.setParam(QStringLiteral("L"), c.link);
            member.setParam(QStringLiteral("G"), QString::number(golflink++));
            member.execute();
            // 26 rounds, each with every other player of the table.
            for (int i = 0; i < 26; ++i) {
                round.setParam(QStringLiteral("B"), 900000 + i);
                round.setParam(QStringLiteral("D"), QDate::currentDate().addDays(-1 - i));
                // Qt lower-cases the name, so the rounds and the member list spell it differently
                // and only the database's UPPER can join them.
                round.setParam(QStringLiteral("P"), c.link.toLower());
                round.execute();
            }
        }
        tx.commit();
    }
    boxes.answer(ui::mrOk);
    // Storing the upper-cased name must not throw for any of these letters.
    EXPECT_NO_THROW(service->updateTouchRating([](int) {}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto member = rows(QStringLiteral("SELECT TOUCH, UNIQUES FROM MEMBERSIMPORT WHERE LINKNAME=:L"),
                                 {{"L", c.link}});
        ASSERT_EQ(member.size(), 1);
        EXPECT_EQ(member[0].value("UNIQUES").toDouble(), 4.0) << "the other four players of its rounds";
        // The expected touch is 26 rounds divided by the 4 other players, 6.5.
        EXPECT_EQ(member[0].value("TOUCH").toDouble(), 26.0 / 4.0);
    }
}

} // namespace
