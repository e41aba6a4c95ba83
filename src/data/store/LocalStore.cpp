/*
 * Holds the program's main database connection and its four transactions, and sets up the grids
 * that read through them. Competitions lead their events, which lead the players of a group;
 * competitions also lead the expansion-rate list. Nine chart queries sit alongside. The
 * constructor configures everything in a fixed order, and each connect then re-applies read-only
 * mode from the role the server actually granted. The remaining methods open and close the
 * datasets, read club settings and letter counts, and handle user details and password changes
 * through a security service that logs in with the main connection's credentials.
 */
#include "data/store/LocalStore.h"

#include "data/store/DatabaseFileLock.h"
#include "data/store/StoreSql.h"

#include <QSysInfo>

#include <cmath>

namespace tivra::data {

namespace {

// Set through setDmLocalStore; the destructor clears it only if it still points at the store being
// destroyed.
TdmLocalStore *g_store = nullptr;

const QString kHHMM = QStringLiteral("HH:MM");
const QString kChartDate = QStringLiteral("dd.mm.yy");
constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;

// A width of -1 or a null format leaves the dataset's own setting as it is.
struct ColumnSpec
{
    const char *name;
    const char *title;
    int width = -1;
    const char *format = nullptr;
    bool right = false;
};

// Shows the listed columns, in this order, with their titles, widths,
// formats and alignment; hides all others.
void showColumns(Dataset &ds, std::initializer_list<ColumnSpec> columns)
{
    QStringList order;
    for (const ColumnSpec &c : columns) {
        const QString name = QString::fromLatin1(c.name);
        order.append(name);
        ds.setColumnTitle(name, QString::fromLatin1(c.title));
        if (c.width >= 0)
            ds.setColumnWidth(name, c.width);
        if (c.format)
            ds.setColumnFormat(name, QString::fromLatin1(c.format));
        if (c.right)
            ds.setColumnAlignment(name, kRight);
    }
    ds.setColumnOrder(order, true);
}

} // namespace

TdmLocalStore *dmLocalStore() { return g_store; }
void setDmLocalStore(TdmLocalStore *store) { g_store = store; }

TdmLocalStore::TdmLocalStore(StoreEnvironment &environment, QObject *parent)
    : QObject(parent),
      IB_TransactionDefault(IB_Connection1.defaultTransaction()),
      IB_TransactionEquipment(IB_Connection1, Transaction::Isolation::ReadCommitted),
      IB_TransactionReport(IB_Connection1, Transaction::Isolation::Concurrency, true),
      IB_TransactionUserManagement(IB_Connection1, Transaction::Isolation::Concurrency),
      IB_CGapEmailCount(IB_TransactionEquipment, storesql::gapEmailCountSql),
      IB_CLSEmailCount(IB_TransactionEquipment, storesql::lsEmailCountSql),
      IB_Cursor1(IB_TransactionEquipment),
      IB_Query1(IB_Connection1.defaultTransaction()),
      IB_CUserAudit(IB_TransactionUserManagement, storesql::userAuditSql),
      IB_CUserUpdate(IB_TransactionUserManagement),
      m_env(environment)
{
    setObjectName(QStringLiteral("dmLocalStore"));
    // The designed read-only flag of each transaction; ApplyRoleMode restores these whenever the
    // granted role is not the read-only one.
    m_designReadOnly.insert(&IB_TransactionDefault, false);
    m_designReadOnly.insert(&IB_TransactionEquipment, false);
    m_designReadOnly.insert(&IB_TransactionReport, true);
    m_designReadOnly.insert(&IB_TransactionUserManagement, false);

    setUpConnection();
    setUpEquipment();
    setUpMaintEvents();
    setUpPlayingGroup();
    setUpExpansionRate();
    setUpChartQueries();
    setUpHints();
    setUpSecurityService();

    // Only the four grids and the nine chart queries report errors through the environment.
    const auto errors = [this](const FbError &e) { m_env.handleError(e); };
    for (Dataset *ds : {&IB_QEquipment, &IB_QMaintEvents, &IB_QPlayingGroup, &IB_QExpansionRate})
        ds->setErrorHandler(errors);
    for (int n = 1; n <= 9; ++n)
        IBOQuery(n).setErrorHandler(errors);
}

TdmLocalStore::~TdmLocalStore()
{
    if (g_store == this)
        g_store = nullptr;
    DataModuleDestroy();
}

// Chart queries are numbered 1 to 9, so IBOQuery(0) or IBOQuery(10) throws an FbError naming the
// index.
Dataset &TdmLocalStore::IBOQuery(int n)
{
    Dataset *all[] = {&IBOQuery1, &IBOQuery2, &IBOQuery3, &IBOQuery4, &IBOQuery5,
                      &IBOQuery6, &IBOQuery7, &IBOQuery8, &IBOQuery9};
    if (n < 1 || n > 9)
        throw FbError(QStringLiteral("List index out of bounds (%1)").arg(n));
    return *all[n - 1];
}

// ---------------------------------------------------------------- set-up

void TdmLocalStore::setUpConnection()
{
    IB_Connection1.setUserName(QStringLiteral("vexocreator"));
    IB_Connection1.setProtocol(Connection::Protocol::TcpIp);
    // The hook only warns about a locked local file; the connect goes ahead either way.
    IB_Connection1.setBeforeConnect([this](Connection &c) { IB_Connection1BeforeConnect(c); });
    // Whoever reconnects (start-up, the preferences' connection test, a
    // restore), the read-only mode follows the role then in effect.
    IB_Connection1.setAfterConnect([this](Connection &) { ApplyRoleMode(); });
}

void TdmLocalStore::setUpEquipment()
{
    Dataset &q = IB_QEquipment;
    q.setObjectName(QStringLiteral("IB_QEquipment"));
    q.setTransaction(&IB_TransactionEquipment);
    // Edits go back to POPIMPORTBATCH through the update SQL; competitions can be neither added
    // nor deleted here.
    q.setSql(storesql::equipmentSql);
    q.setKeyColumns({QStringLiteral("ID")});
    q.setUpdateSql(storesql::equipmentUpdateSql);
    q.setUpdateTable(QStringLiteral("POPIMPORTBATCH"));
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    // Each competition's counts of rounds and letters are worked out as its
    // row is read, and a club's register holds years of competitions: only
    // what the grid shows is read at start-up, the rest as it scrolls.
    q.setFetchBatch(100);
    // Competitions of one date stand latest first in either direction, not
    // wherever the engine happens to have stored them.
    q.addOrderingItem(QStringLiteral("FIELDDATE"), QStringLiteral("FIELDDATE, ID DESC"),
                      QStringLiteral("FIELDDATE DESC, ID DESC"), QStringLiteral("FIELDDATE"));
    // Newest dates come first by default.
    q.setOrdering(QStringLiteral("FIELDDATE"), Qt::DescendingOrder);
    q.setBooleanColumn(QStringLiteral("STROKE"));
    q.setColumnTitle(QStringLiteral("ID"), QStringLiteral("Batch"));
    q.setColumnWidth(QStringLiteral("ID"), 84);
    showColumns(q, {{"FIELDDATE", "Date", 68},
                    {"FIELDDAY", "Day", 32},
                    {"DESCRIPTION", "Description"},
                    {"LETTERCOUNT", "GAP", 30},
                    {"LSLETTERCOUNT", "LS", 30}});
    q.setPrepareHook([this](Dataset &ds) { IB_QEquipmentPrepareSQL(ds); });
    q.setAfterScroll([this](Dataset &ds) { IB_QEquipmentAfterScroll(ds); });
}

void TdmLocalStore::setUpMaintEvents()
{
    Dataset &q = IB_QMaintEvents;
    q.setObjectName(QStringLiteral("IB_QMaintEvents"));
    q.setTransaction(&IB_TransactionEquipment);
    q.setSql(storesql::maintEventsSql());
    q.setKeyColumns({QStringLiteral("ID")});
    q.setUpdateTable(QStringLiteral("POPPROCESSED"));
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    q.setMaster(&IB_QEquipment);
    // Events follow the current competition: their BATCHID must equal its ID.
    q.addMasterLink(QStringLiteral("BATCHID"), QStringLiteral("ID"));
    q.addOrderingItem(QStringLiteral("TEEBLOCK, GROUPSTART"), QStringLiteral("TEEBLOCK, GROUPSTART"));
    q.setOrdering(QStringLiteral("TEEBLOCK, GROUPSTART"), Qt::AscendingOrder);
    // These are worked out or come from import. Of the shown columns, only COMMENTS, ADJGROUPGAP
    // and ADDNOTES stay editable.
    for (const char *c : {"GROUPGAP", "GROUPROUND", "ADJUSTEDROUND", "GROUPTEE", "GROUPSTART", "GROUPFINISH", "ID",
                          "ISSUE", "BATCHID"})
        q.setColumnReadOnly(QString::fromLatin1(c), true);
    showColumns(q, {{"GROUPTEE", "Group Tee", 168},
                    {"COMMENTS", "Comments", 178},
                    {"GROUPSTART", "Group Start", 70, nullptr, true},
                    {"GROUPFINISH", "Group Finish", 70, nullptr, true},
                    {"GROUPROUND", "Group Round", 70, "HH:MM", true},
                    {"ADJUSTEDROUND", "Adjusted", 61, "HH:MM", true},
                    {"GROUPGAP", "GAP", 37, nullptr, true},
                    {"ADJGROUPGAP", "Adj Gap", 46},
                    {"ADDNOTES", "Letter Comments"}});
    q.setPrepareHook([this](Dataset &ds) { IB_QMaintEventsPrepareSQL(ds); });
    q.setAfterScroll([this](Dataset &ds) { IB_QMaintEventsAfterScroll(ds); });
}

void TdmLocalStore::setUpPlayingGroup()
{
    Dataset &q = IB_QPlayingGroup;
    q.setObjectName(QStringLiteral("IB_QPlayingGroup"));
    q.setTransaction(&IB_TransactionEquipment);
    q.setSql(storesql::playingGroupSql);
    q.setMaster(&IB_QMaintEvents);
    // Players are fetched for the current event's batch, start and tee through parameters of the
    // same names.
    for (const char *p : {"BATCHID", "GROUPSTART", "GROUPTEE"})
        q.addMasterParamLink(QString::fromLatin1(p), QString::fromLatin1(p));
    q.addOrderingItem(QStringLiteral("I.TEETIME, IGNORE, I.FINISHTIME"),
                      QStringLiteral("I.TEETIME, IGNORE, I.FINISHTIME"));
    q.setOrdering(QStringLiteral("I.TEETIME, IGNORE, I.FINISHTIME"), Qt::AscendingOrder);
    q.setInsertAllowed(false);
    q.setDeleteAllowed(false);
    showColumns(q, {{"PLAYER", "Player", 152},
                    {"TEETIME", "Tee Time"},
                    {"FINISHTIME", "Finsh Time"},
                    {"EMAIL", "Email", 219},
                    {"MEMBERNO", "Member No"}});
}

// If either factor is NULL the cell stays empty. EXPAND 3 and EXPANSION 4, for example, give 12.
QVariant TdmLocalStore::calcExpand(const DatasetRow &row)
{
    const QVariant expand = row.value(QStringLiteral("EXPAND"));
    const QVariant expansion = row.value(QStringLiteral("EXPANSION"));
    if (expand.isNull() || expansion.isNull())
        return QVariant();
    return expand.toInt() * expansion.toInt();
}

// For example, EXPAND 3 and RATE 0.333 give 0.999, then 99.9 after times 100, which rounds to 100,
// giving 1.00.
QVariant TdmLocalStore::calcRate(const DatasetRow &row)
{
    const QVariant expand = row.value(QStringLiteral("EXPAND"));
    const QVariant rate = row.value(QStringLiteral("RATE"));
    if (expand.isNull() || rate.isNull())
        return QVariant();
    // NUMERIC(3,2): two decimals.
    return std::round(expand.toInt() * rate.toDouble() * 100.0) / 100.0;
}

void TdmLocalStore::setUpExpansionRate()
{
    Dataset &q = IB_QExpansionRate;
    q.setObjectName(QStringLiteral("IB_QExpansionRate"));
    q.setTransaction(&IB_TransactionEquipment);
    q.setSql(storesql::expansionRateSql);
    q.setReadOnly(true);
    q.setMaster(&IB_QEquipment);
    q.addMasterLink(QStringLiteral("TB.BATCHID"), QStringLiteral("ID"));
    q.addCalculatedColumn(QStringLiteral("CALCEXPAND"), &TdmLocalStore::calcExpand);
    q.addCalculatedColumn(QStringLiteral("CALCRATE"), &TdmLocalStore::calcRate);
    q.setColumnFormat(QStringLiteral("CALCRATE"), QStringLiteral("0.00"));
    showColumns(q, {{"GROUPTEE", "Group Tee"},
                    {"FIRSTTEETIME", "Tee", 53, nullptr, true},
                    {"ADJUSTEDROUND1", "Round", 54, "HH:MM"},
                    {"LASTTEETIME", "Tee", 53, nullptr, true},
                    {"ADJUSTEDROUND2", "Round", 54, "HH:MM"},
                    {"TEECOUNT", "Tiers", 40},
                    {"PCOUNT", "Field", 40},
                    {"CALCEXPAND", "Expansion", 64},
                    {"CALCRATE", "Rate", 38}});
}

void TdmLocalStore::setUpChartQueries()
{
    // Query n shows tee block teeBlocks[n-1]. Query 5 takes the average branch instead, so the 0
    // in its slot is never used.
    const int teeBlocks[] = {1, 2, 3, 4, 0, 5, 6, 7, 8};
    for (int n = 1; n <= 9; ++n) {
        Dataset &q = IBOQuery(n);
        q.setObjectName(QStringLiteral("IBOQuery%1").arg(n));
        q.setTransaction(&IB_TransactionEquipment);
        q.setReadOnly(true);
        if (n == 5) {
            q.setSql(storesql::chartAverageSql);
            q.setKeyColumns({QStringLiteral("BATCHID")});
        } else {
            q.setSql(storesql::chartRateSqlTemplate.arg(teeBlocks[n - 1]));
            q.setKeyColumns({QStringLiteral("ID")});
        }
        q.setColumnFormat(QStringLiteral("FIELDDATE"), kChartDate);
        q.setParam(QStringLiteral("FIELDDAY"), QString());
    }
}

void TdmLocalStore::setUpHints()
{
    IB_QEquipment.setColumnHints({
        QStringLiteral("FIELDDATE=Event Date\r\namber cells=stroke round"),
        QStringLiteral("FIELDDAY=Event Day\r\namber cells=stroke round"),
        QStringLiteral("DESCRIPTION=Event Description:\r\nblue bar=gap statistics processed\r\nred bar=emails "
                       "processed\r\ngreen bar=competition ignored\r\norange bar=notes present\r\namber "
                       "cells=stroke round"),
        QStringLiteral("LETTERCOUNT=No of GAP letters for event\r\namber cells=stroke round"),
        QStringLiteral("LSLETTERCOUNT=No of Late Swipe letters sent for event\r\namber cells=stroke round"),
    });
    IB_QPlayingGroup.setColumnHints({
        QStringLiteral("EMAIL=Email Address: red bar=email blocked\r\ngreen bar=player ignored"),
    });
    IB_QMaintEvents.setColumnHints({
        QStringLiteral("COMMENTS=Comments:\r\nblue bar=Late Swipe\r\ngreen bar=additional notes\r\nred/green/blue/"
                       "yellow bar=teeblock separations"),
        QStringLiteral("GROUPSTART=Group Start:\r\norange band=issue presenting"),
        QStringLiteral("GROUPFINISH=Group Finish:\r\norange band=issue presenting"),
        QStringLiteral("GROUPROUND=Group Round:\r\norange band=issue presenting"),
        QStringLiteral("ADJUSTEDROUND=Adjusted Round:\r\norange band=issue presenting"),
        QStringLiteral("GROUPGAP=Group Gap:\r\norange band=issue presenting"),
        QStringLiteral("ADJGROUPGAP=Adjusted Group Gap:\r\narbitrary adjustment for letters"),
        QStringLiteral("ADDNOTES=Letter Notes:\r\nprinted in the broadcast letters"),
    });
}

void TdmLocalStore::setUpSecurityService()
{
    IBOSecurityService1.setConnectTimeout(15);
}

// ---------------------------------------------------------------- connection

void TdmLocalStore::IB_Connection1BeforeConnect(Connection &connection)
{
    // Only a locally opened file can be tested for a lock; a connection over the network skips the
    // check.
    if (connection.protocol() != Connection::Protocol::Local)
        return;
    if (!databaseFileFree(connection.databasePath()))
        m_env.showMessage(QStringLiteral("locked"));
}

// Does nothing when already connected, so it can be called again freely.
void TdmLocalStore::ConnectMain()
{
    if (!IB_Connection1.isConnected())
        IB_Connection1.connect();
}

// Gives up after ten attempts even if the connection still reports itself connected.
void TdmLocalStore::DisconnectMain()
{
    for (int i = 0; i < 10 && IB_Connection1.isConnected(); ++i)
        IB_Connection1.disconnect();
}

void TdmLocalStore::ApplyRoleMode()
{
    // The role the server actually granted, not the one asked for: a user
    // without the grant works without a role.
    QString role;
    {
        Transaction probe(IB_Connection1, Transaction::Isolation::ReadCommitted, true);
        Statement st(probe, QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE"));
        if (const auto row = st.selectOne())
            role = row->value(0).toString().trimmed().toUpper();
        probe.commit();
    }
    m_currentRole = role;
    m_readOnlyMode = role.compare(readOnlyRole(), Qt::CaseInsensitive) == 0;
    for (Transaction *t : IB_Connection1.transactions()) {
        // User management stays writable in every mode, because AlterUser's audit statement runs
        // on it.
        if (t == &IB_TransactionUserManagement) {
            t->setReadOnly(false);
            continue;
        }
        // A transaction not in the map keeps whatever flag it has outside read-only mode.
        const auto design = m_designReadOnly.constFind(t);
        if (m_readOnlyMode)
            t->setReadOnly(true);
        else if (design != m_designReadOnly.constEnd())
            t->setReadOnly(design.value());
    }
}

ClubSettings TdmLocalStore::ReadClubSettings()
{
    ClubSettings club;
    IB_Cursor1.setSql(storesql::clubSettingsSql);
    IB_Cursor1.open();
    // Only the first row is read; an empty table gives a default-constructed ClubSettings.
    if (!IB_Cursor1.eof()) {
        const Row &r = IB_Cursor1.row();
        club.customerId = r.integer(QStringLiteral("CUSTID"));
        club.teeStarts = r.integer(QStringLiteral("TEESTARTS"));
        club.simulatedTeeBlocks = r.text(QStringLiteral("SIMULATEDTEEBLOCKS"));
        club.reportTitle = r.text(QStringLiteral("REPORTTITLE"));
    }
    IB_Cursor1.close();
    return club;
}

void TdmLocalStore::OpenDatasets()
{
    // Masters open before their details, so each detail's link has a current master row to follow.
    IB_QEquipment.open();
    IB_QMaintEvents.open();
    IB_QPlayingGroup.open();
    IB_QExpansionRate.open();
}

void TdmLocalStore::CloseDatasets()
{
    // Details close before the competitions they follow; the chart queries close last.
    IB_QPlayingGroup.close();
    IB_QExpansionRate.close();
    IB_QMaintEvents.close();
    IB_QEquipment.close();
    for (int n = 1; n <= 9; ++n)
        IBOQuery(n).close();
}

void TdmLocalStore::DataModuleDestroy()
{
    try {
        DisconnectMain();
    } catch (...) {
        // The program is ending; a failing detach has nothing left to tell.
    }
}

// ---------------------------------------------------------------- letter counts

namespace {

// Returns the LETTERCOUNT column of the first row, or 0 when the query returns nothing.
int readCount(Statement &st)
{
    int n = 0;
    st.open();
    if (!st.eof())
        n = st.row().integer(QStringLiteral("LETTERCOUNT"));
    st.close();
    return n;
}

} // namespace

int TdmLocalStore::GapEmailCount() { return readCount(IB_CGapEmailCount); }
int TdmLocalStore::LSEmailCount() { return readCount(IB_CLSEmailCount); }

// ---------------------------------------------------------------- hooks

void TdmLocalStore::IB_QEquipmentPrepareSQL(Dataset &dataset)
{
    // Filters are rebuilt on every prepare, so a cleared day filter does not linger from the last
    // one.
    dataset.clearWhereItems();
    const QString day = m_env.dayFilter();
    // Cast: a value longer than the column finds nothing instead of failing.
    if (!day.isEmpty())
        dataset.addWhereItem(QStringLiteral("FIELDDAY=CAST(:DAYFILTER AS VARCHAR(50))"),
                             {{QStringLiteral("DAYFILTER"), day}});
}

void TdmLocalStore::IB_QMaintEventsPrepareSQL(Dataset &dataset)
{
    dataset.clearWhereItems();
    // The condition judges by the club's limits, so it can keep a row whose shown ISSUE, judged by
    // the competition's own limits, is 0 or above.
    if (m_env.issuesOnly())
        dataset.addWhereItem(groupvalues::issuesOnlyCondition());
}

void TdmLocalStore::IB_QEquipmentAfterScroll(Dataset &)
{
    // Scrolls that happen before a main window is attached do nothing further.
    if (m_mainWindow)
        m_mainWindow->EventScroll();
}

void TdmLocalStore::IB_QMaintEventsAfterScroll(Dataset &)
{
    if (m_mainWindow)
        m_mainWindow->RefreshTeeBlock();
}

// ---------------------------------------------------------------- logon details

QString TdmLocalStore::GetComputerNetName()
{
    const QString name = QSysInfo::machineHostName();
    // Host names longer than 256 characters are cut to their first 256.
    return name.left(256);
}

namespace {

void setUpService(SecurityService &service, const Connection &c)
{
    // Deactivates first so the new settings apply to an inactive service. The login copied is the
    // main connection's, so the service acts as the current user.
    service.deactivate();
    service.setProtocol(c.protocol() == Connection::Protocol::Local ? ServiceProtocol::Local
                                                                    : ServiceProtocol::TcpIp);
    service.setServerName(c.server());
    service.setUserName(c.userName());
    service.setPassword(c.password());
}

} // namespace

UserInfo TdmLocalStore::GetUserInfo(const QString &gUserName)
{
    UserInfo info;
    setUpService(IBOSecurityService1, IB_Connection1);
    IBOSecurityService1.activate();
    try {
        // The name is upper-cased before lookup; an unknown user leaves all three names empty.
        if (const auto user = IBOSecurityService1.displayUser(gUserName.toUpper())) {
            info.firstName = user->firstName;
            info.middleName = user->middleName;
            info.lastName = user->lastName;
        }
    } catch (...) {
        // The service is deactivated on the failure path too, before the error goes on to the
        // caller.
        IBOSecurityService1.deactivate();
        throw;
    }
    IBOSecurityService1.deactivate();
    return info;
}

void TdmLocalStore::AlterUser(const QString &gUserName, const QString &gPassword, const QString &,
                              const QString &gFirstName, const QString &gMiddleName, const QString &gLastName)
{
    try {
        setUpService(IBOSecurityService1, IB_Connection1);
        SecurityUserChange change;
        change.userName = gUserName;
        change.password = gPassword;
        change.firstName = gFirstName;
        change.middleName = gMiddleName;
        change.lastName = gLastName;
        IBOSecurityService1.activate();
        try {
            IBOSecurityService1.modifyUser(change);
        } catch (...) {
            IBOSecurityService1.deactivate();
            throw;
        }
        IBOSecurityService1.deactivate();

        // The names are changed even then. An empty password, or the one already in use, is not
        // audited and gets the "not Changed" box.
        const bool changed = !gPassword.isEmpty() && gPassword != IB_Connection1.password();
        if (changed) {
            IB_CUserAudit.setSql(storesql::userAuditSql);
            IB_CUserAudit.setParam(QStringLiteral("USER_NAME"), gUserName);
            IB_CUserAudit.execute();
        }
        // The commit runs whether or not an audit row was written, ending the user-management
        // transaction either way.
        IB_TransactionUserManagement.commit();

        if (changed) {
            // Later reconnections of this run log in with the password now in force.
            IB_Connection1.setPassword(gPassword);
            m_env.ownPasswordChanged();
            m_env.confirmationBox(QStringLiteral("Password Changed"),
                                  {QStringLiteral("Your system password has now been changed"),
                                   QStringLiteral("and will be current from the next time you logon."),
                                   QStringLiteral("Please exit the application now and restart"),
                                   QStringLiteral("for your new password to take effect.")});
        } else {
            m_env.confirmationBox(QStringLiteral("Password not Changed"),
                                  {QStringLiteral("Your system password has NOT been changed"),
                                   QStringLiteral("Audit update not achieved.")});
        }
    } catch (...) {
        try {
            if (IB_TransactionUserManagement.isActive())
                IB_TransactionUserManagement.rollback();
        } catch (...) {
        }
        QString message;
        try {
            // The error is rethrown inside the handler only to learn its type, so the report
            // carries the engine text where there is one.
            throw;
        } catch (const FbError &e) {
            message = e.message();
        } catch (const std::exception &e) {
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
            message = QStringLiteral("Unknown error");
        }
        m_env.reportFailure(message);
        // The box is shown only when crash reports are not shown, so the user never sees two
        // notices for one failure.
        if (!m_env.crashReportsShown())
            m_env.confirmationBox(QStringLiteral("Action Failed"),
                                  {QStringLiteral("This action has failed."),
                                   QStringLiteral("A report of this failure has been sent to"),
                                   m_env.supportName() + QStringLiteral(" for response.")});
    }
}

} // namespace tivra::data
