#pragma once
// The data store: the program's one database connection with its
// transactions, the shared datasets behind the main window's grids and its
// expansion chart, the scratch statements every window uses for single
// writes, the letter counts, and the logged-in user's own logon details.
// Created first and destroyed last; it never depends on a window.
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tivra::data {

// What the store needs from the program around it: the filter values the
// main window sets, its boxes, the error handler and the crash reporter.
class StoreEnvironment
{
public:
    virtual ~StoreEnvironment() = default;
    // Week-day abbreviation ("Sun") the register is restricted to; empty: all.
    virtual QString dayFilter() const = 0;
    // Only groups presenting an issue.
    virtual bool issuesOnly() const = 0;
    // The standard message box (application title, one OK button).
    virtual void showMessage(const QString &text) = 0;
    // The shared message dialog with one "OK" button, confirmation type.
    virtual void confirmationBox(const QString &caption, const QStringList &lines) = 0;
    // A database error raised by a dataset for a view.
    virtual void handleError(const FbError &error) = 0;
    // Hands a failure to the crash reporter.
    virtual void reportFailure(const QString &message) = 0;
    // Whether the crash reporter shows its reports to the user.
    virtual bool crashReportsShown() const = 0;
    // Who answers failure reports ("... for response.").
    virtual QString supportName() const = 0;
    // The user's own password was changed in this run.
    virtual void ownPasswordChanged() = 0;
};

// The calls out to the main window; it registers itself once it exists.
class StoreMainWindow
{
public:
    virtual ~StoreMainWindow() = default;
    // The current competition changed.
    virtual void EventScroll() = 0;
    // The current group changed: open tee block charts follow it.
    virtual void RefreshTeeBlock() = 0;
};

// The club settings row (CUSTID, ID = 1) as start-up reads it.
struct ClubSettings
{
    int customerId = 0;
    int teeStarts = 0;
    QString simulatedTeeBlocks;
    QString reportTitle;
};

// A user's names as the security database holds them.
struct UserInfo
{
    QString firstName;
    QString middleName; // the user's e-mail address
    QString lastName;
    QString group;      // always empty
};

class TdmLocalStore : public QObject
{
    Q_OBJECT

public:
    // Roles offered by the login dialog.
    static QStringList loginRoles() { return {"OPERATOR", "SUPERVISOR", "RDB$ADMIN"}; }
    static QString readOnlyRole() { return QStringLiteral("MANAGER"); }

    explicit TdmLocalStore(StoreEnvironment &environment, QObject *parent = nullptr);
    // Closes the connection (DataModuleDestroy).
    ~TdmLocalStore() override;

    StoreEnvironment &environment() const { return m_env; }
    void setMainWindow(StoreMainWindow *window) { m_mainWindow = window; }
    StoreMainWindow *mainWindow() const { return m_mainWindow; }

    // ---- connection and transactions ----
    Connection IB_Connection1;
    // The connection's default transaction (concurrency): the imports and
    // IB_Query1 run in it.
    Transaction &IB_TransactionDefault;
    // Read committed; the shared datasets, IB_Cursor1, the letter counts and
    // the chart queries. Writers commit it after each change.
    Transaction IB_TransactionEquipment;
    // Concurrency, read-only: the report forms.
    Transaction IB_TransactionReport;
    // Concurrency: user administration; the only one left writable for "MANAGER".
    Transaction IB_TransactionUserManagement;

    // ---- shared datasets ----
    Dataset IB_QEquipment;     // competitions (POPIMPORTBATCH), newest first
    Dataset IB_QMaintEvents;   // playing groups of the current competition
    Dataset IB_QPlayingGroup;  // players of the current group
    Dataset IB_QExpansionRate; // tee blocks of the current competition
    // Expansion chart: rates of tee block 1..4 (IBOQuery1..4) and 5..8
    // (IBOQuery6..9), IBOQuery5 the average per competition; parameter FIELDDAY.
    Dataset IBOQuery1, IBOQuery2, IBOQuery3, IBOQuery4, IBOQuery5, IBOQuery6, IBOQuery7, IBOQuery8, IBOQuery9;
    // 1..9 -> IBOQuery1..IBOQuery9.
    Dataset &IBOQuery(int n);

    // ---- statements ----
    Statement IB_CGapEmailCount; // unsent gap letters that can be e-mailed
    Statement IB_CLSEmailCount;  // unsent late-swipe letters that can be e-mailed
    // Scratch statement on IB_TransactionEquipment: replace its SQL, set its
    // parameters, execute or read it.
    Statement IB_Cursor1;
    // Scratch query in the default transaction.
    Statement IB_Query1;
    Statement IB_CUserAudit;  // USERAUDIT row of a password change
    Statement IB_CUserUpdate; // scratch statement of user administration
    SecurityService IBOSecurityService1;

    // ---- start-up and reconnection ----
    // The lock test of an embedded database file; bound to the connection.
    void IB_Connection1BeforeConnect(Connection &connection);
    // Connects when not connected. Each connection of IB_Connection1, made
    // here or anywhere else, applies the read-only mode of the role in effect.
    void ConnectMain();
    // Disconnects, repeating while the connection reports itself connected.
    void DisconnectMain();
    // Read-only mode: every transaction of the connection is made read-only
    // when the role in effect is "MANAGER", except the user-management one.
    // Runs after every connect of IB_Connection1.
    void ApplyRoleMode();
    bool readOnlyMode() const { return m_readOnlyMode; }
    // The role the server granted (CURRENT_ROLE), upper case.
    const QString &currentRole() const { return m_currentRole; }
    ClubSettings ReadClubSettings();
    // Opens IB_QEquipment, IB_QMaintEvents, IB_QPlayingGroup, IB_QExpansionRate.
    void OpenDatasets();
    void CloseDatasets();
    // Closes the connection (repeatedly, while it reports itself connected).
    void DataModuleDestroy();

    // ---- letter counts ----
    int GapEmailCount();
    int LSEmailCount();

    // ---- hooks of the shared datasets ----
    void IB_QEquipmentPrepareSQL(Dataset &dataset);
    void IB_QMaintEventsPrepareSQL(Dataset &dataset);
    void IB_QEquipmentAfterScroll(Dataset &dataset);
    void IB_QMaintEventsAfterScroll(Dataset &dataset);
    // CALCEXPAND and CALCRATE of one row of IB_QExpansionRate.
    static QVariant calcExpand(const DatasetRow &row);
    static QVariant calcRate(const DatasetRow &row);

    // ---- logon details ----
    // The computer's network name, empty when it cannot be found.
    static QString GetComputerNetName();
    // The names the security database holds for a user; errors reach the caller.
    UserInfo GetUserInfo(const QString &gUserName);
    // Changes the logged-in user's own names, e-mail (middle name) and
    // password and records a real password change. Reports its own errors.
    void AlterUser(const QString &gUserName, const QString &gPassword, const QString &gGroup,
                   const QString &gFirstName, const QString &gMiddleName, const QString &gLastName);

private:
    void setUpConnection();
    void setUpEquipment();
    void setUpMaintEvents();
    void setUpPlayingGroup();
    void setUpExpansionRate();
    void setUpChartQueries();
    void setUpHints();
    void setUpSecurityService();

    StoreEnvironment &m_env;
    StoreMainWindow *m_mainWindow = nullptr;
    bool m_readOnlyMode = false;
    QString m_currentRole;
    QHash<const Transaction *, bool> m_designReadOnly;
};

// The store of the run; nullptr before start-up made it.
TdmLocalStore *dmLocalStore();
void setDmLocalStore(TdmLocalStore *store);

} // namespace tivra::data
