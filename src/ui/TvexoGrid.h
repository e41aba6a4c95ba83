#pragma once
// The data grid of every window. Beyond a plain table view it:
// - takes a mouse press its own way: the window's mouse-down handler runs
//   first, and a press with the right button never moves the current row, so
//   the pop-up menu acts on the row that was current before the click;
// - searches as the operator types (in the current cell's column, from the
//   current row on); F2 or a double click starts editing a cell;
// - tints the current row and the column the rows are ordered by, and draws
//   only the current cell as selected, so the current row keeps its colours;
// - switches the order from a column title when the model offers an
//   ordering for that column (OrderableRole / OrderingRole of its header);
// - sizes its row header to the row numbers it shows;
// - draws one line per row, and Tab leaves it for the next control.
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

class QMenu;

namespace tivra::ui {

class TvexoGrid : public QTableView
{
    Q_OBJECT
public:
    // Header roles a model answers for a column (horizontal header).
    enum HeaderRole {
        // Qt::SortOrder of the column the rows are ordered by now; none for the others.
        OrderingRole = Qt::UserRole + 5,
        // bool: the rows can be ordered by this column.
        OrderableRole = Qt::UserRole + 6,
        // int: characters the column holds; a cell's editor takes no more.
        MaxLengthRole = Qt::UserRole + 7,
        // bool: the column holds text; a cell's editor takes only what the
        // database's text can hold (ColumnEditors.h).
        HoldsTextRole = Qt::UserRole + 8,
    };

    explicit TvexoGrid(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
    // A model reading its rows as they are needed reads them all first, so
    // that typing finds a row the grid has not scrolled to yet.
    void keyboardSearch(const QString &search) override;

    // The grid's pop-up menu, shown on a context-menu request (right button).
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const { return m_popupMenu; }

    // Hands the text of a cell still being edited to the model and closes
    // the editor, as leaving the cell would.
    void commitOpenEditor();

    // Background of the current row's cells and of the ordering column's;
    // an invalid colour leaves them untinted.
    void setCurrentRowColour(const QColor &colour);
    QColor currentRowColour() const { return m_currentRowColour; }
    void setOrderingColour(const QColor &colour);
    QColor orderingColour() const { return m_orderingColour; }

    // Lays the columns out as the model asks (header roles: name Qt::UserRole
    // + 1, width + 2, visible + 3): hidden ones hidden, stretchColumn (by
    // name) taking the room left, the others at the width asked for but
    // never narrower than their title. A column without a width of its own
    // keeps the grid's default unless fitUnsized is set, when it fits its
    // title and the first rows it shows.
    // Called again with the same columns (the rows read anew), it keeps every
    // width as it is, the user's own drags included: a value longer than its
    // column shows cut, and whole in the cell's tooltip and its editor.
    void layOutColumns(const QString &stretchColumn, bool fitUnsized);

    // The column the rows are ordered by now, -1 when none is.
    int orderingColumn() const;

    // The grid's part of a cell's look, before the window's own colour rules:
    // the current row's and the ordering column's tint where the model gives
    // no background, and the selected state for the current cell alone.
    void applyGridColours(QStyleOptionViewItem &option, const QModelIndex &index) const;

signals:
    // Emitted for every press over the grid, before the grid reacts to it.
    // buttons holds every button down at that moment; pos is in viewport coordinates.
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    // Ctrl+End goes to the last row there is, not the last one read so far.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A cell whose text is cut shows it whole as its tooltip.
    bool viewportEvent(QEvent *event) override;

private:
    // The width a column's title needs to show whole.
    int titleWidth(int column) const;
    // The columns as the model asks for them, to tell new columns from rows read anew.
    QString columnsAsAsked(const QString &stretchColumn, bool fitUnsized) const;
    // Fits each shown column without a width of its own to its title and rows.
    void fitUnsizedColumns(const QString &stretchColumn);
    // The text of a cell when its column is too narrow for it; empty otherwise.
    QString cutText(const QModelIndex &index) const;
    // Has a model that reads its rows as they are needed read them all.
    void fetchAllRows();
    void titleClicked(int section);
    void showOrdering();

    QMenu *m_popupMenu = nullptr;
    QColor m_currentRowColour;
    QColor m_orderingColour;
    QMetaObject::Connection m_modelConnections[3];
    // What the columns were last laid out for; empty when the header's
    // sections were made anew since.
    QString m_laidOutColumns;
    // The columns without a width have been fitted to rows.
    bool m_fittedRows = false;
    // The ordering column whose title was last made to show whole.
    int m_titledOrdering = -1;
};

// The cell drawing every grid starts from: the model's look with the grid's
// colours (see TvexoGrid::applyGridColours). Windows derive their own cell
// rules from it. A text cell's editor takes what its column holds and no
// more (ColumnEditors.h), so what is typed can be stored.
class TvexoGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    // A cell's editor stays open while the box that refused one of its keys
    // shows, so the typing goes on where it was once the box is closed.
    bool eventFilter(QObject *editor, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace tivra::ui
