// The program's start-up with a scripted login and scripted boxes: its
// outcomes, the saved login name, the lock test and the read-only role.
#include "StoreTestSupport.h"

#include "app/ProgramMainWindow.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "app/main/TMain.h"
#include "data/schema/SchemaScripts.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tivra::test::store;
using tivra::data::LoginAnswer;
using tivra::data::LoginRequest;
using tivra::data::TdmLocalStore;
namespace st = tivra::settings;

namespace {

// A login prompt that plays back queued answers in order and keeps every request it was shown.
// Once the queue is empty it answers std::nullopt, the same answer that cancel() queues, so a
// prompt the test did not script acts as a cancel.
class ScriptedLogin : public tivra::data::LoginPrompt
{
public:
    void answer(const QString &user, const QString &password, const QString &role = {})
    {
        // The role goes in as typed. The tests pass "operator", "manager" and "OPERATOR" alike and
        // expect the program to report the role upper-cased.
        answers.push_back(LoginAnswer{user, password, role});
    }
    void cancel() { answers.push_back(std::nullopt); }

    std::optional<LoginAnswer> ask(const LoginRequest &request) override
    {
        // The request is recorded before the queue is checked, so a prompt beyond the script still
        // counts. Tests compare requests.size() with the number of prompts start should make:
        // three wrong passwords give three requests.
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }

    // The front entry is the next answer; a std::nullopt entry stands for pressing cancel at that
    // prompt.
    std::deque<std::optional<LoginAnswer>> answers;
    // Requests are kept in the order asked. Tests read userName, role, roles and errorText from
    // them; errorText is empty on a first prompt and filled on a retry.
    std::vector<LoginRequest> requests;
};

// Passes each check on to the program's own checker and counts it, so a test can tell whether
// start reached the version check: 0 calls after a cancelled login or a failed connection, 1 after
// a good one.
class CountingVersionChecker : public tivra::app::VersionChecker
{
public:
    bool DoVersionCheck(TdmLocalStore &store) override
    {
        ++calls;
        return real.DoVersionCheck(store);
    }
    tivra::app::ProgramVersionChecker real;
    int calls = 0;
};

// Hands back a bare QWidget and counts how often start asked for one, so tests can tell "no
// window" (0) from "window without data" (1) without building the real main window.
class RecordingWindows : public tivra::app::MainWindowFactory
{
public:
    QWidget *createMainWindow(TdmLocalStore &) override
    {
        ++created;
        return new QWidget;
    }
    int created = 0;
};

// Each test gets a fresh temporary directory for the settings file and the log, so no test reads
// what another one wrote.
class StartupTest : public ::testing::Test
{
protected:
    // The settings globals are process-wide and start writes them, so each one is reset here.
    // Without the reset, a value such as StartupAborted or TeeStarts left by one test would carry
    // into the next.
    void SetUp() override
    {
        st::setSettingsFilePath(dir.filePath("TivraManager.ini"));
        tivra::ui::setAppLogFilePath(dir.filePath("TivraManager.log"));
        st::StartupAborted = false;
        st::ServerSettingsOK = false;
        st::EmbeddedSwitch = 0;
        st::CustomerId = 0;
        st::TeeStarts = 0;
        st::SimulatedTeeBlocks.clear();
        st::DayFilter.clear();
        st::IssuesOnly = false;
    }

    // A run of the program up to its message loop.
    struct Run
    {
        ScriptedLogin login;
        CountingVersionChecker versions;
        RecordingWindows windows;
        // Declared after login, versions and windows because the Program is built from references
        // to them. Members are built in declaration order and destroyed in reverse, so the three
        // outlive the program.
        std::unique_ptr<tivra::app::Program> program;
        QWidget *mainWindow = nullptr;

        Run() : program(std::make_unique<tivra::app::Program>(login, versions, windows)) {}
        // Keeps the returned window for the checks; tests treat nullptr as start having ended the
        // program.
        void start(const QStringList &parameters) { mainWindow = program->start(parameters, false); }
        TdmLocalStore &store() { return program->store(); }
    };

    // Texts of every box shown so far, joined into failure messages so a failed check names the
    // boxes that appeared.
    QStringList captions() const
    {
        QStringList out;
        for (const auto &r : presenter.shown)
            out << r.text();
        return out;
    }

    QTemporaryDir dir;
    // Tests read presenter.shown for the boxes start put up, and presenter.answer sets the reply a
    // box gets.
    tivra::test::ScriptedPresenter presenter;
};

// A cancel at the first prompt ends start early: no window, no version check, no connection and no
// box, only StartupAborted set.
TEST_F(StartupTest, CancelledLoginEndsWithoutMainWindow)
{
    ClubDatabase db;
    Run run;
    run.login.cancel();
    run.start({"/em=1", "/db=" + db.path()});
    EXPECT_EQ(run.mainWindow, nullptr);
    EXPECT_EQ(run.windows.created, 0);
    EXPECT_TRUE(st::StartupAborted);
    EXPECT_EQ(run.versions.calls, 0);
    EXPECT_FALSE(run.store().IB_Connection1.isConnected());
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();
}

// The user types "smith" and it is stored as "0P0SMITH"; the role is stored as "OPERATOR". The
// customer id 7 given to ClubDatabase comes back as st::CustomerId.
TEST_F(StartupTest, LoginIsSavedWithThePrefixAndShownWithout)
{
    ClubDatabase db(7);
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    db.exec("UPDATE CUSTID SET REPORTTITLE = 'Royal Test Golf Club' WHERE ID = 1");
    // A workstation title is set first, so the check below shows that the club's REPORTTITLE from
    // the database replaces it.
    st::RptTitle = "Workstation title";
    {
        Run run;
        run.login.answer("smith", "any password", "operator");
        run.start({"/em=1", "/db=" + db.path()});
        ASSERT_NE(run.mainWindow, nullptr) << captions().join(" | ").toStdString();
        EXPECT_TRUE(st::ServerSettingsOK);
        EXPECT_EQ(run.versions.calls, 1);
        EXPECT_EQ(st::DBUser, "0P0SMITH");
        EXPECT_EQ(st::DBRole, "OPERATOR");
        EXPECT_TRUE(st::Embedded);
        EXPECT_TRUE(st::DBTarget.isEmpty());
        EXPECT_EQ(st::CustomerId, 7);
        EXPECT_EQ(st::TeeStarts, 2);
        EXPECT_EQ(st::SimulatedTeeBlocks, "N");
        EXPECT_EQ(st::RptTitle, "Royal Test Golf Club");
        EXPECT_TRUE(run.store().IB_Connection1.isConnected());
        EXPECT_EQ(run.store().currentRole(), "OPERATOR");
        EXPECT_FALSE(run.store().readOnlyMode());
        EXPECT_TRUE(run.store().IB_QEquipment.isOpen());
        EXPECT_TRUE(run.store().IB_QExpansionRate.isOpen());
        EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();
        // Saved with the prefix as soon as the login is accepted, before any close.
        st::DBUser.clear();
        // Reading the file again while the program still runs shows the name was written when the
        // login was accepted, not on a later close.
        st::LoadSettings();
        EXPECT_EQ(st::DBUser, "0P0SMITH");
    }
    // The next start shows the name without the prefix.
    st::DBUser.clear();
    st::LoadSettings();
    EXPECT_EQ(st::DBUser, "0P0SMITH");
    Run again;
    // Cancelling at once leaves exactly one request, whose fields show what the second start
    // offers at its prompt.
    again.login.cancel();
    again.start({"/em=1", "/db=" + db.path()});
    ASSERT_EQ(again.login.requests.size(), 1u);
    EXPECT_EQ(again.login.requests[0].userName, "SMITH");
    EXPECT_EQ(again.login.requests[0].role, "OPERATOR");
    // Three roles are offered, in this order, although only OPERATOR was granted to this user.
    EXPECT_EQ(again.login.requests[0].roles, QStringList({"OPERATOR", "SUPERVISOR", "RDB$ADMIN"}));
}

// A file that does not exist brings the "locked" box and still gives a main window. The settings
// are marked not OK and no data is open. With /u and /p on the command line, no prompt is made.
TEST_F(StartupTest, MissingEmbeddedFileShowsLockedThenOpensWithoutData)
{
    Run run;
    run.start({"/em=1", "/db=" + dir.filePath("missing.fdb"), "/u=smith", "/p=secret"});
    ASSERT_FALSE(presenter.shown.empty());
    // "locked" is the first box shown, before anything else start reports.
    EXPECT_EQ(presenter.shown.front().text(), "locked");
    EXPECT_EQ(presenter.shown.front().kind, tivra::ui::BoxKind::Standard);
    EXPECT_NE(run.mainWindow, nullptr);
    EXPECT_FALSE(st::ServerSettingsOK);
    EXPECT_FALSE(st::StartupAborted);
    EXPECT_EQ(st::TeeStarts, 0);
    EXPECT_EQ(run.versions.calls, 0);
    EXPECT_FALSE(run.store().IB_QEquipment.isOpen());
    EXPECT_TRUE(run.login.requests.empty()) << "the password came with the switches";
}

// A shared flock held on the database file makes start show "locked", and the login still goes on
// after that box.
TEST_F(StartupTest, LockedEmbeddedFileShowsLockedAndTheAttemptGoesOn)
{
    ClubDatabase db;
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    const int fd = ::open(QFile::encodeName(db.path()).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes flock return at once instead of waiting, so a lock it cannot take fails here
    // rather than hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    Run run;
    run.login.answer("smith", "pw", "OPERATOR");
    // The lock is held for the whole of start and let go only after start returns.
    run.start({"/em=1", "/db=" + db.path()});
    ::flock(fd, LOCK_UN);
    ::close(fd);
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_EQ(presenter.shown.front().text(), "locked");
    EXPECT_GE(run.login.requests.size(), 1u) << "the login went on after the box";
}

// Each of the three scripted answers is refused. After the third, the program opens its window
// without data and without a connection.
TEST_F(StartupTest, ThreeWrongPasswordsOnTheServerOpenWithoutData)
{
    TIVRA_REQUIRE_SERVER();
    tivra::test::ServerTestDatabase db;
    db.connection().disconnect();
    Run run;
    // The passwords are "wrong-0" to "wrong-2", so a password leaking into any box can be found by
    // the shared "wrong-" text.
    for (int i = 0; i < 3; ++i)
        run.login.answer("SYSDBA", "wrong-" + QString::number(i));
    run.start({"/s=" + tivra::test::serverHost(), "/db=" + db.path(), "/u=SYSDBA", "/em=0"});
    EXPECT_EQ(run.login.requests.size(), 3u);
    // The first prompt has no error text; each retry carries one.
    EXPECT_TRUE(run.login.requests[0].errorText.isEmpty());
    EXPECT_FALSE(run.login.requests[1].errorText.isEmpty());
    EXPECT_FALSE(run.login.requests[2].errorText.isEmpty());
    EXPECT_NE(run.mainWindow, nullptr);
    EXPECT_EQ(run.windows.created, 1);
    EXPECT_FALSE(st::ServerSettingsOK);
    EXPECT_FALSE(st::StartupAborted);
    EXPECT_EQ(st::TeeStarts, 0);
    EXPECT_EQ(run.versions.calls, 0);
    EXPECT_FALSE(st::Embedded);
    EXPECT_FALSE(run.store().IB_Connection1.isConnected());
    EXPECT_FALSE(run.store().IB_QEquipment.isOpen());
    for (const auto &box : presenter.shown)
        EXPECT_FALSE(box.text().contains("wrong-")) << "no password in any box";
}

// The server refuses the owner account named in the settings file. The version check runs once and
// reports this in a single box, and start ends with no window.
TEST_F(StartupTest, OwnerLoginRefusedByTheServerIsNamedAndTheProgramEnds)
{
    TIVRA_REQUIRE_SERVER();
    tivra::test::ServerTestDatabase db;
    db.connection().disconnect();
    {
        // The block is scoped so that QSettings writes the file when it is destroyed, before start
        // reads it.
        QSettings ini(dir.filePath("TivraManager.ini"), QSettings::IniFormat);
        ini.setValue("VersionOwner/OwnerUser", "NO_SUCH_OWNER");
        ini.setValue("VersionOwner/OwnerPassword", "not-the-owners");
    }
    Run run;
    run.start({"/s=" + tivra::test::serverHost(), "/db=" + db.path(), "/u=SYSDBA",
               "/p=" + tivra::test::sysdbaPassword(), "/em=0"});
    EXPECT_EQ(run.versions.calls, 1);
    EXPECT_EQ(run.mainWindow, nullptr);
    EXPECT_EQ(run.windows.created, 0);
    ASSERT_EQ(presenter.shown.size(), 1u) << captions().join(" | ").toStdString();
    EXPECT_EQ(presenter.shown[0].kind, tivra::ui::BoxKind::Standard);
    // The box holds three lines: the version check's message, a hint, and the owner's failed
    // connection with the server's own error text.
    const QStringList lines = presenter.shown[0].text().split('\n');
    ASSERT_EQ(lines.size(), 3) << presenter.shown[0].text().toStdString();
    EXPECT_EQ(lines[0], "Version Check: Resource unload incomplete");
    EXPECT_EQ(lines[1], "please try again");
    EXPECT_TRUE(lines[2].startsWith("The database owner login NO_SUCH_OWNER could not connect: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("user name and password are not defined")) << lines[2].toStdString();
    // Neither the owner's password nor the one given with /p may appear in the box.
    EXPECT_FALSE(presenter.shown[0].text().contains("not-the-owners")) << "no password in the box";
    EXPECT_FALSE(presenter.shown[0].text().contains(tivra::test::sysdbaPassword()));
    EXPECT_FALSE(run.store().IB_Connection1.isConnected());
}

// "x" is not a digit, so start names the /em= switch in one box and opens without data and without
// a prompt. /r still sets the role, upper-cased.
TEST_F(StartupTest, EmbeddedSwitchNotADigitOpensWithoutData)
{
    Run run;
    run.start({"/r=manager", "/em=x"});
    EXPECT_NE(run.mainWindow, nullptr);
    EXPECT_FALSE(st::ServerSettingsOK);
    EXPECT_TRUE(run.login.requests.empty());
    EXPECT_EQ(st::DBRole, "MANAGER");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(presenter.shown[0].text().contains("/em="));
}

// A user logged in as MANAGER gets read-only mode on the default, equipment and report
// transactions, while the user-management transaction stays writable.
TEST_F(StartupTest, ManagerWorksReadOnlyExceptUserManagement)
{
    ClubDatabase db;
    db.exec("GRANT MANAGER TO \"0P0BOSS\"");
    db.exec("GRANT OPERATOR TO \"0P0BOSS\"");
    Run run;
    run.login.answer("boss", "pw", "manager");
    run.start({"/em=1", "/db=" + db.path()});
    ASSERT_NE(run.mainWindow, nullptr) << captions().join(" | ").toStdString();
    TdmLocalStore &s = run.store();
    EXPECT_EQ(s.currentRole(), "MANAGER");
    EXPECT_TRUE(s.readOnlyMode());
    EXPECT_TRUE(s.IB_TransactionDefault.isReadOnly());
    EXPECT_TRUE(s.IB_TransactionEquipment.isReadOnly());
    EXPECT_TRUE(s.IB_TransactionReport.isReadOnly());
    EXPECT_FALSE(s.IB_TransactionUserManagement.isReadOnly());

    // No write goes through any shared transaction.
    const QString write = "UPDATE CUSTID SET REPORTTITLE = 'x' WHERE ID = 1";
    for (tivra::data::Transaction *t : {&s.IB_TransactionDefault, &s.IB_TransactionEquipment, &s.IB_TransactionReport}) {
        tivra::data::Statement stmt(*t, write);
        EXPECT_THROW(stmt.execute(), tivra::data::FbError);
        // Each transaction is rolled back after its failed write, so it holds no started work when
        // the store is used next.
        t->rollback();
    }
    // An insert through IB_Cursor1 is refused as well; the equipment transaction is rolled back
    // after it.
    EXPECT_THROW(
        {
            s.IB_Cursor1.setSql("INSERT INTO POPIMPORTBATCH (DESCRIPTION) VALUES (:D)");
            s.IB_Cursor1.setParam("D", "x");
            s.IB_Cursor1.execute();
        },
        tivra::data::FbError);
    s.IB_TransactionEquipment.rollback();
    // The own password change is still recorded.
    s.IB_CUserAudit.setParam("USER_NAME", "0P0BOSS");
    // The audit of the user's own change runs through the user-management transaction and is
    // committed; the count shows exactly one row was written.
    EXPECT_NO_THROW(s.IB_CUserAudit.execute());
    s.IB_TransactionUserManagement.commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM USERAUDIT WHERE USER_NAME = '0P0BOSS'").toInt(), 1);

    // Every reconnection decides again, by the role in effect.
    s.CloseDatasets();
    s.DisconnectMain();
    s.IB_Connection1.setRole("OPERATOR");
    s.ConnectMain();
    EXPECT_FALSE(s.readOnlyMode());
    EXPECT_FALSE(s.IB_TransactionEquipment.isReadOnly());
    EXPECT_FALSE(s.IB_TransactionDefault.isReadOnly());
    EXPECT_TRUE(s.IB_TransactionReport.isReadOnly());
    s.DisconnectMain();
    s.IB_Connection1.setRole("MANAGER");
    // Connecting through IB_Connection1.connect() instead of ConnectMain still makes the
    // transactions read-only for MANAGER.
    s.IB_Connection1.connect();
    EXPECT_TRUE(s.IB_TransactionEquipment.isReadOnly()) << "also when connected directly";
}

TEST_F(StartupTest, RoleNotGrantedGivesNoReadOnlyModeAndAPermissionsError)
{
    // Asking for MANAGER without holding it leaves the user without a role:
    // no read-only mode, and the club settings cannot be read.
    ClubDatabase db;
    db.exec("GRANT OPERATOR TO \"0P0CLERK\"");
    Run run;
    run.login.answer("clerk", "pw", "MANAGER");
    // This is the reply to the "Permissions Error" box; its handler then ends the program, so
    // start returns nullptr.
    presenter.answer(tivra::ui::mrOk);
    run.start({"/em=1", "/db=" + db.path()});
    // "NONE" is what the store reports when the role asked for is not held.
    EXPECT_EQ(run.store().currentRole(), "NONE");
    EXPECT_FALSE(run.store().readOnlyMode());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Permissions Error");
    EXPECT_EQ(run.mainWindow, nullptr) << "the handler ended the program";
    EXPECT_FALSE(run.store().IB_QEquipment.isOpen());
}

// With the real window factory, a good login gives a TMain whose data store serves the store's own
// IB_QEquipment for the competitions list. A missing file still opens a TMain, after a "locked"
// box and a "Server settings incorrect" box.
TEST_F(StartupTest, MainWindowOnTheStoreWithAndWithoutData)
{
    ClubDatabase db;
    db.exec("GRANT SUPERVISOR TO \"0P0SMITH\"");
    {
        // Each program is built in its own scope, so the first one is destroyed before the second
        // is made.
        ScriptedLogin login;
        CountingVersionChecker versions;
        tivra::app::TMainWindowFactory windows;
        tivra::app::Program program(login, versions, windows);
        login.answer("smith", "pw", "SUPERVISOR");
        QWidget *w = program.start({"/em=1", "/db=" + db.path()});
        auto *main = qobject_cast<tivra::app::TMain *>(w);
        ASSERT_NE(main, nullptr) << captions().join(" | ").toStdString();
        EXPECT_EQ(main->dataStore()->model(tivra::app::RegisterList::Competitions), &program.store().IB_QEquipment);
        EXPECT_EQ(main->dataStore()->sqlRole(), "SUPERVISOR");
        EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();
    }
    {
        ScriptedLogin login;
        CountingVersionChecker versions;
        tivra::app::TMainWindowFactory windows;
        tivra::app::Program program(login, versions, windows);
        QWidget *w = program.start({"/em=1", "/db=" + dir.filePath("missing.fdb"), "/p=pw"});
        ASSERT_NE(qobject_cast<tivra::app::TMain *>(w), nullptr);
        ASSERT_EQ(presenter.shown.size(), 2u) << captions().join(" | ").toStdString();
        EXPECT_EQ(presenter.shown[0].text(), "locked");
        EXPECT_TRUE(presenter.shown[1].text().startsWith("Server settings incorrect"));
    }
}

// The repair at the start leaves the rates of a competition whose players
// were moved after processing as they were, and says so in the program's
// log: once, not again at the next start.
TEST_F(StartupTest, TheRepairsLinesGoToTheLogOnce)
{
    ClubDatabase db;
    db.exec("GRANT SUPERVISOR TO \"0P0SMITH\"");
    // As the program at repair level 2 left it: the rate procedure's own
    // text of the last step, no record of reworks.
    {
        // Upgrade step 12 runs on a connection of its own, committed and closed before the
        // statements below run through db.
        tivra::data::Connection c;
        db.configure(c);
        c.connect();
        tivra::data::Transaction tx(c);
        tivra::data::runSchemaScript(tx, tivra::data::upgradeStepScript(12));
        tx.commit();
        c.disconnect();
    }
    db.exec("DROP TABLE SCHEMAREWORK");
    db.exec("SET GENERATOR SCHEMAREPAIR TO 2");
    // A two-tee start, processed; then one of the 10th tee's 07:00 players
    // (finish 11:07) moved to 07:08.
    const qint64 id = importCompetition(db, QDate(2024, 3, 2), {
        {"A, A", "1st Tee", "07:00", "11:17"}, {"B, B", "1st Tee", "07:08", "11:44"},
        {"C, C", "10th Tee", "07:00", "11:07"}, {"D, D", "10th Tee", "07:00", "11:20"},
        {"E, E", "10th Tee", "07:08", "11:36"},
    });
    // Processing stores the expansion rates. The later move makes the 10th tee's blocks disagree,
    // so the repair leaves this competition's rate as it was.
    db.exec("EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
    db.exec("EXECUTE PROCEDURE MOVEPLAYERTEE((SELECT ID FROM POPIMPORT WHERE PLAYER = 'C, C'), 1)");
    // The rate stored before either start, compared after both.
    const QVariant rate = db.scalar("SELECT EXPRATE FROM EXPANSIONRATES");

    // Reads the program's log from the fixture's directory; a missing file gives an empty list.
    const auto logLines = [&] {
        QFile log(dir.filePath("TivraManager.log"));
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringList();
        QStringList lines;
        for (const QString &line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.section(' ', 1);  // without the time stamp
        return lines;
    };
    // Both starts write to the same log file, and it is read whole each time. Finding the same two
    // lines after the second start shows that start wrote nothing more.
    for (const char *when : {"first start", "next start"}) {
        SCOPED_TRACE(when);
        ScriptedLogin login;
        CountingVersionChecker versions;
        tivra::app::TMainWindowFactory windows;
        tivra::app::Program program(login, versions, windows);
        login.answer("smith", "pw", "SUPERVISOR");
        QWidget *w = program.start({"/em=1", "/db=" + db.path()});
        ASSERT_NE(qobject_cast<tivra::app::TMain *>(w), nullptr) << captions().join(" | ").toStdString();
        EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();
        EXPECT_EQ(logLines(),
                  QStringList({"schema repair: Stored expansion rates of two-tee starts moved to the largest round "
                               "of the groups not ignored: 0 tee blocks; 1 competitions left as they were.",
                               QStringLiteral("schema repair: Competition %1 (Saturday Stableford, 2024-03-02): "
                                              "stored expansion rates left as they were. Its tee blocks do not "
                                              "agree on one limit and one gap adjust, as when players are moved "
                                              "after processing; Reprocess Member Gaps works its rates out with "
                                              "today's settings.")
                                   .arg(id)}))
            << logLines().join('\n').toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT EXPRATE FROM EXPANSIONRATES"), rate);
}

TEST_F(StartupTest, DataReopensAfterTheSettingsAreRepaired)
{
    ClubDatabase db(9);
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    Run run;
    run.start({"/em=1", "/db=" + dir.filePath("missing.fdb"), "/u=smith", "/p=pw", "/r=OPERATOR"});
    ASSERT_NE(run.mainWindow, nullptr);
    ASSERT_FALSE(st::ServerSettingsOK);
    ASSERT_EQ(st::TeeStarts, 0);

    // What the preferences' connection test does with the right path.
    TdmLocalStore &s = run.store();
    s.IB_Connection1.setDatabasePath(db.path());
    s.IB_Connection1.setUserName("0P0SMITH");
    // ReopenStoreData gets the run's counting checker; the role given with /r is still in effect
    // on the new connection.
    ASSERT_TRUE(tivra::app::ReopenStoreData(s, run.versions));
    EXPECT_TRUE(st::ServerSettingsOK);
    EXPECT_EQ(st::CustomerId, 9);
    EXPECT_EQ(st::TeeStarts, 2);
    EXPECT_TRUE(s.IB_QEquipment.isOpen());
    EXPECT_TRUE(s.IB_QExpansionRate.isOpen());
    EXPECT_EQ(s.currentRole(), "OPERATOR");
}

// Keeps the options start hands over for crash reports, so the test can compare the host, login
// and password.
class RecordingReporter : public tivra::ui::CrashReporter
{
public:
    void configure(const tivra::ui::CrashReportOptions &o) override { options_ = o; }
    tivra::ui::CrashReportOptions options() const override { return options_; }
    void processError(const QString &) override {}
    tivra::ui::CrashReportOptions options_;
};

// The club's account in the settings file is used for all mail. Crash reports use their own
// [CrashReport] account unless its host is empty. /es, /us and /ps replace values for this run
// only, and the file keeps the club's account.
TEST_F(StartupTest, ClubMailAccountKeptAndMailSwitchesHoldForTheRun)
{
    ClubDatabase db;
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    RecordingReporter reporter;
    // The recording reporter is installed for this test and removed at its end.
    tivra::ui::setCrashReporter(&reporter);
    struct Account { QString host, login, password; };
    struct Case
    {
        const char *name;
        QByteArray crashSection;
        QStringList switches;
        Account mail;  // every mail of the run
        Account crash; // crash reports
    };
    const Account club{"smtp.club.example", "office@club.example", "club-secret"};
    const QByteArray ownCrashAccount = "[CrashReport]\nSMTPHost=reports.example\nSMTPLogin=support@example\n"
                                       "SMTPPWord=report-secret\n";
    const Case cases[] = {
        {"the club's account stays; crash reports use their own", ownCrashAccount, {},
         club, {"reports.example", "support@example", "report-secret"}},
        {"without a crash-report host crash reports use the club's account", "[CrashReport]\nSMTPHost=\n", {},
         club, club},
        {"switches override both for the run", ownCrashAccount,
         {"/es=relay.example", "/us=runner", "/ps=run-secret"},
         {"relay.example", "runner", "run-secret"}, {"relay.example", "runner", "run-secret"}},
        {"a mail host switch alone keeps the logins", ownCrashAccount, {"/es=relay.example"},
         {"relay.example", "office@club.example", "club-secret"},
         {"relay.example", "support@example", "report-secret"}},
    };
    // Each case rewrites the whole settings file first, so nothing saved by the previous run
    // carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(st::settingsFilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // DetailedSMTPLog=1 is written here, yet start leaves st::DetailedSMTPLog false in
            // every case.
            f.write("[vexoServer]\nSMTPHost=smtp.club.example\nSMTPLogin=office@club.example\n"
                    "SMTPPWord=club-secret\nDetailedSMTPLog=1\n" + c.crashSection);
        }
        Run run;
        run.login.answer("smith", "pw", "OPERATOR");
        run.start(QStringList{"/em=1", "/db=" + db.path()} + c.switches);
        ASSERT_NE(run.mainWindow, nullptr) << captions().join(" | ").toStdString();
        EXPECT_EQ(st::SMTPHost, c.mail.host);
        EXPECT_EQ(st::SMTPLogin, c.mail.login);
        EXPECT_EQ(st::SMTPPWord, c.mail.password);
        EXPECT_FALSE(st::DetailedSMTPLog);
        EXPECT_EQ(reporter.options_.smtpHost, c.crash.host);
        EXPECT_EQ(reporter.options_.smtpLogin, c.crash.login);
        EXPECT_EQ(reporter.options_.smtpPassword, c.crash.password);

        // The login was saved; the club's account with it, whatever the switches said.
        QSettings saved(st::settingsFilePath(), QSettings::IniFormat);
        // After start, the file holds the saved login and still the club's account, not the values
        // from the switches.
        EXPECT_EQ(saved.value("vexoServer/DBUser").toString(), "0P0SMITH");
        EXPECT_EQ(saved.value("vexoServer/SMTPHost").toString(), club.host);
        EXPECT_EQ(saved.value("vexoServer/SMTPLogin").toString(), club.login);
        EXPECT_EQ(saved.value("vexoServer/SMTPPWord").toString(), club.password);
    }
    tivra::ui::setCrashReporter(nullptr);
}

// A start with any parameter shows no splash; a start with none shows one and sets the application
// name.
TEST_F(StartupTest, SplashOnlyWithoutParameters)
{
    {
        Run run;
        run.program->start({"no-switch"});
        EXPECT_EQ(run.program->splash(), nullptr);
    }
    Run run;
    run.program->start({});
    ASSERT_NE(run.program->splash(), nullptr);
    EXPECT_TRUE(run.program->splash()->isVisible());
    EXPECT_EQ(QApplication::applicationName(), "TivraManager");
}

} // namespace
