/*
 * Tests the error handler's rule table by feeding it raw error texts and recording, in one
 * journal, each box caption, program action and crash-report call in the order they happen.
 * RecordingPresenter, FakeActions and FakeReporter all append to the same Journal, so a case's
 * expected list checks both what happened and in what order. The presenter's queued answers stand
 * in for the user's clicks. The fixture points the log at a temporary folder, resets the startup
 * and report settings and installs the reporter before each test, then removes the reporter and
 * log path afterwards. Further tests cover the box texts, logging of silenced errors, the guard
 * that routes exceptions to the handler, refused text, the crash-report filter and options built
 * from settings.
 */
#include "data/fb/ColumnText.h"
#include "data/fb/FbError.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/AppException.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tivra::ui;
using tivra::test::ScriptedPresenter;

namespace {

// Everything the handler does, in order, as short texts.
struct Journal
{
    QStringList events;
};

class RecordingPresenter : public ScriptedPresenter
{
public:
    explicit RecordingPresenter(Journal &j) : journal(j) {}
    int present(const MessageRequest &request) override
    {
        // The caption is recorded before delegating, so queued answers and the unanswered count
        // still work as in ScriptedPresenter.
        journal.events << "box:" + request.caption;
        return ScriptedPresenter::present(request);
    }
    Journal &journal;
};

class FakeActions : public AppErrorActions
{
public:
    explicit FakeActions(Journal &j) : journal(j) {}
    void endProgram() override { journal.events << "end"; }
    void cancelEdits() override { journal.events << "cancel edits"; }
    void defaultCursor() override { journal.events << "cursor"; }
    void showStatus(const QString &text) override { journal.events << "status:" + text; }
    // The handler asks this when it builds the password box; a case turns it on through capsLock.
    bool capsLockOn() override { return capsLock; }
    Journal &journal;
    bool capsLock = false;
};

class FakeReporter : public CrashReporter
{
public:
    explicit FakeReporter(Journal &j) : journal(j) {}
    void configure(const CrashReportOptions &o) override
    {
        opts = o;
        // Records whether the exception dialog was switched on or off, so a rule that turns it off
        // and back on shows as two journal entries.
        journal.events << QString("configure dialog=%1").arg(o.exceptionDialog ? "on" : "off");
    }
    CrashReportOptions options() const override { return opts; }
    void processError(const QString &) override { journal.events << "report"; }
    Journal &journal;
    CrashReportOptions opts;
};

// Firebird 3 wording, with the effective-user line the engine adds.
const QString kSelect = "no permission for SELECT access to TABLE CUSTID\n-Effective user is 0P0SMITH\n"
                        "ISC ERROR CODE:335544352";

struct RuleCase
{
    const char *name;
    QString message;
    // Queued for the boxes in order: 1 for OK, 2 for the second button or a closed box.
    QVector<int> answers;
    QStringList events;
    // The rule number the handler reports through lastRule().
    int rule;
    bool caps = false;
};

class ErrorRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setAppLogFilePath(m_dir.filePath("TivraManager.log"));
        tivra::settings::StartupAborted = false;
        // Crash reports are turned on, so rules that report are seen to call processError.
        tivra::settings::EurekaReports = true;
        setCrashReporter(&reporter);
    }
    void TearDown() override
    {
        setCrashReporter(nullptr);
        setAppLogFilePath(QString());
    }

    QString log()
    {
        QFile f(m_dir.filePath("TivraManager.log"));
        // An empty string when the file was never written.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The journal is declared before the three fakes that keep references to it, and the handler
    // after the actions it uses.
    QTemporaryDir m_dir;
    Journal journal;
    RecordingPresenter presenter{journal};
    FakeActions actions{journal};
    FakeReporter reporter{journal};
    AppExceptionHandler handler{actions};
};

TEST_F(ErrorRules, EveryRuleTopToBottom)
{
    // One row per rule, in table order. With "date closed", answer 2 closes Invalid Data, the text
    // falls on to rule 18's Unknown Error, and a second 2 closes that too, leaving just the cursor
    // reset and no report.
    const RuleCase cases[] = {
        {"login failed", "Login failed", {}, {}, 1},
        {"lock conflict", "lock conflict on no wait transaction\nISC ERROR CODE:335544345", {1},
         {"box:Edit Conflict"}, 2},
        {"deadlock", "deadlock\nISC ERROR CODE:335544336", {1}, {"box:Record Version Superceded"}, 2},
        {"select fb3 ok", kSelect, {1}, {"box:Permissions Error", "end"}, 3},
        {"select old wording ok", "no permission for read/select access to TABLE X\nISC ERROR CODE:335544352",
         {1}, {"box:Permissions Error", "end"}, 3},
        // closed: on down the table to the database error (never reported)
        {"select closed", kSelect, {2, 2}, {"box:Permissions Error", "box:Database Error", "cursor"}, 19},
        {"update fb3", "no permission for UPDATE access to TABLE POPIMPORTBATCH\nISC ERROR CODE:335544352", {1},
         {"box:Permissions Error", "cancel edits"}, 4},
        {"insert fb3", "no permission for INSERT access to TABLE POPIMPORT\nISC ERROR CODE:335544352", {1},
         {"box:Permissions Error", "cancel edits"}, 4},
        {"delete fb3", "no permission for DELETE access to TABLE POPIMPORT\nISC ERROR CODE:335544352", {1},
         {"box:Permissions Error", "cancel edits"}, 4},
        {"update old wording", "no permission for update/write access to TABLE X\nISC ERROR CODE:335544352",
         {1}, {"box:Permissions Error", "cancel edits"}, 4},
        {"execute privilege", "no permission for EXECUTE access to PROCEDURE P\nISC ERROR CODE:335544352", {1},
         {"box:Database Error", "end"}, 19},
        {"value out of range", "Value out of range", {1}, {"box:Database Busy"}, 5},
        {"file locked", "I/O error 32 for file \"C:\\x.csv\"", {1}, {"box:File Locked"}, 6},
        {"integer", "'abc' is not a valid integer value", {}, {}, 7},
        {"date ok", "'31.02.2024' is not a valid date and time", {1}, {"box:Invalid Data", "cancel edits"}, 8},
        {"date closed", "'31.02.2024' is not a valid date and time", {2, 2},
         {"box:Invalid Data", "box:Unknown Error", "cursor"}, 18},
        {"float ok", "'1,2.x' is not a valid floating point value", {1}, {"box:Invalid Data", "cursor"}, 9},
        {"escape ok", "Use escape key to abandon changes", {1}, {"box:Invalid Data", "cursor"}, 10},
        {"server ok", "Unable to complete network request to host \"db\".\nISC ERROR CODE:335544721", {1},
         {"box:Server Not Available", "cursor"}, 11},
        {"server exit", "Unable to complete network request to host \"db\".\nISC ERROR CODE:335544721", {2},
         {"box:Server Not Available", "end"}, 11},
        {"password ok", "Your user name and password are not defined\nISC ERROR CODE:335544472", {1},
         {"box:Password Error", "cursor"}, 12},
        {"password exit", "Your user name and password are not defined\nISC ERROR CODE:335544472", {2},
         {"box:Password Error", "end"}, 12, true},
        {"resources", "Out of system resources", {}, {}, 13},
        {"abstract", "Abstract Error", {}, {}, 13},
        {"569", "Dynamic SQL Error\nISC ERROR CODE:335544569", {}, {}, 13},
        {"329", "invalid BLOB id\nISC ERROR CODE:335544329", {}, {"configure dialog=off", "configure dialog=on"}, 14},
        {"readonly", "Dataset is readonly", {1}, {"box:No Permission"}, 15},
        {"no edit", "Cannot Edit current Row", {1}, {"box:No Permission"}, 16},
        {"no insert", "Cannot Insert a new Row", {1}, {"box:No Permission"}, 16},
        {"busy", "dataset is busy fetching data", {}, {"status:Busy fetching records...."}, 17},
        {"busy capital", "Dataset is currently fetching", {}, {"status:Busy fetching records...."}, 17},
        {"unknown ok", "  Access violation at address 00000000  ", {1}, {"box:Unknown Error", "report", "end"}, 18},
        {"unknown cancel", "Access violation at address 00000000", {2},
         {"box:Unknown Error", "report", "cursor"}, 18},
        {"database ok", "violation of FOREIGN KEY constraint \"FK_1\"\nISC ERROR CODE:335544466", {1},
         {"report", "box:Database Error", "end"}, 19},
        {"database closed", "violation of FOREIGN KEY constraint \"FK_1\"\nISC ERROR CODE:335544466", {2},
         {"report", "box:Database Error", "cursor"}, 19},
    };
    // All shared state is reset per case, so one case's leftover answers or flags cannot leak into
    // the next.
    for (const RuleCase &c : cases) {
        journal.events.clear();
        presenter.shown.clear();
        presenter.answers.clear();
        presenter.unanswered = 0;
        for (int a : c.answers)
            presenter.answer(a);
        actions.capsLock = c.caps;
        tivra::settings::StartupAborted = false;

        handler.AppException(c.message);

        EXPECT_EQ(journal.events, c.events) << c.name << ": " << journal.events.join(" / ").toStdString();
        EXPECT_EQ(handler.lastRule(), c.rule) << c.name;
        // Zero means every box shown got a scripted answer, so no case passes only because a box
        // defaulted to closed.
        EXPECT_EQ(presenter.unanswered, 0) << c.name;
        // Only rule 1, the failed login, marks the startup as aborted.
        EXPECT_EQ(tivra::settings::StartupAborted, c.rule == 1) << c.name;
    }
}

TEST_F(ErrorRules, BoxContents)
{
    presenter.answer(1);
    // The spaces around the text are gone in the box's last line, so this rule shows the text
    // trimmed.
    handler.AppException("  lock conflict on no wait transaction\nISC ERROR CODE:335544345  ");
    ASSERT_EQ(presenter.shown.size(), 1u);
    const MessageRequest &edit = presenter.shown[0];
    EXPECT_EQ(edit.type, mtWarning);
    EXPECT_EQ(edit.buttons, (QVector<DialogButton>{{"OK", 1}}));
    EXPECT_EQ(edit.lines,
              (QStringList{"Someone else is editing this record.", "You may: ",
                           "   wait and try to refresh the data before trying to edit again,", "or",
                           "   return to make your changes at a later time.",
                           "This conflict has been emailed to vexo for analysis.",
                           "lock conflict on no wait transaction\nISC ERROR CODE:335544345"}));

    presenter.shown.clear();
    presenter.answer(1);
    handler.AppException("Your user name and password are not defined\nISC ERROR CODE:335544472");
    const MessageRequest &pw = presenter.shown.at(0);
    EXPECT_EQ(pw.type, mtError);
    EXPECT_EQ(pw.buttons, (QVector<DialogButton>{{"OK", 1}, {"Exit", 2}}));
    EXPECT_EQ(pw.lines, (QStringList{"There a problem with your login....", "Your username or password are not valid,",
                                     "OR your role is incorrectly selected.", "",
                                     "Click OK to try again or Exit the Application", ""}));
    presenter.shown.clear();
    actions.capsLock = true;
    presenter.answer(1);
    handler.AppException("Your user name and password are not defined\nISC ERROR CODE:335544472");
    EXPECT_EQ(presenter.shown.at(0).lines.at(4), "Your CAPS LOCK is ON");

    presenter.shown.clear();
    presenter.answer(2);
    handler.AppException("  Access violation  ");
    const MessageRequest &unknown = presenter.shown.at(0);
    EXPECT_EQ(unknown.buttons, (QVector<DialogButton>{{"OK", 1}, {"Cancel", 2}}));
    // Unlike the edit-conflict box, the unknown-error box keeps the text untrimmed.
    EXPECT_EQ(unknown.lines.at(2), "  Access violation  "); // as raised

    presenter.shown.clear();
    presenter.answer(2);
    handler.AppException("Unable to complete network request\nISC ERROR CODE:335544721");
    EXPECT_EQ(presenter.shown.at(0).lines.at(2), "Please check the application preferences  ");
}

TEST_F(ErrorRules, SilencedErrorsAreLogged)
{
    // Rules 7 and 17 show no box, but the text still reaches the log file.
    handler.AppException("'abc' is not a valid integer value");
    handler.AppException("dataset is busy fetching data");
    const QString text = log();
    EXPECT_TRUE(text.contains("'abc' is not a valid integer value")) << text.toStdString();
    EXPECT_TRUE(text.contains("dataset is busy fetching data"));
}

TEST_F(ErrorRules, GuardHandsExceptionsToTheHandler)
{
    setAppExceptionHandler(&handler);
    presenter.answer(1);
    const bool ok = guarded([] {
        // The status vector carries the lock-conflict code first; the handler picks rule 2 from
        // it, just as from text.
        throw tivra::data::FbError("lock conflict on no wait transaction",
                                   {tivra::data::isc::lock_conflict, 335544878});
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(handler.lastRule(), 2);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Edit Conflict");

    presenter.answer(2);
    // Any std::exception reaches the handler through its what() text, which here lands on rule 18.
    guarded([] { throw std::runtime_error("List index out of bounds (2)"); });
    EXPECT_EQ(handler.lastRule(), 18);
    EXPECT_EQ(presenter.shown.back().lines.at(2), "List index out of bounds (2)");

    // a box with too few captions fails inside the guard and reaches the handler
    presenter.answer(2);
    // Two buttons with only one caption throws inside the dialog call, and that error's text is
    // what the handler then shows.
    guarded([] { ExecuteMessageDlg("x", {"OK"}, mbOK | mbCancel, mtError, {"y"}); });
    EXPECT_EQ(handler.lastRule(), 18);
    EXPECT_EQ(presenter.shown.back().lines.at(2), "List index out of bounds (1)");

    // guarded() returns true when nothing is thrown.
    EXPECT_TRUE(guarded([] {}));
    setAppExceptionHandler(nullptr);
}

// A text the database cannot hold is the user's value refused, not a fault:
// however it arrives (thrown, or handed over by a dataset's error handler
// as an FbError), one plain box names it and nothing ends, reports or
// cancels - even when the typed text holds words the rules match on.
TEST_F(ErrorRules, ARefusedTextIsAPlainBoxNeverAnErrorRule)
{
    using tivra::data::TextRefused;
    setAppExceptionHandler(&handler);
    const struct
    {
        const char *what;
        TextRefused refusal;
        const char *caption;
        const char *firstLine;
    } cases[] = {
        {"a character", TextRefused::character(QStringLiteral("\u0141"), "Comments"), "Character Not Stored",
         "The character '\u0141' (U+0141) cannot be stored in Comments."},
        {"a length", TextRefused::length(300, 254, "Letter Comments"), "Text Too Long",
         "Letter Comments holds at most 254 characters;"},
        {"a field the thrower did not know", TextRefused::character(QStringLiteral("\U0001F600"), QString()),
         "Character Not Stored", "The character '\U0001F600' (U+1F600) cannot be stored in This field."},
        {"words the rules match on", TextRefused::length(13, 4, "Login failed"), "Text Too Long",
         "Login failed holds at most 4 characters;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool handedOver : {false, true}) {
            journal.events.clear();
            presenter.shown.clear();
            if (handedOver) {
                // Passed as its FbError base, as a dataset's error handler would hand it over; the
                // refusal is still recognised through that reference.
                const tivra::data::FbError &asCaught = c.refusal;
                // handleError is called directly, without guarded() in between.
                handleError(asCaught);
            } else {
                EXPECT_FALSE(guarded([&] { throw c.refusal; }));
            }
            ASSERT_EQ(presenter.shown.size(), 1u);
            EXPECT_EQ(presenter.shown[0].caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(presenter.shown[0].type, mtWarning);
            EXPECT_EQ(presenter.shown[0].lines.value(0), QString::fromUtf8(c.firstLine));
            // Just the one box; no end, report, cancel or cursor entry follows, even when the
            // field name is "Login failed".
            EXPECT_EQ(journal.events, QStringList{"box:" + QString::fromUtf8(c.caption)})
                << "nothing ends, reports or cancels";
        }
    }
    setAppExceptionHandler(nullptr);
}

TEST(CrashReportFilter, DropsTheKnownErrors)
{
    EXPECT_FALSE(crashReportWanted("x\nISC ERROR CODE:335544345"));
    EXPECT_FALSE(crashReportWanted("'a' is not a valid integer value"));
    EXPECT_FALSE(crashReportWanted("Login failed"));
    // The match is case-sensitive, so a lower-case "login failed" is still reported.
    EXPECT_TRUE(crashReportWanted("login failed")); // case matters
    EXPECT_TRUE(crashReportWanted("violation of FOREIGN KEY\nISC ERROR CODE:335544466"));
    EXPECT_TRUE(crashReportWanted("Access violation"));
}

TEST(CrashReportOptions, FromSettings)
{
    using namespace tivra::settings;
    // These settings are process-wide globals that the options are built from; every case expects
    // them copied through unchanged.
    SMTPHost = "mail.example";
    SMTPLogin = "support@example";
    SMTPPWord = "pw";
    struct Case { int eureka; bool reports; CrashReportSender sender; bool dialog; bool sendDialog; };
    const Case cases[] = {
        {0, false, CrashReportSender::None, false, false},
        {1, true, CrashReportSender::MailClient, true, true},
        {2, false, CrashReportSender::Smtp, false, false},
        {7, true, CrashReportSender::MailClient, true, true}, // unknown value keeps the sender
    };
    for (const Case &c : cases) {
        Eureka = c.eureka;
        EurekaReports = c.reports;
        CrashReportOptions start;
        // The sender in the incoming options is what an unknown Eureka value leaves in place, as
        // case 7 shows.
        start.sender = CrashReportSender::MailClient;
        const CrashReportOptions o = crashReportOptionsFromSettings(start);
        EXPECT_EQ(o.sender, c.sender) << c.eureka;
        EXPECT_EQ(o.exceptionDialog, c.dialog);
        EXPECT_EQ(o.showSendDialog, c.sendDialog);
        EXPECT_TRUE(o.showFailureMessage);
        EXPECT_FALSE(o.showSuccessMessage);
        EXPECT_EQ(o.smtpHost, "mail.example");
        EXPECT_EQ(o.smtpPort, 465);
        EXPECT_TRUE(o.ssl);
        EXPECT_EQ(o.smtpLogin, "support@example");
        EXPECT_EQ(o.smtpPassword, "pw");
    }
    // The globals are left at the Eureka 2 case's values for whatever test runs next.
    Eureka = 2;
    EurekaReports = false;
}

} // namespace
