#include "app/EndWithMainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tivra::app {

EndWithMainWindow::EndWithMainWindow(QWidget &mainWindow, std::function<void()> end)
    : m_window(mainWindow), m_end(std::move(end))
{
    // Not quit(): that asks every other window to close first, and gives up
    // when one refuses (the user list only hides itself), so the program
    // would stay, holding its database, with no window left to end it from.
    if (!m_end)
        m_end = [] { QCoreApplication::exit(0); };
    mainWindow.installEventFilter(this);
}

bool EndWithMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Close) {
        // The window may refuse to close (a save that failed): whether it
        // went is known once the close has been handled.
        // A window deleted on close takes this filter with it: the check
        // keeps only what it needs.
        QTimer::singleShot(0, QCoreApplication::instance(), [end = m_end, window = QPointer<QWidget>(&m_window)] {
            if (!window || !window->isVisible())
                end();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tivra::app
