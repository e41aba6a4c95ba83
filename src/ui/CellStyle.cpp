/*
 * Gives grid cells the look a rule computes from their row. CellStyleDelegate calls the rule in
 * initStyleOption, laying its colours over the grid's current-row colours and adding the
 * ordering-column background, and calls it again in paint to draw the bars over the finished cell,
 * so a rule runs twice per cell and must return the same style both times. Rules read the row
 * through rowValueAt, which finds columns by the name the header holds under ColumnNameRole.
 */
#include "ui/CellStyle.h"

#include "ui/TvexoGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace tivra::ui {

namespace {

// The header role under which the model names each column; columnNameAt and columnByName both read
// it.
constexpr int ColumnNameRole = Qt::UserRole + 1;

// Linear scan compared without case; with duplicate names the leftmost column wins, and -1 means
// no column has that name.
int columnByName(const QAbstractItemModel *model, const QString &name)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, ColumnNameRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

QString columnNameAt(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    return model ? model->headerData(index.column(), Qt::Horizontal, ColumnNameRole).toString() : QString();
}

RowValue rowValueAt(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    const int row = index.row();
    // Captures the model pointer and row by value, so the returned function must not be called
    // after the model is gone; each call rescans the header.
    return [model, row](const QString &name) -> QVariant {
        if (!model)
            return {};
        const int c = columnByName(model, name);
        // EditRole gives the stored value rather than the displayed text; an unknown column gives
        // a null QVariant.
        return c < 0 ? QVariant() : model->index(row, c).data(Qt::EditRole);
    };
}

void applyCellStyle(QStyleOptionViewItem &option, const CellStyle &style)
{
    if (style.bold)
        option.font.setBold(true);
    // Bold is applied before this return, so a selected cell still turns bold but keeps the
    // selection palette.
    if (option.state & QStyle::State_Selected)
        return;
    if (style.text) {
        option.palette.setColor(QPalette::Text, *style.text);
        // Both text roles are set so the colour holds whichever one the style draws the text with.
        option.palette.setColor(QPalette::WindowText, *style.text);
    }
    if (style.background)
        option.backgroundBrush = QBrush(*style.background);
}

void paintCellBars(QPainter *painter, const QRect &cellRect, const CellStyle &style)
{
    for (const CellBar &bar : style.bars) {
        if (!bar.colour.isValid())
            continue;
        // Example: a cell spanning x 100..199 with fromRight 2 and toRight 6 gives width 4 and
        // left 199+1-6 = 194, filling 194..197; with leftEdge set, left is 100+2 = 102.
        const int width = bar.toRight - bar.fromRight;
        const int left = bar.leftEdge ? cellRect.left() + bar.fromRight : cellRect.right() + 1 - bar.toRight;
        painter->fillRect(QRect(left, cellRect.top(), width, cellRect.height()), bar.colour);
    }
}

CellStyle plainCell(const QModelIndex &)
{
    return {};
}

void CellStyleDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base options come first, so the grid colours and then the rule's style override them.
    QStyledItemDelegate::initStyleOption(option, index);
    // A grid that tints its current row draws only the current cell
    // selected; the rule's colours then go over the tint.
    if (const auto *grid = qobject_cast<const TvexoGrid *>(option->widget); grid && grid->currentRowColour().isValid())
        grid->applyGridColours(*option, index);
    CellStyle style = m_rule(index);
    // The ordering-column colour fills only cells whose rule set no background.
    if (m_orderingColumn.isValid() && !style.background) {
        const auto *view = qobject_cast<const QTableView *>(option->widget);
        const QHeaderView *header = view ? view->horizontalHeader() : nullptr;
        if (header && header->isSortIndicatorShown() && header->sortIndicatorSection() == index.column())
            style.background = m_orderingColumn;
    }
    applyCellStyle(*option, style);
}

void CellStyleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The rule is evaluated again here; bars are drawn after the base paint, so they also cover a
    // selected cell's highlight.
    paintCellBars(painter, option.rect, m_rule(index));
}

} // namespace tivra::ui
