#pragma once
// The application-wide error handling. Every handler that can raise runs
// through guarded() (or the GuardedApplication safety net), which hands the
// error to the installed AppExceptionHandler. It turns the message into one
// of the system's boxes, or into nothing, and decides whether the program
// goes on.
#include "ui/CrashReporter.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace tivra::data { class Connection; class FbError; }

namespace tivra::ui {

// What the handler's boxes lead to.
class AppErrorActions
{
public:
    virtual ~AppErrorActions() = default;
    // Ends the program: the message loop stops after the current message.
    virtual void endProgram() = 0;
    // Cancels the pending edits and inserts of every transaction of the main
    // connection, then sets the default cursor.
    virtual void cancelEdits() = 0;
    // Sets the screen's cursor back to the default.
    virtual void defaultCursor() = 0;
    // Text of the main window's status bar panel 0 (when there is one).
    virtual void showStatus(const QString &text) = 0;
    virtual bool capsLockOn() = 0;
};

// The program's own actions; the data store and the main window fill in
// the hooks they own.
class DefaultAppErrorActions : public AppErrorActions
{
public:
    std::function<void()> cancelEditsHook;
    std::function<void(const QString &)> statusHook;

    void endProgram() override;
    void cancelEdits() override;
    void defaultCursor() override;
    void showStatus(const QString &text) override;
    bool capsLockOn() override;

    // A cancelEditsHook that cancels the pending edits of every transaction
    // of the connection.
    static std::function<void()> cancelEditsOf(data::Connection &connection);

    // Whether endProgram was called (the start-up sequence stops on it).
    bool endRequested() const { return m_endRequested; }

private:
    bool m_endRequested = false;
};

class AppExceptionHandler
{
public:
    explicit AppExceptionHandler(AppErrorActions &actions) : m_actions(actions) {}

    // The message of the error as raised.
    void AppException(const QString &message);
    // The two lock-conflict boxes.
    void ShowLockConflict(const QString &message);

    // Number of the rule that acted on the last error (1 to 19).
    int lastRule() const { return m_lastRule; }

private:
    int box(MsgDlgType type, const QString &caption, const QStringList &captions, MsgDlgButtons buttons,
            const QStringList &lines);
    void finish(int rule, const QString &message, const char *outcome);

    AppErrorActions &m_actions;
    int m_lastRule = 0;
};

// The handler of the run (installed at start-up); nullptr until then.
AppExceptionHandler *appExceptionHandler();
void setAppExceptionHandler(AppExceptionHandler *handler);

// The message the handler matches on for the exception being handled:
// a database error's message (server text and "ISC ERROR CODE:"), any other
// exception's text.
QString currentExceptionMessage();

// Call inside a catch block: hands the current exception to the installed
// handler (or, before there is one, to the program's log). Never throws.
void handleCurrentException() noexcept;

// Hands an error caught earlier (a dataset's error handler gets it so) to
// the installed handler, as what it is. Never throws.
void handleError(const data::FbError &error) noexcept;

// Runs fn; an exception it raises goes to the application's error handler.
// Returns false when fn raised.
template <class F>
bool guarded(F &&fn) noexcept
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

// Last line of defence for handlers not wrapped in guarded(): exceptions
// leaving an event handler go to the error handler instead of ending the
// program.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's log file; by default "TivraManager.log" in the data folder.
void setAppLogFilePath(const QString &path);
QString appLogFilePath();
void writeAppLog(const QString &line);

} // namespace tivra::ui
