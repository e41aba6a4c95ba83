// Values cross the connection unchanged, in both directions.
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tivra::data;

class Values : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, TM TIME, RATE NUMERIC(3,2), BIG BIGINT,"
                " NAME VARCHAR(40), CODE CHAR(4), D DATE, TS TIMESTAMP, DBL DOUBLE PRECISION,"
                " NOTE BLOB SUB_TYPE 1, IMG BLOB SUB_TYPE 0, FLAG CHAR(1), SI SMALLINT)");
    }
    tivra::test::TestDatabase db;
};

TEST_F(Values, RoundTripEveryType)
{
    Transaction tx(db.connection());
    Statement ins(tx, "INSERT INTO T (ID, TM, RATE, BIG, NAME, CODE, D, TS, DBL, NOTE, IMG, FLAG, SI)"
                      " VALUES (:ID, :TM, :RATE, :BIG, :NAME, :CODE, :D, :TS, :DBL, :NOTE, :IMG, :FLAG, :SI)");
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i % 256));
    const QString longNote = QString(40000, QChar(0xE9)) + QStringLiteral(" fin");
    ins.setParam("ID", 1);
    ins.setParam("TM", QTime(4, 10, 0));
    ins.setParam("RATE", -1.25);
    ins.setParam("BIG", Q_INT64_C(9007199254740993));
    ins.setParam("NAME", QStringLiteral("MÜLLER, JOSÉ"));
    ins.setParam("CODE", QStringLiteral("AB"));
    ins.setParam("D", QDate(2026, 2, 28));
    ins.setParam("TS", QDateTime(QDate(2026, 12, 12), QTime(13, 45, 30, 250)));
    ins.setParam("DBL", 0.1);
    ins.setParam("NOTE", longNote);
    ins.setParam("IMG", binary);
    ins.setParam("FLAG", true);
    ins.setParam("SI", 7);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    ins.clearParams();
    ins.setParam("ID", 2);
    ins.execute();  // every other column NULL
    tx.commit();

    Statement q(tx, "SELECT * FROM T ORDER BY ID");
    q.open();
    ASSERT_FALSE(q.eof());
    const Row &r = q.row();
    EXPECT_EQ(r.time("TM"), QTime(4, 10, 0));
    EXPECT_EQ(r.time("TM").toString("HH:mm:ss"), "04:10:00");
    EXPECT_DOUBLE_EQ(r.number("RATE"), -1.25);
    EXPECT_EQ(r.int64("BIG"), Q_INT64_C(9007199254740993));
    EXPECT_EQ(r.value("BIG").typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.text("NAME"), QStringLiteral("MÜLLER, JOSÉ"));
    EXPECT_EQ(r.text("CODE"), "AB  ");  // CHAR comes back padded
    EXPECT_EQ(r.date("D"), QDate(2026, 2, 28));
    EXPECT_EQ(r.timestamp("TS"), QDateTime(QDate(2026, 12, 12), QTime(13, 45, 30, 250)));
    EXPECT_DOUBLE_EQ(r.number("DBL"), 0.1);
    EXPECT_EQ(r.text("NOTE"), longNote);
    EXPECT_EQ(r.bytes("IMG"), binary);
    EXPECT_TRUE(r.flag("FLAG"));
    EXPECT_EQ(r.value("SI").typeId(), QMetaType::Int);
    EXPECT_EQ(r.integer("SI"), 7);

    ASSERT_TRUE(q.next());
    for (const QString &col : q.row().names()) {
        if (col != "ID")
            EXPECT_TRUE(q.row().isNull(col)) << col.toStdString();
    }
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    q.close();
    tx.commit();
}

TEST_F(Values, NumericScaleRoundsAndCompares)
{
    Transaction tx(db.connection());
    Statement ins(tx, "INSERT INTO T (ID, RATE) VALUES (:ID, :RATE)");
    ins.setParam("ID", 1);
    ins.setParam("RATE", 3);  // an integer into NUMERIC(3,2) keeps its value
    ins.execute();
    Statement q(tx, "SELECT RATE, CAST(RATE * 2 AS NUMERIC(5,3)) AS R2 FROM T WHERE RATE = :R");
    q.setParam("R", QStringLiteral("3.00"));
    const auto row = q.selectOne();
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->number("RATE"), 3.0);
    EXPECT_DOUBLE_EQ(row->number("R2"), 6.0);
}

TEST_F(Values, CharacterOutsideLatin1IsAnErrorNamingIt)
{
    Transaction tx(db.connection());
    Statement ins(tx, "INSERT INTO T (ID, NAME) VALUES (1, :NAME)");
    ins.setParam("NAME", QStringLiteral("Kraków \u0141\u00f3d\u017a"));
    try {
        ins.execute();
        FAIL() << "expected an error";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'\u0141'"))) << e.what();
        EXPECT_TRUE(e.message().contains("ISO8859_1")) << e.what();
    }
    Statement count(tx, "SELECT COUNT(*) AS N FROM T");
    EXPECT_EQ(count.selectOne()->integer("N"), 0);
}

TEST_F(Values, ExecuteProcedureReturnsOutputs)
{
    db.exec("CREATE PROCEDURE ADDUP (A INTEGER, B INTEGER) RETURNS (S INTEGER, T VARCHAR(10)) AS "
            "BEGIN S = A + B; T = 'done'; END");
    Transaction tx(db.connection());
    Statement p(tx, "EXECUTE PROCEDURE ADDUP(:A, :B)");
    p.setParam("A", 2);
    p.setParam("B", 40);
    p.execute();
    EXPECT_EQ(p.row().integer("S"), 42);
    EXPECT_EQ(p.row().text("T"), "done");
}

TEST(TestDatabase, IsDialect3Latin1WithPageSize8192)
{
    tivra::test::TestDatabase db;
    Transaction tx(db.connection());
    Statement q(tx);
    q.setSql(QStringList{"SELECT D.MON$SQL_DIALECT AS DIALECT, D.MON$PAGE_SIZE AS PAGESIZE,",
                         "  TRIM(R.RDB$CHARACTER_SET_NAME) AS CHARSET",
                         "FROM MON$DATABASE D CROSS JOIN RDB$DATABASE R"});
    const auto row = q.selectOne();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer("DIALECT"), 3);
    EXPECT_EQ(row->integer("PAGESIZE"), 8192);
    EXPECT_EQ(row->text("CHARSET"), "ISO8859_1");
    Statement cs(tx, "SELECT TRIM(C.RDB$CHARACTER_SET_NAME) AS CS FROM MON$ATTACHMENTS A"
                     " JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID"
                     " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    EXPECT_EQ(cs.selectOne()->text("CS"), "ISO8859_1");
}
