// Statements: named parameters, cursors, row counts and clear failures.
#include "data/fb/FbError.h"
#include "data/fb/NamedParams.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tivra::data;

TEST(NamedParams, TranslatesOutsideLiteralsAndComments)
{
    // Each case gives the SQL, the expected text with ? markers, and the name of every marker in
    // order: names are upper-cased (":b" becomes "B"), and a repeated name appears once per use.
    struct Case { const char *sql; const char *expected; QStringList markers; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b OR C = :A", "SELECT * FROM T WHERE A = ? AND B = ? OR C = ?",
         {"A", "B", "A"}},
        {"SELECT ':X', \"Y:Z\" FROM T WHERE A=:A", "SELECT ':X', \"Y:Z\" FROM T WHERE A=?", {"A"}},
        {"SELECT 'it''s :NOT' FROM T -- :NOPE\nWHERE /* :NO */ A=:YES",
         "SELECT 'it''s :NOT' FROM T -- :NOPE\nWHERE /* :NO */ A=?", {"YES"}},
        {"UPDATE T SET TM = '04:10:00' WHERE ID=:ID_1", "UPDATE T SET TM = '04:10:00' WHERE ID=?", {"ID_1"}},
    };
    for (const Case &c : cases) {
        const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(p.markers, c.markers) << c.sql;
    }
}

class Statements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), TM TIME)");
    }
    tivra::test::TestDatabase db;
};

TEST_F(Statements, RepeatedNameBindsOneValueAndLiteralsStay)
{
    Transaction tx(db.connection());
    Statement ins(tx, "INSERT INTO T (ID, NAME, TM) VALUES (:ID, 'A:' || :NAME || ' -- x' /* :Q */, '04:10:00')");
    // paramNames lists each name once, and :Q inside the comment is not a parameter.
    EXPECT_EQ(ins.paramNames(), QStringList({"ID", "NAME"}));
    for (int i = 1; i <= 3; ++i) {
        // Names match regardless of case, so "id" sets ID.
        ins.setParam("id", i);
        ins.setParam("NAME", QStringLiteral("N%1").arg(i));
        ins.execute();
    }
    // :LOW appears twice but one setParam binds both uses: 2 selects IDs 2 and 3.
    Statement q(tx, "SELECT ID, NAME, TM FROM T WHERE ID >= :LOW AND ID <= :LOW + 1 AND NAME <> ':LOW' ORDER BY ID");
    q.setParam("LOW", 2);
    QStringList names;
    for (q.open(); !q.eof(); q.next())
        names << q.row().text("NAME");
    // The value is built by concatenation, 'A:' || 'N2' || ' -- x', so "--" inside a literal is
    // not a comment.
    EXPECT_EQ(names, QStringList({"A:N2 -- x", "A:N3 -- x"}));
    // first() moves back to row ID 2 after the loop has read to the end.
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.row().integer("ID"), 2);
    EXPECT_EQ(q.row().time("TM"), QTime(4, 10));

    Statement upd(tx, "UPDATE T SET NAME = NULL WHERE ID > :ID");
    upd.setParam("ID", 1);
    upd.execute();
    // IDs 2 and 3 are above 1, so two rows change.
    EXPECT_EQ(upd.rowsAffected(), 2);
    EXPECT_THROW(upd.setParam("NOPE", 1), FbError);
}

TEST_F(Statements, ReplacingSqlClearsParamsAndCursor)
{
    Transaction tx(db.connection());
    Statement s(tx, "INSERT INTO T (ID) VALUES (:ID)");
    s.setParam("ID", 1);
    s.execute();
    s.setSql("SELECT COUNT(*) AS N FROM T");
    s.open();
    EXPECT_EQ(s.row().integer("N"), 1);
    EXPECT_EQ(s.columnNames(), QStringList({"N"}));
    // Replacing the SQL closes the open cursor and drops the earlier value of ID.
    s.setSql("SELECT ID FROM T WHERE ID = :ID");
    EXPECT_FALSE(s.isOpen());
    EXPECT_TRUE(s.param("ID").isNull());
    // ID = NULL matches no row, so the cursor opens at eof.
    s.open();  // an unset parameter is NULL: no row
    EXPECT_TRUE(s.eof());
    // Asking for a value at eof throws rather than returning an empty value.
    EXPECT_THROW(s.row().value("ID"), FbError);
}

TEST_F(Statements, WrongSqlGivesServerText)
{
    Transaction tx(db.connection());
    Statement s(tx, "SELEC * FROM T");
    try {
        s.execute();
        FAIL();
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains("Token unknown")) << e.what();
        EXPECT_TRUE(e.message().contains("ISC ERROR CODE:335544569")) << e.what();
    }
    s.setSql("SELECT NOPE FROM T");
    try {
        s.open();
        FAIL();
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains("NOPE")) << e.what();
    }
}

TEST(ConnectFailures, MissingDatabaseIsAClearError)
{
    QTemporaryDir dir;
    Connection c;
    c.setUserName("SYSDBA");
    // The temporary folder exists but the file does not; the error must name the file.
    c.setDatabasePath(dir.filePath("missing.fdb"));
    try {
        c.connect();
        FAIL();
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains("missing.fdb")) << e.what();
        EXPECT_TRUE(e.message().contains("ISC ERROR CODE:")) << e.what();
    }
    EXPECT_FALSE(c.isConnected());
}

TEST(ConnectFailures, ServerDownFailsQuickly)
{
    const int port = 1;  // tcpmux: nothing listens there
    Connection c;
    c.setProtocol(Connection::Protocol::TcpIp);
    // The server is given as host/port.
    c.setServer(QStringLiteral("127.0.0.1/%1").arg(port));
    c.setDatabasePath("/tmp/none.fdb");
    c.setUserName("SYSDBA");
    c.setPassword("x");
    QElapsedTimer timer;
    timer.start();
    try {
        c.connect();
        FAIL();
    } catch (const FbError &e) {
        // The failure must come within 10 seconds instead of waiting out a long network timeout.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(e.hasCode(isc::network_error)) << e.what();
        EXPECT_TRUE(e.message().contains("ISC ERROR CODE:335544721")) << e.what();
    }
}

TEST_F(Statements, ConnectionLifecycleAndHook)
{
    auto c = db.newConnection();
    int hookCalls = 0;
    // The hook runs before each connect, while the connection is still closed and already has the
    // test database's path.
    c->setBeforeConnect([&](Connection &conn) {
        ++hookCalls;
        EXPECT_FALSE(conn.isConnected());
        EXPECT_EQ(conn.databasePath(), db.path());
    });
    EXPECT_FALSE(c->isConnected());
    c->connect();
    EXPECT_TRUE(c->isConnected());
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(c->engineVersion().startsWith("3."));

    // Disconnecting ends open work: uncommitted rows are rolled back.
    Transaction tx(*c);
    Statement ins(tx, "INSERT INTO T (ID) VALUES (:ID)");
    ins.setParam("ID", 1);
    ins.execute();
    Statement q(tx, "SELECT ID FROM T");
    q.open();
    // Disconnecting ends tx and closes q, and the uncommitted insert is rolled back.
    c->disconnect();
    EXPECT_FALSE(c->isConnected());
    EXPECT_FALSE(tx.isActive());
    EXPECT_FALSE(q.isOpen());
    // Opening with no connection throws.
    EXPECT_THROW(q.open(), FbError);

    // The same objects work again after a reconnect.
    c->connect();
    // Reconnecting runs the hook a second time.
    EXPECT_EQ(hookCalls, 2);
    q.open();
    // The insert was rolled back, so the table is empty again.
    EXPECT_TRUE(q.eof());
    ins.execute();
    tx.commit();
    // The reused insert, committed, is now the single row.
    EXPECT_EQ(q.selectOne()->integer("ID"), 1);
}
