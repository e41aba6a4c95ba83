// The Reports menu in the program as it starts: each command launches its
// report on the data store's report transaction with its own name, subject
// and heading, the event commands for the register's current competition,
// and the compilation writes the month's file and hands it to the desktop.
#include "StoreTestSupport.h"
#include "reports/ReportClub.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "support/ScriptedPresenter.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::reports::test;

namespace {

// Registers itself as the desktop handler for the "file" scheme while it exists, so a file URL the
// program opens arrives in open() and no application is launched. The destructor removes the
// handler so later tests open files normally again. files holds each opened local path in the
// order it arrived.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;
public slots:
    // Qt calls this slot by the name given to setUrlHandler, so its name must stay "open" with a
    // single QUrl argument.
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

class ReportsProgramTest : public ::testing::Test {
protected:
    // The steps run in a fixed order: settings go into the temporary directory first, then the
    // store is built on them. The club database is configured onto the store's connection before
    // ConnectMain and OpenDatasets, and only then is the main window made on the store.
    void SetUp() override
    {
        tivra::test::store::useFreshRegisterSettings(m_dir);
        store = std::make_unique<data::TdmLocalStore>(env);
        club.db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        // A fatal failure inside SetUp makes gtest skip the test body, so the tests can use window
        // without a null check.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The window is deleted before the store it was made on. Through the QPointer this is a
        // delete of null if the window is already gone.
        delete window.data();
        store.reset();
        // Clearing the settings path stops later tests from using a file in m_dir, which is
        // removed when the fixture is destroyed.
        settings::setSettingsFilePath(QString());
    }
    // A negative index means the most recent report. For example, after three reports heading()
    // reads shown[2]. The heading is the text of the "QRLabel7" element on the report's first
    // page.
    QString heading(int i = -1) const
    {
        const auto &r = viewer.shown.at(i < 0 ? viewer.shown.size() - 1 : i);
        return r.pages.at(0).find(S("QRLabel7"))->text;
    }

    // Members are destroyed in reverse order, so the temporary directory outlives the club, store
    // and window that use files in it.
    QTemporaryDir m_dir;
    ReportClub club;
    CapturingViewer viewer;
    tivra::test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
};

} // namespace

TEST_F(ReportsProgramTest, EachReportCommandLaunchesItsReport)
{
    // The event commands act on the current competition, so the par competition is made current
    // before any command runs.
    ASSERT_TRUE(store->IB_QEquipment.locate({ReportClub::par}));
    // The test's own attachment to the club database may have been reported on opening.
    presenter.shown.clear();
    struct Case {
        const char *command, *name, *heading;
    } cases[] = {
        {"GapReport1", "Slow Play Listing", "Slow Play Listing - Gap/Late Swipe Outstanding Letters"},
        {"LettersthisEvent1", "Letters for - Par Stableford", "Slow Play Listing - Gap/Late Swipe Non-Conformance Letters"},
        {"DraftLettersforthisEvent1", "Draft Letters for - Par Stableford", "Provisional Letters"},
        {"acnExpansionRates", "Monthly Expansion Rates", "Monthly Round Expansion Rates"},
        {"acnTopPerformers", "Top Non-Conformers", "Top Performers - Non-Conformance"},
    };
    for (const Case &c : cases) {
        // Each command must add exactly one report. The count taken before the command also
        // catches a command that shows two reports.
        const size_t before = viewer.shown.size();
        window->commands().trigger(S(c.command));
        ASSERT_EQ(viewer.shown.size(), before + 1) << c.command;
        EXPECT_EQ(viewer.names.last(), S(c.name)) << c.command;
        EXPECT_EQ(heading(), S(c.heading)) << c.command;
    }
    // Any message box raised by the commands becomes its own failure, reported with its text.
    for (const auto &box : presenter.shown)
        ADD_FAILURE() << box.text().toStdString();
}

TEST_F(ReportsProgramTest, MonthlyCompilationWritesAndOpensTheMonthsFile)
{
    // The handler has to be in place before the command runs, or the open request would reach the
    // real desktop.
    OpenedUrls opened;
    window->commands().trigger(S("CompileMonthlyReport"));
    const QDate today = QDate::currentDate();
    // The month and year are not zero padded, so month 3 gives "-3-" in the name, not "-03-".
    const QString monthly =
        club.dataPath(qPrintable(QStringLiteral("Monthly Expansion Report-%1-%2.pdf").arg(today.month()).arg(today.year())));
    // On failure the number of boxes shown is printed, which tells whether a message box came up
    // instead of the file opening.
    ASSERT_EQ(opened.files, QStringList{monthly}) << presenter.shown.size();
    // The compiled file must have exactly two pages, and the chart images must have been exported
    // alongside it.
    EXPECT_EQ(pdfPages(monthly), 2);
    EXPECT_TRUE(QFile::exists(club.exportPath("Expansion-Sun.jpg")));
    EXPECT_TRUE(QFile::exists(club.exportPath("Trend for Saturday.jpg")));
    // After compiling, the register panel is back on its first page.
    EXPECT_EQ(window->PanelEquipReg->pageControl1->currentIndex(), 0);
}

#include "reports_program_test.moc"
