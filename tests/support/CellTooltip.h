#pragma once
// What a grid cell shows as its tooltip when the mouse rests on it, read as
// the user reads it (plain text), and the tooltip's picture.
#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace tivra::test {

// The tooltip window while one shows, else nullptr.
inline QWidget *shownTooltip()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

// The text of the tooltip the cell at `index` shows, empty when it shows none.
// `picture`, when given, receives the tooltip as drawn.
inline QString cellTooltip(QAbstractItemView &view, const QModelIndex &index, QImage *picture = nullptr)
{
    // The tooltip of a cell before goes first: it lingers a moment once hidden.
    QToolTip::hideText();
    for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20)
        QTest::qWait(20);
    view.scrollTo(index);
    const QPoint at = view.visualRect(index).center();
    QHelpEvent rest(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &rest);
    if (!QToolTip::isVisible())
        return {};
    if (picture)
        if (QWidget *tip = shownTooltip())
            *picture = tip->grab().toImage();
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    return shown.toPlainText();
}

} // namespace tivra::test
