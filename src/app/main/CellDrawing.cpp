/*
 * Runs the base grid delegate's styling and painting first and the register's hooks after. The
 * props hook adjusts an option the base has already filled, and the draw hook paints over the
 * finished cell.
 */
#include "app/main/CellDrawing.h"

namespace tivra::app {

void CellDrawDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    ui::TvexoGridDelegate::initStyleOption(option, index);
    if (m_cellProps)
        m_cellProps(*option, index);
}

void CellDrawDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    ui::TvexoGridDelegate::paint(painter, option, index);
    if (m_drawCell) {
        // The option passed to paint is not yet filled for this index, so a copy is styled again.
        // This gives the draw hook the font and colours the cell was drawn with.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        m_drawCell(painter, opt, index);
    }
}

} // namespace tivra::app
