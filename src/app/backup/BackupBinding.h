#pragma once
// Puts "Backup Database" and "Restore Backup" into the main window. While a
// run reads output both commands are disabled and neither the main window
// nor the progress window closes; the other commands keep working.
#include "app/backup/BackupRestoreService.h"
#include "app/backup/TdlgVerbose.h"

#include <QObject>
#include <memory>

namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

class BackupCommands : public QObject
{
public:
    // store: the data store the window stands on, switched after a restore;
    // nullptr leaves the switch out. files nullptr: the dialog on screen.
    BackupCommands(TMain &window, data::TdmLocalStore *store, std::unique_ptr<FileChooser> files,
                   QObject *parent);
    ~BackupCommands() override;

    BackupRestoreService &service() { return *m_service; }
    VerboseWindow &verbose() { return m_verbose; }
    // What the service is handed; tests replace parts before a run.
    BackupRestoreService::Environment &environment() { return m_env; }
    // Makes the service anew from environment().
    void rebuild();
    // Another file dialog (tests answer it); the service is made anew.
    void setFileChooser(std::unique_ptr<FileChooser> files);

    // Opens the restored database in place of the current one: Save, the
    // child windows closed (their transactions live on the connection that
    // goes), the store reopened on the file, the settings saved, the window
    // bound again.
    void switchTo(const QString &restored);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const std::function<void()> &command);
    void closeChildWindows();

    TMain &m_window;
    data::TdmLocalStore *m_store;
    std::unique_ptr<FileChooser> m_files;
    VerboseWindow m_verbose;
    BackupRestoreService::Environment m_env;
    std::unique_ptr<BackupRestoreService> m_service;
    bool m_waitCursor = false;
};

// The commands on the window; they live as long as the window. `store` is
// the data store switched after a restore (nullptr: the program's,
// dmLocalStore). nullptr when the window has no data.
BackupCommands *installBackup(TMain &window, data::TdmLocalStore *store = nullptr,
                              std::unique_ptr<FileChooser> files = nullptr);
// The commands installed on the window, nullptr when there are none.
BackupCommands *backupCommands(TMain &window);

} // namespace tivra::app
