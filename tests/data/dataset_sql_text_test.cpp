// WHERE items, ORDER BY and update table of grid dataset SQL; display formats.
#include "data/model/DisplayFormat.h"
#include "data/model/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace tivra::data;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(DatasetSqlText, AddsWhereItemsAtTheTopLevel)
{
    struct Case
    {
        const char *sql;
        QStringList items;
        const char *expected;
    };
    // Any existing top-level WHERE is parenthesised before AND, so its OR cannot absorb the new
    // items. A trailing semicolon is dropped. The clause goes before ORDER BY or GROUP BY. Words
    // inside subqueries, string literals and comments are not taken as clauses. No items leaves
    // the text as written.
    const Case cases[] = {
        {"SELECT ID FROM T", {"A = :A"}, "SELECT ID FROM T WHERE (A = :A)"},
        {"SELECT ID FROM T;", {"A = :A", "B > 1"}, "SELECT ID FROM T WHERE (A = :A) AND (B > 1)"},
        {"SELECT ID FROM T WHERE X = 1 OR Y = 2", {"A = :A"},
         "SELECT ID FROM T WHERE (X = 1 OR Y = 2) AND (A = :A)"},
        {"SELECT ID FROM T WHERE X = 1\nORDER BY ID", {"A = :A"},
         "SELECT ID FROM T WHERE (X = 1) AND (A = :A)\nORDER BY ID"},
        {"SELECT ID, (SELECT COUNT(*) FROM U WHERE U.T = T.ID) N FROM T ORDER BY 2", {"A = 1"},
         "SELECT ID, (SELECT COUNT(*) FROM U WHERE U.T = T.ID) N FROM T WHERE (A = 1) ORDER BY 2"},
        {"SELECT B, COUNT(*) FROM T GROUP BY B", {"A = 1"}, "SELECT B, COUNT(*) FROM T WHERE (A = 1) GROUP BY B"},
        {"SELECT 'where' W FROM T /* where */ -- order by\n", {"A = 1"},
         "SELECT 'where' W FROM T /* where */ -- order by\nWHERE (A = 1)"},
        {"SELECT ID FROM T", {}, "SELECT ID FROM T"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqltext::addWhere(c.sql, c.items), QString(c.expected)) << c.sql;
}

TEST(DatasetSqlText, ReplacesOrAddsTheOrderBy)
{
    struct Case
    {
        const char *sql;
        const char *order;
        const char *expected;
    };
    // Only the top-level ORDER BY is replaced. A new one goes before ROWS, a subquery's own ORDER
    // BY is left alone, and an empty order leaves the statement unchanged.
    const Case cases[] = {
        {"SELECT ID FROM T", "FIELDDATE DESC", "SELECT ID FROM T ORDER BY FIELDDATE DESC"},
        {"SELECT ID FROM T ORDER BY ID", "A, B", "SELECT ID FROM T ORDER BY A, B"},
        {"SELECT ID FROM T ORDER BY ID ROWS 5", "A", "SELECT ID FROM T ORDER BY A ROWS 5"},
        {"SELECT ID FROM T ROWS 5", "A", "SELECT ID FROM T ORDER BY A ROWS 5"},
        {"SELECT (SELECT FIRST 1 X FROM U ORDER BY X) FROM T", "A",
         "SELECT (SELECT FIRST 1 X FROM U ORDER BY X) FROM T ORDER BY A"},
        {"SELECT ID FROM T ORDER BY ID", "", "SELECT ID FROM T ORDER BY ID"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqltext::setOrderBy(c.sql, c.order), QString(c.expected)) << c.sql;
}

TEST(DatasetSqlText, FindsTheTableAfterTheFirstFrom)
{
    // The table after the first top-level FROM. Subqueries in the column list are skipped, a
    // joined table is not returned, and a derived table gives an empty name.
    EXPECT_EQ(sqltext::mainTable("SELECT ID, (SELECT COUNT(*) FROM U) FROM POPIMPORTBATCH"), "POPIMPORTBATCH");
    EXPECT_EQ(sqltext::mainTable("SELECT I.ID FROM POPIMPORT I JOIN POPPROCESSED P ON 1=1"), "POPIMPORT");
    EXPECT_EQ(sqltext::mainTable("SELECT 1 FROM (SELECT 1 FROM T)"), "");
}

// The format letters are case-insensitive. mm means minutes right after an hour and months
// elsewhere, while nn always means minutes. Number formats use # and 0 with a grouping comma. A
// null value shows as empty, and a text value is shown unchanged under a number format.
TEST(DatasetDisplayFormat, FormatsLikeTheClubsScreens)
{
    struct Case
    {
        QVariant value;
        const char *format;
        const char *expected;
    };
    const Case cases[] = {
        {QTime(4, 10, 0), "HH:MM", "04:10"},
        {QTime(14, 5, 9), "hh:nn:ss", "14:05:09"},
        {QDateTime(QDate(2024, 3, 9), QTime(7, 30)), "dd.mm.yy", "09.03.24"},
        {QDate(2024, 3, 9), "dd/mm/yyyy", "09/03/2024"},
        {QDate(2024, 3, 9), "d mmm yyyy", "9 Mar 2024"},
        {-0.5, "0.00", "-0.50"},
        {1234.5, "#,##0.0", "1,234.5"},
        {7, "0", "7"},
        {QVariant(), "HH:MM", ""},
        {QTime(4, 10, 0), "", "04:10:00"},
        // No format of its own: the program-wide short date.
        {QDateTime(QDate(2024, 3, 9), QTime(0, 0)), "", "09.03.2024"},
        {QDateTime(QDate(2024, 3, 9), QTime(7, 5, 0)), "", "09.03.2024 07:05:00"},
        {QDate(2026, 12, 5), "", "05.12.2026"},
        {QString("N/A"), "0.00", "N/A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDisplayValue(c.value, c.format), QString(c.expected)) << c.format;
    // The same conversion yields Qt patterns, where MM is month and mm is minute, so HH:MM becomes
    // HH:mm.
    EXPECT_EQ(qtDateTimePattern("HH:MM"), "HH:mm");
    EXPECT_EQ(qtDateTimePattern("dd.mm.yy"), "dd.MM.yy");
}
