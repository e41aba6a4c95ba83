/*
 * Builds a database schema, or brings it up to date, by running the scripts the program carries,
 * each in a transaction of its own. That transaction is committed if it is still active after the
 * script. applySchema runs the base schema, then the steps in order, then the repair script.
 * createNewDatabase creates the file, applies all of them, calls RESETDATABASE, and drops the file
 * again on any failure.
 */
#include "data/schema/SchemaSetup.h"

#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/ScriptRunner.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaScripts.h"

#include <QFileInfo>

namespace tivra::data {

void runSchemaScript(Transaction &transaction, const QString &script)
{
    ScriptRunner runner(transaction);
    runner.run(script);
}

namespace {

void runCommitted(Connection &connection, const QString &script)
{
    Transaction tx(connection);
    runSchemaScript(tx, script);
    // The script may have committed the transaction itself, so it is committed here only while it
    // is still open.
    if (tx.isActive())
        tx.commit();
}

} // namespace

void repairSchema(Connection &connection)
{
    runCommitted(connection, schemaRepairScript());
}

void applySchema(Connection &connection, int lastStep, SchemaRepair repair)
{
    runCommitted(connection, baseSchemaScript());
    // Steps run in ascending order, each committed before the next starts; a lastStep below 1 runs
    // the base schema alone.
    for (int step = 1; step <= lastStep; ++step)
        runCommitted(connection, upgradeStepScript(step));
    // The repair script targets the current version, so it runs only after every step.
    if (lastStep >= UpgradeStepCount && repair == SchemaRepair::AfterLastStep)
        repairSchema(connection);
}

void createNewDatabase(const NewDatabaseSpec &spec)
{
    // The existence check is made only for the embedded engine, where the path is a local file.
    if (spec.server.isEmpty() && QFileInfo::exists(spec.path))
        throw NewDatabaseExists();

    Connection connection;
    connection.setProtocol(spec.server.isEmpty() ? Connection::Protocol::Local : Connection::Protocol::TcpIp);
    connection.setServer(spec.server);
    connection.setDatabasePath(spec.path);
    connection.setUserName(spec.user);
    connection.setPassword(spec.password);
    connection.createDatabase(8192);
    try {
        applySchema(connection, UpgradeStepCount);
        Transaction tx(connection);
        Statement reset(tx, QStringLiteral("EXECUTE PROCEDURE RESETDATABASE(:NEWCUSTID)"));
        reset.setParam(QStringLiteral("NEWCUSTID"), spec.clubId);
        reset.execute();
        tx.commit();
    } catch (...) {
        // Dropping the file is best effort: its own failure is swallowed so that the first error
        // is the one rethrown.
        try {
            connection.dropDatabase();
        } catch (...) {
        }
        throw;
    }
    connection.disconnect();
}

} // namespace tivra::data
