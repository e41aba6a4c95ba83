#pragma once
// Ending on SIGTERM (a logout, a system shutdown) or SIGINT: the program
// closes as if the user had closed its main window, on the user-interface
// thread and while the database still answers. Pending edits are saved; when
// the database no longer takes them they are dropped. No box is shown and
// the program ends with exit code 0.
//
// The signal only writes to a descriptor (data::takeTerminationSignalsFromEngine);
// this object reads it from the event loop, so the close runs wherever the
// program is waiting: in the main loop, or in a dialog's, which is closed
// first (a login dialog closed this way cancels the login).
#include <QObject>
#include <QPointer>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace tivra::app {

class Program;

class SignalClose : public QObject
{
    Q_OBJECT
public:
    // signalFd: the descriptor the signal handler writes to.
    SignalClose(int signalFd, Program &program, QObject *parent = nullptr);
    ~SignalClose() override;

    // A signal has come (it may still be waiting for the main window).
    bool requested() const { return m_signal != 0; }
    int signalNumber() const { return m_signal; }

    // Start-up has made and shown the main window: a signal that came while
    // start-up ran closes it now.
    void mainWindowShown();

private:
    void readSignal();
    void closeProgram();
    void closeMainWindowSilently(QWidget *window);

    Program &m_program;
    QSocketNotifier *m_notifier = nullptr;
    int m_fd = -1;
    int m_signal = 0;
    bool m_closing = false;
    bool m_mainWindowShown = false;
};

} // namespace tivra::app
