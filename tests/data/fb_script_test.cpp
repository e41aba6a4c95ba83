// Scripts: terminators, PSQL bodies, AUTODDL, COMMIT; and failures.
#include "data/fb/ScriptParser.h"
#include "data/fb/ScriptRunner.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tivra::data;

TEST(ScriptParser, SplitsOnTheCurrentTerminatorOnly)
{
    const QString script = QStringLiteral(
        "/* header; with a semicolon */\n"
        "SET SQL DIALECT 3;\n"
        "SET NAMES ISO8859_1;\n"
        "SET AUTODDL OFF;\n"
        "INSERT INTO T VALUES ('a;b', \"X;Y\"); -- trailing; comment\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO T VALUES (1);\nEND^\n"
        "SET TERM ; ^\n"
        "COMMIT WORK;\n"
        "commit;\n");
    const QVector<ScriptItem> items = parseScript(script);
    // Seven items: three SET commands, the INSERT, the procedure and two COMMITs; comments and SET
    // TERM lines produce no item.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0].kind, ScriptItem::Kind::SetDialect);
    EXPECT_EQ(items[0].value, "3");
    EXPECT_EQ(items[1].kind, ScriptItem::Kind::SetNames);
    EXPECT_EQ(items[2].kind, ScriptItem::Kind::SetAutoDdl);
    EXPECT_EQ(items[2].value, "OFF");
    // The terminator and the trailing comment are dropped, while the semicolons inside '...' and
    // "..." stay in the text.
    EXPECT_EQ(items[3].text, "INSERT INTO T VALUES ('a;b', \"X;Y\")");
    EXPECT_EQ(items[3].line, 5);
    // Under the ^ terminator the inner ";" does not split, and the closing ^ is removed.
    EXPECT_EQ(items[4].text, "CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO T VALUES (1);\nEND");
    EXPECT_EQ(items[4].line, 7);
    EXPECT_EQ(items[5].kind, ScriptItem::Kind::Commit);
    // "COMMIT WORK" and lower-case "commit" both become Commit items.
    EXPECT_EQ(items[6].kind, ScriptItem::Kind::Commit);
    // A script that creates a database is refused by the parser itself.
    EXPECT_THROW(parseScript("CREATE DATABASE 'x.fdb';"), FbError);
}

class Scripts : public ::testing::Test
{
protected:
    // Counts in a transaction separate from the one handed to ScriptRunner, so the number shows
    // what the script left in the database.
    int count(const QString &sql)
    {
        Transaction tx(db.connection());
        Statement q(tx, sql);
        return q.selectOne()->integer("N");
    }
    tivra::test::TestDatabase db;
};

TEST_F(Scripts, RunsDdlProceduresAndData)
{
    Transaction tx(db.connection());
    ScriptRunner runner(tx);
    runner.run(QStringLiteral(
        "SET SQL DIALECT 3;\nSET NAMES ISO8859_1;\nSET AUTODDL ON;\n"
        "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20));\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE FILL (N INTEGER) AS\nDECLARE I INTEGER = 0;\nBEGIN\n"
        "  WHILE (I < :N) DO BEGIN I = I + 1; INSERT INTO T VALUES (:I, 'Zoë'); END\nEND^\n"
        "SET TERM ; ^\n"
        "EXECUTE PROCEDURE FILL(3);\n"
        "UPDATE T SET NAME = 'x:y' WHERE ID = 1; /* no parameter here */\n"));
    // Only SQL statements count: CREATE TABLE, CREATE PROCEDURE, EXECUTE PROCEDURE and UPDATE make
    // 4, and the SET lines add nothing.
    EXPECT_EQ(runner.executed(), 4);
    // FILL(3) inserts IDs 1 to 3 named 'Zoë' and the UPDATE renames ID 1, leaving 2; ':y' inside
    // the literal is not taken as a parameter.
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM T WHERE NAME = 'Zoë'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM T WHERE NAME = 'x:y'"), 1);
}

TEST_F(Scripts, FailureAfterCommitKeepsEarlierWork)
{
    Transaction tx(db.connection());
    ScriptRunner runner(tx);
    const QString script = QStringLiteral(
        "SET AUTODDL OFF;\n"
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n"
        "COMMIT;\n"
        "INSERT INTO T VALUES (1);\n"
        "COMMIT;\n"
        "INSERT INTO T VALUES (2);\n"
        "INSERT INTO NOSUCHTABLE VALUES (3);\n"
        "INSERT INTO T VALUES (4);\n");
    try {
        runner.run(script);
        FAIL() << "expected the script to fail";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.line(), 7);
        EXPECT_EQ(e.statement(), "INSERT INTO NOSUCHTABLE VALUES (3)");
        EXPECT_TRUE(e.message().contains("line 7")) << e.what();
        EXPECT_TRUE(e.message().contains("NOSUCHTABLE")) << e.what();
        EXPECT_TRUE(e.message().contains("ISC ERROR CODE:335544569")) << e.what();
    }
    EXPECT_FALSE(tx.isActive());
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM T"), 1);  // row 2 was not committed
}

TEST_F(Scripts, AutoDdlCommitsEachDefinition)
{
    Transaction tx(db.connection());
    ScriptRunner runner(tx);
    // With AUTODDL ON each CREATE is committed on its own, so both tables survive the failing
    // SELECT, while the INSERT into A is undone.
    EXPECT_THROW(runner.run("SET AUTODDL ON;\nCREATE TABLE A (ID INTEGER);\nCREATE TABLE B (ID INTEGER);\n"
                            "INSERT INTO A VALUES (1);\nSELECT * FROM NOWHERE;\n"),
                 ScriptError);
    // Both tables stand; the uncommitted insert is gone.
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('A', 'B')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM A"), 0);

    // Without AUTODDL the table is not there for a later statement of the same transaction.
    EXPECT_THROW(runner.run("SET AUTODDL OFF;\nCREATE TABLE C (ID INTEGER);\nINSERT INTO C VALUES (1);\n"),
                 ScriptError);
    // The INSERT fails because C is not committed yet, and undoing the failed script removes C as
    // well.
    EXPECT_EQ(count("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'C'"), 0);
}
