#pragma once
// The colour rules of the administration window's three grids: from the
// values of the row being drawn to the cell's font, colours and bars. Pure
// functions; the grids draw them through ui::CellStyleDelegate.
#include "ui/CellStyle.h"

class QModelIndex;

namespace tivra::followup {

// Members (IB_Query2): the member number navy, members with gap letters
// orange, deleted members an aqua bar, blocked e-mail a red bar on GAP.
ui::CellStyle memberCell(const QString &column, const ui::RowValue &row);
// Statistics (IB_QOfficers): women's names on amber.
ui::CellStyle statisticsCell(const QString &column, const ui::RowValue &row);
// Letters (IB_Query1): the player's bars for sent, gap, late swipe, blocked.
ui::CellStyle letterCell(const QString &column, const ui::RowValue &row);

ui::CellStyle memberCellAt(const QModelIndex &index);
ui::CellStyle statisticsCellAt(const QModelIndex &index);
ui::CellStyle letterCellAt(const QModelIndex &index);

} // namespace tivra::followup
