/*
 * Reports program errors in two ways: a handled error goes through processError, which builds a
 * report with makeReport, saves it with writeReport, shows dialogs and may mail it with
 * sendReport. A fatal signal or std::terminate writes a crash file instead, and
 * processPendingReports mails those files at a later start and renames them. The signal handler
 * uses no heap or Qt, only g_crashFolder, which refreshSignalTarget keeps in step with
 * reportFolder. g_installed and g_inCrash are shared by both fatal paths. installCrashReporter
 * must run once before any of this takes effect.
 */
#include "app/crash/TivraCrashReporter.h"

#include "followup/mail/MailError.h"
#include "followup/mail/SmtpClient.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSysInfo>

#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tivra::app {

namespace {

// --- What the fatal-signal handler may touch: fixed buffers only -----------
char g_crashFolder[2048] = "/tmp";
// Set by whichever fatal handler runs first; a later handler then skips its own report and only
// ends the process.
volatile sig_atomic_t g_inCrash = 0;
// The reporter onTerminate uses, set by installHandlers; while it is null, terminate writes no
// report.
TivraCrashReporter* g_installed = nullptr;
// The signals installHandlers routes to onFatalSignal.
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A short or failed write is ignored; the crash file is all that is left to report to.
void putText(int fd, const char* s)
{
    ssize_t ignored = ::write(fd, s, std::strlen(s));
    (void)ignored;
}

// Decimal or hexadecimal digits without the C library's formatting.
void putNumber(int fd, unsigned long v, int base = 10)
{
    // Digits are filled from the end of the buffer, e.g. 255 in base 16 gives 'f' (255 % 16), then
    // 'f' (15 % 16), then v is 0, so two bytes are written; the do loop makes 0 print as "0".
    char buf[32];
    int i = sizeof buf;
    do {
        buf[--i] = "0123456789abcdef"[v % unsigned(base)];
        v /= unsigned(base);
    } while (v && i > 0);
    ssize_t ignored = ::write(fd, buf + i, sizeof buf - size_t(i));
    (void)ignored;
}

// Labels for the crash file; any other signal number reads "signal".
const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV, invalid memory access";
    case SIGABRT: return "SIGABRT, program aborted";
    case SIGBUS: return "SIGBUS, bus error";
    case SIGFPE: return "SIGFPE, arithmetic error";
    case SIGILL: return "SIGILL, illegal instruction";
    default: return "signal";
    }
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    // Only the first entry writes a file; a nested or repeated signal goes straight to the default
    // action below.
    if (!g_inCrash) {
        g_inCrash = 1;
        // "<folder>/TivraManager-Crash-<seconds>-<pid>.txt", built by hand.
        char path[2200];
        // add stops one byte short of the buffer so the terminator at path[len] always fits; an
        // overlong folder only truncates the name.
        size_t len = 0;
        auto add = [&](const char* s) {
            for (; *s && len + 1 < sizeof path; ++s)
                path[len++] = *s;
        };
        // Digits are built backwards and null-terminated for add, e.g. a pid of 4021 yields
        // "4021".
        auto addNumber = [&](unsigned long v) {
            char digits[24];
            int i = sizeof digits;
            digits[--i] = 0;
            do {
                digits[--i] = char('0' + v % 10);
                v /= 10;
            } while (v && i > 0);
            add(digits + i);
        };
        add(g_crashFolder);
        add("/");
        add(CrashReportPrefix);
        // The name starts with CrashReportPrefix and ends in ".txt", the pattern pendingReports
        // looks for at the next start.
        addNumber(static_cast<unsigned long>(::time(nullptr)));
        add("-");
        addNumber(static_cast<unsigned long>(::getpid()));
        add(".txt");
        path[len] = 0;
        // Readable by the owner only; if the file cannot be opened nothing is written, but the
        // signal is still re-raised.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            putText(fd, "TivraManager crash report\nTime (seconds since 1970): ");
            putNumber(fd, static_cast<unsigned long>(::time(nullptr)));
            putText(fd, "\nProcess: ");
            putNumber(fd, static_cast<unsigned long>(::getpid()));
            putText(fd, "\nSignal: ");
            putNumber(fd, static_cast<unsigned long>(sig));
            putText(fd, " (");
            putText(fd, signalName(sig));
            putText(fd, ")\nFault address: 0x");
            // Zero is printed when no siginfo was passed.
            putNumber(fd, info ? reinterpret_cast<unsigned long>(info->si_addr) : 0UL, 16);
            putText(fd, "\n\nStack trace (at the signal):\n");
            void* frames[64];
            const int n = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, n, fd);
            ::close(fd);
        }
    }
    // Let the system finish the process as it would have (core dump, status).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate()
{
    // Without an installed reporter, or after a crash report was already started, this only
    // aborts.
    if (g_installed && !g_inCrash) {
        g_inCrash = 1;
        try {
            const QString what = currentExceptionWhat();
            // Inside an active exception its what() is used, or "Unhandled exception" for an empty
            // message or a non-std exception; with none, terminate was called directly.
            const QString message = std::current_exception()
                                        ? (what.isEmpty() ? QStringLiteral("Unhandled exception") : what)
                                        : QStringLiteral("The program was terminated (std::terminate)");
            // makeReport picks up the throw stack recorded by the __cxa_throw hook when one
            // matches the current exception.
            CrashReport report = g_installed->makeReport(message);
            report.message = QStringLiteral("Fatal: ") + report.message;
            const QString folder = g_installed->reportFolder();
            QDir().mkpath(folder);
            // Named like the signal handler's file, with the crash prefix, so
            // processPendingReports treats it as a crash from the last run.
            QFile f(QDir(folder).filePath(QStringLiteral("%1%2-%3.txt")
                                              .arg(QLatin1String(CrashReportPrefix))
                                              .arg(QDateTime::currentSecsSinceEpoch())
                                              .arg(QCoreApplication::applicationPid())));
            // A failed open or write is not reported; the process is ending anyway.
            if (f.open(QIODevice::WriteOnly))
                f.write(report.text().toUtf8());
        } catch (...) {
            // Nothing more can be done on the way out.
        }
    }
    // The abort below must not write a second report.
    ::signal(SIGABRT, SIG_DFL);
    // With SIGABRT back at its default, the abort ends the process with the usual abort status and
    // onFatalSignal does not run.
    std::abort();
}

// The first line, trimmed and capped at max characters including the dots, e.g. max 80 and a
// 100-character line give 77 characters plus "...".
QString firstLine(const QString& text, int max)
{
    QString s = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (s.size() > max)
        s = s.left(max - 3) + QStringLiteral("...");
    return s;
}

} // namespace

// Plain text used for the saved file and the mail body; stackKind tells whether the frames show
// the throw or the report call.
QString CrashReport::text() const
{
    QString t;
    t += QStringLiteral("TivraManager error report\n");
    t += QStringLiteral("Time: %1\n").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz t")));
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("TivraManager")
                                                                      : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    t += QStringLiteral("Program: ") + name + (version.isEmpty() ? QString() : QLatin1Char(' ') + version)
         + QLatin1Char('\n');
    t += QStringLiteral("Qt: %1\n").arg(QString::fromLatin1(qVersion()));
    t += QStringLiteral("System: %1, kernel %2 (%3)\n")
             .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    t += QStringLiteral("Computer: %1\n").arg(QSysInfo::machineHostName());
    t += QStringLiteral("Process: %1\n").arg(QCoreApplication::applicationPid());
    if (!exceptionClass.isEmpty())
        t += QStringLiteral("Exception class: %1\n").arg(exceptionClass);
    t += QStringLiteral("Message:\n");
    // Each message line is indented, e.g. "a\nb" becomes "  a\n  b\n".
    for (const QString& line : message.split(QLatin1Char('\n')))
        t += QStringLiteral("  ") + line + QLatin1Char('\n');
    t += QStringLiteral("\nStack trace (%1):\n").arg(stackKind);
    for (const QString& line : stack)
        t += line + QLatin1Char('\n');
    return t;
}

TivraCrashReporter::TivraCrashReporter()
{
    // sendReport starts the mail client only through m_launcher; the default runs it detached so
    // the program does not wait.
    m_launcher = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
}

TivraCrashReporter::~TivraCrashReporter()
{
    // Only clears the global when it points here, so destroying another reporter leaves the
    // installed one in place.
    if (g_installed == this)
        g_installed = nullptr;
}

void TivraCrashReporter::configure(const tivra::ui::CrashReportOptions& options)
{
    m_options = options;
    // Recopies the folder into the signal handler's buffer so a crash file follows the current
    // report folder.
    refreshSignalTarget();
}

QString TivraCrashReporter::reportFolder() const
{
    // Order of choice: the set folder, then the data folder, then the system temp folder; trailing
    // separators are removed ("/data/" becomes "/data"), but a lone "/" is kept.
    QString folder = m_reportFolder.isEmpty() ? tivra::settings::DataFolder : m_reportFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString TivraCrashReporter::recipient() const
{
    return m_recipient.isEmpty() ? tivra::settings::defaultSupportAddress() : m_recipient;
}

void TivraCrashReporter::setSmtpTimeouts(int connectMs, int responseSeconds)
{
    m_connectMs = connectMs;
    m_responseSeconds = responseSeconds;
}

void TivraCrashReporter::refreshSignalTarget() const
{
    const QByteArray f = QFile::encodeName(reportFolder());
    // A path that does not fit with its terminator leaves the previous value, initially "/tmp".
    if (f.size() < qsizetype(sizeof g_crashFolder)) {
        std::memcpy(g_crashFolder, f.constData(), size_t(f.size()));
        g_crashFolder[f.size()] = 0;
    }
}

CrashReport TivraCrashReporter::makeReport(const QString& message) const
{
    CrashReport r;
    r.time = QDateTime::currentDateTime();
    r.message = message;
    r.exceptionClass = currentExceptionClass();
    // The throw stack is preferred; otherwise captureStack(1) drops makeReport's own frame, so the
    // trace starts at its caller.
    StackTrace trace = currentExceptionStack();
    if (!trace.empty()) {
        r.stackKind = QStringLiteral("where the error was raised");
    } else {
        trace = captureStack(1);
        r.stackKind = QStringLiteral("where the error was reported");
    }
    r.stack = describeStack(trace);
    return r;
}

QString TivraCrashReporter::writeReport(const CrashReport& report) const
{
    const QString folder = reportFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Cannot create the report folder " + folder.toStdString());
    // The name comes from the report time to the millisecond; if taken, "-2", "-3" and so on are
    // appended until a free name is found.
    QString path = QDir(folder).filePath(QLatin1String(ErrorReportPrefix)
                                         + report.time.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))
                                         + QStringLiteral(".txt"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QLatin1String(ErrorReportPrefix)
                                     + report.time.toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))
                                     + QStringLiteral("-%1.txt").arg(n));
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial report.
    if (!f.open(QIODevice::WriteOnly) || f.write(report.text().toUtf8()) < 0 || !f.commit())
        throw std::runtime_error("Cannot write the error report " + path.toStdString() + ": "
                                 + f.errorString().toStdString());
    return path;
}

bool TivraCrashReporter::canSend() const
{
    using tivra::ui::CrashReportSender;
    // No sender or a blank recipient means nothing can be sent; SMTP also needs a host, the mail
    // client only a recipient.
    if (m_options.sender == CrashReportSender::None || recipient().trimmed().isEmpty())
        return false;
    return m_options.sender != CrashReportSender::Smtp || !m_options.smtpHost.trimmed().isEmpty();
}

bool TivraCrashReporter::sendReport(const QString& reportFile, const CrashReport& report) const
{
    using tivra::ui::CrashReportSender;
    // Returns false only for no sender; a missing address or a failed launch throws, and
    // exceptions from the SMTP calls below reach the caller.
    if (m_options.sender == CrashReportSender::None)
        return false;
    const QString to = recipient().trimmed();
    if (to.isEmpty())
        throw std::runtime_error("No address is set to send error reports to");
    const QString subject = QStringLiteral("TivraManager Error Report - ") + firstLine(report.message, 80);

    if (m_options.sender == CrashReportSender::MailClient) {
        // The recipient goes last, after the options.
        const QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                               QStringLiteral("--body"), report.text(), QStringLiteral("--attach"),
                               reportFile, to};
        if (!m_launcher(QStringLiteral("xdg-email"), args))
            throw std::runtime_error("The mail client could not be started (xdg-email)");
        return true;
    }

    using namespace tivra::followup;
    SmtpClient smtp;
    smtp.setHost(m_options.smtpHost);
    smtp.setPort(m_options.smtpPort);
    smtp.setImplicitTls(m_options.ssl);
    smtp.setUsername(m_options.smtpLogin);
    smtp.setPassword(m_options.smtpPassword);
    smtp.setCaFile(m_caFile);
    MailTimeouts t;
    t.connectMs = m_connectMs;
    t.responseSeconds = m_responseSeconds;
    smtp.setTimeouts(t);

    MailMessage m;
    const QString login = m_options.smtpLogin.trimmed();
    // The login is used as the sender only when it looks like an address; otherwise the recipient
    // is.
    m.from = {QStringLiteral("TivraManager"), login.contains(QLatin1Char('@')) ? login : to};
    m.recipients = {{QStringLiteral("TivraManager Support"), to}};
    m.subject = subject;
    m.contentType = QStringLiteral("multipart/mixed");
    m.charSet = QStringLiteral("utf-8");
    m.addText(QStringLiteral("text/plain"), report.text());
    m.addAttachment(reportFile, QStringLiteral("text/plain"));
    smtp.connect();
    smtp.send(m);
    smtp.disconnect();
    return true;
}

void TivraCrashReporter::processError(const QString& message)
{
    using namespace tivra::ui;
    try {
        // Each step is guarded: a failed write is shown in the dialog instead of aborting, and the
        // outer catch swallows everything else.
        const CrashReport report = makeReport(message);
        QString path;
        QString writeError;
        try {
            path = writeReport(report);
        } catch (const std::exception& e) {
            writeError = QString::fromUtf8(e.what());
        }
        if (m_options.exceptionDialog) {
            QStringList lines{QStringLiteral("An unexpected error has occurred:"), message, QString()};
            if (path.isEmpty())
                lines << QStringLiteral("The error report could not be written:") << writeError;
            else
                lines << QStringLiteral("An error report has been written to:") << QDir::toNativeSeparators(path);
            ExecuteMessageDlg(QStringLiteral("Error Report"), {QStringLiteral("OK")}, mbOK, mtError, lines);
        }
        // Sending needs both a usable sender and a written file to attach.
        if (!canSend() || path.isEmpty())
            return;
        if (m_options.showSendDialog
            && ExecuteMessageDlg(QStringLiteral("Send Error Report"), {QStringLiteral("&Yes"), QStringLiteral("&No")},
                                 mbYes | mbNo, mtConfirmation,
                                 {QStringLiteral("Send the error report to support?"), recipient()})
                   != mrYes)
            return;
        try {
            sendReport(path, report);
            if (m_options.showSuccessMessage)
                ExecuteMessageDlg(QStringLiteral("Error Report"), {QStringLiteral("OK")}, mbOK, mtInformation,
                                  {QStringLiteral("The error report has been sent.")});
        } catch (const std::exception& e) {
            if (m_options.showFailureMessage)
                ExecuteMessageDlg(QStringLiteral("Error Report"), {QStringLiteral("OK")}, mbOK, mtError,
                                  {QStringLiteral("The error report could not be sent:"), QString::fromUtf8(e.what())});
        }
    } catch (...) {
        // Reporting an error must never raise another one.
    }
}

QStringList TivraCrashReporter::pendingReports() const
{
    const QDir dir(reportFolder());
    QStringList out;
    // Renamed files end in ".sent" and no longer match "*.txt", so each crash file is listed until
    // handled; QDir::Name sorts them by name.
    for (const QString& name : dir.entryList({QLatin1String(CrashReportPrefix) + QStringLiteral("*.txt")},
                                             QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

void TivraCrashReporter::processPendingReports()
{
    using namespace tivra::ui;
    // Without a mail account there is nowhere to send to: the reports wait
    // (still on disk) until one is set, instead of failing at every start.
    if (!canSend())
        return;
    // Each file is asked about and sent in turn; the report carries the file's modification time
    // as the crash time.
    for (const QString& file : pendingReports()) {
        try {
            CrashReport report;
            report.time = QFileInfo(file).lastModified();
            report.message = QStringLiteral("The program ended abnormally (%1)").arg(QFileInfo(file).fileName());
            bool send = true;
            if (m_options.showSendDialog)
                send = ExecuteMessageDlg(QStringLiteral("Send Error Report"),
                                         {QStringLiteral("&Yes"), QStringLiteral("&No")}, mbYes | mbNo,
                                         mtConfirmation,
                                         {QStringLiteral("TivraManager ended abnormally last time."),
                                          QStringLiteral("Send the error report to support?"), recipient()})
                       == mrYes;
            if (send)
                sendReport(file, report);
            // Asked once: a refused report is not offered again.
            QFile::rename(file, file + QStringLiteral(".sent"));
        } catch (const std::exception& e) {
            // The failing file keeps its name, so it is offered again at the next start together
            // with the rest.
            if (m_options.showFailureMessage)
                ExecuteMessageDlg(QStringLiteral("Error Report"), {QStringLiteral("OK")}, mbOK, mtError,
                                  {QStringLiteral("The error report could not be sent:"), QString::fromUtf8(e.what())});
            return;   // the rest waits for the next start
        }
    }
}

void TivraCrashReporter::installHandlers()
{
    // Global state is set before the handlers so a fault right after installation already finds
    // the reporter and its folder.
    g_installed = this;
    refreshSignalTarget();
    // Throw recording is turned on here so makeReport can show where an exception was raised.
    setThrowRecording(true);

    // Own stack for the handler, so a stack overflow can still be reported.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = &onFatalSignal;
    // SA_ONSTACK runs the handler on altStack; SA_RESETHAND restores the default action on entry,
    // so a fault inside the handler ends the process.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : FatalSignals)
        ::sigaction(sig, &sa, nullptr);
    // Unhandled exceptions and direct terminate calls go to onTerminate.
    std::set_terminate(&onTerminate);
}

TivraCrashReporter& installCrashReporter()
{
    // A function-local static, so the reporter outlives every caller; each call reinstalls the
    // handlers on the same object.
    static TivraCrashReporter reporter;
    reporter.installHandlers();
    tivra::ui::setCrashReporter(&reporter);
    tivra::ui::ConfigureCrashReporter();
    return reporter;
}

} // namespace tivra::app
