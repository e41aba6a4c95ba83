// Values cross the connection unchanged, in both directions.
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/WindowsText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tivra::data;

// gtest builds a new fixture, and so a new TestDatabase, for each test, and SetUp then creates T
// with one column per type under test.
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
    // 70,000 bytes cycle through all 256 values, zeros included, so a cut at a zero byte or any
    // changed byte fails the bytes check below.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i % 256));
    // 40,000 copies of a non-ASCII letter end in an ASCII tail, so the check shows that each
    // character survives conversion and that the end of the long text is not cut.
    const QString longNote = QString(40000, QChar(0xE9)) + QStringLiteral(" fin");
    ins.setParam("ID", 1);
    ins.setParam("TM", QTime(4, 10, 0));
    ins.setParam("RATE", -1.25);
    // 2^53 + 1 cannot be held exactly by a double, so the value only comes back equal if it
    // travels as a 64-bit integer the whole way.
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
    // The SELECT below runs on this same Transaction after commit, so the test relies on a
    // committed Transaction still running statements.
    tx.commit();

    Statement q(tx, "SELECT * FROM T ORDER BY ID");
    q.open();
    ASSERT_FALSE(q.eof());
    const Row &r = q.row();
    EXPECT_EQ(r.time("TM"), QTime(4, 10, 0));
    EXPECT_EQ(r.time("TM").toString("HH:mm:ss"), "04:10:00");
    EXPECT_DOUBLE_EQ(r.number("RATE"), -1.25);
    EXPECT_EQ(r.int64("BIG"), Q_INT64_C(9007199254740993));
    // Besides the value, the variant type must stay LongLong, and SI below must stay Int, so
    // callers that switch on typeId see the column's width.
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
    // Row 2 had only ID set after clearParams, so every other column is checked for NULL and named
    // in the failure message.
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
    // The comparison value goes in as text and the server converts it to compare with the NUMERIC.
    // R2 shows that RATE * 2 keeps 6.0 at scale 3.
    q.setParam("R", QStringLiteral("3.00"));
    const auto row = q.selectOne();
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->number("RATE"), 3.0);
    EXPECT_DOUBLE_EQ(row->number("R2"), 6.0);
}

// Text is Windows text: what a Windows workstation stored reads back as it
// wrote it, and what is typed here is stored as the same bytes.
TEST_F(Values, TextIsStoredAsTheBytesAWindowsWorkstationWrites)
{
    Transaction tx(db.connection());
    // Characters that Windows-1252 has and Latin-1 lacks (curly quotes, dashes, euro, ellipsis, Š,
    // œ, trademark) are mixed with a Latin-1 letter, so both kinds must map to single bytes.
    const QString typed = QStringLiteral("O\u2019Brien \u2013 \u20ac5 \u2026 \u201cok\u201d Zo\u00eb \u0160\u0153\u2122");
    Statement ins(tx, "INSERT INTO T (ID, NAME, NOTE) VALUES (1, :NAME, :NOTE)");
    ins.setParam("NAME", typed);
    ins.setParam("NOTE", typed);
    ins.execute();
    // Bytes as a Windows workstation would have written them.
    Statement win(tx, "INSERT INTO T (ID, NAME) VALUES (2, CAST(x'4F92427269656E2096' AS VARCHAR(20) CHARACTER SET ISO8859_1))");
    win.execute();

    // RAW reads NAME as OCTETS, so the stored bytes come back without character conversion.
    Statement read(tx, "SELECT NAME, NOTE, CAST(NAME AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW FROM T ORDER BY ID");
    read.open();
    EXPECT_EQ(read.row().text("NAME"), typed);
    EXPECT_EQ(read.row().text("NOTE"), typed);
    // The first nine stored bytes of the typed row must equal the single-byte form in the second
    // row's literal, which shows the text was stored as those bytes.
    EXPECT_EQ(read.row().value("RAW").toByteArray().left(9), QByteArray("O\x92" "Brien \x96"));
    read.next();
    EXPECT_EQ(read.row().text("NAME"), QStringLiteral("O\u2019Brien \u2013"));
}

TEST_F(Values, ACharacterWindowsTextLacksIsRefusedWholeAndNothingIsWritten)
{
    struct Case
    {
        const char *what;
        QString text;
        QString named;
    };
    // Each case holds a character with no single-byte form: a letter outside the set, a code point
    // above U+FFFF, and a C1 control. The named field gives the quoted form and code point that
    // the error must contain.
    const Case cases[] = {
        {"a Polish letter", QStringLiteral("\u0141ukasz"), QStringLiteral("'\u0141' (U+0141)")},
        {"an emoji beyond the first 65,536 characters", QStringLiteral("ok \U0001F600"),
         QStringLiteral("'\U0001F600' (U+1F600)")},
        {"a control character Windows text has no byte for", QStringLiteral("O\u0092Brien"),
         QStringLiteral("'\u0092' (U+0092)")},
    };
    Transaction tx(db.connection());
    // All cases share one transaction, so the final count of zero shows that no failed insert left
    // a row, not even part of one.
    for (const Case &c : cases) {
        Statement ins(tx, "INSERT INTO T (ID, NAME) VALUES (1, :NAME)");
        ins.setParam("NAME", c.text);
        try {
            ins.execute();
            ADD_FAILURE() << c.what << ": stored";
        } catch (const FbError &e) {
            EXPECT_TRUE(e.message().contains(c.named)) << c.what << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(textNotStorableMarker))) << c.what;
        }
    }
    Statement count(tx, "SELECT COUNT(*) AS N FROM T");
    EXPECT_EQ(count.selectOne()->integer("N"), 0);
}

// Names the program upper-cases are compared with names the database
// upper-cased: both must leave the same letters alone.
TEST_F(Values, UpperCaseIsTheDatabasesForEveryByte)
{
    Transaction tx(db.connection());
    // The one-character ISO8859_1 cast makes the server upper-case the byte itself under that
    // set's rules.
    Statement up(tx, "SELECT UPPER(CAST(:S AS VARCHAR(1) CHARACTER SET ISO8859_1)) AS U FROM RDB$DATABASE");
    // Bytes 1 to 255 are each turned into a character with fromWindows1252 and upper-cased both
    // here and by the server. Byte 0 is left out.
    for (int b = 1; b < 256; ++b) {
        const QString c = fromWindows1252(QByteArray(1, char(b)));
        up.setParam("S", c);
        const auto row = up.selectOne();
        ASSERT_TRUE(row);
        EXPECT_EQ(upperLikeDatabase(c), row->text("U")) << "byte " << b;
    }
}

TEST_F(Values, ExecuteProcedureReturnsOutputs)
{
    db.exec("CREATE PROCEDURE ADDUP (A INTEGER, B INTEGER) RETURNS (S INTEGER, T VARCHAR(10)) AS "
            "BEGIN S = A + B; T = 'done'; END");
    Transaction tx(db.connection());
    Statement p(tx, "EXECUTE PROCEDURE ADDUP(:A, :B)");
    p.setParam("A", 2);
    p.setParam("B", 40);
    // Executing the procedure fills row() with its outputs: S = 2 + 40 = 42 and T = 'done'.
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
    // The character set of this attachment is checked apart from the database default, so the
    // connection also converts text as ISO8859_1.
    Statement cs(tx, "SELECT TRIM(C.RDB$CHARACTER_SET_NAME) AS CS FROM MON$ATTACHMENTS A"
                     " JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID"
                     " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    EXPECT_EQ(cs.selectOne()->text("CS"), "ISO8859_1");
}
