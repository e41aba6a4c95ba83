/*
 * Turns one cell's column name and row values into a CellStyle for the four register lists, and
 * applies it through a styled-item delegate. The QModelIndex overload reads the column name, row
 * values and row count from the model and picks the list's rule. The delegate sets the style's
 * font and colours in initStyleOption and paints the bars after the default painting. Column names
 * match case-insensitively, and a cell no rule covers gets a default CellStyle.
 */
#include "app/review/RegisterCells.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace tivra::app {

namespace {

bool is(const QString &column, const char *name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isAnyOf(const QString &column, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (is(column, n))
            return true;
    return false;
}

QString text(const RowValue &row, const char *column)
{
    return row(QLatin1String(column)).toString().trimmed();
}

// NULL and text that is no number read as 0, as the grids read them.
double number(const RowValue &row, const char *column)
{
    const QVariant v = row(QLatin1String(column));
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Trimmed and case-insensitive, so 'y' and 'Y ' both count; a NULL value reads as empty and so as
// not set.
bool flagY(const RowValue &row, const char *column)
{
    return text(row, column).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// Bold blue on orange: the mark of an issue or of a member with gap letters.
void markOrange(CellStyle &s)
{
    s.bold = true;
    s.text = colours::blue;
    s.background = colours::orange;
}

// Only a positive TEEBLOCK adds a bar between the given offsets; int() truncates, so 2.7 takes
// block 2's colour.
void teeBlockBar(CellStyle &s, const RowValue &row, int fromRight, int toRight)
{
    const double block = number(row, "TEEBLOCK");
    if (block > 0) {
        // A block without a colour of its own draws no bar at all.
        if (const auto c = teeBlockColour(int(block)))
            s.bars.append({fromRight, toRight, *c});
    }
}

} // namespace

std::optional<QColor> teeBlockColour(int block)
{
    static const QColor blocks[] = {
        {68, 102, 164}, {243, 157, 52}, {241, 75, 20},  {78, 151, 169},
        {43, 64, 107},  {179, 8, 14},   {242, 192, 93}, {93, 183, 158},
    };
    // Checked before indexing: block 1 reads blocks[0] and block 8 blocks[7]; 0, negatives and 9
    // upward give no colour.
    if (block < 1 || block > 8)
        return std::nullopt;
    return blocks[block - 1];
}

CellStyle competitionCell(const QString &column, const RowValue &row)
{
    CellStyle s;
    // Each flag has its own 5-wide slot (0–5, 5–10, 10–15, 15–20), so any set of the four can show
    // at once.
    if (is(column, "DESCRIPTION")) {
        if (flagY(row, "GAPPROCESSED"))
            s.bars.append({0, 5, colours::blue});
        if (flagY(row, "EMAILPROCESSED"))
            s.bars.append({5, 10, colours::red});
        if (flagY(row, "IGNORE"))
            s.bars.append({10, 15, colours::green});
        if (!row(QStringLiteral("COMMENTS")).toString().isEmpty())
            s.bars.append({15, 20, colours::orange});
    }
    // Applied after the bars and over five columns including DESCRIPTION, so a STROKE description
    // shows both the highlight and its bars.
    if (isAnyOf(column, {"FIELDDATE", "FIELDDAY", "DESCRIPTION", "LETTERCOUNT", "LSLETTERCOUNT"})
        && flagY(row, "STROKE")) {
        s.bold = true;
        s.text = colours::blue;
        s.background = colours::amber;
    }
    return s;
}

CellStyle groupCell(const QString &column, const RowValue &row)
{
    CellStyle s;
    if (is(column, "GROUPTEE")) {
        if (flagY(row, "IGNORE"))
            s.bars.append({0, 5, colours::green});
        s.bold = true;
        // A PLAYERCOUNT of 5 or more turns the tee red; a NULL count reads 0 and stays navy.
        s.text = number(row, "PLAYERCOUNT") >= 5 ? colours::red : colours::navy;
    } else if (is(column, "COMMENTS")) {
        if (number(row, "LATESWIPE") == 1)
            s.bars.append({0, 5, colours::blue});
        teeBlockBar(s, row, 5, 15);
        if (!row(QStringLiteral("ADDNOTES")).toString().isEmpty())
            s.bars.append({15, 20, colours::green});
    } else if (isAnyOf(column, {"GROUPSTART", "GROUPFINISH", "GROUPROUND", "ADJUSTEDROUND", "GROUPGAP"})) {
        const QVariant issue = row(QStringLiteral("ISSUE"));
        // Only a negative ISSUE marks the time columns; NULL, 0 and positive values leave them
        // plain.
        if (!issue.isNull() && issue.toInt() < 0)
            markOrange(s);
    }
    return s;
}

CellStyle playerCell(const QString &column, const RowValue &row, int rowCount)
{
    CellStyle s;
    if (is(column, "EMAIL")) {
        if (flagY(row, "EMAILBLOCK"))
            s.bars.append({0, 5, colours::red});
        if (flagY(row, "IGNORE"))
            s.bars.append({5, 10, colours::green});
    }
    if (is(column, "PLAYER")) {
        s.bold = true;
        // Follows the whole list's row count, not this row, so every player row turns red together
        // once the list holds 5 rows.
        s.text = rowCount >= 5 ? colours::red : colours::navy;
    }
    // Applied after the PLAYER rule, so a member with gap letters gets blue on orange even though
    // PLAYER had set red or navy.
    if (isAnyOf(column, {"PLAYER", "TEETIME", "FINISHTIME", "EMAIL", "MEMBERNO"})
        && number(row, "GAPLETTERCOUNT") > 0)
        markOrange(s);
    return s;
}

CellStyle expansionCell(const QString &column, const RowValue &row)
{
    CellStyle s;
    if (isAnyOf(column, {"ADJUSTEDROUND1", "ADJUSTEDROUND2"})) {
        teeBlockBar(s, row, 0, 10);
        s.bold = true;
        s.text = colours::navy;
    } else if (isAnyOf(column, {"CALCEXPAND", "CALCRATE"})) {
        const QVariant expand = row(QStringLiteral("EXPAND"));
        if (!expand.isNull() && expand.toInt() < 0) {
            s.bold = true;
            s.text = colours::white;
            s.background = colours::red;
        }
    }
    return s;
}

CellStyle registerCell(RegisterList grid, const QString &column, const RowValue &row, int rowCount)
{
    switch (grid) {
    case RegisterList::Competitions:
        return competitionCell(column, row);
    case RegisterList::Groups:
        return groupCell(column, row);
    case RegisterList::Players:
        return playerCell(column, row, rowCount);
    case RegisterList::ExpansionRates:
        return expansionCell(column, row);
    }
    // Reached only for a list value outside the four cases; it gets the default style.
    return {};
}

CellStyle registerCell(RegisterList grid, const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    // An index without a model gets the default style.
    if (!model)
        return {};
    return registerCell(grid, ui::columnNameAt(index), ui::rowValueAt(index), model->rowCount());
}

void registerCellProps(RegisterList grid, QStyleOptionViewItem &option, const QModelIndex &index)
{
    applyCellStyle(option, registerCell(grid, index));
}

void registerDrawCell(RegisterList grid, QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index)
{
    paintCellBars(painter, option.rect, registerCell(grid, index));
}

void RegisterCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills the option from the model first, so the register style then overrides its
    // font and colours.
    QStyledItemDelegate::initStyleOption(option, index);
    registerCellProps(m_grid, *option, index);
}

void RegisterCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // Bars are painted after the default drawing, so they sit over the cell's background and text.
    QStyledItemDelegate::paint(painter, option, index);
    registerDrawCell(m_grid, painter, option, index);
}

} // namespace tivra::app
