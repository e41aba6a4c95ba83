#include "app/SignalClose.h"

#include "app/Startup.h"
#include "ui/AppException.h"
#include "ui/CrashReporter.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace tivra::app {

namespace {

// Nobody is there to answer: every box is closed at once, as with its
// window's close button, and only written to the program's log.
class SilentPresenter : public ui::MessagePresenter
{
public:
    int present(const ui::MessageRequest &request) override
    {
        ui::writeAppLog(QStringLiteral("closing on a signal, box not shown: %1: %2")
                            .arg(request.caption, request.lines.join(QLatin1Char(' '))));
        return ui::mrCancel;
    }
};

// Boxes and crash reports stay away while the program closes on a signal.
class QuietScope
{
public:
    QuietScope() : m_presenter(&ui::messagePresenter()), m_reporter(ui::crashReporter())
    {
        ui::setMessagePresenter(&m_silent);
        ui::setCrashReporter(nullptr);
    }
    ~QuietScope()
    {
        ui::setCrashReporter(m_reporter);
        ui::setMessagePresenter(m_presenter);
    }

private:
    SilentPresenter m_silent;
    ui::MessagePresenter *m_presenter;
    ui::CrashReporter *m_reporter;
};

} // namespace

SignalClose::SignalClose(int signalFd, Program &program, QObject *parent)
    : QObject(parent), m_program(program), m_fd(signalFd)
{
    m_notifier = new QSocketNotifier(qintptr(signalFd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalClose::readSignal);
}

SignalClose::~SignalClose() = default;

void SignalClose::readSignal()
{
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(m_fd, bytes, sizeof bytes)) > 0)
        if (!m_signal)
            m_signal = bytes[0];
    if (!m_signal || m_closing)
        return;
    ui::writeAppLog(QStringLiteral("signal %1: closing").arg(m_signal));
    closeProgram();
}

void SignalClose::mainWindowShown()
{
    m_mainWindowShown = true;
    if (requested())
        QTimer::singleShot(0, this, &SignalClose::closeProgram);
}

void SignalClose::closeProgram()
{
    if (m_closing)
        return;
    // A dialog first: its own loop has to end before the window can close.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, this, &SignalClose::closeProgram);
        return;
    }
    if (!m_mainWindowShown)
        return; // start-up is still running; mainWindowShown closes it
    m_closing = true;
    // A main window that has closed already (and deleted itself) did its
    // own close: only the message loop is left to end.
    QWidget *window = m_program.mainWindow();
    if (window && window->isVisible())
        closeMainWindowSilently(window);
    QCoreApplication::exit(0);
}

void SignalClose::closeMainWindowSilently(QWidget *window)
{
    QuietScope quiet;
    QPointer<QWidget> w(window);
    // The window's own close: settings, Save, the window's position.
    if (w->close())
        return;
    // The database took nothing: drop what is pending and close without it.
    ui::writeAppLog(QStringLiteral("closing on a signal: the pending edits could not be saved and are dropped"));
    for (data::Transaction *t : m_program.store().IB_Connection1.transactions()) {
        try {
            t->rollback();
        } catch (...) {
            // The transaction is ended on this side all the same.
        }
    }
    // Nothing is left to save; should the database still refuse, the window
    // goes without its close and the program ends all the same.
    if (w && !w->close() && w)
        w->hide();
}

} // namespace tivra::app
