// The player history's lists and operations on a real database: a small
// fixture whose expected values are worked out by hand, links caught by a
// recording opener, the toggle read back through a second connection.
#include "data/SchemaTestSupport.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "followup/history/PlayerHistoryService.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <memory>

using namespace tivra;
using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::followup::PlayerHistoryService;

namespace {

// Converts a UTF-8 literal to QString, so that non-ASCII test text such as the curly quotes and
// euro sign in the encoding test reaches the database as those characters.
QString L(const char *s) { return QString::fromUtf8(s); }

// Each test gets its own freshly built database with one club row set to known limits, plus a
// second connection, reader, through which the tests check what the service's operations left in
// the database.
class PlayerHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>(QStringLiteral("history.fdb"));
        buildSchema(*db);
        // Club: no adjustment, trigger 10 minutes, par 4:00, stroke 4:30.
        exec(c(), "UPDATE CUSTID SET GAPADJUST=0, GAPTRIGGER=10, PARLIMIT='04:00:00', STROKELIMIT='04:30:00', "
                  "DAYSCYCLE=30 WHERE ID=1");
        // This is a separate connection from the one the service works on, so a value read through
        // it shows what reached the database rather than what the service's own transaction sees.
        reader = db->newConnection();
        reader->connect();
    }
    // Objects are released in dependency order. The service, master list and statement go before
    // the transactions they use, any transaction still active is rolled back before it is
    // destroyed, and the database goes last, after the reader disconnects.
    void TearDown() override
    {
        service.reset();
        masterList.reset();
        cursor.reset();
        // Both pointers are null in a test that never called openFor, and the manager test has
        // already released them, hence the null check.
        for (auto *t : {work.get(), masterTx.get()})
            if (t && t->isActive())
                t->rollback();
        work.reset();
        masterTx.reset();
        reader->disconnect();
        reader.reset();
        db.reset();
    }

    data::Connection &c() { return db->connection(); }

    // Inserts a competition with its own stroke flag, its own par limit (3:00 by default) and a
    // stroke limit of 3:00. It returns the new ID as MAX(ID), which relies on IDs rising and on no
    // other insert coming in between.
    qint64 competition(const QDate &date, const char *description, const char *stroke = "N",
                       const char *ownPar = "03:00:00")
    {
        exec(c(), "INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE, STROKE, PARLIMIT, STROKELIMIT) VALUES "
                  "(:D, :F, :S, :P, '03:00:00')",
             {{"D", L(description)}, {"F", QDateTime(date, QTime(0, 0))}, {"S", L(stroke)}, {"P", L(ownPar)}});
        return scalar(c(), "SELECT MAX(ID) FROM POPIMPORTBATCH").toLongLong();
    }
    // Adds one tee group of a batch. The start is bound twice, so GROUPFINISH equals GROUPSTART;
    // issue and block default to 0 and 1.
    void group(qint64 batch, const char *tee, const char *start, const char *round, int gap,
               const QVariant &issue = 0, int block = 1)
    {
        exec(c(), "INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, GROUPGAP, "
                  "ISSUE, TEEBLOCK) VALUES (:B, :T, :S, :S, :R, :G, :I, :K)",
             {{"B", batch}, {"T", L(tee)}, {"S", L(start)}, {"R", L(round)}, {"G", gap}, {"I", issue},
              {"K", block}});
    }
    // Adds a player's round row. TEEBLOCK is always 1, the same as group's default block, and the
    // tee and start name the group the row belongs to. The finish time decides the order in the
    // group test.
    void played(qint64 batch, const QDate &date, const char *event, const char *player, const char *tee,
                const char *start, const char *finish = "11:00:00")
    {
        exec(c(), "INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, TEEBLOCK) "
                  "VALUES (:B, :D, :E, :P, :T, :S, :F, 1)",
             {{"B", batch}, {"D", date}, {"E", L(event)}, {"P", L(player)}, {"T", L(tee)}, {"S", L(start)},
              {"F", L(finish)}});
    }
    // LINKNAME is built as "LAST, FIRST", and MEMBERNO is bound to the same value as GOLFLINK,
    // which is why the group test expects both columns to hold the same numbers. block is a
    // QVariant so that a test can pass a null flag.
    qint64 member(const char *first, const char *last, const char *golflink, const char *email,
                  const QVariant &block = L("N"))
    {
        exec(c(), "INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, EMAIL, EMAILBLOCK, MEMBERNO) "
                  "VALUES (:F, :L, :N, :G, :E, :B, :G)",
             {{"F", L(first)}, {"L", L(last)}, {"N", L(last) + ", " + L(first)}, {"G", L(golflink)},
              {"E", L(email)}, {"B", block}});
        return scalar(c(), "SELECT MAX(ID) FROM MEMBERSIMPORT").toLongLong();
    }
    // Adds a letter for a golf link in a batch. As the first test's counts show, type 0 letters
    // count in GAPLETTERCOUNT and type 1 letters in LSLETTERCOUNT, and they are tied to the member
    // by golf link even though PLAYER is only 'x'.
    void letter(qint64 batch, const char *golflink, int type)
    {
        exec(c(), "INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, LETTERTYPE, "
                  "PROCESSED, RCDCREATE) VALUES (:B, 0, 1, 12, :G, 'x', :T, 'N', CURRENT_TIMESTAMP)",
             {{"B", batch}, {"G", L(golflink)}, {"T", type}});
    }

    // The history follows a list of LINKNAMEs, as from the administration window.
    // `as` is the connection the window works on; `readOnlyRole` as for "MANAGER".
    void openFor(const char *linkName, data::Connection *as = nullptr, bool readOnlyRole = false)
    {
        data::Connection &on = as ? *as : c();
        // Two transactions run on one connection: work carries the service's statement and its
        // writes, while masterTx keeps the master list open on its own.
        work = std::make_unique<data::Transaction>(on, data::Transaction::Isolation::ReadCommitted);
        masterTx = std::make_unique<data::Transaction>(on, data::Transaction::Isolation::ReadCommitted);
        cursor = std::make_unique<data::Statement>(*work);
        masterList = std::make_unique<data::Dataset>();
        masterList->setTransaction(masterTx.get());
        // The master list is a single row whose LINKNAME is the given name, so the service follows
        // exactly that name.
        masterList->setSql(QStringLiteral("SELECT CAST(:N AS VARCHAR(100)) LINKNAME FROM RDB$DATABASE"));
        masterList->setParam(QStringLiteral("N"), L(linkName));
        masterTx->start();
        masterList->open();
        // readOnlyRole is handed to the service here; the manager test reads it back through
        // transaction().isReadOnly().
        service = std::make_unique<PlayerHistoryService>(*cursor, *work, readOnlyRole);
        service->setMaster(masterList.get(), QStringLiteral("LINKNAME"));
        // The opener stores each URL in fully encoded form and reports success, so tests compare
        // the exact link text and nothing is launched.
        service->setUrlOpener([this](const QUrl &u) {
            opened.push_back(u.toString(QUrl::FullyEncoded));
            return true;
        });
        // Counts save calls, which lets the toggle test check that each toggle saves exactly once.
        service->setSave([this] { ++saves; });
        // Data is opened only after the master, opener and save hook are in place.
        service->openData();
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<data::Connection> reader;
    std::unique_ptr<data::Transaction> work, masterTx;
    std::unique_ptr<data::Statement> cursor;
    std::unique_ptr<data::Dataset> masterList;
    std::unique_ptr<PlayerHistoryService> service;
    std::vector<QString> opened;
    int saves = 0;
};

// Collects one column's values as strings, in current row order. A null value becomes an empty
// string, which the expectations for the visitor's GOLFLINK and EMAIL rely on.
QStringList column(data::Dataset &d, const char *name)
{
    QStringList values;
    for (int r = 0; r < d.rowCount(); ++r)
        values << d.value(r, QString::fromLatin1(name)).toString();
    return values;
}

// Five dates one week apart. The rounds list is newest first, so the round on d5 is row 0.
const QDate d1(2026, 3, 1), d2(2026, 3, 8), d3(2026, 3, 15), d4(2026, 3, 22), d5(2026, 3, 29);

TEST_F(PlayerHistoryTest, RoundsNewestFirstWithTheClubsIssueRuleAndLetterCounts)
{
    member("JOHN", "SMITH", "111", "john@example.org");
    // Each round below by hand, club limits par 4:00 / stroke 4:30, trigger 10:
    struct Round { const char *event, *stroke, *round; int gap; QVariant issue; int expected; };
    // expected is the ISSUE the list should show. It differs from the stored issue in the second
    // round (0 stored, -1 shown) and in the fourth (1 stored, 0 shown).
    const Round rounds[] = {
        {"Par under the club's limit, over its own", "N", "03:30:00", 12, 0, 0},
        {"Par over the club's limit", "N", "04:10:00", 12, 0, -1},
        {"Stroke over par but under stroke limit", "Y", "04:10:00", 12, 0, 0},
        {"Stroke over stroke limit, issue accepted", "Y", "04:40:00", 12, 1, 0},
        {"Hand-set issue without a breach", "N", "03:00:00", 5, -1, -1},
    };
    const QDate dates[] = {d1, d2, d3, d4, d5};
    QList<qint64> batches;
    // Each round gets its own competition dated dates[i], one group at 1st Tee 08:00 with the
    // case's round time, gap and issue, and the player's row in that group.
    for (int i = 0; i < 5; ++i) {
        const qint64 b = competition(dates[i], rounds[i].event, rounds[i].stroke);
        batches << b;
        group(b, "1st Tee", "08:00:00", rounds[i].round, rounds[i].gap, rounds[i].issue);
        played(b, dates[i], rounds[i].event, "Smith, John", "1st Tee", "08:00:00");
    }
    // Another player's round, and a non-member's round under a different name.
    played(batches[0], d1, "x", "Jones, Ann", "1st Tee", "08:00:00");
    // batches[1] gets two type 0 letters and one type 1 letter for 111. The letter in batches[2]
    // is for golf link 999 and must not count towards this player.
    letter(batches[1], "111", 0);
    letter(batches[1], "111", 0);
    letter(batches[1], "111", 1);
    letter(batches[2], "999", 0);

    // The rounds are stored as "Smith, John", so this name in capitals must still match them.
    openFor("SMITH, JOHN"); // the name in another case
    data::Dataset &r = service->rounds();
    ASSERT_EQ(r.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        // Because the list is newest first, row 0 holds rounds[4] and row 4 holds rounds[0].
        const Round &want = rounds[4 - row];
        SCOPED_TRACE(want.event);
        EXPECT_EQ(r.value(row, "DESCRIPTION").toString(), L(want.event));
        EXPECT_EQ(r.value(row, "EVENTDATE").toDate(), dates[4 - row]);
        EXPECT_EQ(r.value(row, "ISSUE").toInt(), want.expected);
        // The stored "08:00:00" is shown as a twelve-hour clock time.
        EXPECT_EQ(r.value(row, "GROUPSTART").toString(), "08:00 AM");
        EXPECT_EQ(r.value(row, "GOLFLINK").toString(), "111");
    }
    // batches[1] is dated d2, the fourth newest, so its counts sit at index 3: its two type 0
    // letters give 2, and its single type 1 letter gives 1.
    EXPECT_EQ(column(r, "GAPLETTERCOUNT"), QStringList({"0", "0", "0", "2", "0"}));
    EXPECT_EQ(column(r, "LSLETTERCOUNT"), QStringList({"0", "0", "0", "1", "0"}));

    // Both prints are of the round's member.
    QStringList printed;
    // record returns a print callback that logs "kind:golflink:first:last". The inner lambda
    // copies what and refers to printed, which outlives both calls.
    const auto record = [&printed](const char *what) {
        return [&printed, what](const QString &g, const QString &f, const QString &l) {
            printed << QString::fromLatin1(what) + ":" + g + ":" + f + ":" + l;
        };
    };
    service->setPrints(record("history"), record("partners"));
    service->printHistory();
    service->printPartners();
    // Both callbacks receive the round's member, golf link 111 with JOHN and SMITH, regardless of
    // which print ran.
    EXPECT_EQ(printed, QStringList({"history:111:JOHN:SMITH", "partners:111:JOHN:SMITH"}));

    // A name that is nobody's member: no rounds.
    played(batches[0], d1, "x", "Visitor, Vic", "1st Tee", "08:00:00");
    // The old service is released first because openFor replaces the transactions and statement it
    // works with.
    service.reset();
    openFor("Visitor, Vic");
    EXPECT_EQ(service->rounds().rowCount(), 0);
    EXPECT_EQ(service->group().rowCount(), 0);
    // Its prints run with an empty golf link (empty reports).
    printed.clear();
    service->setPrints(record("history"), record("partners"));
    service->printHistory();
    // With no member, the golf link, first name and last name are all empty strings, leaving only
    // the separators.
    EXPECT_EQ(printed, QStringList({"history:::"}));
}

// Round files name players "ADAMS, Lucy", the members' link names are in
// capitals: the group finds its members without regard to case, and still
// lists a player who is nobody's member.
TEST_F(PlayerHistoryTest, GroupIsTheRoundsOwnTeeAndStartWithMembersMatchedWithoutCase)
{
    member("JOHN", "SMITH", "111", "john@example.org");
    member("ANN", "JONES", "222", "");
    const qint64 brown = member("TOM", "BROWN", "333", "tom@example.org");
    const qint64 adams = member("LUCY", "ADAMS", "444", "lucy@example.org");
    // ADAMS is marked deleted, yet below it still appears in the group with golf link 444.
    exec(c(), "UPDATE MEMBERSIMPORT SET DELETED='Y' WHERE ID=:ID", {{"ID", adams}});
    const qint64 b = competition(d1, "Medal. Round one");
    // Two groups start at 08:00 in the same batch. Only the 1st Tee group is the round's, so
    // OTHER, TEE on the 10th Tee must not appear.
    group(b, "1st Tee", "08:00:00", "04:00:00", 0);
    group(b, "10th Tee", "08:00:00", "04:00:00", 0);
    // The finish times give the expected group order: brown at 11:59, SMITH at 12:00, JONES at
    // 12:01, ADAMS at 12:02 and Visitor at 12:03.
    played(b, d1, "Medal. Round one", "SMITH, JOHN", "1st Tee", "08:00:00", "12:00:00");
    played(b, d1, "Medal. Round one", "JONES, ANN", "1st Tee", "08:00:00", "12:01:00");
    played(b, d1, "Medal. Round one", "brown, tom", "1st Tee", "08:00:00", "11:59:00");
    played(b, d1, "Medal. Round one", "ADAMS, Lucy", "1st Tee", "08:00:00", "12:02:00");
    played(b, d1, "Medal. Round one", "Visitor, Vic", "1st Tee", "08:00:00", "12:03:00");
    played(b, d1, "Medal. Round one", "OTHER, TEE", "10th Tee", "08:00:00");
    // One type 0 letter for BROWN and one type 1 letter for ADAMS, both in this batch, produce the
    // two letter count columns checked below.
    letter(b, "333", 0);
    letter(b, "444", 1);

    openFor("SMITH, JOHN");
    data::Dataset &g = service->group();
    EXPECT_EQ(column(g, "PLAYER"),
              QStringList({"brown, tom", "SMITH, JOHN", "JONES, ANN", "ADAMS, Lucy", "Visitor, Vic"}));
    // The lower-case "brown, tom" and the mixed-case "ADAMS, Lucy" still get their members' links;
    // Visitor gets empty strings.
    EXPECT_EQ(column(g, "GOLFLINK"), QStringList({"333", "111", "222", "444", ""}));
    EXPECT_EQ(column(g, "EMAIL"),
              QStringList({"tom@example.org", "john@example.org", "", "lucy@example.org", ""}));
    EXPECT_EQ(column(g, "MEMBERNO"), QStringList({"333", "111", "222", "444", ""}));
    EXPECT_EQ(column(g, "GAPLETTERCOUNT"), QStringList({"1", "0", "0", "0", "0"}));
    EXPECT_EQ(column(g, "LSLETTERCOUNT"), QStringList({"0", "0", "0", "1", "0"}));

    // Links: every player in grid order, the empty addresses kept; the
    // group is left on its last row.
    service->emailGroup();
    ASSERT_EQ(opened.size(), 1u);
    // The addresses are joined by ';' in grid order: JONES's empty address shows as ";;" and
    // Visitor's as the trailing ';'. The subject is "RE: ", the description, a middle part taken
    // from the link itself between the first two encoded ", " separators, and the tee time, so
    // only the middle part is left unchecked.
    EXPECT_EQ(opened[0], "mailto:tom@example.org;john@example.org;;lucy@example.org;?subject=RE%3A%20Medal.%20Round%20one%2C%20"
                         + QString(opened[0]).section("%2C%20", 1, 1) + "%2C%20TeeTime%3A%2008%3A00%20AM");
    EXPECT_EQ(g.currentRow(), 4);
    // The group's current row is now Visitor, yet the link goes to john's address, the player this
    // history is for.
    service->emailPlayer();
    EXPECT_TRUE(opened[1].startsWith("mailto:john@example.org?subject=RE%3A%20Medal"));

    // The block of a player named in another case reaches the member.
    g.setCurrentRow(0);
    service->toggleEmailBlock();
    // Read through the reader: BROWN's member row now holds Y, although the group row names the
    // player in lower case.
    EXPECT_EQ(scalar(*reader, "SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", brown}}).toString(), "Y");
    // The group row shows the new flag without being reopened.
    EXPECT_EQ(g.value(0, "EMAILBLOCK").toString(), "Y");
    g.setCurrentRow(3);
    // Row 3 is ADAMS, whose member row is marked deleted; the toggle still reaches it.
    service->toggleEmailBlock();
    EXPECT_EQ(scalar(*reader, "SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", adams}}).toString(), "Y");
}

TEST_F(PlayerHistoryTest, LinksEncodeWhatTheDescriptionHolds)
{
    member("JOHN", "SMITH", "111", "john@example.org");
    struct Case { const char *description; const char *encoded; };
    // Each description holds characters that would otherwise start a new header, query or
    // fragment, or a double blank that must stay two blanks.
    const Case cases[] = {
        {"A&cc=x@evil.example", "A%26cc%3Dx%40evil.example"},
        {"What? Who#1", "What%3F%20Who%231"},
        {"Two  blanks", "Two%20%20blanks"},
        // Windows text of the database goes out as the UTF-8 a mailto link is.
        {"O\u2019Brien\u2019s Cup \u2013 \u20ac5", "O%E2%80%99Brien%E2%80%99s%20Cup%20%E2%80%93%20%E2%82%AC5"},
    };
    // One competition per day, so the newest-first rounds list holds the cases in reverse order.
    QDate day = d1;
    for (const Case &k : cases) {
        const qint64 b = competition(day, k.description);
        group(b, "1st Tee", "08:00:00", "04:00:00", 0);
        played(b, day, k.description, "SMITH, JOHN", "1st Tee", "08:00:00");
        day = day.addDays(1);
    }
    openFor("SMITH, JOHN");
    const int last = int(std::size(cases)) - 1;
    // Row row therefore holds cases[last - row]; row 3 is the first case.
    for (int row = last; row >= 0; --row) {
        service->rounds().setCurrentRow(row);
        const Case &k = cases[last - row];
        SCOPED_TRACE(k.description);
        const QString link = service->emailPlayerLink().toString(QUrl::FullyEncoded);
        EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:john@example.org?subject=RE%3A%20") + L(k.encoded)))
            << link.toStdString();
        // Only the '?' before the subject may appear unencoded, and no '&' or '#' may appear at
        // all, so a description can neither add a header nor cut the link short.
        EXPECT_EQ(link.count('?'), 1);
        EXPECT_FALSE(link.contains('&'));
        EXPECT_FALSE(link.contains('#'));
    }
}

TEST_F(PlayerHistoryTest, ToggleEmailBlockFlipsNToYAndEverythingElseToN)
{
    const qint64 b = competition(d1, "Medal");
    group(b, "1st Tee", "08:00:00", "04:00:00", 0);
    struct Case { const char *player; QVariant block; const char *after; };
    // The player's name carries its starting flag, and after is the expected result: N becomes Y,
    // while Y and null both become N.
    const Case cases[] = {
        {"A, N", L("N"), "Y"}, {"B, Y", L("Y"), "N"}, {"C, NULL", QVariant(), "N"}
    }; // an empty flag is refused by the column's domain
    QList<qint64> ids;
    for (const Case &k : cases) {
        // "A, N" splits into first name "N" and last name "A", so member builds the LINKNAME "A,
        // N", the same as the round's player.
        const QString first = L(k.player).section(", ", 1), last = L(k.player).section(", ", 0, 0);
        // All three members share golf link "1". The QByteArray from toLatin1 lives until the end
        // of the full expression, which is long enough for member's const char* parameters.
        ids << member(first.toLatin1(), last.toLatin1(), "1", "", k.block);
        played(b, d1, "Medal", k.player, "1st Tee", "08:00:00", "10:00:00");
    }
    played(b, d1, "Medal", "NOBODY, X", "1st Tee", "08:00:00", "10:00:00");
    openFor("A, N");
    data::Dataset &g = service->group();
    // Three member players plus NOBODY.
    ASSERT_EQ(g.rowCount(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].player);
        // Rows are found by PLAYER because this test does not fix the group order.
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, "PLAYER").toString() == L(cases[i].player))
                g.setCurrentRow(r);
        service->toggleEmailBlock();
        EXPECT_EQ(scalar(*reader, "SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", ids[i]}}).toString(),
                  L(cases[i].after));
        EXPECT_EQ(g.value("EMAILBLOCK").toString(), L(cases[i].after));
    }
    // A player without a member row: nothing changes, yet it saves.
    for (int r = 0; r < g.rowCount(); ++r)
        if (g.value(r, "PLAYER").toString() == "NOBODY, X")
            g.setCurrentRow(r);
    const int before = saves;
    // NOBODY has no member row, so no flag is written, but save is still called.
    service->toggleEmailBlock();
    EXPECT_EQ(saves, before + 1);
    // Three toggles on members plus this one give four saves.
    EXPECT_EQ(saves, 4);
}

TEST_F(PlayerHistoryTest, ManagersToggleIsRefusedByTheDatabase)
{
    const qint64 b = competition(d1, "Medal");
    group(b, "1st Tee", "08:00:00", "04:00:00", 0);
    const qint64 id = member("JOHN", "SMITH", "111", "john@example.org");
    played(b, d1, "Medal", "SMITH, JOHN", "1st Tee", "08:00:00");
    // A user holding the role; SYSDBA would not be given it.
    exec(c(), "GRANT MANAGER TO \"0P0BOSS\"");
    std::unique_ptr<data::Connection> manager = db->newConnection();
    manager->setUserName(QStringLiteral("0P0BOSS"));
    manager->setRole(QStringLiteral("MANAGER"));
    // The user name and role must be set before connect.
    manager->connect();
    openFor("SMITH, JOHN", manager.get(), true);
    // readOnlyRole makes the service's transaction read-only.
    EXPECT_TRUE(service->transaction().isReadOnly());
    data::Dataset &g = service->group();
    ASSERT_EQ(g.rowCount(), 1);
    // The error goes to the caller (the window's error handler reports it);
    // nothing is saved and the flag stays.
    QString refusal;
    try {
        // The refused write surfaces as FbError. If nothing is thrown, refusal stays empty and the
        // next check fails.
        service->toggleEmailBlock();
    } catch (const data::FbError &e) {
        refusal = e.message();
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("no permission"), Qt::CaseInsensitive)) << refusal.toStdString();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(scalar(*reader, "SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", id}}).toString(), "N");
    // Everything built on manager, a local connection, is released here in TearDown's order so
    // that manager can disconnect after it; TearDown then finds these pointers null.
    service.reset();
    masterList.reset();
    cursor.reset();
    for (auto *t : {work.get(), masterTx.get()})
        if (t->isActive())
            t->rollback();
    work.reset();
    masterTx.reset();
    manager->disconnect();
}

} // namespace
