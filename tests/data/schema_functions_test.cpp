// The date, time and text functions the procedures and client queries call.
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>

using namespace tivra::test;
using namespace tivra::test::schema;

namespace {

// Runs each expression in the table through the server and compares the result as text, so each
// row states one rule of a function: its arithmetic, how it rounds, or what it does with NULL.
// `FunctionTest` builds one database for the whole suite in `SetUpTestSuite` and deletes it in
// `TearDownTestSuite`. Every case in the table becomes its own test and queries that shared
// connection. A null `expected` means the case passes only when the server returns SQL NULL.
struct Case
{
    const char *expression;
    const char *expected;  // nullptr: NULL
};

// Worked examples from the rows below. 12:23:30 minus 11:30:00 is 53.5 minutes, so
// `F_MINUTESBETWEEN` gives 53, and swapping its arguments still gives 11, where `F_AGEINMINUTES`
// keeps the sign (-250). 04:12 is 252 of the 1440 minutes in a day, which is 0.175, so the cast of
// ×1000 gives 175. `F_ENCODETIME` carries 60 minutes into the hour and rounds 10.6 minutes up to
// 11. `F_MODULO` by zero gives NULL, not an error.
const Case cases[] = {
    {"CAST(F_ADDMINUTE(TIME '04:25:00', -5) AS TIME)", "04:20:00.0000"},
    {"F_ADDMINUTE(TIMESTAMP '2020-01-01 23:58:00', 5)", "2020-01-02 00:03:00.0000"},
    {"F_ADDMINUTE(NULL, 5)", nullptr},
    {"F_ADDMINUTE(TIME '04:25:00', NULL)", nullptr},
    // Whole minutes of the real difference, not minute boundaries crossed.
    {"F_MINUTESBETWEEN(TIME '10:00:59', TIME '10:01:00')", "0"},
    {"F_MINUTESBETWEEN(TIME '11:10:00', TIME '11:21:00')", "11"},
    {"F_MINUTESBETWEEN(TIME '11:21:00', TIME '11:10:00')", "11"},
    {"F_MINUTESBETWEEN(TIME '12:23:30', TIME '11:30:00')", "53"},
    {"F_MINUTESBETWEEN(TIME '08:08:00', TIME '07:08:00')", "60"},
    {"F_MINUTESBETWEEN(NULL, TIME '11:00:00')", nullptr},
    {"F_AGEINMINUTES(TIME '07:00:00', TIME '11:10:00')", "250"},
    {"F_AGEINMINUTES(TIME '08:08:00', TIME '12:23:30')", "255"},
    {"F_AGEINMINUTES(TIME '11:10:00', TIME '07:00:00')", "-250"},
    {"F_AGEINHOURS(TIME '08:08:00', TIME '12:07:59')", "3"},
    {"F_AGEINHOURS(TIME '08:08:00', NULL)", nullptr},
    {"F_MODULO(250, 60)", "10"},
    {"F_MODULO(5, 0)", nullptr},
    {"F_ENCODETIME(4, 10, 0)", "04:10:00.0000"},
    {"F_ENCODETIME(4, 60, 0)", "05:00:00.0000"},
    {"F_ENCODETIME(4, 10.6, 0)", "04:11:00.0000"},
    {"F_ENCODETIME(NULL, 1, 0)", nullptr},
    {"CAST(F_TIMETODOUBLE(TIME '04:12:00') * 1000 AS INTEGER)", "175"},
    {"F_TIMETODOUBLE(NULL)", nullptr},
    {"F_TRUNCATE(4.7)", "4"},
    {"F_TRUNCATE(-4.7)", "-4"},
    {"F_SUBSTR('MONTHLY MEDAL', 'MEDAL')", "9"},
    {"F_SUBSTR('STABLEFORD', 'MEDAL')", nullptr},
    {"F_SUBSTR(NULL, 'MEDAL')", nullptr},
    {"F_CDOWLONG(DATE '2018-02-24')", "Saturday"},
    {"F_CMONTHLONG(DATE '2018-02-24')", "February"},
    {"F_DAYOFMONTH(DATE '2018-02-24')", "24"},
    {"F_YEAR(DATE '2018-02-24')", "2018"},
    {"f_dayofweek(DATE '2018-02-24')", "7"},
    {"f_dayofweek(DATE '2018-02-25')", "1"},
    {"F_CDOWLONG(F_CDOWLONG(NULL))", nullptr},
    {"F_DATETOSTR(TIME '13:05:00', '%H:%M %p')", "13:05 PM"},
    {"F_DATETOSTR(TIME '07:08:00', '%H:%M %p')", "07:08 AM"},
    {"F_DATETOSTR(TIMESTAMP '2018-02-24 07:08:09', '%d.%m.%Y %I:%M:%S %a %b')", "24.02.2018 07:08:09 Sat Feb"},
    {"F_PROPERCASE('SMITH-JONES')", "Smith-Jones"},
    {"F_PROPERCASE('mary ann o''neil')", "Mary Ann O'Neil"},
    {"F_PROPERCASE(NULL)", nullptr},
    {"ASCII_VAL(SUBSTRING(F_CRLF() FROM 1 FOR 1)) || '/' || ASCII_VAL(SUBSTRING(F_CRLF() FROM 2 FOR 1))", "13/10"},
    {"F_PADLEFT('123', ' ', 6)", "   123"},
    {"F_PADLEFT('1234567', ' ', 6)", "1234567"},
    {"F_PADLEFT(NULL, ' ', 6)", nullptr},
};

class FunctionTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite()
    {
        // Created once per suite, so every case runs against the same schema.
        db = new TestDatabase(QStringLiteral("functions.fdb"));
        buildSchema(*db, 0);  // the functions come with the base schema
    }
    static void TearDownTestSuite()
    {
        // The pointer is reset so a later suite run starts from the null static.
        delete db;
        db = nullptr;
    }
    static TestDatabase *db;
};
TestDatabase *FunctionTest::db = nullptr;

TEST_P(FunctionTest, Result)
{
    const Case &c = GetParam();
    // Casting to VARCHAR(200) makes every result type, whether number, time or string, arrive as
    // text comparable with the table. RDB$DATABASE has exactly one row, so the query yields one
    // value.
    const QVariant v = scalar(db->connection(), QStringLiteral("SELECT CAST((%1) AS VARCHAR(200)) FROM RDB$DATABASE")
                                                    .arg(QString::fromLatin1(c.expression)));
    // The failure message shows what came back instead of NULL.
    if (!c.expected)
        EXPECT_TRUE(v.isNull()) << c.expression << " gave " << v.toString().toStdString();
    else
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.expected)) << c.expression;
}

// One test is generated per table entry.
INSTANTIATE_TEST_SUITE_P(Table, FunctionTest, ::testing::ValuesIn(cases));

} // namespace
