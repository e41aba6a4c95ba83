#pragma once
// The data grid of every window. It differs from a plain table view only in
// how it takes a mouse press: the window's mouse-down handler runs first, and
// a press with the right button never moves the current row, so the pop-up
// menu acts on the row that was current before the click.
#include <QTableView>

class QMenu;

namespace tivra::ui {

class TvexoGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TvexoGrid(QWidget *parent = nullptr);

    // The grid's pop-up menu, shown on a context-menu request (right button).
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const { return m_popupMenu; }

    // Hands the text of a cell still being edited to the model and closes
    // the editor, as leaving the cell would.
    void commitOpenEditor();

signals:
    // Emitted for every press over the grid, before the grid reacts to it.
    // buttons holds every button down at that moment; pos is in viewport coordinates.
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMenu *m_popupMenu = nullptr;
};

} // namespace tivra::ui
