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

void applySchema(Connection &connection, int lastStep)
{
    {
        Transaction tx(connection);
        runSchemaScript(tx, baseSchemaScript());
        if (tx.isActive())
            tx.commit();
    }
    for (int step = 1; step <= lastStep; ++step) {
        Transaction tx(connection);
        runSchemaScript(tx, upgradeStepScript(step));
        if (tx.isActive())
            tx.commit();
    }
}

void createNewDatabase(const NewDatabaseSpec &spec)
{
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
        try {
            connection.dropDatabase();
        } catch (...) {
        }
        throw;
    }
    connection.disconnect();
}

} // namespace tivra::data
