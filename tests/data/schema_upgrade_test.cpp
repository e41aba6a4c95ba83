// The schema version check: which steps are offered, their boxes, refusals
// and failures, and that every older version ends where a new database does.
#include "SchemaTestSupport.h"

#include "data/fb/FbError.h"
#include "data/schema/UpgradePrompter.h"
#include "data/schema/VersionCheck.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::data::VersionCheck;

namespace {

// Records every box it is shown instead of drawing it, and answers Cancel only for the step equal
// to refuseAt; with the default of 0 every box is confirmed, since the captions the tests expect
// carry step numbers from 1 up.
class RecordingPrompter : public tivra::data::UpgradePrompter
{
public:
    int refuseAt = 0;  // the step whose box is answered Cancel
    QList<int> offered;
    // Each entry keeps a whole box as one list, so a test can compare caption and lines in a
    // single EXPECT_EQ.
    QList<QStringList> boxes;  // caption followed by the lines
    QStringList errors;
    QStringList connectionFailures;

    bool confirmStep(const QString &caption, const QStringList &lines) override
    {
        // The step is the caption's last space-separated word: "Database Version 9" gives 9; a
        // caption not ending in a number gives 0 from toInt.
        const int step = caption.section(' ', -1).toInt();
        offered << step;
        boxes << (QStringList{caption} + lines);
        return step != refuseAt;
    }
    void showUpgradeError(const QString &caption, const QStringList &lines) override
    {
        // Caption and lines are appended flat, so one error box shows in the tests as three
        // strings in a row.
        errors << caption << lines;
    }
    void showConnectionFailure(const QStringList &lines) override { connectionFailures << lines; }
};

// Both ends are included: range(3, 12) gives the ten values 3 to 12, and a from above to gives an
// empty list.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// VersionCheck::run leaves the connection closed, so it is opened again here; a NULL DBVERSION in
// row 1 is reported as 0.
int version(TestDatabase &db)
{
    auto &c = db.connection();
    if (!c.isConnected())
        c.connect();
    const QVariant v = scalar(c, "SELECT DBVERSION FROM CUSTID WHERE ID=1");
    return v.isNull() ? 0 : v.toInt();
}

// What the engine keeps of the schema: sources of the procedures, views and
// triggers, and the columns of every table in stored order.
QMap<QString, QString> schemaOf(tivra::data::Connection &c)
{
    // Each key carries a letter for its kind, so a procedure and a table of one name stay apart,
    // and QMap keeps keys sorted, so two snapshots compare in order.
    QMap<QString, QString> out;
    // Only user objects count: a system flag of NULL or 0.
    for (const auto &r : rows(c, "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        out["P " + r.value(0).toString()] = r.value(1).toString();
    for (const auto &r : rows(c, "SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        out["F " + r.value(0).toString()] = r.value(1).toString();
    for (const auto &r : rows(c, "SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        out["T " + r.value(0).toString()] = r.value(1).toString();
    // A relation's value is its view source, empty for a table, then '|' and its fields as
    // "NAME:POSITION:TYPE", ordered by stored position.
    for (const auto &r : rows(c, "SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$VIEW_SOURCE, "
                                 // Generated domain names differ from one database to the next: their
                                 // types count instead.
                                 "(SELECT LIST(TRIM(F.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_POSITION || ':' || "
                                 "CASE WHEN F.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN (SELECT "
                                 "FL.RDB$FIELD_TYPE || '/' || COALESCE(FL.RDB$FIELD_LENGTH, 0) || '/' || "
                                 "COALESCE(FL.RDB$FIELD_SCALE, 0) FROM RDB$FIELDS FL WHERE FL.RDB$FIELD_NAME = "
                                 "F.RDB$FIELD_SOURCE) ELSE TRIM(F.RDB$FIELD_SOURCE) END, ',') FROM (SELECT * FROM "
                                 "RDB$RELATION_FIELDS ORDER BY RDB$FIELD_POSITION) F "
                                 "WHERE F.RDB$RELATION_NAME = R.RDB$RELATION_NAME) "
                                 "FROM RDB$RELATIONS R WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"))
        out["R " + r.value(0).toString()] = r.value(1).toString() + "|" + r.value(2).toString();
    // An index becomes "RELATION(SEGMENTS)EXPRESSION"; names starting with RDB$ are left out, so
    // only indices named in the schema are compared.
    for (const auto &r : rows(c, "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), (SELECT LIST(TRIM("
                                 "S.RDB$FIELD_NAME)) FROM (SELECT * FROM RDB$INDEX_SEGMENTS ORDER BY "
                                 "RDB$FIELD_POSITION) S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME), "
                                 // An expression index has no segments: its expression counts.
                                 "TRIM(I.RDB$EXPRESSION_SOURCE) FROM RDB$INDICES I "
                                 "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH "
                                 "'RDB$'"))
        out["I " + r.value(0).toString()] =
            r.value(1).toString() + "(" + r.value(2).toString() + ")" + r.value(3).toString();
    // An exception is compared by its message text.
    for (const auto &r : rows(c, "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        out["E " + r.value(0).toString()] = r.value(1).toString();
    // Who may run each procedure.
    for (const auto &r : rows(c, "SELECT TRIM(P.RDB$PROCEDURE_NAME), (SELECT LIST(G.X, ' ') FROM (SELECT DISTINCT "
                                 "TRIM(U.RDB$USER) || ':' || U.RDB$USER_TYPE X FROM RDB$USER_PRIVILEGES U WHERE "
                                 "U.RDB$RELATION_NAME = P.RDB$PROCEDURE_NAME AND U.RDB$OBJECT_TYPE = 5 AND "
                                 "U.RDB$PRIVILEGE = 'X' ORDER BY 1) G) FROM RDB$PROCEDURES P "
                                 "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"))
        out["X " + r.value(0).toString()] = r.value(1).toString();
    return out;
}

// Key lists are compared first, so an extra or missing object shows by name; a key missing from
// got then compares as an empty string against the wanted value.
void expectSameSchema(const QMap<QString, QString> &got, const QMap<QString, QString> &want)
{
    EXPECT_EQ(got.keys(), want.keys());
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
}

// Two tees from 07:00, one block of four groups; adjusted rounds (less 5
// minutes) 04:12 and 04:31 on the 1st tee, 04:02 and 04:23 on the 10th, whose
// name sorts first. The largest at each time counts: 04:12 and 04:31, 21
// minutes over the par limit of 04:10, over four groups 5.25.
QVariant importTwoTeeStart(tivra::data::Connection &c)
{
    // Two groups on each tee, eight minutes apart; e.g. 11:17 less 07:00 is 4:17, less five
    // minutes the 04:12 of the comment above.
    const struct
    {
        const char *tee, *start, *finish;
    } groups[] = {{"1st Tee", "07:00", "11:17"}, {"1st Tee", "07:08", "11:44"},
                  {"10th Tee", "07:00", "11:07"}, {"10th Tee", "07:08", "11:36"}};
    // Each group is one import row with player 'B, B'; processing afterwards turns the rows into a
    // batch named after the event.
    for (const auto &g : groups)
        exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE, "
                "'Two Tee Stableford', 'B, B', :TEE, :S, :F)",
             {{"TEE", QString::fromLatin1(g.tee)}, {"S", t(g.start)}, {"F", t(g.finish)}});
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    // The batch is found by its description, so the database must hold no other batch of that
    // name.
    return scalar(c, "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = 'Two Tee Stableford'");
}

// "round 1, round 2, minutes, rate" of a competition's one stored expansion rate.
QString storedRate(tivra::data::Connection &c, const QVariant &batch)
{
    const auto r = rows(c, "SELECT ADJUSTEDROUND1, ADJUSTEDROUND2, EXPANSION, EXPRATE FROM EXPANSIONRATES "
                           "WHERE BATCHID = :B", {{"B", batch}});
    // Anything but exactly one row is reported as "N rows", so a failing comparison shows the
    // count rather than an empty rate.
    if (r.size() != 1)
        return QStringLiteral("%1 rows").arg(r.size());
    // Times go through hhmm and the rate to two decimals, e.g. "04:12 04:31 21 5.25".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(hhmm(r[0].value(0)), hhmm(r[0].value(1)))
        .arg(r[0].value(2).toInt())
        .arg(r[0].value(3).toDouble(), 0, 'f', 2);
}

// What a club sees of the mended objects, asked of the database as it is.
struct Behaviour
{
    QString newMemberLink;      // LINKNAME of a member the first merge adds
    int membersWithoutNumber;   // new members once one member has no number
    QString swipeErrorRound;    // round of a group with a finish before its tee time
    bool moveWithoutTeeGap;     // MOVEPLAYERTEE changed a tee time without a tee gap
    bool resetByRoles;          // OPERATOR or SUPERVISOR may run RESETDATABASE
    bool stagingIndexed;        // MEMBERSTAGING(MEMBERNO) has an index
    bool membersByNameIndexed;  // MEMBERSIMPORT has an index on UPPER(LINKNAME)
    // A block whose first and last tee times each have two groups: the stored
    // rate's "round 1, round 2, minutes, rate", then the view's two rounds.
    QString twoTeeStart;

    // Defaulted equality compares every field in order, so one EXPECT_EQ against faulty or mended
    // checks all behaviours at once.
    bool operator==(const Behaviour &) const = default;
};

// The probe writes rows and reads them back as single values, e.g. the one GROUPROUND of
// POPPROCESSED, so it must run on a database with no such rows yet; each test calls it once per
// database.
Behaviour behaviourOf(tivra::data::Connection &c)
{
    Behaviour b;
    // First merge of member 1: the mended procedure stores LINKNAME "SMITH, JOHN", the faulty one
    // leaves it empty.
    exec(c, "INSERT INTO MEMBERSTAGING (LASTNAME, FIRSTNAME, MEMBERNO, MEMBERTYPE) VALUES ('Smith', 'John', '1', "
            "'Full')");
    exec(c, "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT");
    b.newMemberLink = scalar(c, "SELECT LINKNAME FROM MEMBERSIMPORT WHERE MEMBERNO = '1'").toString();
    // A member without a number is added directly; the second merge then adds Jones only if that
    // member does not get in the way, giving 1 mended and 0 faulty.
    exec(c, "INSERT INTO MEMBERSIMPORT (LASTNAME, FIRSTNAME, LINKNAME) VALUES ('OLD', 'ONE', 'OLD, ONE')");
    exec(c, "INSERT INTO MEMBERSTAGING (LASTNAME, FIRSTNAME, MEMBERNO, MEMBERTYPE) VALUES ('Jones', 'Mary', '2', "
            "'Full')");
    exec(c, "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT");
    b.membersWithoutNumber = scalar(c, "SELECT COUNT(*) FROM MEMBERSIMPORT WHERE MEMBERNO = '2'").toInt();

    // The finish is ten minutes before the tee time: the faulty processing wraps that into a 23:50
    // round, the mended one stores no round, shown as empty.
    exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE, "
            "'Monthly Medal', 'A, A', '1st Tee', '07:00', '06:50')");
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    b.swipeErrorRound = hhmm(scalar(c, "SELECT GROUPROUND FROM POPPROCESSED"));
    // With the tee gap cleared on every batch the move is tried; an FbError is swallowed, because
    // the outcome is judged by the data: any NULL tee time afterwards means the move went ahead.
    exec(c, "UPDATE POPIMPORTBATCH SET TEEGAP = NULL");
    try {
        exec(c, "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, 1)", {{"ID", scalar(c, "SELECT ID FROM POPIMPORT")}});
    } catch (const tivra::data::FbError &) {
    }
    b.moveWithoutTeeGap = scalar(c, "SELECT COUNT(*) FROM POPIMPORT WHERE TEETIME IS NULL").toInt() > 0;
    // True when either role holds any privilege row on RESETDATABASE.
    b.resetByRoles = scalar(c, "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'RESETDATABASE' "
                               "AND RDB$USER IN ('OPERATOR', 'SUPERVISOR')")
                         .toInt()
                     > 0;
    b.stagingIndexed = scalar(c, "SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = "
                                 "S.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = 'MEMBERSTAGING' AND S.RDB$FIELD_NAME = "
                                 "'MEMBERNO'")
                           .toInt()
                       > 0;
    // Only an active expression index on UPPER(LINKNAME) counts.
    b.membersByNameIndexed = scalar(c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'MEMBERSIMPORT' "
                                       "AND RDB$EXPRESSION_SOURCE CONTAINING 'UPPER(LINKNAME)' "
                                       "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0")
                                 .toInt()
                             > 0;

    const QVariant twoTees = importTwoTeeStart(c);
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", twoTees}});
    // The view must give exactly one row for the block; otherwise twoTeeStart stays empty and the
    // comparison fails.
    const auto view = rows(c, "SELECT ADJUSTEDROUND1, ADJUSTEDROUND2 FROM TEEBLOCKEXPANSION WHERE BATCHID = :B",
                           {{"B", twoTees}});
    if (view.size() == 1)
        b.twoTeeStart = storedRate(c, twoTees) + QStringLiteral(" / %1 %2").arg(hhmm(view[0].value(0)), hhmm(view[0].value(1)));
    return b;
}

// Before: the 10th tee's groups, first by name (13 minutes over, 3.25).
const Behaviour faulty{"", 0, "23:50", true, true, false, false, "04:02 04:23 13 3.25 / 04:02 04:23"};
// Fields in declaration order: the first merge's link name, one new member, no swipe-error round,
// no move, no reset grant, both indices, and the 1st tee's rounds in rate and view.
const Behaviour mended{"SMITH, JOHN", 1, "", false, false, true, true, "04:12 04:31 21 5.25 / 04:12 04:31"};

// Lets gtest print a Behaviour in failure messages; the bools print as 0 or 1.
std::ostream &operator<<(std::ostream &os, const Behaviour &b)
{
    return os << "{link '" << b.newMemberLink.toStdString() << "', new beside one without number "
              << b.membersWithoutNumber << ", swipe-error round '" << b.swipeErrorRound.toStdString()
              << "', moved without tee gap " << b.moveWithoutTeeGap << ", reset by roles " << b.resetByRoles
              << ", staging indexed " << b.stagingIndexed << ", members indexed by name " << b.membersByNameIndexed
              << ", two-tee start '" << b.twoTeeStart.toStdString() << "'}";
}

// The suite builds a new database once and keeps only its schema snapshot; every upgraded or
// mended database in the tests must match it.
class UpgradeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The fresh database object goes out of scope at the end of this function; the snapshot
        // map alone outlives it.
        TestDatabase fresh(QStringLiteral("fresh.fdb"));
        buildSchema(fresh);
        // Static and raw because it lives across the whole suite; TearDownTestSuite deletes it.
        reference = new QMap<QString, QString>(schemaOf(fresh.connection()));
    }
    static void TearDownTestSuite()
    {
        delete reference;
        reference = nullptr;
    }
    static QMap<QString, QString> *reference;
};
QMap<QString, QString> *UpgradeTest::reference = nullptr;

class UpgradeFromVersion : public UpgradeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(UpgradeFromVersion, ReachesTheNewSchema)
{
    // Runs once for each builtTo from 0 to 11.
    const int builtTo = GetParam();  // base plus steps 1 .. builtTo
    TestDatabase db(QStringLiteral("old.fdb"));
    buildSchema(db, builtTo);

    RecordingPrompter prompter;
    // The owner login is SYSDBA with an empty password.
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done) << check.lastError().toStdString();
    // A successful run leaves the connection closed.
    EXPECT_FALSE(db.connection().isConnected());

    QList<int> expected;
    // A base database has no version column, so step 1 runs and step 2 is skipped; versions after
    // steps 1 or 2 both read 1 and get 3 to 12; otherwise e.g. builtTo 5 gets 6 to 12, seven
    // steps.
    if (builtTo == 0)
        expected = QList<int>{1} + range(3, 12);  // step 1 brings the version column
    else if (builtTo <= 2)
        expected = range(3, 12);  // version 1 after steps 1 and 2
    else
        expected = range(builtTo + 1, 12);
    EXPECT_EQ(prompter.offered, expected);
    // Every offered step ran: no box was refused.
    EXPECT_EQ(check.stepsRun(), expected);
    EXPECT_EQ(version(db), 12);
    EXPECT_TRUE(prompter.errors.isEmpty());

    expectSameSchema(schemaOf(db.connection()), *reference);
    EXPECT_EQ(behaviourOf(db.connection()), mended);
}

// Range is end-exclusive, so 0 to 11; a database already at 12 is covered by
// CurrentDatabaseShowsNoBox.
INSTANTIATE_TEST_SUITE_P(EachOlderVersion, UpgradeFromVersion, ::testing::Range(0, 12));

TEST_F(UpgradeTest, WithoutVersionColumnStepTwoThenTwoA)
{
    TestDatabase db(QStringLiteral("v2.fdb"));
    buildSchema(db, 1);
    // Dropping the column after step 1 leaves a database that reads as version 2, which step 2
    // then handles before step 3.
    db.exec(QStringLiteral("ALTER TABLE CUSTID DROP DBVERSION"));

    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done);
    EXPECT_EQ(prompter.offered, QList<int>{2} + range(3, 12));
    // ASSERT so that the indexing of boxes[1] below never runs on a shorter list.
    ASSERT_GE(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[0],
              (QStringList{"Database Version 2", "The database you are connecting to is a Version 2 database.",
                           "and requires updating.", "Do you wish to continue?"}));
    EXPECT_EQ(prompter.boxes[1],
              (QStringList{"Database Version 3", "The database you are connecting to is a Version 2A database.",
                           "and requires updating.", "Do you wish to continue?"}));
    EXPECT_EQ(version(db), 12);
}

TEST_F(UpgradeTest, BoxTexts)
{
    // Step n's box names version n-1, except step 1, which names version 1.
    const QList<std::pair<int, QString>> firstLines = {
        {1, "The database you are connecting to is a Version 1 database."},
        {4, "The database you are connecting to is a Version 3 database."},
        {6, "The database you are connecting to is a Version 5 database."},
        {7, "The database you are connecting to is a Version 6 database."},
        {12, "The database you are connecting to is a Version 11 database."},
    };
    for (const auto &[step, line] : firstLines) {
        // The caption always ends in the step number, which is what RecordingPrompter parses.
        EXPECT_EQ(VersionCheck::stepCaption(step), QStringLiteral("Database Version %1").arg(step));
        EXPECT_EQ(VersionCheck::stepLines(step),
                  (QStringList{line, "and requires updating.", "Do you wish to continue?"}));
    }
}

TEST_F(UpgradeTest, CurrentDatabaseShowsNoBox)
{
    TestDatabase db(QStringLiteral("current.fdb"));
    buildSchema(db);
    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done);
    EXPECT_TRUE(prompter.offered.isEmpty());
    EXPECT_FALSE(db.connection().isConnected());  // the caller reopens it
}

TEST_F(UpgradeTest, VersionTwelveFromBeforeTheRepairsIsMendedInPlace)
{
    // Made as clubs' version 12 databases were: base and steps alone.
    TestDatabase before(QStringLiteral("faulty.fdb"));
    // A second database of its own, because behaviourOf writes rows and the mended database must
    // be probed unused.
    buildUnrepairedSchema(before);
    EXPECT_EQ(behaviourOf(before.connection()), faulty);

    TestDatabase db(QStringLiteral("v12.fdb"));
    buildUnrepairedSchema(db);
    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done) << check.lastError().toStdString();
    EXPECT_TRUE(prompter.offered.isEmpty());  // no box: not an upgrade step
    EXPECT_TRUE(prompter.errors.isEmpty());
    // repaired() reports that mending ran, even though no step was offered.
    EXPECT_TRUE(check.repaired());
    EXPECT_FALSE(db.connection().isConnected());
    EXPECT_EQ(version(db), 12);
    expectSameSchema(schemaOf(db.connection()), *reference);
    EXPECT_EQ(behaviourOf(db.connection()), mended);

    // Mended once: the next logins find nothing to do.
    VersionCheck again(prompter, QStringLiteral("SYSDBA"), QString());
    // The same prompter is reused: offered still empty shows neither run drew a box.
    EXPECT_EQ(again.run(db.connection()), VersionCheck::Outcome::Done);
    EXPECT_FALSE(again.repaired());
    EXPECT_TRUE(prompter.offered.isEmpty());
}

TEST_F(UpgradeTest, VersionTwelveWithTheFirstRepairsGetsTheLaterOnes)
{
    // Mended by the program before the member name index came.
    TestDatabase db(QStringLiteral("level1.fdb"));
    buildSchema(db);
    // Dropping the index and restarting SCHEMAREPAIR at 1 makes the database look as it was after
    // only the first repairs.
    db.exec(QStringLiteral("DROP INDEX IDX_MEMBERSIMPORT_ULINKNAME"));
    db.exec(QStringLiteral("ALTER SEQUENCE SCHEMAREPAIR RESTART WITH 1"));
    // Closed so the check starts from a closed connection; the test reopens it at the end, as run
    // leaves it closed.
    db.connection().disconnect();

    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done) << check.lastError().toStdString();
    EXPECT_TRUE(check.repaired());
    EXPECT_TRUE(prompter.offered.isEmpty());
    db.connection().connect();
    // GEN_ID with 0 reads the sequence without moving it; the repairs must have raised it to this
    // program's level.
    EXPECT_EQ(scalar(db.connection(), "SELECT GEN_ID(SCHEMAREPAIR, 0) FROM RDB$DATABASE").toInt(),
              tivra::data::SchemaRepairLevel);
    expectSameSchema(schemaOf(db.connection()), *reference);
    EXPECT_EQ(behaviourOf(db.connection()), mended);
}

TEST_F(UpgradeTest, RatesStoredForATwoTeeStartAreWorkedOutAgainByTheRepair)
{
    // Mended by the program while a two-tee start still took the first tee by
    // name: the step's own texts of the rate procedure and the block view.
    TestDatabase db(QStringLiteral("level2.fdb"));
    buildRepairLevelTwo(db);
    auto &c = db.connection();

    // A one-tee competition whose stored rate has been looked at since (0.33
    // marks it), and the two-tee start, processed on that program.
    exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE, "
            "'One Tee Stableford', 'A, A', '1st Tee', '07:00', '11:20')");
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const QVariant oneTee = scalar(c, "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = 'One Tee Stableford'");
    const QVariant twoTees = importTwoTeeStart(c);
    // GROUPGAP 12 on the two-tee groups gives the member gap processing its slow groups.
    exec(c, "UPDATE POPPROCESSED SET GROUPGAP = 12 WHERE BATCHID = :B", {{"B", twoTees}});
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", oneTee}});
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", twoTees}});
    exec(c, "UPDATE EXPANSIONRATES SET EXPRATE = 0.33 WHERE BATCHID = :B", {{"B", oneTee}});
    // The old procedure takes the 10th tee, first by name: 04:02 and 04:23, 13 minutes over 04:10,
    // over four groups 3.25.
    ASSERT_EQ(storedRate(c, twoTees), "04:02 04:23 13 3.25");
    // The three slow groups' players (the 10th tee's 04:02 is under the limit).
    const int memberGaps = scalar(c, "SELECT COUNT(*) FROM MEMBERGAPS").toInt();
    ASSERT_EQ(memberGaps, 3);
    // Closed before the check, which opens the connection itself.
    c.disconnect();

    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(c), VersionCheck::Outcome::Done) << check.lastError().toStdString();
    EXPECT_TRUE(check.repaired());
    EXPECT_TRUE(prompter.offered.isEmpty());
    c.connect();
    EXPECT_EQ(scalar(c, "SELECT GEN_ID(SCHEMAREPAIR, 0) FROM RDB$DATABASE").toInt(), tivra::data::SchemaRepairLevel);
    expectSameSchema(schemaOf(c), *reference);
    // The two-tee block's rate as processing now stores it (the 1st tee's
    // 04:12 and 04:31: 21 minutes over 04:10, over four groups 5.25); the
    // other rate and the member gaps are left as they were.
    EXPECT_EQ(storedRate(c, twoTees), "04:12 04:31 21 5.25");
    // 07:00 to 11:20 is 4:20, less five minutes 04:15, 5 minutes over 04:10; the marked 0.33 shows
    // this rate was not worked out again.
    EXPECT_EQ(storedRate(c, oneTee), "04:15 04:15 5 0.33");
    // The count read before the repair: member gaps are neither added nor removed.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM MEMBERGAPS").toInt(), memberGaps);
}

TEST_F(UpgradeTest, RepairsOfALaterProgramAreLeftAlone)
{
    TestDatabase db(QStringLiteral("later.fdb"));
    buildSchema(db);
    // Raising SCHEMAREPAIR one past where buildSchema left it marks the database as mended by a
    // later program.
    db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN X = GEN_ID(SCHEMAREPAIR, 1); END"));
    // A later program's text of a procedure this one also carries.
    db.exec(QStringLiteral("CREATE OR ALTER PROCEDURE RECALCGAPS (VID GENBIGINT) AS BEGIN END"));
    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done);
    EXPECT_FALSE(check.repaired());
    db.connection().connect();
    // The later text survives: a database above this program's level is not given this program's
    // procedure texts.
    EXPECT_EQ(scalar(db.connection(), "SELECT TRIM(RDB$PROCEDURE_SOURCE) FROM RDB$PROCEDURES WHERE "
                                      "RDB$PROCEDURE_NAME = 'RECALCGAPS'")
                  .toString(),
              "BEGIN END");
}

TEST_F(UpgradeTest, ARepairThatFailsEndsTheStartAndRunsAtTheNextLogin)
{
    TestDatabase db(QStringLiteral("busy.fdb"));
    buildUnrepairedSchema(db);
    // Another workstation is loading a member file: the staging table cannot
    // take its index now.
    auto other = db.newConnection();
    other->connect();
    // Held in a unique_ptr so it can be rolled back and destroyed before the other connection
    // closes.
    auto loading = std::make_unique<tivra::data::Transaction>(*other);
    tivra::data::Statement(*loading, QStringLiteral("INSERT INTO MEMBERSTAGING (MEMBERNO) VALUES ('1')")).execute();

    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    // The uncommitted row blocks the index on MEMBERSTAGING, so the repair fails and the start is
    // ended with the error box.
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Failed);
    EXPECT_FALSE(check.repaired());
    EXPECT_EQ(prompter.errors, (QStringList{"Version update Error", "The database has not been updated.",
                                            "Please contact support for assistance."}));

    // Rollback first, then the transaction goes, then the connection, so nothing still holds the
    // table when the retry runs.
    loading->rollback();
    loading.reset();
    other->disconnect();
    RecordingPrompter later;
    VersionCheck retry(later, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(retry.run(db.connection()), VersionCheck::Outcome::Done) << retry.lastError().toStdString();
    EXPECT_TRUE(retry.repaired());
    EXPECT_EQ(version(db), 12);
    expectSameSchema(schemaOf(db.connection()), *reference);
}

TEST_F(UpgradeTest, UnknownVersionGetsNoStep)
{
    TestDatabase db(QStringLiteral("unknown.fdb"));
    buildUnrepairedSchema(db);
    // 2, 13 and NULL are each outside the versions the check steps from; NULL checks the
    // missing-value case.
    for (const char *value : {"2", "13", "NULL"}) {
        // Each run leaves the connection closed, so it is reopened before the next UPDATE.
        if (!db.connection().isConnected())
            db.connection().connect();
        db.exec(QStringLiteral("UPDATE CUSTID SET DBVERSION = %1").arg(QString::fromLatin1(value)));
        RecordingPrompter prompter;
        VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
        EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Done) << value;
        EXPECT_TRUE(prompter.offered.isEmpty()) << value;
        EXPECT_FALSE(check.repaired()) << value;
    }
}

TEST_F(UpgradeTest, RefusedStepStopsAtTheVersionBefore)
{
    TestDatabase db(QStringLiteral("refused.fdb"));
    buildSchema(db, 5);
    RecordingPrompter prompter;
    // Built to 5, so steps 6, 7 and 8 are confirmed and the box for 9 is cancelled.
    prompter.refuseAt = 9;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Refused);
    EXPECT_EQ(prompter.offered, range(6, 9));
    EXPECT_EQ(check.stepsRun(), range(6, 8));
    // Each confirmed step stays applied after a later refusal.
    EXPECT_EQ(version(db), 8);
}

TEST_F(UpgradeTest, FailingStepShowsTheErrorAndCanBeRetried)
{
    TestDatabase db(QStringLiteral("failing.fdb"));
    buildSchema(db, 6);
    // A trigger of the club's own that refuses every group update breaks step 7.
    db.exec(QStringLiteral("CREATE EXCEPTION E_NO_UPDATE 'groups are frozen'"));
    // Every update of POPPROCESSED raises E_NO_UPDATE, so any step that updates group rows fails.
    db.exec(QStringLiteral("CREATE TRIGGER POPPROCESSED_FROZEN FOR POPPROCESSED BEFORE UPDATE AS "
                           "BEGIN EXCEPTION E_NO_UPDATE; END"));
    // A row is needed, or the BEFORE UPDATE trigger would never fire.
    db.exec(QStringLiteral("INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART) VALUES (1, '1st Tee', '07:00')"));

    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(db.connection()), VersionCheck::Outcome::Failed);
    EXPECT_EQ(prompter.offered, QList<int>{7});
    // The failed step is not listed as run.
    EXPECT_TRUE(check.stepsRun().isEmpty());
    EXPECT_EQ(prompter.errors, (QStringList{"Version update Error", "The database has not been updated.",
                                            "Please contact support for assistance."}));
    // lastError carries the engine's message, here the exception text.
    EXPECT_TRUE(check.lastError().contains("groups are frozen")) << check.lastError().toStdString();
    // A failed step leaves the version where it was, so the next run offers step 7 again.
    EXPECT_EQ(version(db), 6);

    // Fixed, the step runs again over what it had already done.
    db.exec(QStringLiteral("DROP TRIGGER POPPROCESSED_FROZEN"));
    RecordingPrompter again;
    VersionCheck retry(again, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(retry.run(db.connection()), VersionCheck::Outcome::Done) << retry.lastError().toStdString();
    EXPECT_EQ(again.offered, range(7, 12));
    EXPECT_EQ(version(db), 12);
    // The one row inserted above now has IGNORE set to 'N' by the rerun step.
    EXPECT_EQ(scalar(db.connection(), "SELECT IGNORE FROM POPPROCESSED").toString(), "N");
}

TEST_F(UpgradeTest, OwnerConnectionFailure)
{
    TestDatabase db(QStringLiteral("present.fdb"));
    auto main = db.newConnection();
    // The suffix points the connection at a file that does not exist, so the owner login cannot
    // attach.
    main->setDatabasePath(db.path() + QStringLiteral(".missing"));
    RecordingPrompter prompter;
    VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(check.run(*main), VersionCheck::Outcome::ConnectionFailed);
    // The two lines, then the owner login and the engine's own words on one line.
    ASSERT_EQ(prompter.connectionFailures.size(), 3) << prompter.connectionFailures.join('|').toStdString();
    EXPECT_EQ(prompter.connectionFailures.mid(0, 2),
              (QStringList{"Version Check: Resource unload incomplete", "please try again"}));
    const QString third = prompter.connectionFailures[2];
    EXPECT_TRUE(third.startsWith("The database owner login SYSDBA could not connect: ")) << third.toStdString();
    // The engine's words include the path it tried, suffix and all.
    EXPECT_TRUE(third.contains(db.path() + ".missing")) << third.toStdString();
    EXPECT_FALSE(third.contains('\n'));
    EXPECT_TRUE(prompter.offered.isEmpty());
}

} // namespace
