#pragma once
// "Backup Database" and "Restore Backup" without their windows.
//
// A backup writes a Firebird backup of the open database into the export
// folder (through gbak over TCP/IP when there is one, else through the
// database services), compresses it into a ".zip" beside it, deletes the
// ".fbk" once the ".zip" is written whole, and mails the ".zip" to the
// support mailbox. A failure is never reported as success.
//
// A restore inflates a chosen ".zip" into the data folder and restores it
// on the embedded engine as the database owner. The promise it keeps: no
// database is deleted or overwritten before its replacement is proven - the
// restore goes to a new file that is attached and read before it takes the
// restored name - and the open database, or a file another process holds,
// is never touched.
//
// Everything outside (clock, gbak, Save, status bar, the progress window,
// mail settings, the file dialog, the switch) is handed in; boxes go through
// the program's presenter.
#include "app/backup/BackupMail.h"
#include "app/processing/Workspace.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tivra::data { class ServiceConnection; }

namespace tivra::app {

// The progress window as the runs see it.
class VerboseLog
{
public:
    virtual ~VerboseLog() = default;
    // Shows the window. One made now takes the caption and starts empty; an
    // existing one keeps its caption and lines.
    virtual void open(const QString &caption) = 0;
    virtual void add(const QString &line) = 0;
    // The lines, one per line, in the 8-bit code page, replacing the file.
    // A file not written whole is not left. Returns why it could not be
    // written, empty when it was.
    virtual QString writeLog(const QString &file) = 0;
    // While a run reads output the window cannot be closed.
    virtual void setRunning(bool running) = 0;
};

// Where the open database is.
struct DatabaseSite
{
    bool tcpIp = false;     // a server over TCP/IP, else the embedded engine
    QString server;         // host, with "/port" when not the default
    QString databasePath;   // as the engine that opens it sees it
};

enum class BackupRoute { Gbak, Services };
// gbak only over TCP/IP; the embedded engine always goes through the services.
BackupRoute chooseBackupRoute(const DatabaseSite &site, const QString &gbakProgram);

class BackupRestoreService
{
public:
    struct Environment
    {
        std::function<QDateTime()> clock;
        std::function<QString()> findGbak;              // empty: none
        std::function<void()> save;                     // acnSaveExecute
        std::function<void(const QString &)> status;    // status panel 0
        std::function<void()> processEvents;            // between lines of output
        std::function<void(bool)> hourglass;            // the busy pointer on / off
        std::function<DatabaseSite()> site;
        std::function<BackupMailSettings()> mail;
        // Opens the restored database in place of the current one.
        std::function<void(const QString &restored)> switchTo;
    };

    BackupRestoreService(Environment environment, VerboseLog &log, FileChooser &files);

    enum class Outcome {
        Done,
        Cancelled,  // a choice answered Cancel
        Failed,     // ended after its box
    };

    struct BackupResult
    {
        Outcome outcome = Outcome::Failed;
        BackupRoute route = BackupRoute::Services;
        QString backupFile, compressedFile, logFile;
        bool logWritten = false; // the log file holds the lines shown so far
        QString logFault;        // why it could not be written, when it was not
        BackupMailOutcome mail = BackupMailOutcome::NotSent;
    };
    // "Backup Database". A failed backup ends with a box naming the file and
    // the engine's message; nothing is compressed or mailed then. A log the
    // disk does not take at "Backup complete..." does not stop the backup:
    // it is saved whole, with every line since, once the backup is mailed,
    // and a box names it when it cannot be saved then either.
    BackupResult backup();

    struct RestoreResult
    {
        Outcome outcome = Outcome::Cancelled;
        QString restored;     // the database written
        bool switched = false;
    };
    // "Restore Backup".
    RestoreResult restore();

    // A run is reading output.
    bool running() const { return m_running; }

    // Compresses the ".fbk" into the export folder under the ".zip"'s name.
    // Boxes: "Backup Missing", "Directory Missing", a failed compression.
    // True when the ".zip" is written whole. `beforeBox` runs when it fails,
    // before the box; a text it returns is a line of its own in the box.
    bool CompressBackup(const QString &backupFile, const QString &compressedFile,
                        const std::function<QString()> &beforeBox = {});
    enum class Inflated { Written, Existing, Failed };
    // Inflates the ".zip" into the ".fbk"; an existing ".fbk" is used as it is.
    Inflated DecompressBackup(const QString &compressedFile, const QString &backupFile);

private:
    // A command from its start to its end, whichever way it ends.
    class RunScope
    {
    public:
        explicit RunScope(BackupRestoreService &service);
        ~RunScope();
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;

    private:
        BackupRestoreService &m_service;
    };

    bool backupThroughGbak(BackupResult &result, const DatabaseSite &site, const QString &program);
    bool backupThroughServices(BackupResult &result, const DatabaseSite &site);
    // Activates the service, runs `start` and shows each line of its log as
    // it comes, letting events through in between; then deactivates it.
    // Returns why it failed, empty when it ended well.
    QString readServiceLog(data::ServiceConnection &service, const std::function<void()> &start);
    void mailStep(BackupResult &result);
    void hourglass(bool on) const;
    void status(const QString &text) const;

    Environment m_env;
    VerboseLog &m_log;
    FileChooser &m_files;
    bool m_running = false;
};

} // namespace tivra::app
