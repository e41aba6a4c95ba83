// The main window as the program makes it: on the data store's own lists of
// a club database made by the program's tool, with a competition imported.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/MainStatusBar.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/AppException.h"
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;

namespace {

// Builds the program's main window over a local store connected to a club database that holds one
// imported competition and one member record, so each test works on the store's own datasets and
// tables.
class MainWindowProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before the settings below are assigned, so the tee-start count and the report title
        // set next are the ones the window reads.
        tivra::test::store::useFreshRegisterSettings(m_dir);
        settings::TeeStarts = 2;
        settings::RptTitle = QStringLiteral("Royal Links Golf Club");
        // Six players in pairs at 07:00, 07:08 and 07:16 on one tee make three groups; the tests
        // expect three group rows and a field size of 6, which is the whole competition and not
        // one pair.
        batch = importCompetition(db, QDate::currentDate().addDays(-9), {
            {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
            {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
            {"WHITE, TOM", "1st Tee", "07:16", "11:40"}, {"GREY, SUE", "1st Tee", "07:16", "11:45"},
        });
        // The only member record matches one player of the 07:08 group; the ampersand in its
        // address is expected to appear percent-encoded as %26 in the group e-mail link.
        db.exec("INSERT INTO MEMBERSIMPORT (MEMBERNO, LASTNAME, FIRSTNAME, LINKNAME, EMAIL, DELETED) "
                "VALUES ('1001', 'JONES', 'MARY', 'JONES, MARY', 'mary&jo@example.org', 'N')");

        // The store is connected to the test database and its datasets are opened before the
        // window is made, so the window binds to lists that already hold rows.
        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        // qobject_cast gives null if the factory makes some other window type, and the assertion
        // turns that into a setup failure.
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        // Puts the competition list on the imported batch; setup fails if that batch id is not
        // found.
        ASSERT_TRUE(store->IB_QEquipment.locate({batch}));
    }
    void TearDown() override
    {
        // The window goes before the store it points at; the QPointer is already null when a test
        // deleted the window itself, and deleting null does nothing.
        delete window.data();
        store.reset();
        settings::setSettingsFilePath(QString());
    }

    // Scans the group dataset for the row whose tee and HH:mm start both match; for example, ("1st
    // Tee", "07:08") gives the middle group, and -1 comes back when nothing matches.
    int groupRow(const char *tee, const char *start)
    {
        data::Dataset &g = store->IB_QMaintEvents;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, "GROUPTEE").toString() == QLatin1String(tee)
                && g.value(r, "GROUPSTART").toTime().toString("HH:mm") == QLatin1String(start))
                return r;
        return -1;
    }

    QTemporaryDir m_dir;
    ClubDatabase db;
    test::ScriptedPresenter presenter;
    // Declared before the store, which is built from it and destroyed before it.
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    // Id of the imported competition, used to find its group rows in POPPROCESSED.
    qint64 batch = 0;
};

} // namespace

TEST_F(MainWindowProgramTest, TheStoreCallsTheWindowWhenTheCurrentRowsMove)
{
    // Each hook only counts its calls, and the checks ask for at least one because the store may
    // call a hook more than once.
    int scrolls = 0, teeBlocks = 0;
    window->setEventScrollHook([&] { ++scrolls; });
    window->setRefreshTeeBlockHook([&] { ++teeBlocks; });
    store->IB_QMaintEvents.setCurrentRow(groupRow("1st Tee", "07:16"));
    EXPECT_GE(teeBlocks, 1);
    store->IB_QEquipment.refresh();
    EXPECT_GE(scrolls, 1);

    // Deleting the window must clear the store's back reference to it.
    delete window.data();
    EXPECT_EQ(store->mainWindow(), nullptr);
}

TEST_F(MainWindowProgramTest, ErrorHandlerStatusGoesToTheFirstPanel)
{
    ui::DefaultAppErrorActions actions;
    connectErrorStatus(window, actions);
    actions.showStatus(QStringLiteral("Busy fetching records...."));
    EXPECT_EQ(window->StatusBar->panelText(0), "Busy fetching records....");
    // Once the window is gone, status messages must be dropped rather than sent to a deleted
    // status bar.
    delete window.data();
    EXPECT_NO_THROW(actions.showStatus(QStringLiteral("after the window")));
}

TEST_F(MainWindowProgramTest, LetterNotesAndEmailGroupOnTheStoresRows)
{
    const int row = groupRow("1st Tee", "07:08");
    ASSERT_GE(row, 0);
    window->grid(RegisterList::Groups)->setCurrentIndex(store->IB_QMaintEvents.index(row, 0));
    // Field size counts all six players of the competition, not the two in this group.
    EXPECT_EQ(window->PanelEquipReg->lblFieldSize->text(), "6");

    window->PanelEquipReg->ibMemo1->setPlainText("second warning");
    // Save must write the typed note through to the database row for that group.
    window->commands().trigger("acnSave");
    EXPECT_EQ(db.scalar("SELECT ADDNOTES FROM POPPROCESSED WHERE BATCHID = :B AND GROUPTEE = '1st Tee' "
                        "AND GROUPSTART = '07:08'",
                        {{"B", batch}})
                  .toString(),
              "second warning");

    QString opened;
    // The opener records the link instead of handing it to the desktop.
    window->setUrlOpener([&](const QUrl &u) {
        opened = u.toString(QUrl::FullyEncoded);
        return true;
    });
    // The check accepts the empty address slot either before or after the member's address.
    window->EmailGroup();
    // The players in list order; GREEN has no member record, so no address.
    EXPECT_TRUE(opened.startsWith("mailto:;mary%26jo@example.org?subject=Pace%20of%20Play%20-%20Saturday%20Stableford%2C%20")
                || opened.startsWith("mailto:mary%26jo@example.org;?subject=Pace%20of%20Play%20-%20Saturday%20Stableford%2C%20"))
        << opened.toStdString();
    // The link must end with the competition date in the program's short date format.
    EXPECT_TRUE(opened.endsWith(settings::formatShortDate(QDate::currentDate().addDays(-9)))) << opened.toStdString();
}

TEST_F(MainWindowProgramTest, RegisterWithACompetitionLoaded)
{
    window->setWindowState(Qt::WindowNoState); // the offscreen screen is smaller than the window
    window->resize(1280, 720);
    window->show();
    window->grid(RegisterList::Groups)->setCurrentIndex(store->IB_QMaintEvents.index(groupRow("1st Tee", "07:08"), 0));
    QApplication::processEvents();
    // The caption joins the program name and the report title set in SetUp.
    EXPECT_EQ(window->windowTitle(), "TivraManager - Royal Links Golf Club");
    // One competition and its three groups.
    EXPECT_EQ(window->grid(RegisterList::Competitions)->model()->rowCount(), 1);
    EXPECT_EQ(window->grid(RegisterList::Groups)->model()->rowCount(), 3);
    // Environment variables pick a tab and a file for the screenshot, so the layout can be looked
    // at by hand; without them the test only checks that grabbing works.
    if (qEnvironmentVariableIsSet("TIVRA_MAIN_PAGE"))
        window->PanelEquipReg->pageControl1->setCurrentIndex(qEnvironmentVariableIntValue("TIVRA_MAIN_PAGE"));
    QApplication::processEvents();
    const QPixmap shot = window->grab();
    EXPECT_FALSE(shot.isNull());
    const QString path = qEnvironmentVariable("TIVRA_MAIN_SCREENSHOT");
    if (!path.isEmpty())
        shot.save(path);
}
