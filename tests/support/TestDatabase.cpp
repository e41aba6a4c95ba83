/*
 * Gives each test a new Firebird database: embedded in a temporary folder, or on the test server's
 * scratch folder under a unique name. Both classes make a Connection, point it at their path
 * through configure(), and create the database in the constructor, so that connection starts out
 * connected as SYSDBA. newConnection() reuses configure() for further connections to the same
 * file. exec() runs a statement on the main connection in its own committed transaction, and the
 * destructor drops the database without throwing.
 */
#include "support/TestDatabase.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QUuid>

#include <stdexcept>

namespace tivra::test {

namespace {

// The transaction commits only if execute() returns; a failing statement throws past the commit.
void execOn(data::Connection &connection, const QString &sql)
{
    data::Transaction tx(connection);
    data::Statement st(tx, sql);
    st.setParamCheck(false);
    st.execute();
    tx.commit();
}

// Disconnecting and connecting again gives a fresh attachment before the drop. Any failure is
// swallowed so that the destructor never throws.
void dropQuietly(data::Connection &connection)
{
    try {
        connection.disconnect();
        connection.connect();
        connection.dropDatabase();
    } catch (...) {
        // Someone still attached: the folder goes anyway.
    }
}

} // namespace

TestDatabase::TestDatabase(const QString &fileName)
{
    // m_dir is already built here, being a member. Because it is declared before m_connection, it
    // is destroyed after the destructor's drop.
    m_path = QDir(m_dir.path()).filePath(fileName);
    m_connection = std::make_unique<data::Connection>();
    configure(*m_connection);
    m_connection->createDatabase();
}

TestDatabase::~TestDatabase()
{
    dropQuietly(*m_connection);
}

void TestDatabase::configure(data::Connection &connection) const
{
    connection.setProtocol(data::Connection::Protocol::Local);
    // An empty server means a local, embedded attachment, so no password is set.
    connection.setServer({});
    connection.setDatabasePath(m_path);
    connection.setUserName(QStringLiteral("SYSDBA"));
}

std::unique_ptr<data::Connection> TestDatabase::newConnection() const
{
    auto c = std::make_unique<data::Connection>();
    configure(*c);
    return c;
}

void TestDatabase::exec(const QString &sql)
{
    execOn(*m_connection, sql);
}

// The server variant never falls back to a machine-wide server.
ServerTestDatabase::ServerTestDatabase()
{
    // Without the test command's own server there is no server to use: the
    // machine's own one is not the tests' to write to.
    if (serverHost().isEmpty())
        throw std::logic_error("no test server: call TIVRA_REQUIRE_SERVER() first");
    // A UUID with no braces or dashes in the file name keeps test programs that share the server's
    // scratch folder from colliding.
    m_path = QDir(serverScratchDir())
                 .filePath(QStringLiteral("tivra-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
    m_connection = std::make_unique<data::Connection>();
    configure(*m_connection);
    // configure() leaves the user and password alone, so they are set here for the main connection
    // only; newConnection() callers set their own.
    m_connection->setUserName(QStringLiteral("SYSDBA"));
    m_connection->setPassword(sysdbaPassword());
    m_connection->createDatabase();
}

ServerTestDatabase::~ServerTestDatabase()
{
    dropQuietly(*m_connection);
}

void ServerTestDatabase::configure(data::Connection &connection) const
{
    connection.setProtocol(data::Connection::Protocol::TcpIp);
    connection.setServer(serverHost());
    connection.setDatabasePath(m_path);
}

std::unique_ptr<data::Connection> ServerTestDatabase::newConnection() const
{
    auto c = std::make_unique<data::Connection>();
    configure(*c);
    return c;
}

void ServerTestDatabase::exec(const QString &sql)
{
    execOn(*m_connection, sql);
}

} // namespace tivra::test
