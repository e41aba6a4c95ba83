// The data store on a real club database: the shown group values, the
// filters, the letter counts and the expansion columns.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/TvexoGrid.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDate>
#include <memory>

using namespace tivra::test::store;
using tivra::data::Dataset;
using tivra::data::TdmLocalStore;
namespace st = tivra::settings;

namespace {

// The next date with this ISO week day (1 = Monday .. 7 = Sunday), in the past.
QDateTime pastDay(int isoDay, int weeksBack = 1)
{
    // Steps back from 7 × weeksBack days ago to the wanted weekday, so weeksBack 1 gives a day 7
    // to 13 days back and weeksBack 2 one 14 to 20 days back, always at 07:00; competitions thus
    // lie in the past on known weekdays.
    QDate d = QDate::currentDate().addDays(-7 * weeksBack);
    while (d.dayOfWeek() != isoDay)
        d = d.addDays(-1);
    return QDateTime(d, QTime(7, 0));
}

// The suite shares one club database built once in SetUpTestSuite, while each test opens its own
// store on it, so rows a test adds can be seen by tests after it.
class LocalStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Customer 7, the ID ClubSettingsRow expects back.
        db = new ClubDatabase(7);
        // Club: gap adjust 5, gap trigger 14, par 04:10, stroke 04:30.
        const auto batch = [](int id, QDateTime when, const char *stroke, const QVariant &par,
                              const QVariant &strokeLimit) {
            db->exec("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE) VALUES (:ID, :D, :F)",
                     {{"ID", id}, {"D", QString("Competition %1").arg(id)}, {"F", when}});
            // The insert trigger copies the club's limits; a competition's own are edited later.
            db->exec("UPDATE POPIMPORTBATCH SET STROKE = :S, PARLIMIT = :P, STROKELIMIT = :L WHERE ID = :ID",
                     {{"ID", id}, {"S", QString::fromLatin1(stroke)}, {"P", par}, {"L", strokeLimit}});
        };
        // Competitions 100 and 300 fall on Sundays, which DayFilterIsABoundParameter counts; 200
        // is stroke play, 300 has no par limit, and 400 has its own par limit of 04:20 above the
        // club's 04:10.
        batch(100, pastDay(7), "N", t("04:10"), t("04:30"));
        batch(200, pastDay(1), "Y", t("04:10"), t("04:30"));
        batch(300, pastDay(7, 2), "N", QVariant(), t("04:30"));
        batch(400, pastDay(3), "N", t("04:20"), t("04:30"));
        batch(500, pastDay(4), "N", t("04:10"), t("04:30"));

        int id = 1000;
        // Group IDs count up from 1001, so the third group, "c computed", is 1003, the event the
        // letters below point at; GROUPSTART and GROUPFINISH both take the start time.
        const auto group = [&](int batchId, const char *tee, const char *start, const char *round, int gap,
                               const QVariant &issue, int teeBlock = 1) {
            db->exec("INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, "
                     "GROUPGAP, ISSUE, TEEBLOCK, IGNORE) VALUES (:ID, :B, :T, :S, :S, :R, :G, :I, :K, 'N')",
                     {{"ID", ++id}, {"B", batchId}, {"T", QString::fromLatin1(tee)}, {"S", t(start)},
                      {"R", t(round)}, {"G", gap}, {"I", issue}, {"K", teeBlock}});
        };
        // The shown adjusted round is GROUPROUND less the gap adjust of 5: 04:16 becomes 04:11,
        // one minute past the par limit of 04:10, while 04:15 becomes 04:10, at it.
        group(100, "a gap 0", "07:00", "05:00", 0, 0);
        group(100, "b round at limit", "07:08", "04:15", 15, 0);
        group(100, "c computed", "07:16", "04:16", 15, 0);
        group(100, "d accepted", "07:24", "04:16", 15, 1);
        group(100, "e hand and computed", "07:32", "04:16", 15, -1);
        group(100, "f hand only", "07:40", "04:00", 5, -1);
        group(100, "g accepted no issue", "07:48", "04:00", 5, 1);
        group(100, "h gap at trigger", "07:56", "05:00", 14, 0);
        group(100, "i issue empty", "08:04", "04:16", 15, QVariant());
        group(200, "j stroke below", "07:00", "04:30", 15, 0);
        group(200, "k stroke above", "07:08", "04:40", 15, 0);
        group(300, "l no par limit", "07:00", "05:00", 15, 0);
        group(400, "m between limits", "07:00", "04:20", 15, 0);
        // Expansion: block 1 grew past the limit, block 2 stayed below it.
        group(500, "1st Tee", "07:00", "04:00", 0, 0, 1);
        group(500, "1st Tee", "07:10", "04:10", 10, 0, 1);
        group(500, "1st Tee", "07:20", "04:40", 10, 0, 1);
        group(500, "10th Tee", "12:00", "04:05", 0, 0, 2);
        group(500, "10th Tee", "12:10", "03:55", 10, 0, 2);

        // Letters: only unsent ones of members with an address and no block count.
        const auto member = [](const char *golflink, const QVariant &email, const char *block) {
            db->exec("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, EMAIL, GOLFLINK, EMAILBLOCK, DELETED) "
                     "VALUES ('A', :L, :L, :E, :G, :B, 'N')",
                     {{"L", QString("MEMBER%1").arg(golflink)}, {"E", email}, {"G", QString::fromLatin1(golflink)},
                      {"B", QString::fromLatin1(block)}});
        };
        member("1", QString("one@club.example"), "N");
        member("2", QString("two@club.example"), "Y");
        member("3", QString(""), "N");
        member("4", QVariant(), "N");
        const auto letter = [](const char *golflink, int type, const char *processed) {
            db->exec("INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, GOLFLINK, PLAYER, LETTERTYPE, PROCESSED) "
                     "VALUES (100, 1003, :G, 'X', :T, :P)",
                     {{"G", QString::fromLatin1(golflink)}, {"T", type}, {"P", QString::fromLatin1(processed)}});
        };
        // Batch 100 thus holds six gap letters, five unsent plus one sent, and four late-swipe
        // letters, the counts the register shows whatever a letter's state or member.
        for (const char *g : {"1", "2", "3", "4", "9"})
            letter(g, 0, "N");
        letter("1", 0, "Y");
        letter("1", 1, "N");
        letter("1", 1, "N");
        letter("2", 1, "N");
        letter("3", 1, "N");
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    void SetUp() override
    {
        // DayFilter and IssuesOnly shape the store's queries, so they are reset before
        // OpenDatasets; a test that changes one rebuilds the query with invalidateSql() and
        // refresh().
        st::DayFilter.clear();
        st::IssuesOnly = false;
        store = std::make_unique<TdmLocalStore>(env);
        db->configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
    }
    void TearDown() override { store.reset(); }

    // Moves the register to the competition; the groups follow it.
    void selectCompetition(int id)
    {
        // Moving the register's current row makes the group and expansion lists show that
        // competition's rows.
        ASSERT_TRUE(store->IB_QEquipment.locate({qint64(id)})) << id;
        ASSERT_EQ(store->IB_QEquipment.value("ID").toLongLong(), id);
    }
    int groupRow(const QString &tee)
    {
        // Returns the row of the first group with this tee name in the current competition, or -1.
        Dataset &g = store->IB_QMaintEvents;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, "GROUPTEE").toString() == tee)
                return r;
        return -1;
    }

    static ClubDatabase *db;
    tivra::test::ScriptedPresenter presenter;
    tivra::app::ProgramStoreEnvironment env;
    std::unique_ptr<TdmLocalStore> store;
};

ClubDatabase *LocalStoreTest::db = nullptr;

TEST_F(LocalStoreTest, ShownIssueGapAndAdjustedRound)
{
    struct Row
    {
        int batch;
        const char *tee;
        int issue;
        const char *gap;
        const char *adjusted;
    };
    // a gap of 0 shows N/A; a gap of 14, at the trigger, raises no issue though 04:55 is past the
    // limit, while 15 with 04:11 gives -1; a stored 1 turns a computed -1 into 0 (d) and stays 1
    // without one (g); a stored -1 with a computed -1 shows -2 (e); an empty issue gives -1 like
    // c; stroke play uses the stroke limit 04:30 (j, k); 400 is judged by its own 04:20 (m).
    const Row rows[] = {
        {100, "a gap 0", 0, "N/A", "04:55"},
        {100, "b round at limit", 0, "15", "04:10"},
        {100, "c computed", -1, "15", "04:11"},
        {100, "d accepted", 0, "15", "04:11"},
        {100, "e hand and computed", -2, "15", "04:11"},
        {100, "f hand only", -1, "5", "03:55"},
        {100, "g accepted no issue", 1, "5", "03:55"},
        {100, "h gap at trigger", 0, "14", "04:55"},
        {100, "i issue empty", -1, "15", "04:11"},
        {200, "j stroke below", 0, "15", "04:25"},
        {200, "k stroke above", -1, "15", "04:35"},
        {300, "l no par limit", 0, "15", "04:55"},
        {400, "m between limits", 0, "15", "04:15"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.tee);
        selectCompetition(r.batch);
        const int row = groupRow(QString::fromLatin1(r.tee));
        ASSERT_GE(row, 0);
        Dataset &g = store->IB_QMaintEvents;
        EXPECT_EQ(g.value(row, "ISSUE").toInt(), r.issue);
        EXPECT_EQ(g.value(row, "GROUPGAP").toString().trimmed(), QString::fromLatin1(r.gap));
        EXPECT_EQ(g.value(row, "ADJUSTEDROUND").toTime().toString("HH:mm"), QString::fromLatin1(r.adjusted));
        // Both the stored value and the text the model displays must read HH:mm.
        EXPECT_EQ(g.data(g.index(row, g.columnIndex("ADJUSTEDROUND"))).toString(), QString::fromLatin1(r.adjusted));
    }
}

TEST_F(LocalStoreTest, IssuesOnlyUsesTheClubLimits)
{
    st::IssuesOnly = true;
    // After the setting changes, the query is rebuilt and reread.
    store->IB_QMaintEvents.invalidateSql();
    store->IB_QMaintEvents.refresh();
    selectCompetition(100);
    QStringList tees;
    for (int r = 0; r < store->IB_QMaintEvents.rowCount(); ++r)
        tees << store->IB_QMaintEvents.value(r, "GROUPTEE").toString();
    // These are exactly the rows with a negative shown issue in the previous test; g, shown as 1,
    // is left out.
    EXPECT_EQ(tees, QStringList({"c computed", "e hand and computed", "f hand only", "i issue empty"}));

    // Listed by the club's par limit, though its own later limit shows no issue.
    selectCompetition(400);
    ASSERT_EQ(store->IB_QMaintEvents.rowCount(), 1);
    EXPECT_EQ(store->IB_QMaintEvents.value(0, "ISSUE").toInt(), 0);
}

TEST_F(LocalStoreTest, DayFilterIsABoundParameter)
{
    const int all = store->IB_QEquipment.rowCount();
    // Five competitions, two of them Sundays: 100 and 300.
    EXPECT_EQ(all, 5);
    st::DayFilter = "Sun";
    store->IB_QEquipment.invalidateSql();
    store->IB_QEquipment.refresh();
    EXPECT_EQ(store->IB_QEquipment.rowCount(), 2);
    for (int r = 0; r < store->IB_QEquipment.rowCount(); ++r)
        EXPECT_EQ(store->IB_QEquipment.value(r, "FIELDDAY").toString(), "Sun");
    // The filter reaches the query as a bound value, not in its text, so the quoted string below
    // is compared whole as one day name and matches nothing.
    EXPECT_FALSE(store->IB_QEquipment.preparedSql().contains("'Sun'"));

    st::DayFilter = "Sun' OR 'x'='x";
    store->IB_QEquipment.invalidateSql();
    store->IB_QEquipment.refresh();
    EXPECT_EQ(store->IB_QEquipment.rowCount(), 0);

    st::DayFilter.clear();
    store->IB_QEquipment.invalidateSql();
    store->IB_QEquipment.refresh();
    EXPECT_EQ(store->IB_QEquipment.rowCount(), all);
}

TEST_F(LocalStoreTest, RegisterNewestFirstWithLetterCounts)
{
    Dataset &q = store->IB_QEquipment;
    for (int r = 1; r < q.rowCount(); ++r)
        EXPECT_GE(q.value(r - 1, "FIELDDATE").toDateTime(), q.value(r, "FIELDDATE").toDateTime());
    selectCompetition(100);
    // Six gap and four late-swipe letters, as seeded for batch 100, whether sent or mailable or
    // not.
    EXPECT_EQ(q.value("LETTERCOUNT").toInt(), 6);
    EXPECT_EQ(q.value("LSLETTERCOUNT").toInt(), 4);
    QStringList shown;
    for (int c = 0; c < q.columnCount(); ++c)
        if (q.isColumnVisible(c))
            shown << q.columnTitle(c);
    EXPECT_EQ(shown, QStringList({"Date", "Day", "Description", "GAP", "LS"}));
    // The date in the program-wide short date format (the fixture's competitions start at 07:00).
    EXPECT_EQ(q.data(q.index(q.currentRow(), q.columnIndex("FIELDDATE"))).toString(),
              q.value("FIELDDATE").toDateTime().toString("dd.MM.yyyy HH:mm:ss"));
    EXPECT_TRUE(q.columnHint(q.columnIndex("DESCRIPTION")).contains("blue bar=gap statistics processed"));
}

// The counts are read in one pass over all competitions; each must still be
// its own competition's, zero (not empty) where it has none, also after an edit
// rereads the row.
TEST_F(LocalStoreTest, RegisterCountsArePerCompetition)
{
    // Competition 200 gets one round and one late-swipe letter, and commitAndRefresh rereads the
    // list so the checks see them.
    db->exec("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, TEEBLOCK) "
             "VALUES (200, CURRENT_DATE, 'E', 'MEMBER2', '1', :S, :F, 1)",
             {{"S", t("07:16")}, {"F", t("11:32")}});
    db->exec("INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, GOLFLINK, PLAYER, LETTERTYPE, PROCESSED) "
             "VALUES (200, 1003, '2', 'X', 1, 'N')");
    Dataset &q = store->IB_QEquipment;
    store->IB_TransactionEquipment.commitAndRefresh();
    // Each count is recounted straight from its table for the row's ID.
    const auto expected = [](const char *sql, qint64 id) {
        return db->scalar(QString::fromLatin1(sql), {{"ID", id}}).toLongLong();
    };
    const auto check = [&](int r) {
        const qint64 id = q.value(r, "ID").toLongLong();
        SCOPED_TRACE(id);
        for (const char *c : {"LETTERCOUNT", "LSLETTERCOUNT", "FCOUNT"})
            EXPECT_FALSE(q.value(r, c).isNull()) << c;
        EXPECT_EQ(q.value(r, "LETTERCOUNT").toLongLong(),
                  expected("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE BATCHID=:ID AND LETTERTYPE=0", id));
        EXPECT_EQ(q.value(r, "LSLETTERCOUNT").toLongLong(),
                  expected("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE BATCHID=:ID AND LETTERTYPE=1", id));
        EXPECT_EQ(q.value(r, "FCOUNT").toLongLong(), expected("SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID=:ID", id));
    };
    ASSERT_EQ(q.rowCount(), 5);
    for (int r = 0; r < q.rowCount(); ++r)
        check(r);
    selectCompetition(200);
    EXPECT_EQ(q.value("FCOUNT").toLongLong(), 1);
    EXPECT_EQ(q.value("LSLETTERCOUNT").toLongLong(), 1);

    // Editing and posting rereads the current row, whose counts must stay its own; the rollback
    // and the deletes afterwards restore the shared data.
    q.edit();
    q.setValue("COMMENTS", QStringLiteral("edited"));
    q.post();
    EXPECT_EQ(q.value("COMMENTS").toString(), "edited");
    check(q.currentRow());
    EXPECT_EQ(q.value("FCOUNT").toLongLong(), 1);
    store->IB_TransactionEquipment.rollbackAndRefresh();
    db->exec("DELETE FROM POPIMPORT WHERE BATCHID = 200");
    db->exec("DELETE FROM POPMEMBERLETTERS WHERE BATCHID = 200");
}

// Years of competitions: the list shows the newest at once and reads the
// older ones as they are wanted, each with its own counts, and a Save (or
// a competition found far down) leaves none out.
TEST_F(LocalStoreTest, ALongRegisterIsReadAsItIsWanted)
{
    // 150 extra competitions, IDs 10001 to 10150, dated 31 to 180 days back, so all stand after
    // the five seeded ones and 10150 is last; the Cleanup destructor removes them when the test
    // ends, even after a failed ASSERT.
    constexpr int older = 150;
    struct Cleanup
    {
        ~Cleanup()
        {
            db->exec("DELETE FROM POPIMPORT WHERE BATCHID > 10000");
            db->exec("DELETE FROM POPIMPORTBATCH WHERE ID > 10000");
        }
    } cleanup;
    for (int n = 1; n <= older; ++n) {
        const QDateTime when(QDate::currentDate().addDays(-30 - n), QTime(7, 0));
        db->exec("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE) VALUES (:ID, :D, :F)",
                 {{"ID", 10000 + n}, {"D", QString("Old %1").arg(n)}, {"F", when}});
    }
    // The oldest has two rounds.
    for (const char *player : {"MEMBER1", "MEMBER2"})
        db->exec("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, TEEBLOCK) "
                 "VALUES (:B, CURRENT_DATE, 'E', :P, '1', :S, :F, 1)",
                 {{"B", 10000 + older}, {"P", QString::fromLatin1(player)}, {"S", t("07:16")}, {"F", t("11:32")}});

    Dataset &q = store->IB_QEquipment;
    store->IB_TransactionEquipment.commitAndRefresh();
    // Fewer than all 155 rows are read at first, and more remain.
    EXPECT_LT(q.rowCount(), 5 + older);
    EXPECT_TRUE(q.hasMoreRows());

    // Locating the oldest reads up to the last row, index 154, and its two rounds are counted.
    selectCompetition(10000 + older);
    EXPECT_EQ(q.value("FCOUNT").toLongLong(), 2);
    EXPECT_EQ(q.currentRow(), 5 + older - 1);

    // A commit with refresh keeps the current competition.
    store->IB_TransactionEquipment.commitAndRefresh();
    EXPECT_EQ(q.value("ID").toLongLong(), 10000 + older);

    // A plain commit ends the transaction under the list's cursor.
    q.first();
    store->IB_TransactionEquipment.commitAndRefresh();
    ASSERT_TRUE(q.hasMoreRows());
    // After a plain commit all 155 rows are read; the last holds 2 rounds and the next-to-last 0,
    // a zero rather than an empty count.
    store->IB_TransactionEquipment.commit();
    EXPECT_EQ(q.rowCount(), 5 + older);
    EXPECT_EQ(q.value(q.rowCount() - 1, "FCOUNT").toLongLong(), 2);
    EXPECT_EQ(q.value(q.rowCount() - 2, "FCOUNT").toLongLong(), 0);
}

TEST_F(LocalStoreTest, LetterCountsSkipBlockedAndAddressless)
{
    // Of batch 100's letters only member 1's qualify, one unsent gap letter and two late-swipe
    // ones; the sent letter, blocked member 2, address-less members 3 and 4, and golflink 9
    // without a member are left out.
    EXPECT_EQ(store->GapEmailCount(), 1);
    EXPECT_EQ(store->LSEmailCount(), 2);
}

TEST_F(LocalStoreTest, ExpansionColumnsCarryTheSign)
{
    selectCompetition(500);
    Dataset &x = store->IB_QExpansionRate;
    ASSERT_EQ(x.rowCount(), 2);
    for (int r = 0; r < x.rowCount(); ++r) {
        const int block = x.value(r, "TEEBLOCK").toInt();
        SCOPED_TRACE(block);
        const int expand = x.value(r, "EXPAND").toInt();
        const int expansion = x.value(r, "EXPANSION").toInt();
        const double rate = x.value(r, "RATE").toDouble();
        // EXPAND carries the sign, +1 or -1, which the calculated columns apply to the unsigned
        // EXPANSION and RATE.
        EXPECT_EQ(x.value(r, "CALCEXPAND").toInt(), expand * expansion);
        EXPECT_NEAR(x.value(r, "CALCRATE").toDouble(), expand * rate, 0.005);
        if (block == 1) {
            // Last group 07:20, adjusted 04:35: 25 minutes past the par limit over 3 groups.
            EXPECT_EQ(expand, 1);
            EXPECT_EQ(x.value(r, "CALCEXPAND").toInt(), 25);
            EXPECT_NEAR(x.value(r, "CALCRATE").toDouble(), 8.33, 0.005);
        } else {
            // Last group 12:10, adjusted 03:50: 20 minutes inside the limit over 2 groups.
            EXPECT_EQ(expand, -1);
            EXPECT_EQ(x.value(r, "CALCEXPAND").toInt(), -20);
            EXPECT_NEAR(x.value(r, "CALCRATE").toDouble(), -10.0, 0.005);
        }
    }
}

TEST_F(LocalStoreTest, PlayersFollowTheGroup)
{
    // The round matches group "c computed" by tee and by its 07:16 start, and MEMBER1 is member
    // 1's link name, from which the email comes.
    db->exec("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, TEEBLOCK) "
             "VALUES (100, CURRENT_DATE, 'E', 'MEMBER1', 'c computed', :S, :F, 1)",
             {{"S", t("07:16")}, {"F", t("11:32")}});
    store->IB_TransactionEquipment.commitAndRefresh();
    selectCompetition(100);
    const int row = groupRow("c computed");
    ASSERT_GE(row, 0);
    store->IB_QMaintEvents.setCurrentRow(row);
    ASSERT_EQ(store->IB_QPlayingGroup.rowCount(), 1);
    EXPECT_EQ(store->IB_QPlayingGroup.value(0, "PLAYER").toString(), "MEMBER1");
    EXPECT_EQ(store->IB_QPlayingGroup.value(0, "EMAIL").toString(), "one@club.example");
    // Group d has no rounds, so selecting it empties the player list.
    store->IB_QMaintEvents.setCurrentRow(groupRow("d accepted"));
    EXPECT_EQ(store->IB_QPlayingGroup.rowCount(), 0);
}

TEST_F(LocalStoreTest, ClubSettingsRow)
{
    // The title is written first so the settings row read back carries it; customer 7 is the ID
    // the database was created with.
    db->exec("UPDATE CUSTID SET REPORTTITLE = 'Royal Test Golf Club' WHERE ID = 1");
    const tivra::data::ClubSettings club = store->ReadClubSettings();
    EXPECT_EQ(club.customerId, 7);
    EXPECT_EQ(club.teeStarts, 2);
    EXPECT_EQ(club.simulatedTeeBlocks, "N");
    EXPECT_EQ(club.reportTitle, "Royal Test Golf Club");
}

TEST_F(LocalStoreTest, ComputerNameIsTheMachinesHostName)
{
    // What the system calls this machine (as `hostname` prints it), at most 256 characters.
    char host[512] = {};
    // The zeroed buffer and the one byte held back keep the name terminated even if gethostname
    // truncates it.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const QString expected = QString::fromLocal8Bit(host).left(256);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(TdmLocalStore::GetComputerNetName(), expected);
}


// Two tees starting at the same times: the block's first and last tee times
// each have two groups. The largest adjusted round at each counts, as in the
// gap procedure and the expansion rates report.
class TwoTeeStoreTest : public ::testing::Test
{
protected:
    // Six groups in tee block 1, IDs 2001 to 2006, then the gap procedure fills EXPANSIONRATES for
    // batch 600, which the test compares with the list.
    static void SetUpTestSuite()
    {
        db = new ClubDatabase(7);
        db->exec("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE) VALUES (600, 'Two tees', :F)",
                 {{"F", pastDay(6)}});
        db->exec("UPDATE POPIMPORTBATCH SET STROKE = 'N' WHERE ID = 600");
        int id = 2000;
        const auto group = [&](const char *tee, const char *start, const char *round) {
            db->exec("INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, "
                     "GROUPGAP, ISSUE, TEEBLOCK, IGNORE) VALUES (:ID, 600, :T, :S, :S, :R, 0, 0, 1, 'N')",
                     {{"ID", ++id}, {"T", QString::fromLatin1(tee)}, {"S", t(start)}, {"R", t(round)}});
        };
        // The second tee's groups come first by ID, the first tee's first by name:
        // at 07:00 the first tee has the larger round, at 07:20 the second.
        group("B Tee", "07:00", "03:50");
        group("B Tee", "07:10", "04:30");
        group("B Tee", "07:20", "04:50");
        group("A Tee", "07:00", "04:00");
        group("A Tee", "07:10", "04:10");
        group("A Tee", "07:20", "04:05");
        db->exec("EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(600)");
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static ClubDatabase *db;
    tivra::test::ScriptedPresenter presenter;
    tivra::app::ProgramStoreEnvironment env;
};

ClubDatabase *TwoTeeStoreTest::db = nullptr;

TEST_F(TwoTeeStoreTest, SharedListsOpenAndTheLargestRoundCounts)
{
    st::DayFilter.clear();
    st::IssuesOnly = false;
    TdmLocalStore store(env);
    db->configure(store.IB_Connection1);
    store.ConnectMain();
    ASSERT_NO_THROW(store.OpenDatasets());
    ASSERT_TRUE(store.IB_QEquipment.locate({qint64(600)}));

    Dataset &g = store.IB_QMaintEvents;
    ASSERT_EQ(g.rowCount(), 6);
    // Selecting the last group must still leave the player list open.
    g.setCurrentRow(g.rowCount() - 1);
    EXPECT_TRUE(store.IB_QPlayingGroup.isOpen());

    Dataset &x = store.IB_QExpansionRate;
    // All six groups share one block, so there is one expansion row, labelled A Tee.
    ASSERT_EQ(x.rowCount(), 1);
    EXPECT_EQ(x.value(0, "GROUPTEE").toString(), "A Tee");
    // Less the gap adjust of 5: at 07:00 A Tee's 04:00 (B Tee 03:50), at 07:20
    // B Tee's 04:50 (A Tee 04:05); against the par limit of 04:10, 35 minutes
    // over six groups, 5.83.
    EXPECT_EQ(x.value(0, "ADJUSTEDROUND1").toTime().toString("HH:mm"), "03:55");
    EXPECT_EQ(x.value(0, "ADJUSTEDROUND2").toTime().toString("HH:mm"), "04:45");
    EXPECT_EQ(x.value(0, "CALCEXPAND").toInt(), 35);
    EXPECT_EQ(x.value(0, "TEECOUNT").toInt(), 6);
    // 35 / 6 is 5.8333, so the rate is held rounded to two places for this exact comparison.
    EXPECT_DOUBLE_EQ(x.value(0, "CALCRATE").toDouble(), 5.83);

    // The stored rate of the gap procedure took the same group.
    const QVariant stored1 = db->scalar("SELECT ADJUSTEDROUND1 FROM EXPANSIONRATES WHERE BATCHID = 600");
    const QVariant stored2 = db->scalar("SELECT ADJUSTEDROUND2 FROM EXPANSIONRATES WHERE BATCHID = 600");
    EXPECT_EQ(stored1.toTime(), x.value(0, "ADJUSTEDROUND1").toTime());
    EXPECT_EQ(stored2.toTime(), x.value(0, "ADJUSTEDROUND2").toTime());
    EXPECT_EQ(db->scalar("SELECT EXPANSION FROM EXPANSIONRATES WHERE BATCHID = 600").toInt(),
              x.value(0, "CALCEXPAND").toInt());
    EXPECT_NEAR(db->scalar("SELECT EXPRATE FROM EXPANSIONRATES WHERE BATCHID = 600").toDouble(),
                x.value(0, "CALCRATE").toDouble(), 0.005);
}

// The register: newest date first, and competitions of one date in a fixed
// order, the latest competition (highest ID) first, whatever order the
// engine stored them in; so also after a refresh and in either direction of
// the date column's order.
TEST(RegisterOrder, CompetitionsOfOneDateStandByIdDescending)
{
    // At the middle date four competitions, IDs 10, 20, 40 and 50, must come out as 50, 40, 20, 10
    // whatever their storage order.
    ClubDatabase db(7);
    const QDateTime newest = pastDay(6), middle = pastDay(6, 2), oldest = pastDay(6, 3);
    const auto batch = [&](int id, const QDateTime &when) {
        db.exec("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE) VALUES (:ID, :D, :F)",
                {{"ID", id}, {"D", QString("Competition %1").arg(id)}, {"F", when}});
    };
    // Stored out of ID order; 20 deleted and imported again stands last in store.
    batch(20, middle);
    batch(50, middle);
    batch(10, middle);
    batch(70, oldest);
    batch(40, middle);
    batch(5, newest);
    db.exec("DELETE FROM POPIMPORTBATCH WHERE ID = 20");
    batch(20, middle);

    st::DayFilter.clear();
    st::IssuesOnly = false;
    tivra::test::ScriptedPresenter presenter;
    tivra::app::ProgramStoreEnvironment env;
    TdmLocalStore store(env);
    db.configure(store.IB_Connection1);
    store.ConnectMain();
    ASSERT_NO_THROW(store.OpenDatasets());
    Dataset &q = store.IB_QEquipment;
    const auto ids = [&q] {
        QList<qint64> out;
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.value(r, "ID").toLongLong();
        return out;
    };
    // Newest date first: 5, then the middle date's four by descending ID, then 70.
    const QList<qint64> newestFirst{5, 50, 40, 20, 10, 70};
    EXPECT_EQ(ids(), newestFirst);
    q.refresh();
    EXPECT_EQ(ids(), newestFirst) << "after a refresh";

    // The date column's title switches the direction; one date keeps its order.
    tivra::ui::TvexoGrid grid;
    grid.setModel(&q);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.horizontalHeader();
    const int date = q.columnIndex("FIELDDATE");
    // The click lands 10 pixels into the date column's title at half the header's height.
    const QPoint title(header->sectionViewportPosition(date) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ascending puts 70 first and 5 last, yet the middle date's competitions keep descending IDs.
    EXPECT_EQ(ids(), QList<qint64>({70, 50, 40, 20, 10, 5})) << "oldest date first";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(ids(), newestFirst);
}

} // namespace
