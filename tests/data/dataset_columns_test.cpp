// The columns of a grid dataset: their order, visibility, titles, hints and
// what a cell shows.
#include "data/model/DatasetColumns.h"

#include <gtest/gtest.h>
#include <ibase.h>

using namespace tivra::data;

// PrintTo in Qt's namespace is found by argument-dependent lookup, so gtest prints QString values
// as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Each column comes from table POPIMPORT as a varying-length text field named the same as the
// column, which is enough for ordering and visibility tests.
QVector<Column> resultOf(const QStringList &names)
{
    QVector<Column> columns;
    for (const QString &name : names) {
        Column c;
        c.name = name;
        c.relation = "POPIMPORT";
        c.field = name;
        c.type = SQL_VARYING;
        columns.append(c);
    }
    return columns;
}

} // namespace

// Names in the order match the result's names whatever their case. Unknown or repeated names are
// skipped. Columns not named keep their result order after the named ones and are hidden only when
// hideOthers is set.
TEST(DatasetColumns, OrdersTheNamedColumnsFirstAndCanHideTheOthers)
{
    struct Case
    {
        const char *name;
        QStringList order;
        bool hideOthers;
        QStringList expected;
        QStringList visible;
    };
    const Case cases[] = {
        {"the result's order without an order of its own", {}, false, {"ID", "PLAYER", "TEETIME", "GAP"},
         {"ID", "PLAYER", "TEETIME", "GAP"}},
        {"named columns first, in any case, the others after",
         {"gap", "Player"},
         false,
         {"GAP", "PLAYER", "ID", "TEETIME"},
         {"GAP", "PLAYER", "ID", "TEETIME"}},
        {"unknown and repeated names are passed over",
         {"NOTHERE", "TEETIME", "TEETIME"},
         false,
         {"TEETIME", "ID", "PLAYER", "GAP"},
         {"TEETIME", "ID", "PLAYER", "GAP"}},
        {"the others hidden", {"PLAYER", "GAP"}, true, {"PLAYER", "GAP", "ID", "TEETIME"}, {"PLAYER", "GAP"}},
    };
    for (const Case &c : cases) {
        DatasetColumns columns;
        // With no result yet there is nothing to reorder, so setOrder must report no change.
        EXPECT_FALSE(columns.setOrder(c.order, c.hideOthers)) << "nothing moves before a result is read";
        columns.setResult(resultOf({"ID", "PLAYER", "TEETIME", "GAP"}));
        EXPECT_EQ(columns.names(), c.expected) << c.name;
        QStringList visible;
        for (int col = 0; col < columns.count(); ++col)
            if (columns.isVisible(col))
                visible.append(columns.name(col));
        EXPECT_EQ(visible, c.visible) << c.name;
        // fieldOf maps a displayed column back to its result field, so ID stays field 0 however
        // the columns are ordered. In the second case, for example, ID is shown third.
        EXPECT_EQ(columns.fieldOf(columns.index("ID")), 0) << c.name;
    }
}

// Calculated columns can be declared before the result arrives. They come after the result's
// fields, and a second declaration under the same name in any case replaces the first.
TEST(DatasetColumns, CalculatedColumnsFollowTheResultAndReplaceTheirNamesake)
{
    DatasetColumns columns;
    columns.addCalculated("late", {});
    columns.addCalculated("LATE", [](const DatasetRow &) { return QVariant(1); });
    columns.setResult(resultOf({"ID"}));
    // One result field plus one calculated field. Without the replacement by name there would be
    // three.
    ASSERT_EQ(columns.fieldCount(), 2);
    EXPECT_EQ(columns.field(1).name, "LATE");
    EXPECT_TRUE(columns.field(1).calculated);
    EXPECT_TRUE(bool(columns.field(1).calculator));
    EXPECT_TRUE(columns.hasCalculated());
    // A calculated field is read-only, and so is an index past the last field (2 here).
    EXPECT_TRUE(columns.isReadOnlyByItself(1));
    EXPECT_FALSE(columns.isReadOnlyByItself(0));
    EXPECT_TRUE(columns.isReadOnlyByItself(2)) << "no such column";
}

// Settings and hints are kept by name, matched regardless of case, until a result gives them
// columns. A hint entry is NAME=text. Entries without an equals sign or without a name are
// ignored, and CRLF becomes LF.
TEST(DatasetColumns, TitlesAndHintsKeptByNameBeforeTheResult)
{
    DatasetColumns columns;
    columns.settingsFor("player").title = "Player";
    columns.setHints({"PLAYER=Surname, first name\r\nas on the card", "no equals sign", "=nameless", "GAP=minutes"});
    columns.setResult(resultOf({"ID", "PLAYER", "GAP"}));
    EXPECT_EQ(columns.title(1), "Player");
    EXPECT_EQ(columns.title(0), "ID") << "without a title of its own the column's name";
    EXPECT_EQ(columns.hint(1), "Surname, first name\nas on the card");
    EXPECT_EQ(columns.hint(2), "minutes");
    columns.setHints({"ID=key"});
    EXPECT_EQ(columns.hint(2), "") << "new hints drop the ones before";
    EXPECT_EQ(columns.hint(0), "key");
    EXPECT_EQ(columns.title(1), "Player") << "only the hints go";
}

// A boolean column maps its cell text to a check state and shows no text of its own. Columns
// without an alignment setting put numbers on the right and other values on the left. Every
// alignment is vertically centred.
TEST(DatasetColumns, CellsShowFlagsFormatsAndAlignment)
{
    DatasetColumns columns;
    DatasetColumnSettings &block = columns.settingsFor("BLOCKED");
    block.boolean = true;
    block.trueText = "Y";
    block.falseText = "N";
    columns.settingsFor("GAP").alignment = Qt::AlignHCenter;
    columns.setResult(resultOf({"BLOCKED", "GAP", "PLAYER"}));

    EXPECT_EQ(columns.cellData(0, "Y", Qt::CheckStateRole), QVariant(Qt::Checked));
    // "N " with a trailing space must still come out Unchecked.
    EXPECT_EQ(columns.cellData(0, "N ", Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(columns.cellData(0, "Y", Qt::DisplayRole).isValid()) << "a flag shows only its box";
    EXPECT_FALSE(columns.cellData(2, "Smith", Qt::CheckStateRole).isValid());
    EXPECT_EQ(columns.cellData(2, "Smith", Qt::DisplayRole), QVariant("Smith"));
    EXPECT_EQ(columns.cellData(2, 12, Qt::TextAlignmentRole), QVariant(int(Qt::AlignRight | Qt::AlignVCenter)))
        << "numbers to the right";
    EXPECT_EQ(columns.cellData(2, "Smith", Qt::TextAlignmentRole), QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)));
    EXPECT_EQ(columns.cellData(1, 12, Qt::TextAlignmentRole), QVariant(int(Qt::AlignHCenter | Qt::AlignVCenter)));
    // The header gets an alignment only when its column has one set. Otherwise the value is
    // invalid, which leaves the view's default in place.
    EXPECT_EQ(columns.headerAlignment(1), QVariant(int(Qt::AlignHCenter | Qt::AlignVCenter)));
    EXPECT_FALSE(columns.headerAlignment(2).isValid());
    EXPECT_TRUE(columns.isBoolean(0));
    EXPECT_FALSE(columns.isBoolean(1));
}
