// A new database from the tool's routine: version, club defaults, column
// order, owner, and the competition trigger.
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace tivra::test;
using namespace tivra::test::schema;

namespace {

// Creates a new database through `createNewDatabase` with an owner login and club id, then reads
// the system tables to check the club settings row, the stored column order and domains, object
// owners and roles. It also checks that creating again on the same path throws `NewDatabaseExists`
// and leaves the file alone. `NewDatabaseTest` shares one database, made once in a temporary
// directory and opened as SYSDBA. Its refusal test depends on that file already existing at
// `path`. `CompetitionTriggerTest` builds a fresh schema for each test to exercise the insert and
// delete behaviour of the competition table. `columnsOf` lists a table's columns in
// RDB$FIELD_POSITION order, trimmed because system names are padded.
QStringList columnsOf(tivra::data::Connection &c, const QString &table)
{
    QStringList out;
    for (const auto &r : rows(c, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                 "ORDER BY RDB$FIELD_POSITION",
                             {{"T", table}}))
        out << r.value(0).toString();
    return out;
}

class NewDatabaseTest : public ::testing::Test
{
protected:
    // The database must exist before the connection opens. The connection logs in as SYSDBA, not
    // as the owner given in the spec.
    static void SetUpTestSuite()
    {
        // Deleting the temporary directory removes it together with the database file.
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("TivraManager.fdb"));
        tivra::data::NewDatabaseSpec spec;
        spec.path = path;
        spec.user = QStringLiteral("VEXOCREATOR");
        spec.clubId = 17;
        tivra::data::createNewDatabase(spec);
        connection = new tivra::data::Connection;
        connection->setDatabasePath(path);
        connection->setUserName(QStringLiteral("SYSDBA"));
        connection->connect();
    }
    // The connection is closed and freed before the directory holding its file is removed.
    static void TearDownTestSuite()
    {
        connection->disconnect();
        delete connection;
        delete dir;
    }
    tivra::data::Connection &c() { return *connection; }

    static QTemporaryDir *dir;
    static QString path;
    static tivra::data::Connection *connection;
};
QTemporaryDir *NewDatabaseTest::dir = nullptr;
QString NewDatabaseTest::path;
tivra::data::Connection *NewDatabaseTest::connection = nullptr;

// Club id 17 from the spec shows up both as the integer CUSTID and as the text GOLFLINK "17". The
// other values are the defaults a new database starts with, at version 12.
TEST_F(NewDatabaseTest, ClubSettingsRow)
{
    const auto r = rows(c(), "SELECT * FROM CUSTID");
    ASSERT_EQ(r.size(), 1);
    const auto &row = r.first();
    EXPECT_EQ(row.integer("ID"), 1);
    EXPECT_EQ(row.integer("DBVERSION"), 12);
    EXPECT_EQ(row.integer("CUSTID"), 17);
    EXPECT_EQ(row.text("GOLFLINK"), "17");
    EXPECT_EQ(row.integer("GAPADJUST"), 5);
    EXPECT_EQ(row.integer("GAPTRIGGER"), 14);
    EXPECT_EQ(hhmm(row.value("STROKELIMIT")), "04:30");
    EXPECT_EQ(hhmm(row.value("PARLIMIT")), "04:10");
    EXPECT_EQ(row.integer("DAYSCYCLE"), 183);
    EXPECT_DOUBLE_EQ(row.number("BRATIO"), 0.4);
    EXPECT_EQ(row.integer("TEEGAP"), 8);
    EXPECT_EQ(row.integer("TEEGAPSTROKE"), 8);
    EXPECT_EQ(row.text("REPORTTITLE"), "Report Title");
    EXPECT_EQ(row.text("REPORTSTITLE"), "Report SubTitle");
    EXPECT_EQ(row.integer("TEESTARTS"), 2);
    EXPECT_EQ(row.text("SIMULATEDTEEBLOCKS"), "N");
    EXPECT_EQ(row.text("GRAPHCAPTION"), "You can locate your <b>#GroupStart#</b> tee time on this graph.");
}

// Compares against the stored positions, so a column added in another place, or a reordered one,
// fails here even if the names match.
TEST_F(NewDatabaseTest, ColumnsInStoredOrder)
{
    EXPECT_EQ(columnsOf(c(), "CUSTID"),
              QString("ID CUSTID GOLFLINK GAPADJUST GAPTRIGGER STROKELIMIT PARLIMIT DAYSCYCLE BRATIO TEEGAP "
                      "TEEGAPSTROKE LSLETTER GAPLETTER GRAPHCAPTION REPORTTITLE REPORTSTITLE TEESTARTS TOUCHUPDATE "
                      "SIMULATEDTEEBLOCKS DBVERSION")
                  .split(' '));
    EXPECT_EQ(columnsOf(c(), "POPIMPORTBATCH"),
              QString("ID CUSTID DESCRIPTION FILENAME FIELDDATE FIELDDAY GAPPROCESSED EMAILPROCESSED IGNORE STROKE "
                      "TEEGAP STROKELIMIT PARLIMIT COMMENTS RCDCREATE RCDUPDATE USERCREATE USERUPDATE")
                  .split(' '));
    EXPECT_EQ(columnsOf(c(), "POPPROCESSED"),
              QString("ID CUSTID BATCHID GROUPTEE GROUPSTART GROUPFINISH GROUPROUND GROUPGAP COMMENTS ISSUE "
                      "LATESWIPE TEEBLOCK ADJGROUPGAP ADDNOTES IGNORE USERCREATE USERUPDATE RCDCREATE RCDUPDATE")
                  .split(' '));
    EXPECT_EQ(columnsOf(c(), "MEMBERSIMPORT"),
              QString("ID CUSTID FIRSTNAME LASTNAME LINKNAME EMAIL GOLFLINK GENDER AGE MEMBERNO MEMBERTYPE HOMECLUB "
                      "STREET1 SUBURB STATE COUNTRY POSTCODE HOME MOBILE NOTES EMAILBLOCK LASTBLOCK USERBLOCK DELETED "
                      "UNIQUES TOUCH RCDCREATE RCDUPDATE USERCREATE USERUPDATE")
                  .split(' '));
    EXPECT_EQ(columnsOf(c(), "USERAUDIT"), QString("ID USER_NAME LOGINATTEMPTS RCDCREATE").split(' '));
    // The club id columns take the integer domain.
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'CUSTID' AND "
                          "RDB$FIELD_SOURCE = 'GENINTEGER'")
                  .toInt(),
              6);
    // Trimmed because RDB$FIELD_SOURCE comes back space-padded.
    EXPECT_EQ(scalar(c(), "SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                          "'MEMBERSTAGING' AND RDB$FIELD_NAME = 'AGE'")
                  .toString()
                  .trimmed(),
              "MEDIUMDES");
}

// Objects belong to the spec's user even though the test connection is SYSDBA. All four roles must
// exist.
TEST_F(NewDatabaseTest, OwnedByTheOwnerLogin)
{
    EXPECT_EQ(scalar(c(), "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'POPIMPORT'")
                  .toString(),
              "VEXOCREATOR");
    EXPECT_EQ(scalar(c(), "SELECT TRIM(RDB$OWNER_NAME) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'RTTRENDPROC'")
                  .toString(),
              "VEXOCREATOR");
    EXPECT_EQ(scalar(c(), "SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME IN ('OPERATOR', 'SUPERVISOR', "
                          "'MANAGER', 'ENQUIRER')")
                  .toInt(),
              4);
}

// Reuses the suite's database at `path`. An unchanged file size and a DBVERSION still at 12 show
// that the failed call wrote nothing. This spec carries no club id.
TEST_F(NewDatabaseTest, RefusesAnExistingFile)
{
    const QFileInfo before(path);
    tivra::data::NewDatabaseSpec spec;
    spec.path = path;
    spec.user = QStringLiteral("VEXOCREATOR");
    EXPECT_THROW(tivra::data::createNewDatabase(spec), tivra::data::NewDatabaseExists);
    EXPECT_EQ(QFileInfo(path).size(), before.size());
    EXPECT_EQ(scalar(c(), "SELECT DBVERSION FROM CUSTID").toInt(), 12);
}

// The competition trigger on a database of its own.
class CompetitionTriggerTest : public ::testing::Test
{
protected:
    // Each test gets a new database. TEEGAPSTROKE is set to 10 so stroke competitions can be told
    // apart from the default gap of 8. Club id 17 gives new rows a value to copy.
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>(QStringLiteral("trigger.fdb"));
        buildSchema(*db);
        exec(db->connection(), "UPDATE CUSTID SET TEEGAPSTROKE = 10, CUSTID = 17");
    }
    std::unique_ptr<TestDatabase> db;
};

// Matching ignores case and position, so "Club StrokePlay" and "medal day" are stroke events. A
// stroke event takes TEEGAP 10 from TEEGAPSTROKE, any other takes 8, and every row gets CUSTID 17
// from the club row.
TEST_F(CompetitionTriggerTest, StrokeOrMedalAnywhereInTheName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Monthly Medal", "Y"},     {"medal day", "Y"},   {"Club StrokePlay", "Y"},
        {"STROKE", "Y"},            {"Stableford", "N"},  {"Par Event", "N"},
    };
    for (const auto &[name, stroke] : cases) {
        exec(db->connection(), "INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE) VALUES (:D, CURRENT_DATE)",
             {{"D", QString::fromLatin1(name)}});
        const auto r = rows(db->connection(), "SELECT STROKE, TEEGAP, CUSTID FROM POPIMPORTBATCH WHERE DESCRIPTION = :D",
                            {{"D", QString::fromLatin1(name)}});
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].text("STROKE"), stroke) << name;
        EXPECT_EQ(r[0].integer("TEEGAP"), QString(stroke) == "Y" ? 10 : 8) << name;
        EXPECT_EQ(r[0].integer("CUSTID"), 17);
    }
}

// The grants let REPL insert rows, read the club row and draw ids. The test expects that for this
// user a "Medal" row keeps its given CUSTID 3, TEEGAP 9 and STROKE 'N', and that the audit columns
// stay NULL. In other words, the trigger's fill-in does not apply to REPL.
TEST_F(CompetitionTriggerTest, ReplicationUserKeepsWhatItGives)
{
    db->exec(QStringLiteral("GRANT ALL ON POPIMPORTBATCH TO REPL"));
    db->exec(QStringLiteral("GRANT SELECT ON CUSTID TO REPL"));
    db->exec(QStringLiteral("GRANT USAGE ON GENERATOR GEN_POPIMPORTBATCH_ID TO REPL"));
    auto repl = db->newConnection();
    repl->setUserName(QStringLiteral("REPL"));
    repl->connect();
    exec(*repl, "INSERT INTO POPIMPORTBATCH (ID, CUSTID, DESCRIPTION, TEEGAP, STROKE) VALUES (5, 3, 'Medal', 9, 'N')");
    repl->disconnect();
    const auto r = rows(db->connection(), "SELECT * FROM POPIMPORTBATCH WHERE ID = 5");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("CUSTID"), 3);
    EXPECT_EQ(r[0].integer("TEEGAP"), 9);
    EXPECT_EQ(r[0].text("STROKE"), "N");
    EXPECT_TRUE(r[0].isNull("RCDCREATE"));
    EXPECT_TRUE(r[0].isNull("USERCREATE"));
}

// Two imports under different event names are processed. The test expects a batch described
// 'Stableford' and fills its processed rows and rates through POPPROCESSMEMBERGAPS. Deleting that
// batch must clear its rows from POPIMPORT, POPPROCESSED and EXPANSIONRATES while the 'Other'
// import survives.
TEST_F(CompetitionTriggerTest, DeletingACompetitionTakesItsRoundsAndGroups)
{
    auto &c = db->connection();
    exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE, "
            "'Stableford', 'SMITH, JOHN', '1st Tee', '07:00', '11:10')");
    exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE, "
            "'Other', 'SMITH, JOHN', '1st Tee', '07:00', '11:10')");
    exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const qint64 id = scalar(c, "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = 'Stableford'").toLongLong();
    exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
    exec(c, "DELETE FROM POPIMPORTBATCH WHERE ID = :B", {{"B", id}});
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID = :B", {{"B", id}}).toInt(), 0);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM POPPROCESSED WHERE BATCHID = :B", {{"B", id}}).toInt(), 0);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM EXPANSIONRATES WHERE BATCHID = :B", {{"B", id}}).toInt(), 0);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM POPIMPORT").toInt(), 1);  // the other competition stays
}

} // namespace
