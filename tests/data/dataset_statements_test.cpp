// The statements a grid dataset writes a row with: generated from the key
// columns and the changed values, or its own with ":NAME" / ":OLD_NAME".
#include "data/model/DatasetStatements.h"

#include "data/fb/FbError.h"

#include <functional>
#include <gtest/gtest.h>
#include <ibase.h>

using namespace tivra::data;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// PLAYER is an alias of LINKNAME, NAME comes from the joined table BLOCKS, and N is an expression
// with no table. The main table is MEMBERSIMPORT.
const QString memberSelect = QStringLiteral("SELECT M.ID, M.LINKNAME AS PLAYER, M.EMAIL, B.NAME, "
                                      "(SELECT COUNT(*) FROM LETTERS) N FROM MEMBERSIMPORT M JOIN BLOCKS B ON 1=1");

Column column(const char *name, const char *relation, const char *field, unsigned type = SQL_VARYING)
{
    Column c;
    c.name = name;
    c.relation = relation;
    c.field = field;
    c.type = type;
    return c;
}

// Columns of the member grid: a key, an aliased column, a plain one, a
// column of a joined table and an expression, then a calculated column.
DatasetColumns memberColumns()
{
    // The calculated SHOWN column is declared before the result but still becomes field 5, after
    // the five result fields, so each row of Values has six entries.
    DatasetColumns columns;
    columns.addCalculated("SHOWN", {});
    columns.setResult({column("ID", "MEMBERSIMPORT", "ID", SQL_LONG), column("PLAYER", "MEMBERSIMPORT", "LINKNAME"),
                       column("EMAIL", "MEMBERSIMPORT", "EMAIL"), column("NAME", "BLOCKS", "NAME"),
                       column("N", "", "", SQL_INT64)});
    return columns;
}

using Values = DatasetStatements::Values;

} // namespace

TEST(DatasetStatements, GeneratesTheUpdateOfTheChangedColumnsByKey)
{
    DatasetStatements statements;
    statements.setKeyColumns({"id"});
    const DatasetColumns columns = memberColumns();
    // Only PLAYER (field 1) and the calculated field 5 differ, so the update writes a single
    // column.
    const Values original{5, "Smith", "a@club", "Block 1", 3, "x"};
    const Values edited{5, "Smyth", "a@club", "Block 1", 3, "y"};

    QVariantMap params;
    // New values bind as NEW_<field index> and keys as KEY_<position in the key list>. PLAYER is
    // field 1, giving NEW_1, and ID is the first key, giving KEY_0.
    EXPECT_EQ(statements.generatedUpdate(memberSelect, columns, edited, original, params),
              "UPDATE MEMBERSIMPORT SET LINKNAME = :NEW_1 WHERE ID = :KEY_0")
        << "an aliased column is written by its table name; calculated ones never";
    EXPECT_EQ(params.value("NEW_1"), QVariant("Smyth"));
    EXPECT_EQ(params.value("KEY_0"), QVariant(5));

    params.clear();
    EXPECT_EQ(statements.generatedUpdate(memberSelect, columns, original, original, params), "")
        << "an unchanged row writes nothing";

    Values rekeyed = original;
    rekeyed[0] = 6;
    params.clear();
    statements.generatedUpdate(memberSelect, columns, rekeyed, original, params);
    // The key value comes from the original row, 5, not the edited 6, so a changed key still finds
    // the stored row.
    EXPECT_EQ(params.value("KEY_0"), QVariant(5)) << "the row is found by its key as read";

    // An update table set explicitly replaces the main table taken from the SELECT.
    statements.setUpdateTable("MEMBERS_VIEW");
    params.clear();
    EXPECT_EQ(statements.generatedUpdate(memberSelect, columns, edited, original, params),
              "UPDATE MEMBERS_VIEW SET LINKNAME = :NEW_1 WHERE ID = :KEY_0");

    statements.setKeyColumns({"MEMBER_NO"});
    // A key column absent from the result cannot be bound, so generating the update throws.
    EXPECT_THROW(statements.generatedUpdate(memberSelect, columns, edited, original, params), FbError);
}

TEST(DatasetStatements, GeneratesTheInsertOfTheTablesFilledColumns)
{
    DatasetStatements statements;
    const DatasetColumns columns = memberColumns();
    QVariantMap params;
    // Null columns are left out so the table defaults apply. BLOCKS.NAME, the expression N and the
    // calculated field are never inserted.
    EXPECT_EQ(statements.generatedInsert(memberSelect, columns, {QVariant(), "Brown", QVariant(), "Block 2", 1, "z"}, params),
              "INSERT INTO MEMBERSIMPORT (LINKNAME) VALUES (:NEW_1)")
        << "empty columns take the table's defaults; joined tables and expressions are left out";
    EXPECT_EQ(params.value("NEW_1"), QVariant("Brown"));

    params.clear();
    // Values(6) is six nulls. With no column to write, the insert falls back to DEFAULT VALUES.
    EXPECT_EQ(statements.generatedInsert(memberSelect, columns, Values(6), params),
              "INSERT INTO MEMBERSIMPORT DEFAULT VALUES");
}

TEST(DatasetStatements, GeneratesTheDeleteByKey)
{
    DatasetStatements statements;
    statements.setKeyColumns({"ID", "PLAYER"});
    QVariantMap params;
    // Key columns are named by result column but written by table field, so PLAYER appears as
    // LINKNAME and binds KEY_1.
    EXPECT_EQ(statements.generatedDelete(memberSelect, memberColumns(), {5, "Smith", "", "", 0, ""}, params),
              "DELETE FROM MEMBERSIMPORT WHERE ID = :KEY_0 AND LINKNAME = :KEY_1");
    EXPECT_EQ(params.value("KEY_1"), QVariant("Smith"));
}

TEST(DatasetStatements, DecidesWhatCanBeWrittenAndWhichColumns)
{
    const DatasetColumns columns = memberColumns();
    const DatasetField &player = columns.field(1);
    const DatasetField &blockName = columns.field(3);
    struct Case
    {
        const char *name;
        std::function<void(DatasetStatements &)> set;
        bool canWrite, canInsert, updatesPlayer, updatesBlock, insertsPlayer;
    };
    // Without keys only an insert is generated. An own update makes rows writable and writes only
    // the :NAME columns it names, while :OLD_ names select rows. An own insert writes only its
    // named columns. insertAllowed false refuses inserts, while the generated update still covers
    // PLAYER.
    const Case cases[] = {
        {"without key columns rows cannot be updated, only inserted", [](DatasetStatements &) {}, false, true, true,
         false, true},
        {"key columns make the generated update", [](DatasetStatements &s) { s.setKeyColumns({"ID"}); }, true, true,
         true, false, true},
        {"an own update writes the columns it names, not its OLD_ ones",
         [](DatasetStatements &s) {
             s.setUpdateSql("UPDATE BLOCKS SET NAME = :NAME WHERE LINKNAME = :OLD_PLAYER");
         },
         true, true, false, true, true},
        {"an own insert writes the columns it names",
         [](DatasetStatements &s) { s.setInsertSql("INSERT INTO BLOCKS (NAME) VALUES (:name)"); }, false, true,
         true, false, false},
        {"inserts can be refused", [](DatasetStatements &s) { s.insertAllowed = false; }, false, false, true, false,
         true},
    };
    for (const Case &c : cases) {
        DatasetStatements statements;
        c.set(statements);
        EXPECT_EQ(statements.canWrite(memberSelect), c.canWrite) << c.name;
        EXPECT_EQ(statements.canInsert(memberSelect), c.canInsert) << c.name;
        EXPECT_EQ(statements.writes(player, false, memberSelect), c.updatesPlayer) << c.name;
        EXPECT_EQ(statements.writes(blockName, false, memberSelect), c.updatesBlock) << c.name;
        EXPECT_EQ(statements.writes(player, true, memberSelect), c.insertsPlayer) << c.name;
    }
    DatasetStatements noTable;
    // With no main table there is nowhere to generate an insert.
    EXPECT_FALSE(noTable.canInsert("SELECT 1 FROM (SELECT 1 FROM T)"));
}

TEST(DatasetStatements, BindsAnOwnStatementsNewAndOldValues)
{
    const DatasetColumns columns = memberColumns();
    const QString sql = "UPDATE MEMBERSIMPORT SET LINKNAME = :PLAYER WHERE LINKNAME = :OLD_PLAYER AND CLUB = :CLUB";
    const Values row{5, "Smyth", "a@club", "Block 1", 3, ""};
    const Values original{5, "Smith", "a@club", "Block 1", 3, ""};
    const QVariantMap selectParams{{"CLUB", 12}};

    // ownParams binds :NAME to the row's value and :OLD_NAME to the original value. Other names
    // take the SELECT's parameters.
    const QVariantMap editing = DatasetStatements::ownParams(sql, columns, &row, true, original, selectParams);
    EXPECT_EQ(editing.value("PLAYER"), QVariant("Smyth"));
    EXPECT_EQ(editing.value("OLD_PLAYER"), QVariant("Smith"));
    EXPECT_EQ(editing.value("CLUB"), QVariant(12)) << "other names take the SELECT's parameters";

    // When the row is not being edited, the original is ignored and OLD_ values come from the row
    // itself.
    const QVariantMap browsing = DatasetStatements::ownParams(sql, columns, &row, false, {}, selectParams);
    EXPECT_EQ(browsing.value("OLD_PLAYER"), QVariant("Smyth")) << "a row not being edited is as read";

    const QVariantMap newRow = DatasetStatements::ownParams(sql, columns, &row, true, {}, selectParams);
    ASSERT_TRUE(newRow.contains("OLD_PLAYER"));
    EXPECT_TRUE(newRow.value("OLD_PLAYER").isNull()) << "a new row has no values as read";

    // With no row, every column name still binds, as NULL, giving PLAYER, OLD_PLAYER and CLUB.
    const QVariantMap noRow = DatasetStatements::ownParams(sql, columns, nullptr, false, {}, selectParams);
    EXPECT_TRUE(noRow.value("PLAYER").isNull());
    EXPECT_EQ(noRow.size(), 3);
}
