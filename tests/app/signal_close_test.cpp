// Ending on SIGTERM or SIGINT while the register holds an edit not yet saved:
// the program closes through its main window's close, on a real signal and a
// real database, with no box and exit code 0.
#include "StoreTestSupport.h"

#include "app/ProgramMainWindow.h"
#include "app/SignalClose.h"
#include "app/Startup.h"
#include "app/main/TMain.h"
#include "data/fb/EngineSignals.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/AppException.h"
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;
namespace st = tivra::settings;

namespace {

class NoLogin : public data::LoginPrompt
{
public:
    std::optional<data::LoginAnswer> ask(const data::LoginRequest &) override { return std::nullopt; }
};

struct Case
{
    const char *name;
    int signal;
    // Before the signal, with the program's window up: a dialog that is
    // waiting, or the connection taken away.
    enum class Before { Nothing, DialogOpen, DatabaseGone } before;
    bool editSaved;
};

class SignalCloseTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        st::setSettingsFilePath(dir.filePath("TivraManager.ini"));
        ui::setAppLogFilePath(dir.filePath("TivraManager.log"));
        st::StartupAborted = false;
        st::ServerSettingsOK = false;
        st::EmbeddedSwitch = 0;
        st::DayFilter.clear();
        st::IssuesOnly = false;
    }
    void TearDown() override { st::setSettingsFilePath(QString()); }

    QTemporaryDir dir;
    test::ScriptedPresenter presenter;
};

// Every other attachment of the database ends, as when the server goes.
void dropOtherAttachments(const ClubDatabase &db)
{
    db.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
}

TEST_P(SignalCloseTest, ClosesThroughTheMainWindowAndEndsWithZero)
{
    const Case c = GetParam();
    ClubDatabase db;
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    const qint64 batch = importCompetition(db, QDate::currentDate().addDays(-3), {
        {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
        {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
    });

    const int signalFd = data::takeTerminationSignalsFromEngine();
    NoLogin login;
    ProgramVersionChecker versions;
    TMainWindowFactory windows;
    int exitCode = -1;
    {
        Program program(login, versions, windows);
        SignalClose signalClose(signalFd, program);
        QPointer<QWidget> window = program.start({"/em=1", "/db=" + db.path(), "/u=0p0smith", "/p=pw"}, false);
        auto *main = qobject_cast<TMain *>(window.data());
        ASSERT_NE(main, nullptr);
        main->show();
        signalClose.mainWindowShown();
        ASSERT_TRUE(program.store().IB_QEquipment.locate({batch}));

        // An edit typed into the register and not saved.
        data::Dataset &groups = program.store().IB_QMaintEvents;
        ASSERT_GT(groups.rowCount(), 0);
        ui::TvexoGrid *grid = main->grid(RegisterList::Groups);
        const QModelIndex cell = grid->model()->index(0, groups.columnIndex("COMMENTS"));
        ASSERT_TRUE(grid->model()->setData(cell, QStringLiteral("Gap 14 Minutes"), Qt::EditRole));
        const qint64 group = groups.value(0, "ID").toLongLong();

        if (c.before == Case::Before::DatabaseGone)
            dropOtherAttachments(db);
        QTimer::singleShot(0, [&c] {
            if (c.before == Case::Before::DialogOpen) {
                QDialog waiting;
                QTimer::singleShot(0, [&c] { std::raise(c.signal); });
                waiting.exec();
            } else {
                std::raise(c.signal);
            }
        });
        // A close that never comes would hang here: the test's time limit ends it.
        exitCode = QApplication::exec();
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(signalClose.signalNumber(), c.signal);

        const QVariant saved =
            db.scalar("SELECT COMMENTS FROM POPPROCESSED WHERE ID = :ID", {{QStringLiteral("ID"), group}});
        if (c.editSaved)
            EXPECT_EQ(saved.toString(), "Gap 14 Minutes");
        else
            EXPECT_NE(saved.toString(), "Gap 14 Minutes");
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(presenter.shown.empty()) << presenter.shown.front().text().toStdString();
    // The window's own close saved the settings and the window's position.
    QSettings saved(st::settingsFilePath(), QSettings::IniFormat);
    if (c.editSaved)
        EXPECT_TRUE(saved.childGroups().contains("Forms"));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalCloseTest,
    ::testing::Values(Case{"Sigterm", SIGTERM, Case::Before::Nothing, true},
                      Case{"Sigint", SIGINT, Case::Before::Nothing, true},
                      Case{"SigtermWithADialogOpen", SIGTERM, Case::Before::DialogOpen, true},
                      Case{"SigtermWithTheDatabaseGone", SIGTERM, Case::Before::DatabaseGone, false}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
