#pragma once
// The program ends when its main window closes, whatever other top-level
// windows (help, charts, a history) are still open: left running, they would
// keep the process, and with it the embedded database, alive with no window
// to end it from.
#include <QObject>
#include <functional>

class QWidget;

namespace tivra::app {

class EndWithMainWindow : public QObject
{
public:
    // end: what ends the program (by default QCoreApplication::exit(0), which
    // ends the message loop whatever the other windows say).
    explicit EndWithMainWindow(QWidget &mainWindow, std::function<void()> end = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    std::function<void()> m_end;
};

} // namespace tivra::app
