#pragma once
// The colour rules of the import register's four lists: from the values of
// the row being drawn to the font, background and bars of one cell. Pure
// functions, so the rules read as a table and are tested as one; the
// delegates below only apply them.
#include "app/main/MainDataStore.h"
#include "ui/TvexoGrid.h"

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

// A filled rectangle over the cell's full height, placed by its distance
// from the cell's right edge.
struct CellBar
{
    int fromRight = 0;
    int toRight = 0;
    QColor colour;
    bool operator==(const CellBar &) const = default;
};

struct CellStyle
{
    bool bold = false;
    std::optional<QColor> text;
    std::optional<QColor> background;
    QVector<CellBar> bars; // in drawing order
    bool operator==(const CellStyle &) const = default;
};

namespace colours {
inline const QColor blue{0, 0, 255};
inline const QColor red{255, 0, 0};
inline const QColor green{0, 128, 0};
inline const QColor orange{255, 128, 0};
inline const QColor amber{254, 210, 80};
inline const QColor navy{0, 0, 128};
inline const QColor white{255, 255, 255};
} // namespace colours

// Tee blocks 1 to 8 have a colour; any other block has none.
std::optional<QColor> teeBlockColour(int block);

// A value of the row being drawn, by column name (null when missing).
using RowValue = std::function<QVariant(const QString &column)>;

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

// Font and colours before the cell is drawn. A selected cell keeps the
// highlight colours and only turns bold.
void applyCellStyle(QStyleOptionViewItem &option, const CellStyle &style);
// The bars after the cell is drawn; a bar without a colour is skipped.
void paintCellBars(QPainter *painter, const QRect &cellRect, const CellStyle &style);

// The two cell-drawing handlers of a register grid, in the shape of hooks.
void registerCellProps(RegisterList grid, QStyleOptionViewItem &option, const QModelIndex &index);
void registerDrawCell(RegisterList grid, QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index);

// A delegate that draws one register list with its rules. It holds only
// which list it draws.
class RegisterCellDelegate : public ui::TvexoGridDelegate
{
    Q_OBJECT
public:
    explicit RegisterCellDelegate(RegisterList grid, QObject *parent = nullptr)
        : ui::TvexoGridDelegate(parent), m_grid(grid)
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
