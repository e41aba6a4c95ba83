/*
 * Checks a database's schema and brings it up to date on a second connection that logs in as the
 * owner, after the main connection has been dropped. run() resets the per-run state and opens that
 * connection. It then offers each step whose marker is missing or whose DBVERSION matches, in
 * order, and stops at the first refused or failed step. After the steps it may run the repair
 * script and pass on the repair's notes. offerStep, runScript and the catch in run each set
 * m_outcome, and run returns it once the owner connection is closed and released, whatever
 * happened.
 */
#include "data/schema/VersionCheck.h"

#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"
#include "data/schema/UpgradePrompter.h"

#include <QLoggingCategory>

namespace tivra::data {

// Every message of the check and of the repair notes goes to this category, so one logging rule
// turns them all on or off.
Q_LOGGING_CATEGORY(lcSchema, "tivra.schema")

namespace {

const char *const tableCountSql =
    "SELECT count(*) TABLECOUNT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='USERAUDIT'";
const char *const fieldCountSql =
    "SELECT count(*) FIELDCOUNT FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME='DBVERSION'";
const char *const versionSql = "SELECT DBVERSION FROM CUSTID WHERE ID=1";
// The SCHEMAREPAIR generator holds the repair level a database was last mended to; it is read with
// GEN_ID(..., 0) so reading never moves it.
const char *const repairSequenceSql =
    "SELECT count(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='SCHEMAREPAIR'";
const char *const repairLevelSql = "SELECT GEN_ID(SCHEMAREPAIR, 0) FROM RDB$DATABASE";
const char *const reworkTableSql =
    "SELECT count(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='SCHEMAREWORK'";
// A rework's own line first, then the competitions it left alone.
const char *const reworkNotesSql =
    "SELECT NOTE FROM SCHEMAREWORK WHERE LOGGED IS NULL ORDER BY RCDCREATE, REWORK, BATCHID NULLS FIRST";
// Marks every unlogged note at once, so a later check neither logs nor returns the same lines
// again.
const char *const reworkLoggedSql = "UPDATE SCHEMAREWORK SET LOGGED = 'Y' WHERE LOGGED IS NULL";

} // namespace

VersionCheck::VersionCheck(UpgradePrompter &prompter, QString ownerUser, QString ownerPassword)
    : m_prompter(prompter), m_ownerUser(std::move(ownerUser)), m_ownerPassword(std::move(ownerPassword))
{
}

VersionCheck::~VersionCheck() = default;

// For example, step 5 gives "Database Version 5".
QString VersionCheck::stepCaption(int step)
{
    return QStringLiteral("Database Version %1").arg(step);
}

QStringList VersionCheck::stepLines(int step)
{
    QString version;
    switch (step) {
    case 1: version = QStringLiteral("1"); break;
    case 2: version = QStringLiteral("2"); break;
    case 3: version = QStringLiteral("2A"); break;
    // Past step 3 the box names the version the step starts from. Step 7, for example, says
    // "Version 6".
    default: version = QString::number(step - 1); break;
    }
    return {QStringLiteral("The database you are connecting to is a Version %1 database.").arg(version),
            QStringLiteral("and requires updating."), QStringLiteral("Do you wish to continue?")};
}

int VersionCheck::versionBeforeStep(int step)
{
    // Step 3 runs on DBVERSION 1 and step 4 on 3. Every later step runs on the version one below
    // its number, so step 8 runs on 7.
    return step == 3 ? 1 : step - 1;
}

// Runs a single-value query in its own short transaction and returns column 0 as an int. No row or
// a NULL gives 0. It is also used to read DBVERSION and the repair level, not only counts.
int VersionCheck::readCount(const QString &sql)
{
    Transaction tx(*m_version);
    Statement st(tx, sql);
    const auto row = st.selectOne();
    int value = 0;
    if (row) {
        const Value v = row->value(0);
        value = v.isNull() ? 0 : v.toInt();
    }
    st.close();
    tx.commit();
    return value;
}

void VersionCheck::collectRepairNotes()
{
    // The repair is committed: a note that cannot be read costs the log its
    // lines, not the start.
    try {
        // Databases without the SCHEMAREWORK table have nothing to pass on.
        if (readCount(QString::fromLatin1(reworkTableSql)) == 0)
            return;
        Transaction tx(*m_version);
        Statement notes(tx, QString::fromLatin1(reworkNotesSql));
        for (notes.open(); !notes.eof(); notes.next())
            m_repairNotes << notes.row().value(0).toString();
        notes.close();
        if (!m_repairNotes.isEmpty())
            Statement(tx, QString::fromLatin1(reworkLoggedSql)).execute();
        tx.commit();
    } catch (const std::exception &e) {
        qCWarning(lcSchema).noquote() << "schema repair: its notes could not be read or marked as logged:" << e.what();
    }
    // Lines read before a failure are still logged, and they stay in repairNotes().
    for (const QString &note : std::as_const(m_repairNotes))
        qCInfo(lcSchema).noquote() << "schema repair:" << note;
}

VersionCheck::Outcome VersionCheck::run(Connection &main)
{
    // A VersionCheck may run more than once; each run starts from Done with empty lists, so
    // results never carry over.
    m_stepsRun.clear();
    m_repaired = false;
    m_repairNotes.clear();
    m_lastError.clear();
    m_outcome = Outcome::Done;

    // Stops after ten attempts even if the main connection still reports itself connected.
    for (int tries = 0; main.isConnected() && tries < 10; ++tries)
        main.disconnect();

    m_version = std::make_unique<Connection>();
    m_version->setProtocol(main.protocol());
    m_version->setDatabasePath(main.databasePath());
    m_version->setServer(main.server());
    m_version->setUserName(m_ownerUser);
    m_version->setPassword(m_ownerPassword);
    // The owner logs in without a role and with the main connection's protocol, server and
    // database path.
    m_version->setRole({});
    try {
        m_version->connect();
    } catch (const FbError &e) {
        m_lastError = e.message();
        qCWarning(lcSchema).noquote() << "version check: owner connection failed:" << e.message();
        // Released here, so the disconnect at the end of run is never reached on a null
        // connection.
        m_version.reset();
        // The two lines alone leave a club's administrator guessing: the
        // third says which login the server refused, and why.
        m_prompter.showConnectionFailure(
            {QStringLiteral("Version Check: Resource unload incomplete"), QStringLiteral("please try again"),
             QStringLiteral("The database owner login %1 could not connect: %2")
                 .arg(m_ownerUser, e.serverText().simplified())});
        return Outcome::ConnectionFailed;
    }

    try {
        bool go = true;
        // A missing USERAUDIT table leads to step 1; a missing DBVERSION column leads to step 2.
        if (readCount(QString::fromLatin1(tableCountSql)) == 0)
            go = offerStep(1);
        if (go && readCount(QString::fromLatin1(fieldCountSql)) == 0)
            go = offerStep(2);
        // DBVERSION is read again before every step, so a step that moves the version on lets the
        // next one match in the same run.
        for (int step = 3; go && step <= UpgradeStepCount; ++step) {
            if (readCount(QString::fromLatin1(versionSql)) == versionBeforeStep(step))
                go = offerStep(step);
        }
        // Notes of a repair stopped before it could pass them on come too.
        if (go && repairIfOutdated())
            collectRepairNotes();
    } catch (const std::exception &e) {
        // The version could not be read: treated like a failed step.
        m_lastError = QString::fromLocal8Bit(e.what());
        qCWarning(lcSchema).noquote() << "version check failed:" << m_lastError;
        m_prompter.showUpgradeError(QStringLiteral("Version update Error"),
                                    {QStringLiteral("The database has not been updated."),
                                     QStringLiteral("Please contact support for assistance.")});
        m_outcome = Outcome::Failed;
    }

    try {
        // A failed disconnect is only logged; the outcome already decided stands.
        m_version->disconnect();
    } catch (const std::exception &e) {
        qCWarning(lcSchema).noquote() << "version check: disconnect failed:" << e.what();
    }
    m_version.reset();
    return m_outcome;
}

bool VersionCheck::offerStep(int step)
{
    // A refusal ends the chain. The caller sees Refused, and no later step or repair is tried.
    if (!m_prompter.confirmStep(stepCaption(step), stepLines(step))) {
        m_outcome = Outcome::Refused;
        return false;
    }
    return runUpgradeScript(step);
}

bool VersionCheck::runUpgradeScript(int step)
{
    if (!runScript(upgradeStepScript(step), QStringLiteral("upgrade step %1").arg(step)))
        return false;
    // Only steps whose script committed are recorded.
    m_stepsRun.append(step);
    return true;
}

bool VersionCheck::repairIfOutdated()
{
    // Only a schema the steps brought to the current version is known well
    // enough to mend.
    if (readCount(QString::fromLatin1(versionSql)) != CurrentSchemaVersion)
        return true;
    // Repair runs when the generator is missing or below SchemaRepairLevel. For example, with
    // level 3, a stored 2 repairs and a stored 3 or higher skips.
    if (readCount(QString::fromLatin1(repairSequenceSql)) > 0
        && readCount(QString::fromLatin1(repairLevelSql)) >= SchemaRepairLevel)
        return true;
    qCInfo(lcSchema).noquote() << "version check: repairing the installed objects to level" << SchemaRepairLevel;
    if (!runScript(schemaRepairScript(), QStringLiteral("schema repair")))
        return false;
    m_repaired = true;
    return true;
}

bool VersionCheck::runScript(const QString &script, const QString &what)
{
    std::unique_ptr<Transaction> tx;
    try {
        // A failed earlier script may have left the owner connection closed, so it is reopened
        // before the next script.
        if (!m_version->isConnected())
            m_version->connect();
        tx = std::make_unique<Transaction>(*m_version);
        tx->start();
        runSchemaScript(*tx, script);
        // The commit happens only if the transaction is still active once the script has run.
        if (tx->isActive())
            tx->commit();
        return true;
    } catch (const std::exception &e) {
        m_lastError = QString::fromLocal8Bit(e.what());
        qCWarning(lcSchema).noquote() << what << "failed:" << m_lastError;
        // Rollback errors are swallowed so the original engine message stays in m_lastError and
        // reaches the box.
        try {
            if (tx && tx->isActive())
                tx->rollback();
        } catch (...) {
        }
        m_prompter.showUpgradeError(QStringLiteral("Version update Error"),
                                    {QStringLiteral("The database has not been updated."),
                                     QStringLiteral("Please contact support for assistance.")});
        m_outcome = Outcome::Failed;
        return false;
    }
}

} // namespace tivra::data
