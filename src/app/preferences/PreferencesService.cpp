/*
 * Backs the preferences dialog without widgets of its own. The club row (CUSTID row 1) is read and
 * edited live in the store's equipment transaction, while workstation settings travel as a
 * PreferenceValues copy taken from and written back to the global settings. save() commits the row
 * first, copies the stored titles back into the settings, then writes the dialog's values and the
 * settings file; cancel() drops an open edit. testConnection() proves a connection on the private
 * m_test, then switchStore() moves the store's main connection onto it and reopens the data,
 * calling the window's hooks around each step.
 */
#include "app/preferences/PreferencesService.h"

#include "app/Startup.h"
#include "data/fb/DatabaseInfo.h"
#include "data/fb/FbError.h"
#include "data/fb/UserPrefix.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "ui/CrashReporter.h"
#include "ui/MessageDialog.h"

#include <QDir>
#include <QLocale>

namespace tivra::app {

namespace st = settings;
using data::Connection;

namespace {

// Login name for the embedded connection; shownUserName also shows it whole, compared without
// regard to case.
const QString kSysdba = QStringLiteral("SYSDBA");

// Only warns: save() has already assigned the folder setting, which is kept even when it fails
// this check. An empty folder counts as missing.
void warnMissingFolder(const QString &folder, const QString &message)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        ui::ShowMessage(message);
}

} // namespace

// Snapshot of every global setting the dialog edits; loadSettings fills the widgets from it and
// values() starts from it.
PreferenceValues PreferenceValues::fromSettings()
{
    PreferenceValues v;
    v.importFolder = st::ImportFolder;
    v.dataFolder = st::DataFolder;
    v.exportFolder = st::ExportFolder;
    v.testEmail = st::TestEmail;
    v.testSend = st::TestSend;
    v.promptForTBSimulation = st::PromptForTBSimulation;
    v.daysExpansion = st::DaysExpansion;
    v.trendCycle = st::TrendCycle;
    v.aName = st::AName;
    v.aEmail = st::AEmail;
    v.aTitle = st::ATitle;
    v.aContact = st::AContact;
    v.ccName = st::CCName;
    v.ccEmail = st::CCEmail;
    v.cc2Name = st::CC2Name;
    v.cc2Email = st::CC2Email;
    v.dbPath = st::DBPath;
    v.dbTarget = st::DBTarget;
    v.embedded = st::Embedded;
    v.smtpHost = st::SMTPHost;
    v.smtpLogin = st::SMTPLogin;
    v.smtpPassword = st::SMTPPWord;
    v.eureka = st::Eureka;
    v.eurekaReports = st::EurekaReports;
    v.detailedSMTPLog = st::DetailedSMTPLog;
    return v;
}

PreferencesService::PreferencesService(data::TdmLocalStore &store, Hooks hooks)
    : m_store(store), m_hooks(std::move(hooks))
{
    // The row is fixed to ID=1 and may only be updated; SIMULATEDTEEBLOCKS is treated as a boolean
    // column, which the dialog writes as "Y" or "N".
    IB_QueryCustid.setObjectName(QStringLiteral("IB_QueryCustid"));
    IB_QueryCustid.setSql(QStringLiteral(
        "SELECT ID, CUSTID, GOLFLINK, GAPADJUST, GAPTRIGGER, STROKELIMIT, PARLIMIT, DAYSCYCLE, BRATIO, TEEGAP, "
        "TEEGAPSTROKE, TEESTARTS, REPORTTITLE, REPORTSTITLE, SIMULATEDTEEBLOCKS, DBVERSION FROM CUSTID WHERE ID=1"));
    IB_QueryCustid.setKeyColumns({QStringLiteral("ID")});
    IB_QueryCustid.setInsertAllowed(false);
    IB_QueryCustid.setDeleteAllowed(false);
    IB_QueryCustid.setBooleanColumn(QStringLiteral("SIMULATEDTEEBLOCKS"));
    // TCP/IP until connectTest picks the protocol for the chosen mode.
    m_test.setProtocol(Connection::Protocol::TcpIp);
}

// Runs when the dialog is destroyed after its exec: the club query is closed and a test connection
// still open is dropped.
PreferencesService::~PreferencesService()
{
    IB_QueryCustid.close();
    if (m_test.isConnected())
        m_test.disconnect();
}

// Opens the row only while the store's main connection is up; otherwise the query stays closed and
// every row accessor below treats the row as absent.
void PreferencesService::openClubQuery()
{
    if (!m_store.IB_Connection1.isConnected())
        return;
    IB_QueryCustid.setTransaction(&m_store.IB_TransactionEquipment);
    IB_QueryCustid.open();
}

void PreferencesService::open()
{
    // Nothing to prefill without a row, e.g. when the store is disconnected or CUSTID has no ID 1.
    openClubQuery();
    if (!IB_QueryCustid.isOpen() || IB_QueryCustid.isEmpty())
        return;
    if (IB_QueryCustid.value(QStringLiteral("REPORTTITLE")).toString().isEmpty())
        IB_QueryCustid.setValue(QStringLiteral("REPORTTITLE"), st::RptTitle);
    if (IB_QueryCustid.value(QStringLiteral("REPORTSTITLE")).toString().isEmpty())
        IB_QueryCustid.setValue(QStringLiteral("REPORTSTITLE"), st::RptSubTitle);
}

// Returns 0 when there is no row, which cannot be told apart from a stored 0.
int PreferencesService::clubInt(const QString &column) const
{
    if (!IB_QueryCustid.isOpen() || IB_QueryCustid.isEmpty())
        return 0;
    return IB_QueryCustid.value(column).toInt();
}

void PreferencesService::setClubValue(const QString &column, const QVariant &value)
{
    if (!IB_QueryCustid.isOpen() || IB_QueryCustid.isEmpty())
        return;
    // An unchanged value is not written, so a widget signal repeating the current value does not
    // put a browsing row into edit.
    if (IB_QueryCustid.value(column) == value)
        return;
    IB_QueryCustid.setValue(column, value);
}

// Case-insensitive: "sysdba" is returned as typed. Any other name loses its first three
// characters, so "abcuser" shows as "user"; a name of three characters or fewer becomes empty.
QString PreferencesService::shownUserName(const QString &loginName)
{
    if (loginName.compare(kSysdba, Qt::CaseInsensitive) == 0)
        return loginName;
    return loginName.mid(3);
}

QString PreferencesService::storeUserName() const
{
    return m_store.IB_Connection1.userName();
}

// Each label always carries its prefix; the two row values are empty when the club row is not
// open, giving e.g. "DB Version: ".
ServerLabels PreferencesService::serverLabels() const
{
    const Connection &c = m_store.IB_Connection1;
    ServerLabels l;
    l.userName = QStringLiteral("Username: ") + shownUserName(c.userName());
    l.role = QStringLiteral("SQLRole: ") + c.role();
    const bool row = IB_QueryCustid.isOpen() && !IB_QueryCustid.isEmpty();
    l.dbVersion = QStringLiteral("DB Version: ") +
                  (row ? IB_QueryCustid.value(QStringLiteral("DBVERSION")).toString() : QString());
    l.golfLinkPrefix = QStringLiteral("GolfLink Prefix: ") +
                       (row ? IB_QueryCustid.value(QStringLiteral("GOLFLINK")).toString() : QString());
    return l;
}

// Divides by 1000 with truncation and clears the locale's number options so digit groups are
// shown: 2,500,999 bytes becomes 2500 and reads "2,500 Kb" under an English locale.
QString formatKb(qint64 bytes)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions({});
    return locale.toString(bytes / 1000) + QStringLiteral(" Kb");
}

ServerFacts PreferencesService::serverFacts() const
{
    ServerFacts f;
    Connection &c = m_store.IB_Connection1;
    // No query is made without a live connection or while the server settings are marked bad (a
    // failed connection test sets this); the facts then stay empty.
    if (!c.isConnected() || !st::ServerSettingsOK)
        return f;
    const data::DatabaseInfo info = data::readDatabaseInfo(c);
    f.databaseVersion = info.serverVersion;
    // The count is the number of user names readDatabaseInfo reports as attached.
    f.connectionCount = QString::number(info.userNames.size());
    f.maximumMemory = formatKb(info.maxMemory);
    f.currentMemory = formatKb(info.currentMemory);
    return f;
}

bool PreferencesService::save(const PreferenceValues &v)
{
    // The row first: it and any pending edit of the main window are posted
    // with the commit, and the titles are read back as stored.
    data::Transaction &work = m_store.IB_TransactionEquipment;
    if (work.isActive() || IB_QueryCustid.isOpen())
        work.commitAndRefresh();
    // Only a present row updates the titles and the tee block setting; with no row those global
    // settings keep their previous values.
    if (IB_QueryCustid.isOpen() && !IB_QueryCustid.isEmpty()) {
        st::RptTitle = IB_QueryCustid.value(QStringLiteral("REPORTTITLE")).toString();
        st::RptSubTitle = IB_QueryCustid.value(QStringLiteral("REPORTSTITLE")).toString();
        st::SimulatedTeeBlocks = IB_QueryCustid.value(QStringLiteral("SIMULATEDTEEBLOCKS")).toString();
    }
    // The row is closed after every save and is opened again only by open() or a connection test.
    IB_QueryCustid.close();

    // Each folder is stored even when its warning shows, so a wrong path is saved and only
    // reported.
    st::ImportFolder = v.importFolder;
    warnMissingFolder(v.importFolder, QStringLiteral("Import Directory incorrectly set - please check again."));
    st::ExportFolder = v.exportFolder;
    warnMissingFolder(v.exportFolder, QStringLiteral("Export Directory incorrectly set - please check again."));
    st::DataFolder = v.dataFolder;
    warnMissingFolder(v.dataFolder, QStringLiteral("Document Directory incorrectly set - please check again."));

    st::DBTarget = v.dbTarget;
    st::DBPath = v.dbPath;
    st::Embedded = v.embedded;
    st::PromptForTBSimulation = v.promptForTBSimulation;
    st::SMTPHost = v.smtpHost;
    st::SMTPLogin = v.smtpLogin;
    // Authentication follows the login field: an empty SMTP login turns it off.
    st::UseSMTPAuthentication = !v.smtpLogin.isEmpty();
    st::DetailedSMTPLog = v.detailedSMTPLog;
    st::SMTPPWord = v.smtpPassword;
    st::TestEmail = v.testEmail;
    st::CCName = v.ccName;
    st::CCEmail = v.ccEmail;
    st::CC2Name = v.cc2Name;
    st::CC2Email = v.cc2Email;
    st::AName = v.aName;
    st::AEmail = v.aEmail;
    st::ATitle = v.aTitle;
    st::DaysExpansion = v.daysExpansion;
    st::TrendCycle = v.trendCycle;
    st::AContact = v.aContact;
    st::TestSend = v.testSend;
    st::Eureka = v.eureka;
    st::EurekaReports = v.eurekaReports;

    // The reporter's own account when the installation set one, else the
    // club's account just saved.
    ui::ConfigureCrashReporter();
    // Written last, after the crash reporter has been configured from the new values.
    st::SaveSettings();
    return true;
}

void PreferencesService::cancel()
{
    // An edit is cancelled only when the row is in Edit state; the query is closed either way.
    if (IB_QueryCustid.isOpen() && IB_QueryCustid.state() == data::Dataset::State::Edit)
        IB_QueryCustid.cancel();
    IB_QueryCustid.close();
}

// Proves the dialog's choice on m_test alone, then disconnects it; the user name, password, role,
// server and path it used stay on m_test for switchStore to copy. Any failure surfaces as an
// exception.
void PreferencesService::connectTest(const PreferenceValues &v, data::LoginPrompt *login)
{
    m_test.setDatabasePath(v.dbPath);
    if (v.embedded) {
        // st::Embedded is changed in memory at once, whatever the outcome of the test; only a
        // later save writes it to the file.
        st::Embedded = true;
        m_test.setServer(QString());
        m_test.setProtocol(Connection::Protocol::Local);
        // The embedded mode logs in as SYSDBA with an empty password and the OPERATOR role, so it
        // needs no prompt.
        m_test.setUserName(kSysdba);
        m_test.setPassword(QString());
        m_test.setRole(QStringLiteral("OPERATOR"));
        m_test.connect();
    } else {
        st::Embedded = false;
        m_test.setServer(v.dbTarget);
        m_test.setProtocol(Connection::Protocol::TcpIp);
        m_test.setUserName(QString());
        m_test.setPassword(QString());
        m_test.setRole(st::DBRole);
        // The TCP/IP mode needs a prompt: without one it fails at once with the same error type as
        // a refused login.
        if (!login)
            throw data::FbError(QStringLiteral("Login failed"));
        // A cancelled prompt is turned into an exception so testConnection's error path runs.
        if (m_test.connectWithLogin(*login, 1, data::TdmLocalStore::loginRoles()) == data::LoginResult::Cancelled)
            throw data::FbError(QStringLiteral("Login cancelled"));
    }
    m_test.disconnect();
}

// Called after connectTest succeeded. Order matters: the window saves and drops its cell drawing
// before the store's datasets are closed and its main connection dropped, and it hears of the new
// data only after ReopenStoreData succeeded.
void PreferencesService::switchStore(const PreferenceValues &v, data::LoginPrompt *login, VersionChecker &versions)
{
    call(m_hooks.save);
    call(m_hooks.detachDrawing);
    m_store.CloseDatasets();
    m_store.DisconnectMain();
    Connection &c = m_store.IB_Connection1;
    // Copies what the test used onto the store's connection, then the mode below adjusts protocol,
    // server and login.
    c.setUserName(m_test.userName());
    c.setPassword(m_test.password());
    c.setRole(m_test.role());
    c.setServer(m_test.server());
    c.setDatabasePath(m_test.databasePath());
    // Embedded: no server target is remembered and the store logs in locally as SYSDBA.
    if (v.embedded) {
        st::DBTarget.clear();
        c.setServer(QString());
        c.setProtocol(Connection::Protocol::Local);
        c.setUserName(kSysdba);
    } else {
        c.setProtocol(Connection::Protocol::TcpIp);
        st::DBTarget = c.server();
        // The store logs in on its own ("Please logon again.").
        if (login) {
            // The password copied from the test is cleared so the prompt asks afresh; once the
            // login has filled the connection, it is disconnected again before ReopenStoreData.
            c.setPassword(QString());
            if (c.connectWithLogin(*login, 1, data::TdmLocalStore::loginRoles()) == data::LoginResult::Cancelled)
                throw data::FbError(QStringLiteral("Login cancelled"));
            m_store.DisconnectMain();
        }
    }
    // Taken from the connection itself, so they hold whatever the login prompt settled on.
    st::DBUser = c.userName();
    st::DBRole = c.role();

    // On failure the program is asked to end, DBPath is left as it was and nothing is saved here.
    if (!ReopenStoreData(m_store, versions)) {
        call(m_hooks.endProgram);
        return;
    }
    // The tested path goes with the tested server: a later start must not
    // pair the new server with a database nobody tested.
    st::DBPath = c.databasePath();
    st::SaveSettings();
    // The hooks run after the settings file is written: dataReconnected rebuilds the window's
    // lists, then its Save runs on the new data.
    call(m_hooks.dataReconnected);
    call(m_hooks.save);
}

bool PreferencesService::testConnection(const PreferenceValues &v, data::LoginPrompt *login,
                                        VersionChecker &versions)
{
    // Declining the question returns false before anything is touched.
    const int answer = ui::ExecuteMessageDlg(
        QStringLiteral("Connection Test Procedure"), {QStringLiteral("Yes"), QStringLiteral("Cancel")},
        ui::mbYes | ui::mbCancel, ui::mtInformation,
        {QStringLiteral("This procedure will test the connection"), QStringLiteral("to the nominated database."),
         QStringLiteral("Confirm to proceed........")});
    if (answer != ui::mrYes)
        return false;
    // The window saves and returns to its register before its data is replaced.
    call(m_hooks.save);
    call(m_hooks.showRegister);
    // A connection left from an earlier test is dropped so connectTest starts clean.
    if (m_test.isConnected())
        m_test.disconnect();
    // The club row lives in the working transaction, which goes with the
    // store's connection; its pending edit is kept for the reopened row.
    const bool clubOpen = IB_QueryCustid.isOpen();
    IB_QueryCustid.close();
    try {
        connectTest(v, login);
        ui::ExecuteMessageDlg(QStringLiteral("Connection Test Success"), {QStringLiteral("OK")}, ui::mbOK,
                              ui::mtConfirmation,
                              {QStringLiteral("Database connection passed....."), QStringLiteral("The nominated database"),
                               QStringLiteral("is accessible. Changes will be saved."), QString(),
                               QStringLiteral("Please logon again.")});
        switchStore(v, login, versions);
    } catch (...) {
        if (m_test.isConnected()) {
            try {
                m_test.disconnect();
            } catch (...) {
            }
        }
        ui::ExecuteMessageDlg(QStringLiteral("Connection Test Error"), {QStringLiteral("OK")}, ui::mbOK, ui::mtError,
                              {QStringLiteral("There has been an error while trying"),
                               QStringLiteral("to connect to the nominated database"),
                               QStringLiteral("Please ensure your settings are correct.")});
        st::ServerSettingsOK = false;
        if (clubOpen)
            try {
                openClubQuery();
            } catch (...) {
            }
        throw;
    }
    // After success the row is reopened on the new connection, also when it was not open before
    // but the store is now connected.
    if (clubOpen || m_store.IB_Connection1.isConnected())
        openClubQuery();
    return true;
}

} // namespace tivra::app
