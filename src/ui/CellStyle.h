#pragma once
// How a grid cell is drawn beyond its text: bold, text and background
// colours, and narrow coloured bars placed from the cell's right edge. A
// grid's colour rules are pure functions from the row's values to a
// CellStyle, so they read as a table and are tested as one; the stateless
// delegate below only applies them.
#include <QColor>
#include <QString>
#include "ui/TvexoGrid.h"

#include <QStyledItemDelegate>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace tivra::ui {

// A filled rectangle over the cell's full height, placed by its distance
// from the cell's right edge (from its left edge when leftEdge is set).
struct CellBar
{
    int fromRight = 0;
    int toRight = 0;
    QColor colour;
    bool leftEdge = false;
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
inline const QColor aqua{0, 255, 255};
} // namespace colours

// A value of the row being drawn, by column name (null when missing).
using RowValue = std::function<QVariant(const QString &column)>;

// The row of `index` read through its model, whose horizontal header names
// each column under Qt::UserRole + 1 (compared without regard to case).
RowValue rowValueAt(const QModelIndex &index);
// The name of the column of `index` under that role.
QString columnNameAt(const QModelIndex &index);

// Font and colours before the cell is drawn. A selected cell keeps the
// highlight colours and only turns bold.
void applyCellStyle(QStyleOptionViewItem &option, const CellStyle &style);
// The bars after the cell is drawn; a bar without a colour is skipped.
void paintCellBars(QPainter *painter, const QRect &cellRect, const CellStyle &style);

// Draws a grid with one rule; it holds nothing but the rule and, when
// valid, the background of the column the grid is ordered by (its header's
// sort indicator), which a background of the rule's own covers. On a
// TvexoGrid with a current-row colour the grid's colours come first
// (TvexoGrid::applyGridColours), the rule's over them. Its cell editors are
// the grid's (TvexoGridDelegate): held to what their column holds.
class CellStyleDelegate : public TvexoGridDelegate
{
    Q_OBJECT
public:
    using Rule = CellStyle (*)(const QModelIndex &index);

    explicit CellStyleDelegate(Rule rule, QObject *parent = nullptr, const QColor &orderingColumn = {})
        : TvexoGridDelegate(parent), m_rule(rule), m_orderingColumn(orderingColumn)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const Rule m_rule;
    const QColor m_orderingColumn;
};

// A rule that draws nothing of its own.
CellStyle plainCell(const QModelIndex &index);

} // namespace tivra::ui
