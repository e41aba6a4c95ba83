#pragma once
// Fresh Firebird databases for tests: page size 8192, ISO8859_1, dialect 3.
//
// TestDatabase: embedded engine, in a temporary folder (most tests).
// ServerTestDatabase: on the test command's own server (SYSDBA), in the
// server's scratch folder; call TIVRA_REQUIRE_SERVER() first.
// Both drop the database when they go; close your own extra connections first.
#include "data/fb/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tivra::test {

class TestDatabase
{
public:
    explicit TestDatabase(const QString &fileName = QStringLiteral("test.fdb"));
    ~TestDatabase();

    const QString &path() const { return m_path; }
    // Connected as SYSDBA.
    data::Connection &connection() { return *m_connection; }
    // Another connection to the same database, set up but not connected.
    std::unique_ptr<data::Connection> newConnection() const;
    void configure(data::Connection &connection) const;

    // Runs one statement in its own transaction and commits.
    void exec(const QString &sql);

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<data::Connection> m_connection;
};

class ServerTestDatabase
{
public:
    ServerTestDatabase();
    ~ServerTestDatabase();

    const QString &path() const { return m_path; }
    data::Connection &connection() { return *m_connection; }
    std::unique_ptr<data::Connection> newConnection() const;
    // TCP/IP to the test server, the path set; user and password left to the caller.
    void configure(data::Connection &connection) const;
    void exec(const QString &sql);

private:
    QString m_path;
    std::unique_ptr<data::Connection> m_connection;
};

} // namespace tivra::test
