#pragma once
// The colour rules of the import register's four lists: from the values of
// the row being drawn to the font, background and bars of one cell. Pure
// functions, so the rules read as a table and are tested as one; the
// delegates below only apply them.
#include "app/main/MainDataStore.h"
#include "ui/CellStyle.h"

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace tivra::app {

// The lists are named as the data store names them.
using RegisterGrid = RegisterList;

using ui::CellBar;
using ui::CellStyle;
namespace colours = ui::colours;

// Tee blocks 1 to 8 have a colour; any other block has none.
std::optional<QColor> teeBlockColour(int block);

using ui::RowValue;

// `column` is the column's name in the list (FIELDDATE, GROUPTEE, ...).
// `rowCount` is the number of rows the list holds (the player list's size
// decides the Player colour).
CellStyle competitionCell(const QString &column, const RowValue &row);
CellStyle groupCell(const QString &column, const RowValue &row);
CellStyle playerCell(const QString &column, const RowValue &row, int rowCount);
CellStyle expansionCell(const QString &column, const RowValue &row);
CellStyle registerCell(RegisterList grid, const QString &column, const RowValue &row, int rowCount);

// The rule for the cell at `index` of a register list whose horizontal
// header names each column under Qt::UserRole + 1.
CellStyle registerCell(RegisterList grid, const QModelIndex &index);

using ui::applyCellStyle;
using ui::paintCellBars;

// The two cell-drawing handlers of a register grid, in the shape of hooks.
void registerCellProps(RegisterList grid, QStyleOptionViewItem &option, const QModelIndex &index);
void registerDrawCell(RegisterList grid, QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index);

// A delegate that draws one register list with its rules. It holds only
// which list it draws.
class RegisterCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RegisterCellDelegate(RegisterList grid, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), m_grid(grid)
    {
    }
    RegisterList grid() const { return m_grid; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const RegisterList m_grid;
};

} // namespace tivra::app
