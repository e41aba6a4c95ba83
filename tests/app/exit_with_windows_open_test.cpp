// Ending the program while other windows are open: the program as main()
// runs it (its main window, the end with that window, the signal close) on a
// real embedded club database. Whatever is open (help, a chart, the letter
// editor, the administration window, a player history, the user list and its
// help, a report preview), Exit, the window's close box and SIGTERM each end
// the message loop through the main window's own close, and once the program
// is gone its database has no attachment of it left.
#include "StoreTestSupport.h"
#include "reports/ReportClub.h"

#include "admin/users/TUserList2.h"
#include "app/EndWithMainWindow.h"
#include "app/ProgramMainWindow.h"
#include "app/SignalClose.h"
#include "app/Startup.h"
#include "app/help/HelpWindow.h"
#include "app/main/ChildWindows.h"
#include "app/main/TMain.h"
#include "data/fb/EngineSignals.h"
#include "data/schema/SchemaSetup.h"
#include "followup/admin/TfrmSystemAdmin.h"
#include "followup/history/TfrmHistory.h"
#include "followup/letters/TfrmLetterEdit.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/charts/TfrmGrphTimeTrends.h"
#include "reports/preview/ReportPreview.h"
#include "settings/vexoConst.h"
#include "support/RawFirebird.h"
#include "support/ScriptedPresenter.h"
#include "support/TestEnv.h"
#include "ui/AppException.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace tivra;
using namespace tivra::app;
using tivra::reports::test::ReportClub;

namespace {

class NoLogin : public data::LoginPrompt
{
public:
    std::optional<data::LoginAnswer> ask(const data::LoginRequest &) override { return std::nullopt; }
};

enum class Ending { Exit, CloseBox, Sigterm };

struct Opening
{
    const char *name;
    // Runs in the message loop once the main window is up; a modal window
    // opened here runs its own loop, so the end is asked from inside it.
    std::function<void(TMain &, const std::function<void()> &end)> open;
    bool modal = false;
    // The user list is for a server's users: the program runs on the test server.
    bool onServer = false;
};

admin::TUserList2 *userList(TMain &main) { return main.findChild<admin::TUserList2 *>(); }

followup::TfrmSystemAdmin *adminWindow(TMain &main)
{
    ChildWindow *child = main.childWindows().systemAdmin();
    return child ? qobject_cast<followup::TfrmSystemAdmin *>(child->widget()) : nullptr;
}

template <class W>
bool shown(const QWidget &main)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<W *>(w) && w->isVisible())
            return true;
    for (W *w : main.findChildren<W *>())
        if (w->isVisible())
            return true;
    return false;
}

void trigger(TMain &main, const char *command)
{
    QAction *action = main.commands().action(QString::fromLatin1(command));
    ASSERT_TRUE(action && action->isEnabled()) << command;
    action->trigger();
}

using End = std::function<void()>;

// Runs `then` from the preview's own message loop once it is up.
void whenPreviewShown(const std::function<void()> &then, int tries = 500)
{
    QTimer::singleShot(10, [then, tries] {
        if (qobject_cast<reports::ReportPreview *>(QApplication::activeModalWidget()))
            then();
        else if (tries > 0)
            whenPreviewShown(then, tries - 1);
        else
            ADD_FAILURE() << "no report preview";
    });
}

const Opening openings[] = {
    {"Help",
     [](TMain &m, const End &end) {
         trigger(m, "acnHelp");
         ASSERT_TRUE(shown<HelpWindow>(m));
         end();
     }},
    {"TeeBlockChart",
     [](TMain &m, const End &end) {
         trigger(m, "acnGraphTeeBlock");
         ASSERT_TRUE(shown<reports::TfrmGrphRoundTimeGaps>(m));
         end();
     }},
    {"TrendChart",
     [](TMain &m, const End &end) {
         trigger(m, "acnTrendGraph");
         ASSERT_TRUE(shown<reports::TfrmGrphTimeTrends>(m));
         end();
     }},
    {"LetterEditor",
     [](TMain &m, const End &end) {
         trigger(m, "EditBroadcastLetters1");
         ASSERT_TRUE(shown<followup::TfrmLetterEdit>(m));
         end();
     }},
    {"AdministrationWindow",
     [](TMain &m, const End &end) {
         trigger(m, "acnAdmin");
         ASSERT_TRUE(adminWindow(m));
         end();
     }},
    {"PlayerHistory",
     [](TMain &m, const End &end) {
         trigger(m, "acnAdmin");
         followup::TfrmSystemAdmin *form = adminWindow(m);
         ASSERT_TRUE(form);
         ASSERT_TRUE(form->btnPlayingHistory->isEnabled());
         form->btnPlayingHistory->click();
         ASSERT_TRUE(shown<followup::TfrmHistory>(m));
         end();
     }},
    {"UserList",
     [](TMain &m, const End &end) {
         trigger(m, "acnUserList");
         ASSERT_TRUE(shown<admin::TUserList2>(m));
         end();
     },
     false, true},
    {"UserListAndItsHelp",
     [](TMain &m, const End &end) {
         trigger(m, "acnUserList");
         ASSERT_TRUE(shown<admin::TUserList2>(m));
         userList(m)->Button2->click();
         ASSERT_TRUE(shown<HelpWindow>(m));
         end();
     },
     false, true},
    {"ReportPreview",
     [](TMain &m, const End &end) {
         whenPreviewShown([end] { end(); });
         trigger(m, "GapReport1");
     },
     true},
    {"ReportPreviewAndHelp",
     [](TMain &m, const End &end) {
         whenPreviewShown([&m, end] {
             ShowHelpTopic(101);
             ASSERT_TRUE(shown<HelpWindow>(m));
             end();
         });
         trigger(m, "GapReport1");
     },
     true},
};

struct Case
{
    Opening opening;
    Ending end;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Opening &o : openings)
        for (Ending e : {Ending::Exit, Ending::CloseBox, Ending::Sigterm})
            if (!o.modal || e == Ending::Sigterm) // a modal window keeps the user from the main window
                all.push_back({o, e});
    return all;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    const char *ends[] = {"Exit", "CloseBox", "Sigterm"};
    return std::string(info.param.opening.name) + "_" + ends[int(info.param.end)];
}

// A club database on the test server, SYSDBA its owner.
struct ServerClub
{
    QString path = test::serverScratchDir() + QStringLiteral("/exit-%1-club.fdb").arg(QCoreApplication::applicationPid());
    test::RawTarget target{test::serverHost() + QLatin1Char(':') + path, QStringLiteral("SYSDBA"),
                           test::sysdbaPassword()};

    ServerClub()
    {
        test::rawDropDatabase(target);
        data::NewDatabaseSpec spec;
        spec.path = path;
        spec.server = test::serverHost();
        spec.user = QStringLiteral("SYSDBA");
        spec.password = test::sysdbaPassword();
        spec.clubId = 7;
        data::createNewDatabase(spec);
    }
    ~ServerClub() { test::rawDropDatabase(target); }
};

class ExitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        club = new ReportClub;
        // The program opens the file alone, as at a club.
        club->connection.disconnect();
        if (!test::serverHost().isEmpty())
            serverClub = new ServerClub;
    }
    static void TearDownTestSuite()
    {
        delete serverClub;
        serverClub = nullptr;
        delete club;
        club = nullptr;
    }
    void SetUp() override
    {
        settings::setSettingsFilePath(dir.filePath(QStringLiteral("TivraManager.ini")));
        ui::setAppLogFilePath(dir.filePath(QStringLiteral("TivraManager.log")));
        settings::StartupAborted = false;
        settings::ServerSettingsOK = false;
        settings::EmbeddedSwitch = 0;
        settings::DayFilter.clear();
        settings::IssuesOnly = false;
    }
    void TearDown() override
    {
        // What a program leaves in the queue when its loop ends (windows to
        // delete, the end its main window asked for) is run before the next
        // case; a process would end here instead.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        settings::setSettingsFilePath(QString());
    }

    // User attachments to the club database, the counting one included.
    static int attachments(bool onServer)
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0");
        return onServer ? test::rawQueryText(serverClub->target, sql).toInt() : club->db.scalar(sql).toInt();
    }

    // The program as main() runs it, up to its message loop: `act` runs once
    // the main window is up; `end` is what the main window's close ends the
    // program with (by default the program's own). The loop's exit code, or
    // 99 when it does not end.
    int run(bool onServer, const std::function<void(TMain &)> &act, std::function<void()> end = {})
    {
        QStringList switches{"/u=SYSDBA"};
        if (onServer) {
            // The owner login that checks the schema's version.
            settings::OwnerUser = QStringLiteral("SYSDBA");
            settings::OwnerPassword = test::sysdbaPassword();
            settings::SaveSettings();
            switches << "/s=" + test::serverHost() << "/db=" + serverClub->path << "/p=" + test::sysdbaPassword();
        } else {
            switches << "/em=1" << "/db=" + club->db.path() << "/p=pw";
        }
        const int before = attachments(onServer);
        const int signalFd = data::takeTerminationSignalsFromEngine();
        NoLogin login;
        ProgramVersionChecker versions;
        TMainWindowFactory windows;
        int exitCode = -1;
        {
            Program program(login, versions, windows);
            SignalClose signalClose(signalFd, program);
            QPointer<QWidget> window = program.start(switches, false);
            auto *main = qobject_cast<TMain *>(window.data());
            if (!main) {
                ADD_FAILURE() << "no main window";
                return -1;
            }
            EndWithMainWindow endWithMainWindow(*main, std::move(end));
            main->show();
            signalClose.mainWindowShown();
            EXPECT_GT(attachments(onServer), before);
            QTimer::singleShot(0, main, [main, act] { act(*main); });
            // A program that does not end would wait here for good.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
            watchdog.start(30000);
            exitCode = QApplication::exec();
            watchdog.stop();
            EXPECT_TRUE(!window || !window->isVisible());
        }
        EXPECT_EQ(attachments(onServer), before) << "an attachment of the program is left";
        for (const auto &box : presenter.shown)
            ADD_FAILURE() << "box: " << box.text().toStdString();
        // The main window's own close ran: the settings and its position saved.
        QSettings saved(settings::settingsFilePath(), QSettings::IniFormat);
        EXPECT_TRUE(saved.childGroups().contains(QStringLiteral("Forms")));
        return exitCode;
    }

    static ReportClub *club;
    static ServerClub *serverClub;
    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
};

ReportClub *ExitTest::club = nullptr;
ServerClub *ExitTest::serverClub = nullptr;

class ExitWithWindowsOpen : public ExitTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ExitWithWindowsOpen, TheProgramEndsThroughTheMainWindowsCloseAndDetaches)
{
    const Case c = GetParam();
    if (c.opening.onServer)
        TIVRA_REQUIRE_SERVER();
    const auto act = [&c](TMain &main) {
        QPointer<TMain> guard(&main);
        c.opening.open(main, [&c, guard] {
            ASSERT_TRUE(guard);
            switch (c.end) {
            case Ending::Exit:
                guard->commands().trigger(QStringLiteral("acnExit"));
                break;
            case Ending::CloseBox: // the window system's close, as from the title bar
                guard->windowHandle()->close();
                break;
            case Ending::Sigterm:
                std::raise(SIGTERM);
                break;
            }
        });
    };
    EXPECT_EQ(run(c.opening.onServer, act), 0) << "the message loop did not end";
}

INSTANTIATE_TEST_SUITE_P(Windows, ExitWithWindowsOpen, ::testing::ValuesIn(cases()), caseName);

// Something kept the loop running after the main window closed: SIGTERM
// still ends it (the window, deleted on close, is not closed again).
TEST_F(ExitTest, SigtermAfterTheMainWindowHasClosedStillEnds)
{
    TIVRA_REQUIRE_SERVER();
    const auto act = [](TMain &main) {
        // The help window stays open after the main window has gone.
        trigger(main, "acnUserList");
        userList(main)->Button2->click();
        ASSERT_TRUE(shown<HelpWindow>(main));
        // The signal comes once the main window, deleted on close, is gone.
        QObject::connect(&main, &QObject::destroyed, [] { QTimer::singleShot(0, [] { std::raise(SIGTERM); }); });
        trigger(main, "acnExit");
    };
    EXPECT_EQ(run(true, act, [] {}), 0) << "the message loop did not end";
}

} // namespace
