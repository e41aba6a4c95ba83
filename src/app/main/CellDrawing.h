#pragma once
// The cell-drawing handlers of a register grid: a delegate with two hooks, one
// that sets a data cell's font and colours before it is drawn and one that
// paints marks over it afterwards, on top of the grid's own colours (current
// row, ordering column). The register's colour rules fill the hooks;
// detaching the delegate from its grid leaves the grid's plain cells.
#include "ui/TvexoGrid.h"

#include <functional>

namespace tivra::app {

class CellDrawDelegate : public ui::TvexoGridDelegate
{
    Q_OBJECT
public:
    using CellProps = std::function<void(QStyleOptionViewItem &option, const QModelIndex &index)>;
    using DrawCell = std::function<void(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)>;

    explicit CellDrawDelegate(QObject *parent = nullptr) : ui::TvexoGridDelegate(parent) {}

    void setCellProps(CellProps hook) { m_cellProps = std::move(hook); }
    void setDrawCell(DrawCell hook) { m_drawCell = std::move(hook); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    CellProps m_cellProps;
    DrawCell m_drawCell;
};

} // namespace tivra::app
