/*
 * Pure colour rules for the administration grids: each function takes a column name and a
 * row-value accessor and returns a CellStyle, starting from the default style and applying rules
 * in order, so a later rule can overwrite what an earlier one set. The ...At variants only read
 * the column name and row values from a model index through the ui helpers and forward them.
 */
#include "followup/admin/AdminCells.h"

#include <QModelIndex>

namespace tivra::followup {

namespace {

bool is(const QString &column, const char *name)
{
    // Case-insensitive, so "memberno" matches "MEMBERNO".
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString text(const ui::RowValue &row, const char *column)
{
    // Values are trimmed, so a padded "Y " still counts as "Y".
    return row(QLatin1String(column)).toString().trimmed();
}

bool flagY(const ui::RowValue &row, const char *column)
{
    return text(row, column) == QLatin1String("Y");
}

// NULL or no number reads as none.
std::optional<int> number(const ui::RowValue &row, const char *column)
{
    const QVariant v = row(QLatin1String(column));
    bool ok = false;
    // Worked cases: "12" gives 12, NULL gives none (ok stays false), and "abc" gives none because
    // toInt fails.
    const int n = v.isNull() ? 0 : v.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void boldBlueOn(ui::CellStyle &s, const QColor &background)
{
    s.bold = true;
    s.text = ui::colours::blue;
    s.background = background;
}

} // namespace

ui::CellStyle memberCell(const QString &column, const ui::RowValue &row)
{
    ui::CellStyle s;
    // Navy is set first, and the gap-letter rule below overwrites it with blue on orange for
    // members that have gap letters.
    if (is(column, "MEMBERNO")) {
        s.bold = true;
        s.text = ui::colours::navy;
    }
    // A missing or non-numeric count is read as 0, so only a count of at least 1 paints the name
    // columns.
    if ((is(column, "MEMBERNO") || is(column, "FIRSTNAME") || is(column, "LASTNAME") || is(column, "GOLFLINK"))
        && number(row, "GAPLETTERCOUNT").value_or(0) > 0)
        boldBlueOn(s, ui::colours::orange);
    if (is(column, "LASTNAME") && flagY(row, "DELETED"))
        s.bars.append({0, 5, ui::colours::aqua});
    if (is(column, "GAPLETTERCOUNT") && flagY(row, "EMAILBLOCK"))
        s.bars.append({0, 5, ui::colours::red, true});
    return s;
}

ui::CellStyle statisticsCell(const QString &column, const ui::RowValue &row)
{
    ui::CellStyle s;
    if (is(column, "LINKNAME") && text(row, "GENDER") == QLatin1String("Female"))
        boldBlueOn(s, ui::colours::amber);
    return s;
}

ui::CellStyle letterCell(const QString &column, const ui::RowValue &row)
{
    ui::CellStyle s;
    if (!is(column, "PLAYER"))
        return s;
    // Each flag gets its own range (0–5, 5–10, 10–15, 15–20), so no two of the four bars overlap.
    if (flagY(row, "PROCESSED"))
        s.bars.append({0, 5, ui::colours::blue});
    const auto type = number(row, "LETTERTYPE");
    // The NULL check keeps an empty letter type from counting as type 0; type 1 compares false
    // when the value is none.
    if (!row(QStringLiteral("LETTERTYPE")).isNull() && type == 0)
        s.bars.append({5, 10, ui::colours::orange});
    if (type == 1)
        s.bars.append({10, 15, ui::colours::green});
    if (flagY(row, "EMAILBLOCK"))
        s.bars.append({15, 20, ui::colours::red});
    return s;
}

ui::CellStyle memberCellAt(const QModelIndex &index)
{
    return memberCell(ui::columnNameAt(index), ui::rowValueAt(index));
}

ui::CellStyle statisticsCellAt(const QModelIndex &index)
{
    return statisticsCell(ui::columnNameAt(index), ui::rowValueAt(index));
}

ui::CellStyle letterCellAt(const QModelIndex &index)
{
    return letterCell(ui::columnNameAt(index), ui::rowValueAt(index));
}

} // namespace tivra::followup
