// Backup Database and Restore Backup as the main window offers them, on the
// program's data store: the commands during a run, the progress window, and
// the switch to a restored database and back again.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/backup/BackupBinding.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;

namespace {

// Drives the backup and restore commands through the real main window built on a local store over
// a test club database, with a scripted presenter answering message boxes and a fixed file chooser
// supplying the backup to restore. SetUp fills the global settings, imports one competition,
// connects the store and opens its datasets before creating the window, then fetches the backup
// commands object that owns the progress window. Tests trigger actions by name and inspect action
// states, the progress window's lines, the connection's database path and the settings rewritten
// when the program switches to a restored database.
QString S(const char *text) { return QString::fromUtf8(text); }

// A file chooser that ignores folder, filter and extension and returns the file given at
// construction on every call.
class OneFile : public FileChooser
{
public:
    explicit OneFile(QString file) : m_file(std::move(file)) {}
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return m_file; }

private:
    QString m_file;
};

class BackupProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings::setSettingsFilePath(m_dir.filePath(S("TivraManager.ini")));
        settings::ServerSettingsOK = true;
        settings::CustomerId = 17;
        settings::OwnerUser = S("VEXOCREATOR");
        settings::OwnerPassword = S("murfel");
        settings::BackupMailbox.clear();
        settings::ExportFolder = m_dir.filePath(S("export"));
        settings::DataFolder = m_dir.filePath(S("data"));
        QDir().mkpath(settings::ExportFolder);
        QDir().mkpath(settings::DataFolder);
        settings::DBPath = db.path();
        // One competition with two entries, so the competitions model has exactly one row both
        // before and after a restore.
        importCompetition(db, QDate(2018, 2, 17), {{"SMITH, JOHN", "1st Tee", "07:00", "11:10"},
                                                   {"BROWN, PAUL", "1st Tee", "07:00", "11:12"}});

        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        // The window is created only after the datasets are open; a null result means the factory
        // did not produce a TMain.
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        window->show();
        commands = backupCommands(*window);
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        // The window is deleted before the store it was created from; the QPointer turns this into
        // a no-op if the window is already gone.
        delete window.data();
        store.reset();
        settings::setSettingsFilePath(QString());
    }

    QAction *action(const char *name) const { return window->commands().action(S(name)); }
    QString zipInExport() const
    {
        const QStringList zips = QDir(settings::ExportFolder).entryList({S("*.zip")});
        // Empty unless exactly one archive exists, so both a missing zip and an extra one read as
        // no backup.
        return zips.size() == 1 ? QDir(settings::ExportFolder).filePath(zips[0]) : QString();
    }
    int competitionCount() const
    {
        return window->dataStore()->model(RegisterList::Competitions)->rowCount();
    }

    QTemporaryDir m_dir;
    ClubDatabase db{17};
    test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    BackupCommands *commands = nullptr;
};

} // namespace

TEST_F(BackupProgramTest, DuringARunOnlyBackupRestoreAndClosingWait)
{
    ASSERT_TRUE(action("acnBackup")->isEnabled());
    ASSERT_TRUE(action("acnRestoreBackup")->isEnabled()) << "an embedded connection";

    // What the user tries while the backup's log comes in.
    bool tried = false, backupEnabled = true, restoreEnabled = true, saveEnabled = false;
    QPointer<TdlgVerbose> during;
    // Runs only if events are processed while the synchronous trigger below is still running,
    // which is what tried records; it samples the actions mid-run and then tries to close both the
    // main window and the progress window.
    QTimer::singleShot(0, window, [&] {
        tried = true;
        backupEnabled = action("acnBackup")->isEnabled();
        restoreEnabled = action("acnRestoreBackup")->isEnabled();
        saveEnabled = action("acnSave")->isEnabled();
        window->close();
        during = commands->verbose().dialog();
        if (during)
            during->close();
    });
    window->commands().trigger(S("acnBackup"));
    // Delivers pending deferred deletions, so a window closed with deleteLater is really gone
    // before the pointers are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(tried) << "events are processed while the log comes in";
    EXPECT_FALSE(backupEnabled);
    EXPECT_FALSE(restoreEnabled);
    EXPECT_TRUE(saveEnabled) << "the other commands work";
    EXPECT_TRUE(window->isVisible()) << "the main window did not close";
    QPointer<TdlgVerbose> dialog = commands->verbose().dialog();
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(dialog, during) << "the progress window did not close";
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->lines().value(0).startsWith(S("gbak:"))) << dialog->lines().value(0).toStdString();
    EXPECT_EQ(dialog->windowTitle(), "Backup Database");
    EXPECT_TRUE(dialog->lines().contains(S("Backup complete...")));
    EXPECT_FALSE(zipInExport().isEmpty());
    EXPECT_TRUE(action("acnBackup")->isEnabled());
    EXPECT_TRUE(action("acnRestoreBackup")->isEnabled());
    EXPECT_TRUE(presenter.shown.empty());

    // Closed after the run, it keeps its position under the caption it closes with.
    dialog->move(40, 50);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // The position is stored under the window's caption and read back against a 4000 by 4000
    // screen, large enough to hold (40, 50) as stored.
    EXPECT_EQ(settings::storedFormPosition(S("Backup Database"), QRect(0, 0, 10, 10), QSize(4000, 4000)).topLeft(),
              QPoint(40, 50));
}

TEST_F(BackupProgramTest, RestoredDatabaseIsSwitchedToAndNeverRestoredOverWhileOpen)
{
    window->commands().trigger(S("acnBackup"));
    const QString zip = zipInExport();
    ASSERT_FALSE(zip.isEmpty()) << presenter.shown.size();
    // Changed after the backup, so reading a different title later shows the switch loaded the
    // restored file rather than the live one.
    db.exec(S("UPDATE CUSTID SET REPORTTITLE = 'after the backup' WHERE ID = 1"));
    ASSERT_EQ(competitionCount(), 1);

    // A child window holds a transaction on the connection the switch drops.
    window->setLetterEditFactory([](QWidget *) { return new QWidget; });
    ASSERT_TRUE(window->childWindows().openLetterEdit(window));

    commands->setFileChooser(std::make_unique<OneFile>(zip));
    // Accepts the single "Switch to restored Database" prompt.
    presenter.answer(ui::mrOk);
    window->commands().trigger(S("acnRestoreBackup"));
    // The restored file lies in the data folder under the zip's complete base name with an .fdb
    // extension.
    const QString restored = QDir(settings::DataFolder).filePath(QFileInfo(zip).completeBaseName() + S(".fdb"));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Switch to restored Database");
    EXPECT_EQ(store->IB_Connection1.databasePath(), restored);
    EXPECT_TRUE(store->IB_Connection1.isConnected());
    // The child window that held a transaction was closed by the switch.
    EXPECT_EQ(window->childWindows().letterEdit(), nullptr);
    // The switch also rewrites DBPath while keeping the customer id, and the settings file is
    // saved with the restored file's name.
    EXPECT_EQ(settings::DBPath, restored);
    EXPECT_EQ(settings::CustomerId, 17);
    EXPECT_EQ(competitionCount(), 1) << "the window shows the restored database";
    store->IB_Cursor1.setSql(S("SELECT REPORTTITLE FROM CUSTID WHERE ID = 1"));
    store->IB_Cursor1.open();
    EXPECT_NE(store->IB_Cursor1.row().text(S("REPORTTITLE")), "after the backup");
    store->IB_Cursor1.close();
    QFile ini(settings::settingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains(QFileInfo(restored).fileName().toUtf8())) << "the settings were saved";

    // The same backup again while its restored copy is the open database.
    presenter.shown.clear();
    // Restoring the same zip would land on the file now open, so the command stops with a box, and
    // the data folder still holds only that one file.
    window->commands().trigger(S("acnRestoreBackup"));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Database already exists");
    EXPECT_EQ(presenter.shown[0].text(), "Restored database already exists, process halted.");
    EXPECT_EQ(store->IB_Connection1.databasePath(), restored);
    EXPECT_EQ(QDir(settings::DataFolder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(restored).fileName()});
    // A refresh on the open connection shows it still answers after the refused restore.
    store->IB_QEquipment.refresh();
    EXPECT_EQ(competitionCount(), 1) << "the open database still answers";
    // Disconnected here, before TearDown deletes the window and resets the store.
    store->DisconnectMain();
}
