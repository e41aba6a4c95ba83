#pragma once
// What the preferences dialog does, without its widgets: the workstation
// settings it edits (PreferenceValues), the club's settings row edited in
// place (IB_QueryCustid, row 1 of CUSTID, never inserted or deleted), saving
// in a fixed order (row first, then the settings, the crash reporter and the
// settings file), and the connection test that repairs or switches the data
// store's database.
//
// Promise: nothing reaches the settings file or the club row before "Save &&
// Close", except what a successful connection test applied (the tested
// connection, which it saves at once).
#include "data/fb/Connection.h"
#include "data/fb/LoginPrompt.h"
#include "data/model/Dataset.h"

#include <QString>
#include <functional>

namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class VersionChecker;

// The dialog's editable workstation settings.
struct PreferenceValues
{
    QString importFolder, dataFolder, exportFolder;
    QString testEmail;
    bool testSend = false;
    bool promptForTBSimulation = false;
    int daysExpansion = 30;
    int trendCycle = 360;
    QString aName, aEmail, aTitle, aContact;
    QString ccName, ccEmail, cc2Name, cc2Email;
    QString dbPath, dbTarget;
    bool embedded = true;
    QString smtpHost, smtpLogin, smtpPassword;
    int eureka = 2;
    bool eurekaReports = false;
    bool detailedSMTPLog = false;

    static PreferenceValues fromSettings();
};

// The labels of the "Server settings" page.
struct ServerLabels
{
    QString userName, role, dbVersion, golfLinkPrefix;
};

// "Database Information"; all empty without a connection.
struct ServerFacts
{
    QString databaseVersion, connectionCount, maximumMemory, currentMemory;
};

class PreferencesService
{
public:
    // What the service needs of the main window; unset hooks do nothing.
    struct Hooks
    {
        std::function<void()> save;            // the main window's Save
        std::function<void()> showRegister;    // acnHome
        std::function<void()> detachDrawing;   // the grids lose their cell drawing
        std::function<void()> dataReconnected; // lists, rules, target and drawing again
        std::function<void()> endProgram;      // an upgrade refused after the test
    };

    PreferencesService(data::TdmLocalStore &store, Hooks hooks);
    ~PreferencesService();

    // The club settings row in the store's working transaction.
    data::Dataset IB_QueryCustid;

    // Opens the club row; empty report titles are offered from the settings
    // (kept only when saved).
    void open();
    int clubInt(const QString &column) const;
    // Edits one column of the club row (starts an edit when browsing).
    void setClubValue(const QString &column, const QVariant &value);

    ServerLabels serverLabels() const;
    // The data store connection's login name.
    QString storeUserName() const;
    // The login name as the dialog shows it: without the login prefix, "SYSDBA" whole.
    static QString shownUserName(const QString &loginName);
    ServerFacts serverFacts() const;

    // "Save && Close". False when a club text does not fit its column: a box
    // named the field and its limit, and nothing was posted or saved.
    bool save(const PreferenceValues &values);
    // Cancel: the pending edit of the club row is dropped.
    void cancel();

    // "Test Connection" with the dialog's path, server and embedded choice.
    // The login prompt asks for the TCP/IP test and again for the store's own
    // connection. True when the store runs on the tested database.
    // Errors after the question are reported ("Connection Test Error") and
    // rethrown to the caller. Club texts that do not fit are refused first,
    // as by save(): the test commits the working transaction.
    bool testConnection(const PreferenceValues &values, data::LoginPrompt *login, VersionChecker &versions);

    // The dialog's own connection (of the test only).
    data::Connection &testConnectionObject() { return m_test; }

private:
    void openClubQuery();
    void connectTest(const PreferenceValues &values, data::LoginPrompt *login);
    void switchStore(const PreferenceValues &values, data::LoginPrompt *login, VersionChecker &versions);
    void call(const std::function<void()> &hook) const
    {
        if (hook)
            hook();
    }

    data::TdmLocalStore &m_store;
    Hooks m_hooks;
    data::Connection m_test;
};

// Formats a byte count as the dialog shows memory: thousands, grouped, " Kb".
QString formatKb(qint64 bytes);

} // namespace tivra::app
