/*
 * Runs the program's start-up. Program::start shows the optional splash, names the application,
 * and makes the store environment, the store and a StartupSequence. It makes the main window
 * through the factory only when the sequence lets the program go on. The sequence loads the
 * settings, applies the command-line switches, sets the connection, logs in, runs the version
 * check, connects the main connection and reads the club settings and datasets. Results travel
 * through the settings variables StartupAborted and ServerSettingsOK and through m_end.
 * ReopenStoreData repeats the later steps after start-up.
 */
#include "app/Startup.h"

#include "app/CommandLine.h"
#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/Splash.h"
#include "app/Version.h"
#include "data/store/DatabaseFileLock.h"
#include "followup/mail/MailConnection.h"
#include "settings/vexoConst.h"
#include "ui/CrashReporter.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QDir>

namespace tivra::app {

namespace st = tivra::settings;
using data::Connection;

// ---------------------------------------------------------------- version check

bool ProgramVersionChecker::DoVersionCheck(data::TdmLocalStore &store)
{
    // The check needs the main connection closed. For an embedded (Local) database whose file is
    // not free, the environment shows "locked", and the check still runs.
    store.DisconnectMain();
    // The owner connection opens the same embedded file: the same lock test.
    const Connection &c = store.IB_Connection1;
    if (c.protocol() == Connection::Protocol::Local && !data::databaseFileFree(c.databasePath()))
        store.environment().showMessage(QStringLiteral("locked"));
    ProgramUpgradePrompter prompter;
    // Runs as the owner user and password from the settings constants. The prompter asks the user
    // to confirm the upgrade steps.
    data::VersionCheck check(prompter, st::OwnerUser, st::OwnerPassword);
    m_outcome = check.run(store.IB_Connection1);
    // What a repair did to stored figures, and what it left alone, stays on
    // record for the club's support.
    for (const QString &note : check.repairNotes())
        ui::writeAppLog(QStringLiteral("schema repair: ") + note);
    // Refused and Failed also set StartupAborted, so DataModuleCreate returns false.
    // ConnectionFailed returns false without setting it, and run sets m_end in both cases. The
    // last return covers values outside the listed enumerators.
    switch (m_outcome) {
    case data::VersionCheck::Outcome::Done:
        return true;
    case data::VersionCheck::Outcome::Refused:
    case data::VersionCheck::Outcome::Failed:
        st::StartupAborted = true;
        return false;
    case data::VersionCheck::Outcome::ConnectionFailed:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- sequence

StartupSequence::StartupSequence(data::TdmLocalStore &store, data::LoginPrompt &login, VersionChecker &versions)
    : m_store(store), m_login(login), m_versions(versions)
{
    // The error actions get a hook that cancels the pending edits of the main connection.
    m_actions.cancelEditsHook = ui::DefaultAppErrorActions::cancelEditsOf(store.IB_Connection1);
}

StartupSequence::~StartupSequence()
{
    // Unregisters the handler only if it is still the installed one, so a handler installed later
    // is not removed.
    if (m_handler && ui::appExceptionHandler() == m_handler.get())
        ui::setAppExceptionHandler(nullptr);
}

bool StartupSequence::endRequested() const { return m_end || m_actions.endRequested(); }

bool StartupSequence::DataModuleCreate(const QStringList &parameters)
{
    m_end = false;
    // The shared message dialog and the column hints exist with the store.
    st::UserProfileFolder = QDir::homePath();
    // Installed before run, so any exception escaping run goes through handleCurrentException to
    // this handler, whose actions may request the end.
    m_handler = std::make_unique<ui::AppExceptionHandler>(m_actions);
    ui::setAppExceptionHandler(m_handler.get());
    try {
        run(parameters);
    } catch (...) {
        ui::handleCurrentException();
    }
    // True only when nothing aborted and no end was requested. A cancelled login sets both
    // StartupAborted and m_end, so it gives false.
    return !st::StartupAborted && !endRequested();
}

void StartupSequence::run(const QStringList &parameters)
{
    // Its destructor releases the held attachment on every way out of run, including early returns
    // and exceptions. The extra attachment therefore never outlives start-up.
    struct ReleaseHold
    {
        StartupSequence *sequence;
        ~ReleaseHold() { sequence->releaseDatabaseHold(); }
    } releaseHold{this};

    st::LoadSettings();
    followup::MailConnection::setDefaultCaFile(st::MailCAFile);
    // The club's saved mail account stays; crash reports take their own
    // account when the settings name one (crashReportAccount).
    st::DetailedSMTPLog = false;
    // Cleared here and filled again by readSwitches when there are parameters.
    st::RunMailSwitches = {};
    ui::ConfigureCrashReporter();

    // Resets these defaults before the switches and the login change them, so each call starts
    // from the same state.
    st::StartupAborted = false;
    m_userPrefix = data::defaultUserPrefix;
    st::ServerSettingsOK = true;
    m_loginPrompt = true;

    // A faulty switch stops here with ServerSettingsOK false. StartupAborted and m_end stay unset,
    // so DataModuleCreate still returns true and the main window opens without data.
    if (!readSwitches(parameters))
        return;
    setConnectionParameters();
    // A cancelled login sets m_end and ends the program. A failed login only clears
    // ServerSettingsOK, so the window opens without data.
    if (!loginProbe())
        return;

    if (!m_versions.DoVersionCheck(m_store)) {
        m_end = true;
        return;
    }

    // The main connection is opened after the version check. An FbError ends the program here,
    // while any other exception reaches DataModuleCreate's catch.
    try {
        if (!m_store.IB_Connection1.isConnected())
            m_store.IB_Connection1.connect();
    } catch (const data::FbError &) {
        ui::ShowMessage(QStringLiteral("Startup: Resource unload incomplete\r\nplease try again"));
        m_end = true;
        return;
    }
    ReadClubSettingsIntoSettings(m_store);
    m_store.OpenDatasets();
}

bool StartupSequence::readSwitches(const QStringList &parameters)
{
    // Without parameters, the settings stay as LoadSettings read them.
    if (parameters.isEmpty())
        return true;
    // Copies the current values first, so the switches change only the fields they name.
    SwitchTarget t;
    t.password = m_store.IB_Connection1.password();
    t.loginPrompt = m_loginPrompt;
    t.userPrefix = m_userPrefix;
    t.DBRole = st::DBRole;
    t.DBTarget = st::DBTarget;
    t.DBPath = st::DBPath;
    t.DBUser = st::DBUser;
    t.SMTPHost = st::SMTPHost;
    t.SMTPLogin = st::SMTPLogin;
    t.SMTPPWord = st::SMTPPWord;
    t.Eureka = st::Eureka;
    t.EmbeddedSwitch = st::EmbeddedSwitch;
    ui::CrashReporter *reporter = ui::crashReporter();
    // Uses the live reporter's options when a reporter is set, and otherwise the options from the
    // settings.
    t.crashReport = reporter ? reporter->options() : ui::crashReportOptionsFromSettings();

    bool ok = true;
    QString problem;
    try {
        applyCommandLineSwitches(parameters, t);
    } catch (const SwitchValueError &e) {
        ok = false;
        problem = e.text();
    }
    // Switches before a faulty one still count.
    m_store.IB_Connection1.setPassword(t.password);
    m_loginPrompt = t.loginPrompt;
    m_userPrefix = t.userPrefix;
    st::DBRole = t.DBRole;
    st::DBTarget = t.DBTarget;
    st::DBPath = t.DBPath;
    st::DBUser = t.DBUser;
    st::SMTPHost = t.SMTPHost;
    st::SMTPLogin = t.SMTPLogin;
    st::SMTPPWord = t.SMTPPWord;
    // SMTP authentication follows the login: an empty SMTPLogin turns it off.
    st::UseSMTPAuthentication = !st::SMTPLogin.isEmpty();
    st::RunMailSwitches = {t.mailHost, t.mailLogin, t.mailPassword};
    st::Eureka = t.Eureka;
    st::EmbeddedSwitch = t.EmbeddedSwitch;
    // The switches' sender, with the crash-report account as the switches
    // leave it (they override the "CrashReport" section's as well).
    if (reporter)
        reporter->configure(ui::crashReportOptionsFromSettings(t.crashReport));
    if (!ok) {
        // No login: the main window opens without data and says why.
        st::ServerSettingsOK = false;
        ui::ShowMessage(QStringLiteral("Startup: the switch \"/em=\" takes one digit (%1)").arg(problem));
    }
    return ok;
}

void StartupSequence::setConnectionParameters()
{
    Connection &c = m_store.IB_Connection1;
    // The connection's parameters are changed only while the main connection is closed.
    m_store.DisconnectMain();
    c.setServer(st::DBTarget);
    c.setUserName(st::DBUser);
    c.setRole(st::DBRole);
    // EmbeddedSwitch 1 selects the Local protocol with no server. Any other value selects TCP/IP
    // with DBTarget as the server.
    if (st::EmbeddedSwitch == 1) {
        c.setProtocol(Connection::Protocol::Local);
        c.setServer(QString());
        st::Embedded = true;
    } else {
        c.setProtocol(Connection::Protocol::TcpIp);
        st::Embedded = false;
    }
    c.setDatabasePath(st::DBPath);
    // The first login allows three attempts. loginProbe lowers this to one once it has succeeded.
    m_loginAttempts = 3;
}

bool StartupSequence::loginProbe()
{
    Connection &c = m_store.IB_Connection1;
    try {
        // With the prompt, connectWithLogin tries up to m_loginAttempts times using the store's
        // login roles and the user prefix. Without it, the connection uses the credentials it
        // already has.
        if (m_loginPrompt) {
            const data::LoginResult r =
                c.connectWithLogin(m_login, m_loginAttempts, data::TdmLocalStore::loginRoles(), m_userPrefix);
            if (r == data::LoginResult::Cancelled) {
                st::StartupAborted = true;
                m_end = true;
                m_store.DisconnectMain();
                st::ServerSettingsOK = false;
                return false;
            }
        } else {
            c.connect();
        }
        // The hold is attached while the login's attachment still exists, and only then is the
        // main connection closed. The user name and role that the login ended with are then saved
        // to the settings.
        holdDatabaseOpen();
        m_store.DisconnectMain();
        st::DBUser = c.userName();
        st::DBRole = c.role();
        st::SaveSettings();
    } catch (...) {
        // The message of the caught exception is read before anything else runs in the handler.
        const QString message = ui::currentExceptionMessage();
        m_store.DisconnectMain();
        st::ServerSettingsOK = false;
        ui::writeAppLog(QStringLiteral("start-up login failed: ") + message);
        // The prompt showed the errors of the earlier attempts; this is the last one's.
        if (m_loginPrompt)
            ui::ShowMessage(message);
        return false;
    }
    // Later attachments at start-up (version check, main connection) neither prompt nor retry.
    m_loginPrompt = false;
    m_loginAttempts = 1;
    c.setDatabasePath(st::DBPath);
    // In embedded mode the server stays empty and DBTarget is cleared as well.
    if (st::EmbeddedSwitch == 1) {
        c.setServer(QString());
        st::DBTarget.clear();
    } else {
        c.setServer(st::DBTarget);
    }
    return true;
}

// The engine opens a database at its first attachment and closes it at its
// last: a tenth of a second or more each time, and start-up attaches three
// times in a row (login, version check, main connection). One more
// attachment, made while the login's is still there and ended once the main
// connection stands, keeps the database open in between.
void StartupSequence::holdDatabaseOpen()
{
    const Connection &c = m_store.IB_Connection1;
    // The hold copies the protocol, server, path, user name and password of the main connection,
    // but not its role.
    auto hold = std::make_unique<Connection>();
    hold->setProtocol(c.protocol());
    hold->setServer(c.server());
    hold->setDatabasePath(c.databasePath());
    hold->setUserName(c.userName());
    hold->setPassword(c.password());
    try {
        hold->connect();
    } catch (const data::FbError &e) {
        // Only start-up's speed depends on it.
        ui::writeAppLog(QStringLiteral("start-up: the database is not kept open: ") + e.message());
        return;
    }
    // For a Local database the file itself is also held, through HeldDatabaseFile on the same
    // path.
    if (c.protocol() == Connection::Protocol::Local)
        m_heldFile = std::make_unique<data::HeldDatabaseFile>(c.databasePath());
    m_hold = std::move(hold);
}

void StartupSequence::releaseDatabaseHold()
{
    // The file hold is released before the attachment.
    m_heldFile.reset();
    m_hold.reset();
}

// ---------------------------------------------------------------- reconnection

void ReadClubSettingsIntoSettings(data::TdmLocalStore &store)
{
    // Copies four fields of the club's settings row into the settings variables.
    const data::ClubSettings club = store.ReadClubSettings();
    st::CustomerId = club.customerId;
    st::TeeStarts = club.teeStarts;
    st::SimulatedTeeBlocks = club.simulatedTeeBlocks;
    st::RptTitle = club.reportTitle;
}

bool ReopenStoreData(data::TdmLocalStore &store, VersionChecker &versions)
{
    // The datasets are closed first because the version check disconnects the main connection.
    store.CloseDatasets();
    // On false, the datasets stay closed, the main connection stays disconnected and
    // ServerSettingsOK is unchanged.
    if (!versions.DoVersionCheck(store))
        return false;
    store.ConnectMain();
    // Set only after ConnectMain has returned. If ConnectMain throws, the flag keeps its earlier
    // value.
    st::ServerSettingsOK = true;
    ReadClubSettingsIntoSettings(store);
    store.OpenDatasets();
    return true;
}

// ---------------------------------------------------------------- program

Program::Program(data::LoginPrompt &login, VersionChecker &versions, MainWindowFactory &mainWindows)
    : m_login(login), m_versions(versions), m_mainWindows(mainWindows)
{
}

Program::~Program()
{
    // The main window goes first; if it has already deleted itself, the QPointer gives nullptr and
    // the delete does nothing. The sequence goes next and its destructor unregisters its error
    // handler, then the global store pointer is cleared if it points at this store.
    delete m_mainWindow.data();
    m_sequence.reset();
    if (data::dmLocalStore() == m_store.get())
        data::setDmLocalStore(nullptr);
    // The store goes last; it closes the connection.
    m_store.reset();
}

TSplash *Program::splash() const { return m_splash.get(); }

QWidget *Program::start(const QStringList &parameters, bool allowSplash)
{
    // The splash appears only when there are no parameters and the caller allows it. repaint
    // paints it at once, without waiting for the event loop.
    if (parameters.isEmpty() && allowSplash) {
        m_splash = std::make_unique<TSplash>();
        m_splash->show();
        m_splash->repaint();
    }
    QApplication::setApplicationName(QStringLiteral("TivraManager"));
    QApplication::setApplicationDisplayName(QStringLiteral("TivraManager"));
    QApplication::setApplicationVersion(programVersion());

    m_env = std::make_unique<ProgramStoreEnvironment>();
    m_store = std::make_unique<data::TdmLocalStore>(*m_env);
    // The global store pointer is set before the sequence runs, so code reached during start-up
    // finds the store.
    data::setDmLocalStore(m_store.get());
    m_sequence = std::make_unique<StartupSequence>(*m_store, m_login, m_versions);
    // Returns nullptr when start-up ends the program. No main window is made in that case.
    if (!m_sequence->DataModuleCreate(parameters))
        return nullptr;
    m_mainWindow = m_mainWindows.createMainWindow(*m_store);
    // Connects the error status of the sequence's error actions to the new main window.
    connectErrorStatus(m_mainWindow, m_sequence->errorActions());
    return m_mainWindow;
}

} // namespace tivra::app
