// Help over the program's own pages and the Help menu's commands: the F1
// rule, a page with text for every context the program uses, the search,
// help above a modal dialog, the web links and the remote-support program.
#include "app/help/HelpRouter.h"
#include "app/help/HelpWindow.h"
#include "app/links/HelpLinksBinding.h"
#include "app/main/TMain.h"
#include "settings/vexoConst.h"
#include "support/InstalledErrorHandler.h"
#include "support/ScriptedPresenter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tivra;
using namespace tivra::app;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// Every context number the program's windows and commands use.
const int kContexts[] = {100,        101,        107,        1050,       1213,       1214,       1215,
                         1216,       1217,       1000005068, 1000005075, 1000005076, 1000005077, 1000005078,
                         1000005080, 1000005082, 1000005086, 1000005087, 1000005090, 1000005092};

} // namespace

// How helpContentsContext chooses a context. The active window's context wins only when it is
// non-zero and has a keyword, so -5 with "x" still wins. Otherwise the child's context is used,
// and when that is 0 the result is 101. For example, (1000005076, "", 100) gives 100, and (0, "",
// 0) gives 101.
TEST(HelpRule, F1Table)
{
    struct Case
    {
        const char *why;
        int active;
        const char *keyword;
        int child;
        int expected;
    } cases[] = {
        {"the active window with a context and a keyword", 1000005076, "Preferences", 100, 1000005076},
        {"a context without a keyword falls through to the child", 1000005076, "", 100, 100},
        {"a keyword without a context falls through to the child", 0, "Preferences", 100, 100},
        {"no child: the introduction", 1000005076, "", 0, 101},
        {"a child without a context: the introduction", 0, "", 0, 101},
        {"a negative active context still counts", -5, "x", 100, -5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpContentsContext(c.active, S(c.keyword), c.child), c.expected) << c.why;
}

// Every context in kContexts needs a topic whose plain text is longer than 80 characters and
// contains its title. Four named help constants are also checked by title.
TEST(HelpCatalog, EveryContextHasAPageWithText)
{
    const HelpCatalog &catalog = HelpCatalog::program();
    for (int context : kContexts) {
        ASSERT_NE(catalog.topic(context), nullptr) << context;
        const QString text = catalog.plainText(context);
        EXPECT_GT(text.size(), 80) << context;
        EXPECT_TRUE(text.contains(catalog.topic(context)->title)) << context;
    }
    EXPECT_EQ(catalog.topic(help::introduction)->title, "Introduction");
    EXPECT_EQ(catalog.topic(help::implementationPlan)->title, "Implementation Plan");
    EXPECT_EQ(catalog.topic(help::processingChecklist)->title, "Processing Checklist");
    EXPECT_EQ(catalog.topic(help::databaseBackup)->title, "Database Backup");
}

// An unknown context gets the contents page rather than nothing. The contents page must also link
// to the help:1000005092 page.
TEST(HelpCatalog, AContextWithoutAPageOpensTheContents)
{
    const HelpCatalog &catalog = HelpCatalog::program();
    EXPECT_EQ(catalog.page(424242), catalog.contents());
    EXPECT_TRUE(catalog.contents().contains(S("help:1000005092")));
}

// Search returns context numbers. One distinctive word finds exactly one page, a phrase finds a
// page among others, and an unknown word or a blank query finds none.
TEST(HelpCatalog, SearchFindsAWordOnItsPage)
{
    const HelpCatalog &catalog = HelpCatalog::program();
    EXPECT_EQ(catalog.search(S("TivraSMTPLogTest")), QVector<int>{1000005080});
    EXPECT_TRUE(catalog.search(S("embedded test connection")).contains(107));
    EXPECT_TRUE(catalog.search(S("zyzzyva")).isEmpty());
    EXPECT_TRUE(catalog.search(S("  ")).isEmpty());
}

TEST(HelpWindow, ShowsPagesFollowsLinksAndSearches)
{
    HelpWindow w(HelpCatalog::program());
    w.showTopic(help::databaseBackup);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Browser->toPlainText().contains(S("Backup Database")));
    // A help: link carries a context number; clicking it moves the window to that page.
    emit w.Browser->anchorClicked(QUrl(S("help:107")));
    EXPECT_EQ(w.currentContext(), 107);
    w.showTopic(424242);
    EXPECT_TRUE(w.Browser->toPlainText().contains(S("TivraManager Help"))) << "the contents, never an empty window";
    w.showSearch();
    w.search(S("Rnd Adjust"));
    ASSERT_EQ(w.SearchResults->count(), 1);
    EXPECT_EQ(w.SearchResults->item(0)->text(), "Preferences: Desktop");
}

TEST(HelpWindow, UsableAboveAModalDialog)
{
    HelpWindow w(HelpCatalog::program());
    QDialog dialog;
    bool blocked = true;
    // This runs inside dialog.exec(), so the dialog is the active modal widget while help is
    // shown.
    QTimer::singleShot(0, &dialog, [&] {
        w.showTopic(help::preferences);
        // The result is false only if the help window is parented to the dialog while it is modal.
        blocked = QApplication::activeModalWidget() == &dialog && w.window()->parentWidget() != &dialog;
        // Ends exec() so the test continues.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(blocked) << "help belongs to the open dialog, so it is not blocked by it";
    EXPECT_EQ(w.parentWidget(), nullptr) << "and stays when the dialog closes";
    EXPECT_TRUE(w.isVisible());
}

TEST(HelpWindow, AskedFromAWindowOnTopItStaysOnTopToo)
{
    HelpWindow help(HelpCatalog::program());
    struct Case
    {
        const char *name;
        bool askingOnTop;
    };
    // One help window serves both cases, so its stays-on-top flag must be cleared again after
    // being set, not only set.
    for (const Case c : {Case{"from a window on top", true}, Case{"from an ordinary window", false}}) {
        SCOPED_TRACE(c.name);
        QWidget asking;
        asking.setWindowFlag(Qt::WindowStaysOnTopHint, c.askingOnTop);
        asking.show();
        // The help window's stays-on-top flag is expected to follow this active window.
        QApplication::setActiveWindow(&asking);
        ASSERT_EQ(QApplication::activeWindow(), &asking);
        help.showTopic(help::preferences);
        EXPECT_TRUE(help.isVisible());
        EXPECT_EQ(help.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.askingOnTop);
    }
}

namespace {

class HelpLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings::setSettingsFilePath(m_dir.filePath(S("TivraManager.ini")));
        settings::ServerSettingsOK = true;
        window = std::make_unique<TMain>(nullptr, &presenter);
    }
    void TearDown() override { settings::setSettingsFilePath(QString()); }

    // Records links, program starts, topics and searches in place of really opening or showing
    // them.
    HelpLinksEnvironment env()
    {
        HelpLinksEnvironment e;
        e.openUrl = [this](const QUrl &url) {
            opened << url.toString();
            // Reporting failure lets the test check that a failed opening shows no box.
            return false; // a failed opening shows nothing
        };
        e.startProgram = [this](const QString &program, const QStringList &) {
            started << program;
            // Reports success without starting anything.
            return true;
        };
        e.showTopic = [this](int context) { topics << context; };
        e.showSearch = [this] { ++searches; };
        return e;
    }
    // Finds a command by its object name among the main window's commands.
    QAction *action(const char *name) { return window->commands().action(S(name)); }

    QTemporaryDir m_dir;
    test::ScriptedPresenter presenter;
    std::unique_ptr<TMain> window;
    QStringList opened, started;
    QVector<int> topics;
    int searches = 0;
};

} // namespace

TEST_F(HelpLinksTest, FixedTopicsSearchAndContents)
{
    installHelpLinks(*window, env());
    for (const char *name : {"ImplementationPlan1", "ProcessingChecklist1", "HelpwithBackup1", "acnHelp"})
        window->commands().trigger(S(name));
    // Each command opens its fixed topic, in the order triggered; acnHelp opens 101.
    EXPECT_EQ(topics, (QVector<int>{1000005090, 1000005075, 1000005092, 101}));
    window->commands().trigger(S("acnSearchHelp"));
    EXPECT_EQ(searches, 1);
}

TEST_F(HelpLinksTest, UnsetLinksStayDisabledAndSetOnesOpen)
{
    HelpLinksEnvironment e = env();
    // The help site is cleared and the support program is left at its default from env(), so both
    // of their commands stay disabled.
    e.links.helpSite.clear();
    e.links.trackerSite = S("https://tracker.example/issues");
    installHelpLinks(*window, e);
    EXPECT_FALSE(action("TivraHelpWeblink1")->isEnabled());
    EXPECT_FALSE(action("EamViewerSupport1")->isEnabled());
    ASSERT_TRUE(action("acnvexoTracker")->isEnabled());
    window->commands().trigger(S("acnvexoTracker"));
    // The tracker command opens its URL once, even though openUrl reports failure.
    EXPECT_EQ(opened, QStringList{S("https://tracker.example/issues")});
    EXPECT_TRUE(presenter.shown.empty()) << "a failed opening shows nothing: "
                                         << (presenter.shown.empty() ? "" : presenter.shown[0].text().toStdString());
}

// The support program counts as usable only as an absolute path to an existing file. A bare name,
// a ./ path or a missing file does not count.
TEST_F(HelpLinksTest, SupportProgramRunsByAbsolutePathOnly)
{
    const QString program = m_dir.filePath(S("quicksupport"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // When run, the script writes a "ran" file next to itself, which shows the program really
        // started.
        f.write("#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(supportProgramUsable(program));
    EXPECT_FALSE(supportProgramUsable(S("quicksupport")));
    EXPECT_FALSE(supportProgramUsable(S("./quicksupport")));
    EXPECT_FALSE(supportProgramUsable(m_dir.filePath(S("missing"))));

    HelpLinksEnvironment relative = env();
    relative.links.supportProgram = S("quicksupport");
    // With a relative path installed, the support command stays disabled.
    installHelpLinks(*window, relative);
    EXPECT_FALSE(action("EamViewerSupport1")->isEnabled());

    // A second main window receives the absolute path and the real start.
    auto other = std::make_unique<TMain>(nullptr, &presenter);
    HelpLinksEnvironment absolute = env();
    absolute.links.supportProgram = program;
    absolute.startProgram = {}; // the real detached start
    installHelpLinks(*other, absolute);
    ASSERT_TRUE(other->commands().action(S("EamViewerSupport1"))->isEnabled());
    other->commands().trigger(S("EamViewerSupport1"));
    const QString ran = m_dir.filePath(S("ran"));
    // The detached program runs in its own process, so the test polls for its file: up to 100
    // checks 20 ms apart, about 2 s.
    for (int i = 0; i < 100 && !QFile::exists(ran); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(ran));
}

// The RaiseException1 command's error must reach the error handler installed for this block, which
// shows it through the presenter.
TEST_F(HelpLinksTest, RaiseExceptionReachesTheErrorHandler)
{
    installHelpLinks(*window, env());
    // Cleared so the last box seen can only come from the trigger below.
    presenter.shown.clear();
    {
        test::InstalledErrorHandler errors;
        window->commands().trigger(S("RaiseException1"));
    }
    ASSERT_FALSE(presenter.shown.empty());
    EXPECT_TRUE(presenter.shown.back().text().contains(S("Nonsense exception to test silent email sending")))
        << presenter.shown.back().text().toStdString();
}
