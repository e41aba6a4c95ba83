#include "ui/TvexoGrid.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace tivra::ui {

TvexoGrid::TvexoGrid(QWidget *parent) : QTableView(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TvexoGrid::setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

void TvexoGrid::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TvexoGrid::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->buttons(), event->modifiers(),
                   event->position().toPoint());
    if (event->buttons() & Qt::RightButton) {
        // Leave current row, selection and editing alone.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TvexoGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::RightButton) {
        emit mouseDown(event->button(), event->buttons(), event->modifiers(),
                       event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TvexoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TvexoGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popupMenu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_popupMenu->popup(event->globalPos());
}

} // namespace tivra::ui
