// The player history's colour rules as a table: one row's values, a
// column, the cell it gives.
#include "followup/history/HistoryCells.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace tivra;
using namespace tivra::ui::colours;
using tivra::ui::CellStyle;

namespace {

// Wraps a test row as the column-to-value lookup the cell functions take, so each case can be
// written as a plain map.
ui::RowValue rowOf(const QVariantMap &values)
{
    // The map is captured by value, so the lookup outlives the temporary row passed in. Column
    // names are upper-cased first, so a lower-case column still finds its upper-case key. A key
    // that is absent gives an invalid QVariant, which the last case relies on.
    return [values](const QString &column) { return values.value(column.toUpper()); };
}

// Builds the expected style in one call. Passing {} for a colour leaves it unset, and leaving out
// bars expects none.
CellStyle style(bool bold, std::optional<QColor> text, std::optional<QColor> background,
                QVector<ui::CellBar> bars = {})
{
    CellStyle s;
    s.bold = bold;
    s.text = text;
    s.background = background;
    s.bars = bars;
    return s;
}

struct Case
{
    const char *says;
    // Picks the function under test: true checks roundCell, false checks groupCell.
    bool rounds;
    const char *column;
    QVariantMap row;
    CellStyle expected;
};

TEST(HistoryCells, RulesAsTheTableSays)
{
    // The baseline row has every flag present and switched off, so each case changes only the
    // values its rule depends on.
    const QVariantMap plain{{"STROKE", "N"}, {"ISSUE", 0}, {"GAPLETTERCOUNT", 0}, {"LSLETTERCOUNT", 0},
                            {"IGNORE", "N"}, {"EMAILBLOCK", "N"}};
    // Returns a copy of the baseline with the given keys overwritten; a key not in the baseline is
    // added.
    const auto with = [&](std::initializer_list<std::pair<const char *, QVariant>> changes) {
        QVariantMap m = plain;
        for (const auto &[k, v] : changes)
            m[QString::fromLatin1(k)] = v;
        return m;
    };
    // Several rows pair a trigger with a column the rule should ignore, such as the gap column or
    // GAPLETTERCOUNT itself, to show that only the named columns get coloured.
    const std::vector<Case> cases = {
        {"every date is bold navy", true, "EVENTDATE", plain, style(true, navy, {})},
        {"a stroke round's date is blue on amber", true, "EVENTDATE", with({{"STROKE", "Y"}}), style(true, blue, amber)},
        {"a stroke round's day is blue on amber", true, "FIELDDAY", with({{"STROKE", "Y"}}), style(true, blue, amber)},
        {"a par round's day is plain", true, "FIELDDAY", plain, style(false, {}, {})},
        {"an issue colours the tee orange", true, "GROUPTEE", with({{"ISSUE", -1}}), style(true, blue, orange)},
        {"an issue colours the group start orange", true, "GROUPSTART", with({{"ISSUE", -2}}), style(true, blue, orange)},
        {"no issue at 0", true, "DESCRIPTION", plain, style(false, {}, {})},
        {"an issue and an ignored competition: orange and a green bar", true, "DESCRIPTION",
         with({{"ISSUE", -1}, {"IGNORE", "Y"}}), style(true, blue, orange, {{0, 5, green}})},
        {"the gap is never coloured", true, "GROUPGAP", with({{"ISSUE", -1}, {"GAPLETTERCOUNT", 2}}),
         style(false, {}, {})},
        {"a gap letter makes the adjusted round bold red", true, "ADJUSTEDROUND", with({{"GAPLETTERCOUNT", 1}}),
         style(true, red, {})},
        {"a late swipe letter puts a green bar on the adjusted round", true, "ADJUSTEDROUND",
         with({{"LSLETTERCOUNT", 1}}), style(false, {}, {}, {{0, 5, green}})},
        {"every player's name is bold navy", false, "PLAYER", plain, style(true, navy, {})},
        {"a player with gap letters is orange", false, "PLAYER", with({{"GAPLETTERCOUNT", 1}}),
         style(true, blue, orange)},
        {"a player with gap letters: member number orange", false, "MEMBERNO", with({{"GAPLETTERCOUNT", 1}}),
         style(true, blue, orange)},
        {"GL itself is plain", false, "GAPLETTERCOUNT", with({{"GAPLETTERCOUNT", 1}}), style(false, {}, {})},
        {"blocked e-mail: a red bar at the edge", false, "EMAIL", with({{"EMAILBLOCK", "Y"}}),
         style(false, {}, {}, {{0, 5, red}})},
        {"an ignored player: a green bar left of it", false, "EMAIL", with({{"IGNORE", "Y"}}),
         style(false, {}, {}, {{5, 10, green}})},
        {"both bars", false, "EMAIL", with({{"IGNORE", "Y"}, {"EMAILBLOCK", "Y"}}),
         style(false, {}, {}, {{0, 5, red}, {5, 10, green}})},
        {"a player without a member row is plain beyond the name", false, "EMAIL",
         QVariantMap{{"IGNORE", "N"}}, style(false, {}, {})},
    };
    for (const Case &c : cases) {
        // Puts the case's sentence into any failure message, because every row fails on the same
        // EXPECT_EQ line.
        SCOPED_TRACE(c.says);
        const QString column = QString::fromLatin1(c.column);
        const CellStyle got = c.rounds ? followup::roundCell(column, rowOf(c.row)) : followup::groupCell(column, rowOf(c.row));
        // Compares bold, colours and bars as one value, so an unexpected extra bar or colour also
        // fails.
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace
