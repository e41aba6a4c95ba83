#pragma once
// The colour rules of the player history's two grids: from the values of
// the row being drawn to the cell's font, colours and bars. Pure functions;
// the grids draw them through ui::CellStyleDelegate.
#include "ui/CellStyle.h"

class QModelIndex;

namespace tivra::followup {

// Rounds (IB_Query1): dates navy, stroke rounds amber, issues orange, gap
// letters bold red, ignored competitions and late-swipe letters green bars.
ui::CellStyle roundCell(const QString &column, const ui::RowValue &row);
// Playing group: names navy, players with gap letters orange, blocked
// e-mail a red bar and an ignored player a green bar in the Email cell.
ui::CellStyle groupCell(const QString &column, const ui::RowValue &row);

ui::CellStyle roundCellAt(const QModelIndex &index);
ui::CellStyle groupCellAt(const QModelIndex &index);

} // namespace tivra::followup
