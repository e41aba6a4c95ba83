/*
 * Maps a column name and the values of a row to a cell style for the two history grids. The rules
 * are checked in order: a later rule that matches overwrites the bold, text and background set by
 * an earlier one, while bars accumulate. The *At functions read the column name and the row from a
 * model index and apply the same rules.
 */
#include "followup/history/HistoryCells.h"

namespace tivra::followup {

namespace {

// Column names match without regard to case.
bool is(const QString &column, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (column.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString flag(const ui::RowValue &row, const char *column)
{
    return row(QString::fromLatin1(column)).toString();
}

int number(const ui::RowValue &row, const char *column)
{
    return row(QString::fromLatin1(column)).toInt();
}

} // namespace

ui::CellStyle roundCell(const QString &column, const ui::RowValue &row)
{
    using namespace ui::colours;
    ui::CellStyle s;
    if (is(column, {"EVENTDATE"})) {
        s.bold = true;
        s.text = navy;
    }
    // On a stroke round this overrides the navy above, so EVENTDATE ends blue on amber.
    if (is(column, {"EVENTDATE", "FIELDDAY"}) && flag(row, "STROKE") == QLatin1String("Y")) {
        s.bold = true;
        s.text = blue;
        s.background = amber;
    }
    // A negative ISSUE marks the group's cells.
    if (is(column, {"GROUPSTART", "GROUPTEE", "DESCRIPTION"}) && number(row, "ISSUE") < 0) {
        s.bold = true;
        s.text = blue;
        s.background = orange;
    }
    if (is(column, {"ADJUSTEDROUND"}) && number(row, "GAPLETTERCOUNT") > 0) {
        s.bold = true;
        s.text = red;
    }
    // Ignored competitions and late-swipe letters get the same bar, in different columns.
    if (is(column, {"DESCRIPTION"}) && flag(row, "IGNORE") == QLatin1String("Y"))
        s.bars.push_back({0, 5, green});
    if (is(column, {"ADJUSTEDROUND"}) && number(row, "LSLETTERCOUNT") > 0)
        s.bars.push_back({0, 5, green});
    return s;
}

ui::CellStyle groupCell(const QString &column, const ui::RowValue &row)
{
    using namespace ui::colours;
    ui::CellStyle s;
    if (is(column, {"PLAYER"})) {
        s.bold = true;
        s.text = navy;
    }
    // Overrides the navy of PLAYER when the player has gap letters.
    if (is(column, {"PLAYER", "TEETIME", "FINISHTIME", "EMAIL", "MEMBERNO"}) && number(row, "GAPLETTERCOUNT") > 0) {
        s.bold = true;
        s.text = blue;
        s.background = orange;
    }
    // The two bars sit at different places, so a blocked and ignored player's cell shows both.
    if (is(column, {"EMAIL"})) {
        if (flag(row, "EMAILBLOCK") == QLatin1String("Y"))
            s.bars.push_back({0, 5, red});
        if (flag(row, "IGNORE") == QLatin1String("Y"))
            s.bars.push_back({5, 10, green});
    }
    return s;
}

ui::CellStyle roundCellAt(const QModelIndex &index)
{
    return roundCell(ui::columnNameAt(index), ui::rowValueAt(index));
}

ui::CellStyle groupCellAt(const QModelIndex &index)
{
    return groupCell(ui::columnNameAt(index), ui::rowValueAt(index));
}

} // namespace tivra::followup
