// The competition procedures and views on a small competition worked out by
// hand: two tees, a gap over the trigger, a round exactly at the limit, an
// empty finish, tee-time steps of 60 and 61 minutes, a stroke round and
// players who are not members.
#include "SchemaTestSupport.h"

#include "data/fb/FbError.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>
#include <map>
#include <memory>
#include <tuple>

using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::data::Row;

namespace {

struct Round
{
    const char *player;
    const char *tee;
    const char *teeTime;
    const char *finish;
};

const QDate dateA = QDate::currentDate().addDays(-10);  // "Saturday Stableford"
const QDate dateB = QDate::currentDate().addDays(-4);   // "Monthly Medal": stroke
const QDate dateC = QDate::currentDate().addDays(-200); // outside the 183-day window

const Round roundsA[] = {
    {"SMITH, JOHN", "1st Tee", "07:00", "11:10"},   {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
    {"JONES, MARY", "1st Tee", "07:08", "11:30"},   {"Green, Ann", "1st Tee", "07:08", "11:31"},
    {"WHITE, TOM", "1st Tee", "08:08", "12:23:30"}, {"VISITOR, VIC", "1st Tee", "08:08", "12:25"},
    {"BLACK, JIM", "1st Tee", "09:09", ""},         {"GREY, SUE", "1st Tee", "09:09", "13:40"},
    {"KING, ROB", "10th Tee", "07:00", "11:05"},    {"LEE, AMY", "10th Tee", "07:00", "11:07"},
    {"HILL, BOB", "10th Tee", "07:08", "11:40"},    {"PARK, JO", "10th Tee", "07:08", "11:45"},
    {"WOOD, KIM", "10th Tee", "07:16", "12:55"},    {"FOX, DAN", "10th Tee", "07:24", "13:00"},
    {"ROSE, IVY", "10th Tee", "07:32", "12:59"},
};
const Round roundsB[] = {
    {"SMITH, JOHN", "1st Tee", "07:00", "11:40"}, {"KING, ROB", "1st Tee", "07:00", "11:45"},
    {"BROWN, PAUL", "1st Tee", "07:10", "12:01"}, {"JONES, MARY", "1st Tee", "07:10", "12:05"},
    {"HILL, BOB", "1st Tee", "07:20", "11:20"},
};
const Round roundsC[] = {
    {"SMITH, JOHN", "1st Tee", "07:00", "11:00"},
    {"WOOD, KIM", "1st Tee", "07:00", "11:02"},
};

void insertRounds(tivra::data::Connection &c, const QDate &date, const QString &event, const Round *begin,
                  const Round *end)
{
    tivra::data::Transaction tx(c);
    tivra::data::Statement st(
        tx, QStringLiteral("INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, "
                           "ROUNDTIMERAW) VALUES (:EVENTDATE, :EVENT, :PLAYER, :TEE, :TEETIME, :FINISHTIME, "
                           "'4:10', '4:10')"));
    for (const Round *r = begin; r != end; ++r) {
        st.setParam("EVENTDATE", date);
        st.setParam("EVENT", event);
        st.setParam("PLAYER", QString::fromLatin1(r->player));
        st.setParam("TEE", QString::fromLatin1(r->tee));
        st.setParam("TEETIME", t(r->teeTime));
        st.setParam("FINISHTIME", t(r->finish));
        st.execute();
    }
    tx.commit();
}

void insertMembers(tivra::data::Connection &c)
{
    struct M { const char *last, *first, *no, *type, *golflink, *age; };
    const M members[] = {
        {"Smith", "John", "1", "Full", "1001", "54"}, {"BROWN", "PAUL", "2", "Full", "1002", "No DOB"},
        {"JONES", "MARY", "3", "Full", "1003", "40"}, {"Green", "Ann", "4", "Full", "1004", "33"},
        {"KING", "ROB", "5", "Full", "1005", "61"},   {"HILL", "BOB", "6", "Full", "1006", "47"},
        {"VISITOR", "VIC", "7", "Visitor", "1007", "20"},
    };
    tivra::data::Transaction tx(c);
    tivra::data::Statement st(tx, QStringLiteral("INSERT INTO MEMBERSTAGING (LASTNAME, FIRSTNAME, MEMBERNO, "
                                                 "MEMBERTYPE, GOLFLINK, AGE, EMAIL) VALUES (:L, :F, :N, :T, "
                                                 ":G, :A, 'Someone@Example.org')"));
    for (const M &m : members) {
        st.setParam("L", QString::fromLatin1(m.last));
        st.setParam("F", QString::fromLatin1(m.first));
        st.setParam("N", QString::fromLatin1(m.no));
        st.setParam("T", QString::fromLatin1(m.type));
        st.setParam("G", QString::fromLatin1(m.golflink));
        st.setParam("A", QString::fromLatin1(m.age));
        st.execute();
    }
    tx.commit();
    // One merge: new members come with their link names.
    exec(c, "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT");
}

qint64 batchId(tivra::data::Connection &c, const QString &description)
{
    return scalar(c, "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = :D", {{"D", description}}).toLongLong();
}

struct Group
{
    QString finish, round;
    int gap;
    int block;
};

// Groups of one competition by tee and start.
std::map<std::pair<QString, QString>, Group> groupsOf(tivra::data::Connection &c, qint64 batch)
{
    std::map<std::pair<QString, QString>, Group> result;
    for (const Row &r : rows(c, "SELECT GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, GROUPGAP, TEEBLOCK "
                                "FROM POPPROCESSED WHERE BATCHID = :B",
                             {{"B", batch}})) {
        const QTime finish = r.time("GROUPFINISH");
        result[{r.text("GROUPTEE"), hhmm(r.value("GROUPSTART"))}] = {
            r.isNull("GROUPFINISH") ? QString() : finish.toString(finish.second() ? "HH:mm:ss" : "HH:mm"),
            hhmm(r.value("GROUPROUND")), r.integer("GROUPGAP"), r.integer("TEEBLOCK")};
    }
    return result;
}

class CompetitionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("competition.fdb"));
        auto &c = db->connection();
        buildSchema(*db);
        // A stroke tee gap of its own shows which gap a competition took.
        exec(c, "UPDATE CUSTID SET TEEGAPSTROKE = 10 WHERE ID = 1");
        insertMembers(c);
        insertRounds(c, dateA, "Saturday Stableford", std::begin(roundsA), std::end(roundsA));
        insertRounds(c, dateB, "Monthly Medal", std::begin(roundsB), std::end(roundsB));
        insertRounds(c, dateC, "Old Stableford", std::begin(roundsC), std::end(roundsC));
        exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
        a = batchId(c, "Saturday Stableford");
        b = batchId(c, "Monthly Medal");
        // Review: a late swipe and an ignored group, then processing.
        exec(c, "UPDATE POPPROCESSED SET LATESWIPE = 1 WHERE BATCHID = :B AND GROUPTEE = '10th Tee' "
                "AND GROUPSTART = '07:08'", {{"B", a}});
        exec(c, "UPDATE POPPROCESSED SET IGNORE = 'Y' WHERE BATCHID = :B AND GROUPTEE = '10th Tee' "
                "AND GROUPSTART = '07:32'", {{"B", a}});
        exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", a}});
        exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", b}});
        exec(c, "UPDATE POPIMPORTBATCH SET EMAILPROCESSED = 'Y' WHERE ID = :B", {{"B", a}});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    tivra::data::Connection &c() { return db->connection(); }

    static TestDatabase *db;
    static qint64 a, b;
};
TestDatabase *CompetitionTest::db = nullptr;
qint64 CompetitionTest::a = 0;
qint64 CompetitionTest::b = 0;

TEST_F(CompetitionTest, CompetitionsTakeIdsTenApartAndTheClubValues)
{
    const auto all = rows(c(), "SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, STROKE, TEEGAP, PARLIMIT, STROKELIMIT, "
                               "GAPPROCESSED, USERCREATE FROM POPIMPORTBATCH ORDER BY ID");
    ASSERT_EQ(all.size(), 3);
    // Walked by date: the old one first.
    EXPECT_EQ(all[0].text("DESCRIPTION"), "Old Stableford");
    EXPECT_EQ(all[1].int64("ID") - all[0].int64("ID"), 10);
    EXPECT_EQ(all[2].int64("ID") - all[1].int64("ID"), 10);
    const Row &stable = all[1];
    const Row &medal = all[2];
    EXPECT_EQ(stable.text("FIELDDAY"), dateA.toString("ddd"));
    EXPECT_EQ(stable.text("STROKE"), "N");
    EXPECT_EQ(stable.integer("TEEGAP"), 8);
    EXPECT_EQ(medal.text("STROKE"), "Y");
    EXPECT_EQ(medal.integer("TEEGAP"), 10);
    EXPECT_EQ(hhmm(medal.value("PARLIMIT")), "04:10");
    EXPECT_EQ(hhmm(medal.value("STROKELIMIT")), "04:30");
    EXPECT_EQ(stable.text("GAPPROCESSED"), "Y");
    EXPECT_EQ(all[0].text("GAPPROCESSED"), "N");
    EXPECT_EQ(stable.text("USERCREATE"), "DBA");  // SYSDBA less its first three characters
}

TEST_F(CompetitionTest, GroupsFinishRoundGapAndBlock)
{
    const std::map<std::pair<QString, QString>, Group> expected = {
        {{"1st Tee", "07:00"}, {"11:10", "04:10", 0, 1}},
        {{"1st Tee", "07:08"}, {"11:30", "04:22", 20, 1}},
        // 60 minutes on: same block; whole minutes of 4:15:30 and of 53:30.
        {{"1st Tee", "08:08"}, {"12:23:30", "04:15", 53, 1}},
        // 61 minutes on: next block; one player without a finish empties it.
        {{"1st Tee", "09:09"}, {"", "", 0, 2}},
        // The other tee is walked after: 129 minutes back is a new block, and
        // no previous finish means no gap.
        {{"10th Tee", "07:00"}, {"11:05", "04:05", 0, 3}},
        {{"10th Tee", "07:08"}, {"11:40", "04:32", 35, 3}},
        {{"10th Tee", "07:16"}, {"12:55", "05:39", 0, 3}},  // 75 minutes: no gap
        {{"10th Tee", "07:24"}, {"13:00", "05:36", 5, 3}},
        {{"10th Tee", "07:32"}, {"12:59", "05:27", 0, 3}},  // earlier than the group before
    };
    const auto actual = groupsOf(c(), a);
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto &[key, want] : expected) {
        SCOPED_TRACE((key.first + " " + key.second).toStdString());
        ASSERT_TRUE(actual.count(key));
        const Group &got = actual.at(key);
        EXPECT_EQ(got.finish, want.finish);
        EXPECT_EQ(got.round, want.round);
        EXPECT_EQ(got.gap, want.gap);
        EXPECT_EQ(got.block, want.block);
    }
    // Rounds carry their group's block; new groups start clean.
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID = :B AND TEEBLOCK = 3", {{"B", a}}).toInt(),
              7);
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM POPPROCESSED WHERE BATCHID = :B AND ISSUE = 0 AND "
                          "(LATESWIPE = 0 OR GROUPSTART = '07:08') AND IGNORE IN ('N', 'Y')",
                     {{"B", a}})
                  .toInt(),
              9);
}

TEST_F(CompetitionTest, ShownIssueOfTheGroupList)
{
    // The group list's own statement.
    const QString sql = QStringLiteral(
        "SELECT GROUPTEE, GROUPSTART, CASE WHEN GROUPGAP=0 THEN 'N/A' ELSE GROUPGAP END GROUPGAP, CASE WHEN "
        "GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1) AND CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST "
        "FROM CUSTID WHERE CUSTID.ID=1)) AS TIME)>(SELECT PARLIMIT FROM POPIMPORTBATCH WHERE "
        "ID=POPPROCESSED.BATCHID) AND (SELECT STROKE FROM POPIMPORTBATCH WHERE ID=BATCHID)='N' THEN "
        "-1+COALESCE(ISSUE,0) WHEN GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1) AND "
        "CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) AS TIME)>(SELECT "
        "STROKELIMIT FROM POPIMPORTBATCH WHERE ID=POPPROCESSED.BATCHID) AND (SELECT STROKE FROM POPIMPORTBATCH "
        "WHERE ID=BATCHID)='Y' THEN -1+COALESCE(ISSUE,0) ELSE COALESCE(ISSUE,0) END ISSUE, "
        "CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) AS TIME) ADJUSTEDROUND "
        "FROM POPPROCESSED WHERE BATCHID=:B");
    QHash<QString, std::tuple<int, QString, QString>> got;
    for (const Row &r : rows(c(), sql, {{"B", a}}))
        got[r.text("GROUPTEE") + " " + hhmm(r.value("GROUPSTART"))] = {r.integer("ISSUE"), r.text("GROUPGAP"),
                                                                        hhmm(r.value("ADJUSTEDROUND"))};
    EXPECT_EQ(got["1st Tee 07:00"], std::make_tuple(0, QString("N/A"), QString("04:05")));
    EXPECT_EQ(got["1st Tee 07:08"], std::make_tuple(-1, QString("20"), QString("04:17")));
    // Gap far over the trigger, adjusted round exactly at the limit: no issue.
    EXPECT_EQ(got["1st Tee 08:08"], std::make_tuple(0, QString("53"), QString("04:10")));
    EXPECT_EQ(got["1st Tee 09:09"], std::make_tuple(0, QString("N/A"), QString()));
    EXPECT_EQ(got["10th Tee 07:08"], std::make_tuple(-1, QString("35"), QString("04:27")));
    EXPECT_EQ(got["10th Tee 07:24"], std::make_tuple(0, QString("5"), QString("05:31")));

    // The stroke round is held to the stroke limit.
    const auto medal = rows(c(), sql, {{"B", b}});
    int issues = 0;
    for (const Row &r : medal)
        issues += r.integer("ISSUE") < 0 ? 1 : 0;
    EXPECT_EQ(issues, 1);
}

TEST_F(CompetitionTest, MemberGapsOfSlowGroups)
{
    QList<std::tuple<QString, QString, int>> got;
    for (const Row &r : rows(c(), "SELECT P.GROUPTEE, G.GOLFLINK, G.GROUPGAP FROM MEMBERGAPS G JOIN POPPROCESSED P "
                                  "ON P.ID = G.EVENTID WHERE G.BATCHID = :B ORDER BY P.GROUPSTART, G.GOLFLINK",
                             {{"B", a}}))
        got.append({r.text("GROUPTEE"), r.isNull("GOLFLINK") ? QString("-") : r.text("GOLFLINK"),
                    r.integer("GROUPGAP")});
    // 07:08 on the 1st tee: both players, one matched without regard to case.
    // 08:08: at the limit, none. Late swipe 10th 07:08: none. 10th 07:24: gap 5
    // is below the trigger but counts here; FOX is no member.
    const QList<std::tuple<QString, QString, int>> expected = {
        {"1st Tee", "1003", 20}, {"1st Tee", "1004", 20}, {"10th Tee", "-", 5}};
    EXPECT_EQ(got, expected);

    const auto medal = rows(c(), "SELECT GOLFLINK, GROUPGAP FROM MEMBERGAPS WHERE BATCHID = :B ORDER BY GOLFLINK",
                            {{"B", b}});
    ASSERT_EQ(medal.size(), 2);
    EXPECT_EQ(medal[0].text("GOLFLINK"), "1002");
    EXPECT_EQ(medal[1].text("GOLFLINK"), "1003");
    EXPECT_EQ(medal[1].integer("GROUPGAP"), 21);
}

TEST_F(CompetitionTest, ExpansionRatesPerTeeBlock)
{
    struct E { int block; QString first, adj1, last, adj2; int exp; int teecount; QVariant expansion, rate; };
    const QList<E> expected = {
        {1, "07:00", "04:05", "08:08", "04:10", 1, 3, 0, 0.0},
        {2, "09:09", "", "09:09", "", 1, 1, QVariant(), QVariant()},
        // The ignored 07:32 group leaves the block times but is counted.
        {3, "07:00", "04:00", "07:24", "05:31", 1, 5, 81, 16.2},
    };
    const auto got = rows(c(), "SELECT * FROM EXPANSIONRATES WHERE BATCHID = :B ORDER BY TEEBLOCK", {{"B", a}});
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const Row &r = got[i];
        EXPECT_EQ(r.integer("TEEBLOCK"), expected[i].block);
        EXPECT_EQ(hhmm(r.value("FIRSTTEETIME")), expected[i].first);
        EXPECT_EQ(hhmm(r.value("ADJUSTEDROUND1")), expected[i].adj1);
        EXPECT_EQ(hhmm(r.value("LASTTEETIME")), expected[i].last);
        EXPECT_EQ(hhmm(r.value("ADJUSTEDROUND2")), expected[i].adj2);
        EXPECT_EQ(r.integer("EXP"), expected[i].exp);
        EXPECT_EQ(r.integer("TEECOUNT"), expected[i].teecount);
        EXPECT_EQ(r.isNull("EXPANSION"), expected[i].expansion.isNull());
        if (!expected[i].expansion.isNull()) {
            EXPECT_EQ(r.integer("EXPANSION"), expected[i].expansion.toInt());
            EXPECT_DOUBLE_EQ(r.number("EXPRATE"), expected[i].rate.toDouble());
        }
    }
    // Stroke: last group 03:55 against 04:30 shrinks by 35 over 3 groups, cut to 11.66.
    const auto medal = rows(c(), "SELECT * FROM EXPANSIONRATES WHERE BATCHID = :B", {{"B", b}});
    ASSERT_EQ(medal.size(), 1);
    EXPECT_EQ(medal[0].integer("EXP"), -1);
    EXPECT_EQ(medal[0].integer("EXPANSION"), -35);
    EXPECT_DOUBLE_EQ(medal[0].number("EXPRATE"), -11.66);

    // The view compares the last group with the first.
    const auto view = rows(c(), "SELECT * FROM TEEBLOCKEXPANSION WHERE BATCHID = :B", {{"B", b}});
    ASSERT_EQ(view.size(), 1);
    EXPECT_EQ(view[0].integer("EXPAND"), 1);
    EXPECT_EQ(view[0].integer("EXPANSION"), 40);
    EXPECT_EQ(view[0].integer("TEECOUNT"), 3);
    EXPECT_DOUBLE_EQ(view[0].number("RATE"), 13.33);
}

TEST_F(CompetitionTest, GapAverageOverTheWindow)
{
    QHash<QString, QList<int>> got;
    for (const Row &r : rows(c(), "SELECT * FROM GAPAVERAGE"))
        got[r.isNull("GOLFLINK") ? QString("-") : r.text("GOLFLINK")] = {
            r.integer("AVGAP"), r.integer("MINGAP"), r.integer("MAXGAP"), r.integer("RCOUNT")};
    QHash<QString, QList<int>> expected;
    expected["1003"] = {20, 20, 21, 2};  // 20.5 cut
    expected["1004"] = {20, 20, 20, 1};
    expected["1002"] = {21, 21, 21, 1};
    expected["-"] = {5, 5, 5, 1};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rows(c(), "SELECT * FROM GAPAVERAGE").first().text("GOLFLINK"), "1002");  // largest first

    // An ignored competition leaves the averages.
    exec(c(), "UPDATE POPIMPORTBATCH SET IGNORE = 'Y' WHERE ID = :B", {{"B", b}});
    EXPECT_EQ(scalar(c(), "SELECT RCOUNT FROM GAPAVERAGE WHERE GOLFLINK = '1003'").toInt(), 1);
    EXPECT_TRUE(scalar(c(), "SELECT RCOUNT FROM GAPAVERAGE WHERE GOLFLINK = '1002'").isNull());
    exec(c(), "UPDATE POPIMPORTBATCH SET IGNORE = 'N' WHERE ID = :B", {{"B", b}});
}

TEST_F(CompetitionTest, RoundTimeTrend)
{
    const QString day = scalar(c(), "SELECT FIELDDAY FROM POPIMPORTBATCH WHERE ID = :B", {{"B", a}}).toString();
    const auto got = rows(c(), "SELECT * FROM RTTRENDPROC(:EDAY, 'N', :EDATE)",
                          {{"EDAY", day}, {"EDATE", QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0))}});
    ASSERT_EQ(got.size(), 3);
    // Late swipe and ignored groups are left out; the average of 04:05, 04:17
    // and 04:10 is 4 h 10.67 min, shown 04:11.
    const QStringList expected[] = {{"1", "1", "1st Tee", "04:05", "04:11", "04:17", "3"},
                                    {"2", "2", "1st Tee", "", "", "", "1"},
                                    {"3", "3", "10th Tee", "04:00", "05:02", "05:34", "3"}};
    for (int i = 0; i < 3; ++i) {
        const Row &r = got[i];
        EXPECT_EQ(r.int64("BATCHID"), a);
        EXPECT_EQ(r.date("TEEDATE"), dateA);
        EXPECT_EQ((QStringList{QString::number(r.int64("MYID")), QString::number(r.integer("TEEBLOCK")),
                               r.text("GROUPTEE"), hhmm(r.value("RMINIMUM")), hhmm(r.value("AVERAGE")),
                               hhmm(r.value("RMAXIMUM")), QString::number(r.integer("TEECOUNT"))}),
                  expected[i]);
    }
    // Letters not e-mailed yet: nothing.
    const QString medalDay = scalar(c(), "SELECT FIELDDAY FROM POPIMPORTBATCH WHERE ID = :B", {{"B", b}}).toString();
    EXPECT_TRUE(rows(c(), "SELECT * FROM RTTRENDPROC(:EDAY, 'Y', :EDATE)",
                     {{"EDAY", medalDay}, {"EDATE", QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0))}})
                    .isEmpty());
}

TEST_F(CompetitionTest, PartnersAndTouch)
{
    QStringList partners;
    for (const Row &r : rows(c(), "SELECT OPARTNER FROM PARTNERLIST('smith, john')"))
        partners << r.text("OPARTNER");
    // WOOD played with him 200 days ago: outside the window.
    EXPECT_EQ(partners, (QStringList{"BROWN, PAUL", "KING, ROB"}));

    const qint64 smith = scalar(c(), "SELECT ID FROM MEMBERSIMPORT WHERE LINKNAME = 'SMITH, JOHN'").toLongLong();
    exec(c(), "EXECUTE PROCEDURE UPDATEMEMBERSTOUCH('SMITH, JOHN', :ID)", {{"ID", smith}});
    const auto m = rows(c(), "SELECT UNIQUES, TOUCH FROM MEMBERSIMPORT WHERE ID = :ID", {{"ID", smith}});
    EXPECT_EQ(m.first().integer("UNIQUES"), 2);
    EXPECT_DOUBLE_EQ(m.first().number("TOUCH"), 1.0);
}

TEST_F(CompetitionTest, MembersMergedAndLateSwipes)
{
    const auto m = rows(c(), "SELECT LINKNAME, EMAIL, AGE, DELETED, EMAILBLOCK FROM MEMBERSIMPORT ORDER BY MEMBERNO");
    ASSERT_EQ(m.size(), 6);  // the visitor is never added
    EXPECT_EQ(m[0].text("LINKNAME"), "SMITH, JOHN");
    EXPECT_EQ(m[0].text("EMAIL"), "someone@example.org");
    EXPECT_TRUE(m[1].isNull("AGE"));  // 'No DOB'
    EXPECT_EQ(m[3].text("LINKNAME"), "GREEN, ANN");
    EXPECT_EQ(m[0].text("DELETED"), "N");
    EXPECT_EQ(m[0].text("EMAILBLOCK"), "N");

    const auto swipes = rows(c(), "SELECT PLAYER, GOLFLINK FROM LATESWIPES WHERE BID = :B ORDER BY PLAYER", {{"B", a}});
    ASSERT_EQ(swipes.size(), 2);
    EXPECT_EQ(swipes[0].text("PLAYER"), "HILL, BOB");
    EXPECT_EQ(swipes[0].text("GOLFLINK"), "1006");
    EXPECT_TRUE(swipes[1].isNull("GOLFLINK"));
}

// Block and gap rules as a table: each case is a competition of two groups on
// one tee, the second starting `step` minutes after the first.
struct PairCase
{
    int step;
    const char *finish1;
    const char *finish2;
    int block2;
    int gap2;
};

const PairCase pairCases[] = {
    {8, "11:10", "11:21", 1, 11},
    {8, "11:10", "11:05", 1, 0},      // earlier than the group before
    {8, "11:10", "12:21", 1, 0},      // 71 minutes
    {8, "11:10", "12:20", 1, 70},     // 70 minutes still counts
    {8, "11:10:30", "11:21:00", 1, 10}, // whole minutes of 10:30
    {8, "11:10", "", 1, 0},           // empty finish
    {8, "", "11:10", 1, 0},           // nothing to compare with
    {60, "11:10", "11:20", 1, 10},    // exactly 60 minutes: same block
    {61, "11:10", "11:20", 2, 10},    // the gap is not reset at a block change
    {82, "11:10", "11:20", 2, 10},
};

TEST(BlockAndGapRules, Table)
{
    TestDatabase db(QStringLiteral("rules.fdb"));
    buildSchema(db);
    auto &c = db.connection();
    for (int i = 0; i < int(std::size(pairCases)); ++i) {
        const PairCase &k = pairCases[i];
        const QString event = QStringLiteral("Case %1").arg(i);
        const QTime second = QTime(7, 0).addSecs(k.step * 60);
        const Round rounds[] = {{"ONE, A", "1st Tee", "07:00", k.finish1},
                                {"TWO, B", "1st Tee", "", k.finish2}};
        insertRounds(c, dateA, event, std::begin(rounds), std::end(rounds));
        exec(c, "UPDATE POPIMPORT SET TEETIME = :T WHERE PLAYER = 'TWO, B' AND EVENT = :E",
             {{"T", second}, {"E", event}});
    }
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    for (int i = 0; i < int(std::size(pairCases)); ++i) {
        SCOPED_TRACE(i);
        const qint64 id = batchId(c, QStringLiteral("Case %1").arg(i));
        const auto g = rows(c, "SELECT TEEBLOCK, GROUPGAP FROM POPPROCESSED WHERE BATCHID = :B ORDER BY GROUPSTART",
                            {{"B", id}});
        ASSERT_EQ(g.size(), 2);
        EXPECT_EQ(g[0].integer("TEEBLOCK"), 1);
        EXPECT_EQ(g[0].integer("GROUPGAP"), 0);
        EXPECT_EQ(g[1].integer("TEEBLOCK"), pairCases[i].block2);
        EXPECT_EQ(g[1].integer("GROUPGAP"), pairCases[i].gap2);
    }
}

TEST(BlockAndGapRules, SecondTeeFollowsTheFirst)
{
    // Both tees start at 07:00: the 10th tee's first group is 16 minutes from
    // the 1st tee's last, so same block, and its gap is taken against that
    // group's finish.
    TestDatabase db(QStringLiteral("tees.fdb"));
    buildSchema(db);
    auto &c = db.connection();
    const Round rounds[] = {
        {"A, A", "1st Tee", "07:00", "11:10"},  {"B, B", "1st Tee", "07:08", "11:20"},
        {"C, C", "1st Tee", "07:16", "11:30"},  {"D, D", "10th Tee", "07:00", "11:35"},
        {"E, E", "10th Tee", "07:08", "11:40"}, {"F, F", "10th Tee", "07:16", "11:50"},
    };
    insertRounds(c, dateA, "Two Tees", std::begin(rounds), std::end(rounds));
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const auto g = groupsOf(c, batchId(c, "Two Tees"));
    EXPECT_EQ(g.at({"10th Tee", "07:00"}).block, 1);
    EXPECT_EQ(g.at({"10th Tee", "07:00"}).gap, 5);
    EXPECT_EQ(g.at({"10th Tee", "07:16"}).gap, 10);
}

// An ignored group beside others at a block's first or last tee time sets no
// figure: the largest adjusted round among the groups not ignored counts, in
// the stored rate and in the block view; the group count keeps every group.
// Par limit 04:10, gap adjust 5: an adjusted round is the round less 5.
TEST(IgnoredGroups, SetNoFigureAtTheirTeeTime)
{
    struct Case
    {
        const char *event;
        QList<Round> rounds;
        const char *ignoredTee, *ignoredStart;
        const char *stored;  // round 1, round 2, expansion over the limit, rate
        const char *view;    // round 1, round 2, expansion of the last over the first, rate
    };
    const Case cases[] = {
        // 07:00: 1st 04:12, 10th 04:02. 07:08: 1st 04:20, 10th 04:18, the
        // 4th tee's 04:32 ignored. Stored: 04:20, 10 over, 10/5 = 2.00 (not
        // 04:32, 22, 4.40). View: 04:20 less 04:12, 8, 8/5 = 1.60.
        {"Largest of three ignored",
         {{"A, A", "1st Tee", "07:00", "11:17"}, {"B, B", "10th Tee", "07:00", "11:07"},
          {"C, C", "1st Tee", "07:08", "11:33"}, {"D, D", "10th Tee", "07:08", "11:31"},
          {"E, E", "4th Tee", "07:08", "11:45"}},
         "4th Tee", "07:08", "04:12 04:20 10 2.00", "04:12 04:20 8 1.60"},
        // 07:08: 1st 04:20 and, the only other group there, the 10th tee's
        // 04:32 ignored. Stored: 04:20, 10, 10/4 = 2.50 (not 22, 5.50).
        // View: 8, 8/4 = 2.00.
        {"Only other group ignored",
         {{"A, A", "1st Tee", "07:00", "11:17"}, {"B, B", "10th Tee", "07:00", "11:07"},
          {"C, C", "1st Tee", "07:08", "11:33"}, {"D, D", "10th Tee", "07:08", "11:45"}},
         "10th Tee", "07:08", "04:12 04:20 10 2.50", "04:12 04:20 8 2.00"},
        // 07:00: the 1st tee's 04:12 ignored, the 10th's 04:02 counts. 07:08:
        // 1st 04:23, 10th 04:15. Stored: 04:02, 04:23, 13, 13/4 = 3.25. View:
        // 04:23 less 04:02, 21, 21/4 = 5.25 (not 11, 2.75).
        {"Ignored at the first tee time",
         {{"A, A", "1st Tee", "07:00", "11:17"}, {"B, B", "10th Tee", "07:00", "11:07"},
          {"C, C", "1st Tee", "07:08", "11:36"}, {"D, D", "10th Tee", "07:08", "11:28"}},
         "1st Tee", "07:00", "04:02 04:23 13 3.25", "04:02 04:23 21 5.25"},
    };
    TestDatabase db(QStringLiteral("ignored.fdb"));
    buildSchema(db);
    auto &c = db.connection();
    for (const Case &k : cases)
        insertRounds(c, dateA, QString::fromLatin1(k.event), k.rounds.constData(),
                     k.rounds.constData() + k.rounds.size());
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const auto figures = [](const Row &r, const char *expansion, const char *rate) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(hhmm(r.value("ADJUSTEDROUND1")), hhmm(r.value("ADJUSTEDROUND2")))
            .arg(r.integer(QString::fromLatin1(expansion)))
            .arg(r.number(QString::fromLatin1(rate)), 0, 'f', 2)
            .toStdString();
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.event);
        const qint64 id = batchId(c, QString::fromLatin1(k.event));
        ASSERT_EQ(scalar(c, "SELECT COUNT(DISTINCT TEEBLOCK) FROM POPPROCESSED WHERE BATCHID = :B", {{"B", id}})
                      .toInt(),
                  1);
        exec(c, "UPDATE POPPROCESSED SET IGNORE = 'Y' WHERE BATCHID = :B AND GROUPTEE = :T AND GROUPSTART = :S",
             {{"B", id}, {"T", QString::fromLatin1(k.ignoredTee)}, {"S", t(k.ignoredStart)}});
        exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
        const auto stored = rows(c, "SELECT * FROM EXPANSIONRATES WHERE BATCHID = :B", {{"B", id}});
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(figures(stored[0], "EXPANSION", "EXPRATE"), k.stored);
        EXPECT_EQ(stored[0].integer("TEECOUNT"), k.rounds.size());
        const auto view = rows(c, "SELECT * FROM TEEBLOCKEXPANSION WHERE BATCHID = :B", {{"B", id}});
        ASSERT_EQ(view.size(), 1);
        EXPECT_EQ(figures(view[0], "EXPANSION", "RATE"), k.view);
        EXPECT_EQ(view[0].integer("TEECOUNT"), k.rounds.size());
    }
}

// Changes of a competition on a database of its own.
class ReviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>(QStringLiteral("review.fdb"));
        buildSchema(*db);
        insertRounds(c(), dateA, "Saturday Stableford", std::begin(roundsA), std::end(roundsA));
        exec(c(), "EXECUTE PROCEDURE POPPROCESSIMPORT");
        a = batchId(c(), "Saturday Stableford");
    }
    tivra::data::Connection &c() { return db->connection(); }
    qint64 roundId(const char *player)
    {
        return scalar(c(), "SELECT ID FROM POPIMPORT WHERE PLAYER = :P", {{"P", QString::fromLatin1(player)}})
            .toLongLong();
    }
    std::unique_ptr<TestDatabase> db;
    qint64 a = 0;
};

TEST_F(ReviewTest, IgnoringThePlayerWithoutFinishGivesTheGroupAFinish)
{
    exec(c(), "UPDATE POPIMPORT SET IGNORE = 'Y' WHERE ID = :ID", {{"ID", roundId("BLACK, JIM")}});
    exec(c(), "EXECUTE PROCEDURE RECALCGAPS(:B)", {{"B", a}});
    const auto g = groupsOf(c(), a);
    const Group &late = g.at({"1st Tee", "09:09"});
    EXPECT_EQ(late.finish, "13:40");
    EXPECT_EQ(late.round, "04:31");
    EXPECT_EQ(late.gap, 0);  // 76 minutes after 12:23:30
    EXPECT_EQ(late.block, 2);
    // Everything else as imported.
    EXPECT_EQ(g.at({"1st Tee", "08:08"}).gap, 53);
    EXPECT_EQ(g.at({"10th Tee", "07:24"}).gap, 5);
}

TEST_F(ReviewTest, MovingPlayersBetweenGroups)
{
    // The lone ROSE (10th 07:32) one interval earlier joins FOX at 07:24; her
    // group goes.
    exec(c(), "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, -1)", {{"ID", roundId("ROSE, IVY")}});
    auto g = groupsOf(c(), a);
    EXPECT_EQ(g.count({"10th Tee", "07:32"}), 0u);
    EXPECT_EQ(g.at({"10th Tee", "07:24"}).finish, "12:59");
    EXPECT_EQ(g.at({"10th Tee", "07:24"}).gap, 4);  // 12:59 after 12:55

    // GREY later by one interval onto a free time: a new group in her old block.
    exec(c(), "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, 1)", {{"ID", roundId("GREY, SUE")}});
    g = groupsOf(c(), a);
    ASSERT_EQ(g.count({"1st Tee", "09:17"}), 1u);
    EXPECT_EQ(g.at({"1st Tee", "09:17"}).block, 2);
    EXPECT_EQ(g.at({"1st Tee", "09:17"}).finish, "13:40");
    EXPECT_EQ(g.at({"1st Tee", "09:17"}).round, "04:23");
    EXPECT_EQ(g.at({"1st Tee", "09:09"}).finish, "");  // BLACK still has no finish
    EXPECT_EQ(scalar(c(), "SELECT TEEBLOCK FROM POPIMPORT WHERE PLAYER = 'GREY, SUE'").toInt(), 2);
}

TEST_F(ReviewTest, MovingWithoutATeeGapIsRefusedAndChangesNothing)
{
    // A database upgraded from the first version has no stroke tee gap.
    exec(c(), "UPDATE POPIMPORTBATCH SET TEEGAP = NULL WHERE ID = :B", {{"B", a}});
    const auto before = groupsOf(c(), a);
    for (int step : {-1, 1}) {
        try {
            exec(c(), "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, :STEP)", {{"ID", roundId("GREY, SUE")}, {"STEP", step}});
            ADD_FAILURE() << "moved without a tee gap, step " << step;
        } catch (const tivra::data::FbError &e) {
            EXPECT_TRUE(e.message().contains("no tee gap")) << e.message().toStdString();
        }
    }
    EXPECT_EQ(hhmm(scalar(c(), "SELECT TEETIME FROM POPIMPORT WHERE PLAYER = 'GREY, SUE'")), "09:09");
    const auto after = groupsOf(c(), a);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at({"1st Tee", "09:09"}).finish, "");
}

// A finish before the tee time is a swipe error: the walk counts it as no
// finish, on import (both ways of forming blocks) and when gaps are
// recalculated; the round keeps the time as imported.
class SwipeErrorTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SwipeErrorTest, AFinishBeforeTheTeeTimeCountsAsNone)
{
    TestDatabase db(QStringLiteral("swipe.fdb"));
    buildSchema(db);
    auto &c = db.connection();
    const Round rounds[] = {
        {"A, A", "1st Tee", "07:00", "11:10"}, {"B, B", "1st Tee", "07:00", "11:12"},
        {"C, C", "1st Tee", "07:08", "06:58"}, {"D, D", "1st Tee", "07:08", "11:30"},
        {"E, E", "1st Tee", "07:16", "11:40"},
    };
    insertRounds(c, dateA, "Swipe Stableford", std::begin(rounds), std::end(rounds));
    exec(c, QStringLiteral("EXECUTE PROCEDURE %1").arg(QLatin1String(GetParam())));
    const qint64 id = batchId(c, "Swipe Stableford");

    auto g = groupsOf(c, id);
    EXPECT_EQ(g.at({"1st Tee", "07:00"}).round, "04:10");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).finish, "");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).round, "");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).gap, 0);
    EXPECT_EQ(g.at({"1st Tee", "07:16"}).gap, 0);  // nothing to compare with
    EXPECT_EQ(hhmm(scalar(c, "SELECT FINISHTIME FROM POPIMPORT WHERE PLAYER = 'C, C'")), "06:58");

    // With the player ignored his group has the others' finish.
    exec(c, "UPDATE POPIMPORT SET IGNORE = 'Y' WHERE PLAYER = 'C, C'");
    exec(c, "EXECUTE PROCEDURE RECALCGAPS(:B)", {{"B", id}});
    g = groupsOf(c, id);
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).finish, "11:30");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).round, "04:22");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).gap, 20);
    EXPECT_EQ(g.at({"1st Tee", "07:16"}).gap, 10);

    // Counted again, the recalculation treats it as the import does.
    exec(c, "UPDATE POPIMPORT SET IGNORE = 'N' WHERE PLAYER = 'C, C'");
    exec(c, "EXECUTE PROCEDURE RECALCGAPS(:B)", {{"B", id}});
    g = groupsOf(c, id);
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).finish, "");
    EXPECT_EQ(g.at({"1st Tee", "07:08"}).round, "");
    EXPECT_EQ(g.at({"1st Tee", "07:16"}).gap, 0);

    // Not slow, so no member gaps for it.
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM MEMBERGAPS WHERE BATCHID = :B", {{"B", id}}).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothImports, SwipeErrorTest,
                         ::testing::Values("POPPROCESSIMPORT", "POPPROCESSIMPORTSIMULATED"));

// The member merge, one member file after the other.
class MemberMergeTest : public ::testing::Test
{
protected:
    struct Staged
    {
        const char *last, *first, *no, *type;
    };
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>(QStringLiteral("members.fdb"));
        buildSchema(*db);
    }
    tivra::data::Connection &c() { return db->connection(); }
    // Loads a member file into the staging table and merges it.
    void import(std::initializer_list<Staged> file)
    {
        exec(c(), "DELETE FROM MEMBERSTAGING");
        for (const Staged &m : file)
            exec(c(), "INSERT INTO MEMBERSTAGING (LASTNAME, FIRSTNAME, MEMBERNO, MEMBERTYPE) VALUES (:L, :F, :N, :T)",
                 {{"L", QString::fromLatin1(m.last)},
                  {"F", QString::fromLatin1(m.first)},
                  {"N", m.no ? QVariant(QString::fromLatin1(m.no)) : QVariant()},
                  {"T", QString::fromLatin1(m.type)}});
        exec(c(), "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT");
    }
    // MEMBERNO (empty for none), LINKNAME and DELETED of every member.
    QStringList members()
    {
        QStringList out;
        for (const Row &r : rows(c(), "SELECT MEMBERNO, LINKNAME, DELETED FROM MEMBERSIMPORT "
                                      "ORDER BY MEMBERNO NULLS FIRST, LINKNAME"))
            out << r.text("MEMBERNO") + "|" + r.text("LINKNAME") + "|" + r.text("DELETED");
        return out;
    }
    std::unique_ptr<TestDatabase> db;
};

TEST_F(MemberMergeTest, NewMembersAreLinkedByTheFirstImport)
{
    import({{"Smith", "John", "1", "Full"}, {"o'Brien", "Pat", "2", "Full"}});
    EXPECT_EQ(members(), QStringList({"1|SMITH, JOHN|N", "2|O'BRIEN, PAT|N"}));
    // The same list again changes nothing.
    import({{"Smith", "John", "1", "Full"}, {"o'Brien", "Pat", "2", "Full"}});
    EXPECT_EQ(members(), QStringList({"1|SMITH, JOHN|N", "2|O'BRIEN, PAT|N"}));
}

TEST_F(MemberMergeTest, AMemberWithoutNumberStopsNoNewMember)
{
    exec(c(), "INSERT INTO MEMBERSIMPORT (LASTNAME, FIRSTNAME, LINKNAME) VALUES ('OLD', 'ONE', 'OLD, ONE')");
    import({{"Smith", "John", "1", "Full"}, {"Jones", "Mary", "2", "Full"}});
    EXPECT_EQ(members(), QStringList({"|OLD, ONE|N", "1|SMITH, JOHN|N", "2|JONES, MARY|N"}));
}

TEST_F(MemberMergeTest, ARowWithoutNumberIsAddedOnceAndMarksNoMemberDeleted)
{
    import({{"Smith", "John", "1", "Full"}, {"Gone", "Soon", "9", "Full"}});
    // Member 9 has left; the list has a row without a number, and NOT IN
    // against an empty number marks no member deleted.
    for (int i = 0; i < 2; ++i) {
        import({{"Smith", "John", "1", "Full"}, {"Nobody", "Known", nullptr, "Full"}});
        EXPECT_EQ(members(), QStringList({"|NOBODY, KNOWN|N", "1|SMITH, JOHN|N", "9|GONE, SOON|N"})) << i;
    }
    // Without it, the member who left is marked.
    import({{"Smith", "John", "1", "Full"}});
    EXPECT_EQ(members(), QStringList({"|NOBODY, KNOWN|N", "1|SMITH, JOHN|N", "9|GONE, SOON|Y"}));
}

// Simulated tee blocks: blocks of 12 groups once there are more than 20.
class SimulatedBlocksTest : public ::testing::TestWithParam<std::pair<int, QList<int>>>
{
};

TEST_P(SimulatedBlocksTest, BlockSizes)
{
    const auto &[groups, sizes] = GetParam();
    TestDatabase db(QStringLiteral("simulated.fdb"));
    buildSchema(db);
    auto &c = db.connection();
    {
        tivra::data::Transaction tx(c);
        tivra::data::Statement st(tx, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) "
                                      "VALUES (:D, 'Sunday Stableford', :P, :TEE, :T, :F)");
        for (int i = 0; i < groups; ++i) {
            // Two tees starting together: the 1st tee's groups take 5 minutes longer.
            const bool first = i % 2 == 0;
            const QTime tee = QTime(7, 0).addSecs((i / 2) * 8 * 60);
            st.setParam("D", dateA);
            st.setParam("P", QStringLiteral("PLAYER, NO%1").arg(i));
            st.setParam("TEE", first ? QStringLiteral("1st Tee") : QStringLiteral("10th Tee"));
            st.setParam("T", tee);
            st.setParam("F", tee.addSecs((first ? 255 : 250) * 60));
            st.execute();
        }
        tx.commit();
    }
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORTSIMULATED");
    QList<int> got;
    for (const Row &r : rows(c, "SELECT TEEBLOCK, COUNT(*) FROM POPPROCESSED GROUP BY TEEBLOCK ORDER BY TEEBLOCK"))
        got << r.integer("COUNT");
    EXPECT_EQ(got, sizes);

    // Two groups at a block's first tee time: the largest adjusted round
    // counts, the 1st tee's 04:10 (the 10th tee, first by name, has 04:05).
    const qint64 id = scalar(c, "SELECT ID FROM POPIMPORTBATCH").toLongLong();
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
    EXPECT_EQ(hhmm(scalar(c, "SELECT ADJUSTEDROUND1 FROM EXPANSIONRATES WHERE TEEBLOCK = 1")), "04:10");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SimulatedBlocksTest,
                         ::testing::Values(std::make_pair(20, QList<int>{20}), std::make_pair(21, QList<int>{12, 9}),
                                           std::make_pair(30, QList<int>{12, 12, 6})));

} // namespace
