#pragma once
// Start-up of the program: the data store's start-up sequence (settings,
// crash reporter, switches, login, schema version, read-only mode, club
// settings, first datasets) and the program entry around it. Closing is the
// main window's own (it saves the settings and the pending work); the store
// goes last and ends the connection.
// Everything that asks the user goes through an interface, so tests drive
// the whole start-up without windows.
#include "data/fb/LoginPrompt.h"
#include "data/schema/VersionCheck.h"
#include "data/store/DatabaseFileLock.h"
#include "data/store/LocalStore.h"
#include "ui/AppException.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace tivra::app {

class ProgramStoreEnvironment;
class TSplash;

// The schema version check of the store's database.
class VersionChecker
{
public:
    virtual ~VersionChecker() = default;
    // Leaves the main connection closed. False: the program has to end
    // (no owner connection, a step refused or failed).
    virtual bool DoVersionCheck(data::TdmLocalStore &store) = 0;
};

// The real check: steps confirmed through the shared message dialog, run as
// the database owner of the settings.
class ProgramVersionChecker : public VersionChecker
{
public:
    bool DoVersionCheck(data::TdmLocalStore &store) override;
    data::VersionCheck::Outcome lastOutcome() const { return m_outcome; }

private:
    data::VersionCheck::Outcome m_outcome = data::VersionCheck::Outcome::Done;
};

// Makes the main window once start-up has finished (with or without data:
// ServerSettingsOK tells which).
class MainWindowFactory
{
public:
    virtual ~MainWindowFactory() = default;
    virtual QWidget *createMainWindow(data::TdmLocalStore &store) = 0;
};

// The start-up sequence run when the data store is made.
class StartupSequence
{
public:
    StartupSequence(data::TdmLocalStore &store, data::LoginPrompt &login, VersionChecker &versions);
    ~StartupSequence();

    // Runs the whole sequence; an error that escapes it ends it and goes to
    // the application's error handler. True when the main window is to be made.
    bool DataModuleCreate(const QStringList &parameters);

    // The program has to end (a cancelled login, a failed upgrade or final
    // connection, or the error handler's decision).
    bool endRequested() const;
    ui::DefaultAppErrorActions &errorActions() { return m_actions; }

    // The login prompt is shown when start-up connects.
    bool loginPrompt() const { return m_loginPrompt; }

private:
    void run(const QStringList &parameters);
    bool readSwitches(const QStringList &parameters);
    void setConnectionParameters();
    bool loginProbe();
    void holdDatabaseOpen();
    void releaseDatabaseHold();

    data::TdmLocalStore &m_store;
    data::LoginPrompt &m_login;
    VersionChecker &m_versions;
    ui::DefaultAppErrorActions m_actions;
    std::unique_ptr<ui::AppExceptionHandler> m_handler;
    bool m_end = false;
    bool m_loginPrompt = true;
    QString m_userPrefix;
    int m_loginAttempts = 3;
    // An attachment that keeps the database open while start-up reconnects.
    std::unique_ptr<data::Connection> m_hold;
    std::unique_ptr<data::HeldDatabaseFile> m_heldFile;
};

// After the preferences' connection test or a restore: the version check,
// the main connection, the club settings and the shared datasets again, and
// ServerSettingsOK set. False when the program has to end (an upgrade
// refused or failed, no owner connection). Connection errors reach the caller.
bool ReopenStoreData(data::TdmLocalStore &store, VersionChecker &versions);

// Club id, tee starts, tee-block simulation and report title of the club's
// settings row into the settings variables.
void ReadClubSettingsIntoSettings(data::TdmLocalStore &store);

// The program entry up to the message loop: the splash (only without
// parameters), the title, the data store with its start-up sequence, and
// last the main window unless start-up ended the program.
class Program
{
public:
    Program(data::LoginPrompt &login, VersionChecker &versions, MainWindowFactory &mainWindows);
    ~Program();

    // The main window, or nullptr when the program ends at once.
    QWidget *start(const QStringList &parameters, bool allowSplash = true);

    data::TdmLocalStore &store() { return *m_store; }
    StartupSequence &sequence() { return *m_sequence; }
    TSplash *splash() const;
    QWidget *mainWindow() const { return m_mainWindow; }

private:
    data::LoginPrompt &m_login;
    VersionChecker &m_versions;
    MainWindowFactory &m_mainWindows;
    std::unique_ptr<ProgramStoreEnvironment> m_env;
    std::unique_ptr<data::TdmLocalStore> m_store;
    std::unique_ptr<StartupSequence> m_sequence;
    std::unique_ptr<TSplash> m_splash;
    QPointer<QWidget> m_mainWindow;
};

} // namespace tivra::app
