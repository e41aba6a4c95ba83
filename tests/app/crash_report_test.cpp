// The crash reporter: report files with stack traces, the send paths and
// their dialogs, fatal signals and std::terminate.
#include "app/crash/TivraCrashReporter.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/ScriptedPresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace tivra::app;
using tivra::ui::CrashReportOptions;
using tivra::ui::CrashReportSender;

namespace {

// A distinct exception type, so the report's "Exception class" line must come from the thrown
// object itself, where it appears as (anonymous namespace)::ImportFault.
class ImportFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Kept out of line so that the throw site shows in the trace by name.
extern "C" __attribute__((noinline)) void tivraTestRaiseDeep(int depth)
{
    // The recursion throws at depth zero. A call with 3 leaves the throwing frame plus three
    // recursive callers on the stack, all above the test body.
    if (depth == 0)
        throw ImportFault("Cannot read line 17 of ImportFieldFile.csv");
    tivraTestRaiseDeep(depth - 1);
    // The empty volatile asm after the recursive call keeps that call out of tail position, so
    // each caller stays on the stack and appears in the trace.
    asm volatile("");
}

// An unreadable file gives an empty string, so a check on a missing report fails on its content
// instead of throwing.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Full paths of the folder's files whose names start with prefix. This keeps error reports and
// crash reports counted apart.
QStringList reportsIn(const QTemporaryDir& dir, const char* prefix)
{
    QStringList out;
    for (const QString& n : QDir(dir.path()).entryList({QLatin1String(prefix) + QStringLiteral("*")}, QDir::Files))
        out << dir.filePath(n);
    return out;
}

// Every dialog is off except the failure message, so a test sees a box only when sending fails.
CrashReportOptions quiet(CrashReportSender sender)
{
    CrashReportOptions o;
    o.sender = sender;
    o.exceptionDialog = false;
    o.showSendDialog = false;
    o.showFailureMessage = true;
    o.showSuccessMessage = false;
    return o;
}

} // namespace

TEST(CrashReport, ThrownExceptionGivesReportWithItsThrowSite)
{
    QTemporaryDir dir;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    // Throw recording is on around the throw, so makeReport, called inside the catch, can take the
    // stack from the throw site; it is switched off again right after.
    setThrowRecording(true);
    QString path;
    try {
        tivraTestRaiseDeep(3);
    } catch (...) {
        // An exception thrown and caught on the way must not take its place.
        try {
            // This exception is thrown and caught while ImportFault is being handled; the report
            // must still describe ImportFault.
            throw std::logic_error("inner");
        } catch (...) {
        }
        // writeReport returns the path it wrote; the file name must start with ErrorReportPrefix.
        path = reporter.writeReport(reporter.makeReport(QStringLiteral("Cannot read line 17 of ImportFieldFile.csv")));
    }
    setThrowRecording(false);
    ASSERT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String(ErrorReportPrefix)));
    const QString text = readText(path);
    EXPECT_TRUE(text.startsWith(QLatin1String("TivraManager error report\n")));
    EXPECT_TRUE(text.contains(QLatin1String("Exception class: (anonymous namespace)::ImportFault"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Message:\n  Cannot read line 17 of ImportFieldFile.csv\n")));
    EXPECT_TRUE(text.contains(QLatin1String("Stack trace (where the error was raised):\n#0 ")));
    // The first frame is the throw in the test program (the compiler may move
    // it to an unnamed cold section; module and offset still locate it), the
    // next ones the recursive callers.
    const QStringList frames = text.section(QLatin1String("raised):\n"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Five frames is the least: the throw at depth 0, the callers at depths 1, 2 and 3, then
    // TestBody.
    ASSERT_GE(frames.size(), 5);
    // Frame 0 may carry only module and offset, so the check is on the test binary's name followed
    // by +0x.
    EXPECT_TRUE(frames[0].contains(QLatin1String("app_crash_report_test+0x"))) << frames[0].toStdString();
    EXPECT_TRUE(frames[1].contains(QLatin1String("tivraTestRaiseDeep"))) << frames[1].toStdString();
    // Depths 1 to 3 give at least three named frames even when frame 0 has no symbol.
    EXPECT_GE(text.count(QLatin1String("tivraTestRaiseDeep")), 3);
    EXPECT_TRUE(text.contains(QLatin1String("CrashReport_ThrownExceptionGivesReportWithItsThrowSite_Test::TestBody")));
}

TEST(CrashReport, OutsideACatchTheReportingStackIsUsed)
{
    QTemporaryDir dir;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    // No exception is being handled, so the report has no exception class and takes the stack at
    // the makeReport call, labelled "where the error was reported".
    const CrashReport r = reporter.makeReport(QStringLiteral("no exception"));
    EXPECT_TRUE(r.exceptionClass.isEmpty());
    EXPECT_EQ(r.stackKind, QStringLiteral("where the error was reported"));
    EXPECT_FALSE(r.stack.isEmpty());
}

TEST(CrashReport, FilteredErrorsWriteNothing)
{
    QTemporaryDir dir;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    reporter.configure(quiet(CrashReportSender::None));
    // ProcessCrashReport goes to the reporter registered here. It is unregistered at the end so
    // that no later test reaches this destroyed object.
    tivra::ui::setCrashReporter(&reporter);
    // This message is filtered out and writes no file; the access violation below is not filtered
    // and writes exactly one.
    tivra::ui::ProcessCrashReport(QStringLiteral("lock conflict on no wait transaction ISC ERROR CODE:335544345"));
    EXPECT_TRUE(reportsIn(dir, ErrorReportPrefix).isEmpty());
    tivra::ui::ProcessCrashReport(QStringLiteral("Access violation at address 0"));
    EXPECT_EQ(reportsIn(dir, ErrorReportPrefix).size(), 1);
    tivra::ui::setCrashReporter(nullptr);
}

TEST(CrashReport, MailClientGetsTheReportWithoutAShell)
{
    QTemporaryDir dir;
    tivra::test::ScriptedPresenter boxes;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    reporter.setRecipient(QStringLiteral("support@maker.test"));
    QString program;
    QStringList args;
    bool starts = true;
    // The launcher records the program and its argument list instead of starting a process. Its
    // return value, taken from starts, decides whether the launch counts as a success.
    reporter.setLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return starts;
    });
    reporter.configure(quiet(CrashReportSender::MailClient));
    reporter.processError(QStringLiteral("List index out of bounds (3)"));
    // The mail client gets its arguments as a list: the report path after --attach, the subject
    // after --subject, and the recipient last.
    ASSERT_EQ(program, QStringLiteral("xdg-email"));
    const QStringList files = reportsIn(dir, ErrorReportPrefix);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(args.last(), QStringLiteral("support@maker.test"));
    ASSERT_TRUE(args.contains(QStringLiteral("--attach")));
    EXPECT_EQ(args.at(args.indexOf(QStringLiteral("--attach")) + 1), files[0]);
    EXPECT_EQ(args.at(args.indexOf(QStringLiteral("--subject")) + 1),
              QStringLiteral("TivraManager Error Report - List index out of bounds (3)"));
    // quiet() turns off the send dialog and the success message, so a successful launch shows
    // nothing.
    EXPECT_TRUE(boxes.shown.empty()) << "no dialog when the reports are not asked for";

    // A mail client that does not start: the failure message, nothing else.
    starts = false;
    // With starts false the launch fails, and the only box is the failure message captioned "Error
    // Report".
    reporter.processError(QStringLiteral("second"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Error Report"));
    EXPECT_EQ(boxes.shown[0].lines.value(0), QStringLiteral("The error report could not be sent:"));
}

TEST(CrashReport, DialogsAskBeforeSending)
{
    QTemporaryDir dir;
    tivra::test::ScriptedPresenter boxes;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    reporter.setRecipient(QStringLiteral("support@maker.test"));
    int launched = 0;
    reporter.setLauncher([&](const QString&, const QStringList&) { return ++launched, true; });
    CrashReportOptions o = quiet(CrashReportSender::MailClient);
    o.exceptionDialog = true;
    o.showSendDialog = true;
    reporter.configure(o);

    // Answers are used in order. The first goes to the exception dialog (mtError, the message on
    // its second line) and the second to "Send Error Report", where mrNo leaves the launcher
    // uncalled.
    boxes.answer(tivra::ui::mrOk);
    boxes.answer(tivra::ui::mrNo);
    reporter.processError(QStringLiteral("Invalid pointer operation"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].type, tivra::ui::mtError);
    EXPECT_EQ(boxes.shown[0].lines.value(1), QStringLiteral("Invalid pointer operation"));
    EXPECT_EQ(boxes.shown[1].caption, QStringLiteral("Send Error Report"));
    EXPECT_EQ(launched, 0);

    boxes.answer(tivra::ui::mrOk);
    // The same two dialogs with mrYes: the launcher runs exactly once.
    boxes.answer(tivra::ui::mrYes);
    reporter.processError(QStringLiteral("Invalid pointer operation"));
    EXPECT_EQ(launched, 1);
}

TEST(CrashReport, SmtpSenderMailsTheReportOverImplicitTls)
{
    TIVRA_REQUIRE_MAIL();
    const auto peers = tivra::test::mailPeers();
    QTemporaryDir dir;
    tivra::test::ScriptedPresenter boxes;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    reporter.setRecipient(QStringLiteral("support@maker.test"));
    // The CA file from the mail peers lets the implicit-TLS connection verify the server.
    reporter.setCaFile(peers.caFile);
    CrashReportOptions o = quiet(CrashReportSender::Smtp);
    o.smtpHost = peers.host;
    o.smtpPort = peers.smtpTlsPort;
    o.ssl = true;
    o.smtpLogin = peers.user;
    o.smtpPassword = peers.password;
    reporter.configure(o);

    // A fresh UUID in the message lets receivedMessage pick this test's mail out of whatever else
    // the server has received.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    reporter.processError(QStringLiteral("Report me ") + token);
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text().toStdString());

    QByteArray envelope;
    // envelope receives the server's record of the session: "TLS:yes" shows it was encrypted, and
    // the RCPT TO line shows the recipient.
    const QByteArray raw = tivra::test::receivedMessage(token.toLatin1(), 5000, &envelope);
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_TRUE(envelope.contains("TLS:yes"));
    EXPECT_TRUE(envelope.contains("RCPT TO:support@maker.test"));
    const auto top = tivra::test::parseMime(raw);
    // Two MIME parts. The second is the attachment, and its body must equal the report file byte
    // for byte and its name parameter the file's name.
    ASSERT_EQ(top.children.size(), 2);
    const QStringList files = reportsIn(dir, ErrorReportPrefix);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(top.children[1].body, readText(files[0]).toUtf8());
    EXPECT_EQ(top.children[1].param("name"), QFileInfo(files[0]).fileName());

    // A server that cannot be reached: the failure message.
    o.smtpPort = 1;
    reporter.configure(o);
    reporter.processError(QStringLiteral("again"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].lines.value(1).startsWith(QLatin1String("Error connecting to SMTP server: ")));
}

TEST(CrashReportDeathTest, FatalSignalWritesAReport)
{
    // In the fast style the child process runs the statement directly, and its report lands in the
    // same temporary folder that the parent then reads.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    // The handler writes the report and the process must still end by SIGSEGV, not by a normal
    // exit.
    EXPECT_EXIT(
        {
            reporter.installHandlers();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const QStringList files = reportsIn(dir, CrashReportPrefix);
    ASSERT_EQ(files.size(), 1);
    const QString text = readText(files[0]);
    EXPECT_TRUE(text.contains(QLatin1String("Signal: 11 (SIGSEGV")));
    EXPECT_TRUE(text.contains(QLatin1String("Stack trace (at the signal):\n")));
    // At least eight newlines: the header lines plus several frames of the trace.
    EXPECT_GE(text.count(QLatin1Char('\n')), 8);
    // An unsent crash report is listed as pending, so the next start can offer it.
    EXPECT_EQ(reporter.pendingReports(), files);
}

TEST(CrashReportDeathTest, UnhandledExceptionWritesAReportAndIsSentNextTime)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    // The exception escapes the thread, std::terminate runs and the process aborts. The terminate
    // handler writes the report, and the SIGABRT that follows must not write a second one.
    EXPECT_EXIT(
        {
            reporter.installHandlers();
            std::thread([] { tivraTestRaiseDeep(2); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const QStringList files = reportsIn(dir, CrashReportPrefix);
    ASSERT_EQ(files.size(), 1) << "one report: the abort after terminate writes no second one";
    const QString text = readText(files[0]);
    EXPECT_TRUE(text.contains(QLatin1String("Message:\n  Fatal: Cannot read line 17 of ImportFieldFile.csv")));
    EXPECT_TRUE(text.contains(QLatin1String("ImportFault")));
    EXPECT_TRUE(text.contains(QLatin1String("tivraTestRaiseDeep")));

    // The next start offers it and marks it sent.
    int launched = 0;
    reporter.setRecipient(QStringLiteral("support@maker.test"));
    // The launch succeeds only if the arguments name the pending file. One launch plus an empty
    // pending list proves that this file was sent.
    reporter.setLauncher([&](const QString&, const QStringList& a) { return ++launched, a.contains(files[0]); });
    reporter.configure(quiet(CrashReportSender::MailClient));
    reporter.processPendingReports();
    EXPECT_EQ(launched, 1);
    EXPECT_TRUE(reporter.pendingReports().isEmpty());
    // A sent report is marked by a file of the same name with .sent appended, so it is no longer
    // listed as pending.
    EXPECT_TRUE(QFile::exists(files[0] + QStringLiteral(".sent")));
}

TEST(CrashReport, LeftReportsWaitWhileNoMailAccountIsSet)
{
    QTemporaryDir dir;
    tivra::test::ScriptedPresenter boxes;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    // A crash report written by hand, named as crash reports are, so pendingReports picks it up.
    const QString file = dir.filePath(QStringLiteral("TivraManager-Crash-1-2.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Signal: 11 (SIGSEGV)\n");
    f.close();

    reporter.setRecipient(QStringLiteral("support@maker.test"));
    CrashReportOptions options = quiet(CrashReportSender::Smtp);
    // A host of a single blank counts as no account set: the report stays pending and no box
    // appears.
    options.smtpHost = QStringLiteral(" ");
    reporter.configure(options);
    reporter.processPendingReports();

    EXPECT_TRUE(boxes.shown.empty()) << "no failure box at every start for an account never set";
    EXPECT_EQ(reporter.pendingReports(), QStringList{file});
}

TEST(CrashReport, WithoutAnAddressTheReportIsOnlyWritten)
{
    QTemporaryDir dir;
    tivra::test::ScriptedPresenter boxes;
    TivraCrashReporter reporter;
    reporter.setReportFolder(dir.path());
    CrashReportOptions options = quiet(CrashReportSender::Smtp);
    options.smtpHost = QStringLiteral("127.0.0.1");
    reporter.configure(options);
    // The recipient is cleared after configure. With no address the report is only written and
    // nothing is shown.
    reporter.setRecipient(QString()); // the installation's default: none

    reporter.processError(QStringLiteral("Access violation at address 0"));

    EXPECT_EQ(reportsIn(dir, ErrorReportPrefix).size(), 1);
    EXPECT_TRUE(boxes.shown.empty()) << "no box saying a report could not go to an address never set";
}
