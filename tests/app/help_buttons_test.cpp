// The Help buttons of the follow-up, report and administration windows,
// offscreen on a real club database: each is enabled and asks for its own
// topic, which has a page; the main window's help answers them while it is
// there.
#include "StoreTestSupport.h"

#include "admin/users/TUserList2.h"
#include "admin/users/UserAdminService.h"
#include "app/help/HelpRouter.h"
#include "app/links/HelpLinksBinding.h"
#include "app/main/TMain.h"
#include "app/users/MainAdminHost.h"
#include "followup/history/TfrmHistory.h"
#include "followup/letters/TfrmLetterEdit.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/charts/TfrmGrphTimeTrends.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/HelpHook.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
using test::store::ClubDatabase;

namespace {

// Builds a QString from a UTF-8 literal; here it is used only for the settings file name.
QString S(const char *text) { return QString::fromUtf8(text); }

// Answers every request for a user entry with no entry, so the user service built in SetUp never
// waits on a real dialog.
class NoDialog : public admin::UserEntryAsker
{
public:
    std::optional<admin::UserEntry> askUser(const QString &, const admin::UserEntry &, bool) override
    {
        return std::nullopt;
    }
};

// A window as its opener makes it, and its Help button.
struct Opened
{
    // Owns the window, so a case's window is deleted when its Opened goes out of scope.
    std::unique_ptr<QWidget> window;
    // Points into the owned window, so it is valid only while `window` lives.
    QPushButton *help = nullptr;
};

class HelpButtonsTest : public ::testing::Test
{
protected:
    // Making a club database runs every schema script: one for the suite.
    static void SetUpTestSuite() { db = new ClubDatabase; }
    // Deletes the shared database once every test has run, and clears the pointer so nothing
    // reaches the freed object.
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // The order matters: the settings file goes to this test's own temporary directory first, then
    // the connection is set up from the suite's database, then one transaction, then two
    // statements on it, then the user service, which keeps references to host, asker and
    // userUpdate.
    void SetUp() override
    {
        settings::setSettingsFilePath(dir.filePath(S("TivraManager.ini")));
        db->configure(connection);
        connection.connect();
        tx = std::make_unique<data::Transaction>(connection);
        cursor = std::make_unique<data::Statement>(*tx);
        userUpdate = std::make_unique<data::Statement>(*tx);
        users = std::make_unique<admin::UserAdminService>(host, asker, *userUpdate);
    }
    // The help hook is cleared first, because a hook set by a test captures that test's local
    // vector. The rest are released in the reverse order of SetUp, since statements depend on the
    // transaction and the transaction on the connection.
    void TearDown() override
    {
        ui::setHelpHook({});
        users.reset();
        userUpdate.reset();
        cursor.reset();
        tx.reset();
        connection.disconnect();
        settings::setSettingsFilePath(QString());
    }

    Opened history()
    {
        // The history window is given one transaction for both its equipment and report access.
        followup::HistoryHost h;
        h.equipment = tx.get();
        h.report = tx.get();
        auto *w = new followup::TfrmHistory(std::make_unique<followup::PlayerHistoryService>(*cursor, *tx, false),
                                            std::move(h));
        return {std::unique_ptr<QWidget>(w), w->HelpBtn};
    }
    Opened letters()
    {
        // Unlike the other windows, the letter editor is built on the connection itself rather
        // than on the shared transaction.
        auto *w = new followup::TfrmLetterEdit(connection, false);
        return {std::unique_ptr<QWidget>(w), w->BtnHelp};
    }
    Opened teeBlockChart(int source)
    {
        auto *w = new reports::TfrmGrphRoundTimeGaps(*tx, source, nullptr);
        return {std::unique_ptr<QWidget>(w), w->HelpBtn};
    }
    Opened trendChart()
    {
        // The trend chart gets a callback that always returns no value.
        auto *w = new reports::TfrmGrphTimeTrends(*tx, [] { return std::nullopt; }, nullptr);
        return {std::unique_ptr<QWidget>(w), w->HelpBtn};
    }
    Opened userList()
    {
        // In the user list, the Help button is Button2.
        auto *w = new admin::TUserList2(*users);
        return {std::unique_ptr<QWidget>(w), w->Button2};
    }

    static ClubDatabase *db;
    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
    data::Connection connection;
    std::unique_ptr<data::Transaction> tx;
    std::unique_ptr<data::Statement> cursor, userUpdate;
    // host and asker are declared before users, and users is declared last, so users is destroyed
    // before the objects it refers to.
    app::MainAdminHost host;
    NoDialog asker;
    std::unique_ptr<admin::UserAdminService> users;
};

ClubDatabase *HelpButtonsTest::db = nullptr;

} // namespace

TEST_F(HelpButtonsTest, EachWindowsHelpAsksForItsTopic)
{
    QVector<int> asked;
    // Records each context a Help button asks for, so a case can check that exactly one request
    // was made.
    ui::setHelpHook([&asked](int context) { asked << context; });
    const struct Case
    {
        const char *window;
        std::function<Opened()> open;
        int topic;
    } cases[] = {
        {"the player history", [this] { return history(); }, 1000005082},
        {"the letter template editor", [this] { return letters(); }, 1000005086},
        {"the main window's tee block chart", [this] { return teeBlockChart(1); }, 1000005068},
        {"the history's tee block chart", [this] { return teeBlockChart(2); }, 1000005068},
        {"the round-time trend chart", [this] { return trendChart(); }, 1000005087},
        {"the user list", [this] { return userList(); }, 1050},
    };
    // For each case the record is cleared, and the window is opened, shown and its Help clicked.
    // The record must then hold only that window's topic, and the catalog must have a page for it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        asked.clear();
        // Destroyed at the end of each pass, so only one window is open at a time.
        const Opened w = c.open();
        ASSERT_NE(w.help, nullptr);
        w.window->show();
        EXPECT_TRUE(w.help->isEnabled());
        w.help->click();
        EXPECT_EQ(asked, QVector<int>{c.topic});
        ASSERT_NE(app::HelpCatalog::program().topic(c.topic), nullptr) << "the topic has a page of its own";
    }
}

// The test installs no hook, and TearDown has cleared any earlier one.
TEST_F(HelpButtonsTest, WithoutAHookHelpShowsNothing)
{
    const Opened w = history();
    w.window->show();
    ASSERT_TRUE(w.help->isEnabled());
    w.help->click(); // nothing to reach: no window, no error
    // No message box may be shown either.
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(HelpButtonsTest, TheMainWindowsHelpServesTheButtonsWhileItIsThere)
{
    settings::ServerSettingsOK = true;
    QVector<int> shown;
    {
        // The main window lives only in this block. installHelpLinks sends help requests to
        // env.showTopic while it exists.
        app::TMain main(nullptr, &presenter);
        app::HelpLinksEnvironment env;
        env.showTopic = [&shown](int context) { shown << context; };
        app::installHelpLinks(main, env);
        const Opened w = userList();
        w.window->show();
        w.help->click();
        EXPECT_EQ(shown, QVector<int>{1050});
    }
    // The main window has gone, and with it where help was shown.
    const Opened w = userList();
    w.window->show();
    w.help->click();
    EXPECT_EQ(shown, QVector<int>{1050});
}
