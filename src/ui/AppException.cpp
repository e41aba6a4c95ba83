/*
 * Routes every exception that reaches the program's guards to one outcome: handleCurrentException
 * and GuardedApplication::notify rethrow the current exception, take its message and pass it to
 * the installed AppExceptionHandler. AppException tests that text against rules numbered 1 to 19
 * in a fixed order; the first that acts may show a box, send a crash report and call one of the
 * AppErrorActions. It then calls finish, which records the rule number and writes a line to the
 * log file. The handler and the log path are file-wide globals set through their setters; with no
 * handler installed, errors only reach the log.
 */
#include "ui/AppException.h"

#include "data/fb/ColumnText.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "settings/vexoConst.h"
#include "ui/TextRefusal.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

namespace tivra::ui {

namespace {

// Not owned here; it stays nullptr until setAppExceptionHandler is called, and
// handleCurrentException logs instead while it is null.
AppExceptionHandler *g_handler = nullptr;
// Empty means appLogFilePath picks the default location.
QString g_logPath;

const QString kOK = QStringLiteral("OK");

// A plain, case-sensitive substring test; every rule below matches with it or with a regular
// expression, never on the exact message.
bool has(const QString &message, const char *text)
{
    return message.contains(QLatin1String(text), Qt::CaseSensitive);
}

// Firebird 3 words privilege errors by the statement kind
// ("no permission for SELECT access to TABLE ..."); older servers said
// "read/select" and "update/write".
bool readPermissionError(const QString &m)
{
    // Static, so the pattern is compiled once and reused on every later error.
    static const QRegularExpression fb3(QStringLiteral("no permission for SELECT access"));
    return has(m, "no permission for read/select access") || fb3.match(m).hasMatch();
}

// One pattern covers all three write statement kinds of the newer wording; the literal covers the
// older wording.
bool writePermissionError(const QString &m)
{
    static const QRegularExpression fb3(QStringLiteral("no permission for (UPDATE|INSERT|DELETE) access"));
    return has(m, "no permission for update/write access") || fb3.match(m).hasMatch();
}

} // namespace

// --- Log -------------------------------------------------------------------

void setAppLogFilePath(const QString &path) { g_logPath = path; }

// Resolution order: an explicit path wins; otherwise the data folder, but only if it exists on
// disk; otherwise the per-application local data folder.
QString appLogFilePath()
{
    if (!g_logPath.isEmpty())
        return g_logPath;
    if (!settings::DataFolder.isEmpty() && QDir(settings::DataFolder).exists())
        return settings::DataFolder + QStringLiteral("/TivraManager.log");
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/TivraManager.log");
}

void writeAppLog(const QString &line)
{
    const QString path = appLogFilePath();
    // Creates the log's folder first so that the open below does not fail on a fresh installation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // If the file cannot be opened, the line is dropped without any report, so logging never
    // raises.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QString text = line;
    // Carriage-return-plus-newline pairs are replaced before lone newlines, so "a\r\nb" becomes "a
    // | b" rather than "a\r | b"; each entry stays on one line of the file.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    QTextStream out(&f);
    out << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << text << '\n';
}

// --- Actions ---------------------------------------------------------------

void DefaultAppErrorActions::endProgram()
{
    // The flag is set first, so endRequested answers true even when no application object exists
    // to quit.
    m_endRequested = true;
    // Queued, so the quit is delivered after the current event has returned to the loop, not in
    // the middle of the handler.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void DefaultAppErrorActions::cancelEdits()
{
    // With no hook installed, only the cursor is reset.
    if (cancelEditsHook)
        cancelEditsHook();
    defaultCursor();
}

std::function<void()> DefaultAppErrorActions::cancelEditsOf(data::Connection &connection)
{
    // Captures the connection by reference, so the connection must outlive the returned hook.
    return [&connection] {
        for (data::Transaction *t : connection.transactions())
            t->cancelEdits();
    };
}

void DefaultAppErrorActions::defaultCursor()
{
    // Override cursors stack and each restore undoes only one; the loop unwinds all of them,
    // however many nested busy cursors were set.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void DefaultAppErrorActions::showStatus(const QString &text)
{
    if (statusHook)
        statusHook(text);
}

// Qt cannot ask for the Caps Lock state; the keyboard LEDs can tell.
bool DefaultAppErrorActions::capsLockOn()
{
    // On systems without this folder or without a matching LED, the list is empty and the answer
    // is false.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    for (const QString &name : leds.entryList({QStringLiteral("*capslock*")}, QDir::Dirs | QDir::System)) {
        QFile f(leds.filePath(name) + QStringLiteral("/brightness"));
        // Any single caps-lock LED with a brightness above zero counts as on.
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

// --- Handler ---------------------------------------------------------------

AppExceptionHandler *appExceptionHandler() { return g_handler; }
void setAppExceptionHandler(AppExceptionHandler *handler) { g_handler = handler; }

// Returns the modal result of the dialog, which the rules compare with mrOk or mrCancel.
int AppExceptionHandler::box(MsgDlgType type, const QString &caption, const QStringList &captions,
                             MsgDlgButtons buttons, const QStringList &lines)
{
    return ExecuteMessageDlg(caption, captions, buttons, type, lines);
}

// With rule 5, outcome "shown" and message "Value out of range", the log line reads "error (rule
// 5, shown): Value out of range"; the two-argument arg fills %2 and %3 together.
void AppExceptionHandler::finish(int rule, const QString &message, const char *outcome)
{
    m_lastRule = rule;
    writeAppLog(QStringLiteral("error (rule %1, %2): %3").arg(rule).arg(QLatin1String(outcome), message));
}

void AppExceptionHandler::AppException(const QString &raised)
{
    // Only the trimmed text is used for matching; boxes, crash reports and the log get the message
    // as raised.
    const QString m = raised.trimmed();
    const QString isc = QStringLiteral("ISC ERROR CODE:");

    // Rule 1 shows nothing; it only marks the start-up as aborted.
    if (has(m, "Login failed")) {
        settings::StartupAborted = true;
        return finish(1, raised, "silenced");
    }
    if (has(m, "ISC ERROR CODE:335544345") || has(m, "ISC ERROR CODE:335544336")) {
        ShowLockConflict(raised);
        return finish(2, raised, "lock conflict");
    }
    // Rules 3, 4, 8, 9 and 10 act only when their box returns OK; for any other result, matching
    // goes on with the later rules.
    if (has(m, "ISC ERROR CODE:335544352") && readPermissionError(m)) {
        const int r = box(mtError, QStringLiteral("Permissions Error"), {kOK}, mbOK,
                          {QStringLiteral("There is a problem with your login...."),
                           QStringLiteral("Your username or password are not valid,"),
                           QStringLiteral("OR your role is incorrectly selected."),
                           QStringLiteral("Please try again or request your Application"),
                           QStringLiteral("Administrator to correct your login details."),
                           QStringLiteral("The application will now exit.")});
        if (r == mrOk) {
            m_actions.endProgram();
            return finish(3, raised, "end");
        }
    }
    if (has(m, "ISC ERROR CODE:335544352") && writePermissionError(m)) {
        const int r = box(mtWarning, QStringLiteral("Permissions Error"), {kOK}, mbOK,
                          {QStringLiteral("You do not have permission"),
                           QStringLiteral("to edit data under the current login."),
                           QStringLiteral("[update/write access]")});
        if (r == mrOk) {
            m_actions.cancelEdits();
            return finish(4, raised, "edits cancelled");
        }
    }
    if (has(m, "Value out of range")) {
        box(mtError, QStringLiteral("Database Busy"), {kOK}, mbOK,
            {QStringLiteral("The number you have entered"), QStringLiteral("is too large for this field.")});
        return finish(5, raised, "shown");
    }
    if (has(m, "I/O error 32")) {
        box(mtError, QStringLiteral("File Locked"), {kOK}, mbOK,
            {QStringLiteral("The file you are importing is locked. It may be open"),
             QStringLiteral("in another application."), QStringLiteral("Close the file and try again.")});
        return finish(6, raised, "shown");
    }
    if (has(m, "is not a valid integer value"))
        return finish(7, raised, "silenced");
    if (has(m, "is not a valid date and time")) {
        const int r = box(mtWarning, QStringLiteral("Invalid Data"), {kOK}, mbOK,
                          {QStringLiteral("Invalid date or time value"), QStringLiteral("Edits will be cancelled.")});
        if (r == mrOk) {
            m_actions.cancelEdits();
            return finish(8, raised, "edits cancelled");
        }
    }
    if (has(m, "is not a valid floating point value")) {
        const int r = box(mtWarning, QStringLiteral("Invalid Data"), {kOK}, mbOK,
                          {QStringLiteral("Invalid floating point value"),
                           QStringLiteral("Use escape key to abandon changes.")});
        if (r == mrOk) {
            m_actions.defaultCursor();
            return finish(9, raised, "shown");
        }
    }
    if (has(m, "Use escape key to abandon changes")) {
        const int r = box(mtWarning, QStringLiteral("Invalid Data"), {kOK}, mbOK,
                          {QStringLiteral("Invalid date or time value"),
                           QStringLiteral("Use escape key to abandon changes.")});
        if (r == mrOk) {
            m_actions.defaultCursor();
            return finish(10, raised, "shown");
        }
    }
    // The crash report is sent before the box, so it goes out whichever button the user picks; OK
    // carries on, and anything else ends the program.
    if (has(m, "ISC ERROR CODE:335544721")) {
        ProcessCrashReport(raised);
        const int r = box(mtError, QStringLiteral("Server Not Available"), {kOK, QStringLiteral("Exit")},
                          mbOK | mbCancel,
                          {QStringLiteral("There a problem with the server...."),
                           QStringLiteral("it is either not available to you or it is offline."),
                           QStringLiteral("Please check the application preferences  "),
                           QStringLiteral("or exit the application now.")});
        if (r == mrOk) {
            m_actions.defaultCursor();
            return finish(11, raised, "continue");
        }
        m_actions.endProgram();
        return finish(11, raised, "end");
    }
    if (has(m, "ISC ERROR CODE:335544472")) {
        QStringList lines{QStringLiteral("There a problem with your login...."),
                          QStringLiteral("Your username or password are not valid,"),
                          QStringLiteral("OR your role is incorrectly selected."), QString()};
        // The caps-lock line is placed between the blank line and the prompt only when an LED
        // reports it on.
        if (m_actions.capsLockOn())
            lines << QStringLiteral("Your CAPS LOCK is ON");
        lines << QStringLiteral("Click OK to try again or Exit the Application") << QString();
        const int r = box(mtError, QStringLiteral("Password Error"), {kOK, QStringLiteral("Exit")},
                          mbOK | mbCancel, lines);
        if (r == mrOk) {
            m_actions.defaultCursor();
            return finish(12, raised, "continue");
        }
        m_actions.endProgram();
        return finish(12, raised, "end");
    }
    if (has(m, "Out of system resources") || has(m, "Abstract Error") || has(m, "ISC ERROR CODE:335544569"))
        return finish(13, raised, "silenced");
    // The reporter's own dialog is turned off for this report; afterwards it is set from
    // settings::EurekaReports, not from the value it had before. Without a reporter, nothing is
    // sent, but rule 14 is still logged.
    if (has(m, "ISC ERROR CODE:335544329")) {
        // Reported without the reporter's own dialog, then its dialog
        // setting is put back.
        if (CrashReporter *reporter = crashReporter()) {
            CrashReportOptions options = reporter->options();
            options.exceptionDialog = false;
            reporter->configure(options);
            ProcessCrashReport(raised);
            options.exceptionDialog = settings::EurekaReports;
            reporter->configure(options);
        }
        return finish(14, raised, "silenced");
    }
    if (has(m, "Dataset is readonly")) {
        box(mtWarning, QStringLiteral("No Permission"), {kOK}, mbOK,
            {QStringLiteral("You do not have permission"), QStringLiteral("To edit data under the current login."),
             QStringLiteral("[dataset readonly]")});
        return finish(15, raised, "shown");
    }
    if (has(m, "Cannot Edit current Row") || has(m, "Cannot Insert a new Row")) {
        box(mtWarning, QStringLiteral("No Permission"), {kOK}, mbOK,
            {QStringLiteral("You do not have permission"), QStringLiteral("To edit data under the current login."),
             QStringLiteral("[no edit-no insert]")});
        return finish(16, raised, "shown");
    }
    // Only the status bar is told; no box is shown.
    if (has(m, "dataset is busy fetching data") || has(m, "Dataset is currently fetching")) {
        m_actions.showStatus(QStringLiteral("Busy fetching records...."));
        return finish(17, raised, "silenced");
    }
    // Reaching this point with no "ISC ERROR CODE:" in the text means no rule matched a
    // non-database error. Here the box comes before the crash report, and Cancel keeps the program
    // running while OK ends it.
    if (!m.contains(isc)) {
        const int r = box(mtError, QStringLiteral("Unknown Error"), {kOK, QStringLiteral("Cancel")}, mbOK | mbCancel,
                          {QStringLiteral("There has been an unknown exception."),
                           QStringLiteral("The exception message is as follows:"), raised,
                           QStringLiteral("You may choose to continue here and try to save your work"),
                           QStringLiteral("Click OK to exit the application now.")});
        ProcessCrashReport(raised);
        if (r == mrCancel) {
            m_actions.defaultCursor();
            return finish(18, raised, "continue");
        }
        m_actions.endProgram();
        return finish(18, raised, "end");
    }
    // The catch-all for database errors that no earlier rule handled.
    ProcessCrashReport(raised);
    const int r = box(mtError, QStringLiteral("Database Error"), {kOK}, mbOK,
                      {QStringLiteral("There has been a database error."),
                       QStringLiteral("The exception message is as follows:"), raised,
                       QStringLiteral("The application may cease to function correctly."),
                       QStringLiteral("You are advised to close the application and start again."),
                       QStringLiteral("If this problem persists, please contact application support."),
                       QStringLiteral("Click OK to exit the application now.")});
    if (r == mrCancel) {
        m_actions.defaultCursor();
        return finish(19, raised, "continue");
    }
    m_actions.endProgram();
    finish(19, raised, "end");
}

// Shows a box only for the two codes that rule 2 routes here; any other text shows nothing. The
// first box also lists the message itself.
void AppExceptionHandler::ShowLockConflict(const QString &raised)
{
    const QString m = raised.trimmed();
    if (has(m, "ISC ERROR CODE:335544345")) {
        box(mtWarning, QStringLiteral("Edit Conflict"), {kOK}, mbOK,
            {QStringLiteral("Someone else is editing this record."), QStringLiteral("You may: "),
             QStringLiteral("   wait and try to refresh the data before trying to edit again,"),
             QStringLiteral("or"), QStringLiteral("   return to make your changes at a later time."),
             QStringLiteral("This conflict has been emailed to vexo for analysis."), m});
    } else if (has(m, "ISC ERROR CODE:335544336")) {
        box(mtError, QStringLiteral("Record Version Superceded"), {kOK}, mbOK,
            {QStringLiteral("Someone else has already saved their work on this record"),
             QStringLiteral("and it is different to the way it was when you opened it."),
             QStringLiteral("You must: "),
             QStringLiteral("   refresh your view on this record before attempting to make changes.")});
    }
}

// --- Guard -----------------------------------------------------------------

QString currentExceptionMessage()
{
    // Rethrows the exception that is being handled, so it must be called inside a catch block.
    // FbError is caught first so that its own message, not a generic text, is returned.
    try {
        throw;
    } catch (const data::FbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void handleCurrentException() noexcept
{
    // A text the user typed, pasted or imported that the database cannot
    // hold is not a fault of the program: it gets its own plain box.
    try {
        // After this inner catch ends, the caller's exception is still the one being handled,
        // which is why currentExceptionMessage can rethrow it again below.
        throw;
    } catch (const data::TextRefused &refusal) {
        try {
            // If the refusal box itself throws, the refusal is only logged.
            tellTextRefused(refusal);
        } catch (...) {
            writeAppLog(QStringLiteral("refused: ") + refusal.message());
        }
        return;
    } catch (...) {
    }
    QString message;
    // Each step has its own try, so a failure while reading the message, in the handler or in the
    // log cannot escape this noexcept function.
    try {
        message = currentExceptionMessage();
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    try {
        if (g_handler)
            g_handler->AppException(message);
        else
            writeAppLog(QStringLiteral("error before the error handling was installed: ") + message);
    } catch (...) {
        // The handler itself failed (for example a box could not be shown):
        // keep the program alive and leave a trace.
        try {
            writeAppLog(QStringLiteral("error while handling an error: ") + message);
        } catch (...) {
        }
    }
}

void handleError(const data::FbError &error) noexcept
{
    try {
        // Raising the error again puts it inside a catch block, which handleCurrentException
        // needs.
        error.rethrow();
    } catch (...) {
        handleCurrentException();
    }
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // An exception from any event handler is caught here; returning false reports the event as
        // not handled, and the program keeps running.
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

} // namespace tivra::ui
