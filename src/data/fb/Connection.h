#pragma once
// One attachment to a Firebird database, either through the embedded engine
// (a local path) or over TCP/IP ("host:path" / "host/port:path").
// Data in character set ISO8859_1, SQL dialect 3; the file name, user name,
// password and role go to the engine as UTF-8.
#include "data/fb/LoginPrompt.h"
#include "data/fb/UserPrefix.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Firebird { class IAttachment; }

namespace tivra::data {

class Transaction;

class Connection
{
public:
    enum class Protocol { Local, TcpIp };

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Parameters; changes take effect at the next connect.
    void setUserName(const QString &name) { m_userName = name; }
    const QString &userName() const { return m_userName; }
    void setPassword(const QString &password) { m_password = password; }
    const QString &password() const { return m_password; }
    void setRole(const QString &role) { m_role = role; }
    const QString &role() const { return m_role; }
    // Host name, optionally "host/port"; ignored for the local protocol.
    void setServer(const QString &server) { m_server = server; }
    const QString &server() const { return m_server; }
    void setDatabasePath(const QString &path) { m_path = path; }
    const QString &databasePath() const { return m_path; }
    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    Protocol protocol() const { return m_protocol; }
    // Seconds to wait for a server to answer over TCP/IP; 0 leaves it to the
    // client library's configuration (180 s by default), which feels like a hang.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // The string handed to the client library.
    QString connectString() const;

    // Called just before each attach (also before each login attempt).
    void setBeforeConnect(std::function<void(Connection &)> hook) { m_beforeConnect = std::move(hook); }
    // Called after each successful attach to an existing database, whoever
    // connects; an error it raises reaches the caller of connect().
    void setAfterConnect(std::function<void(Connection &)> hook) { m_afterConnect = std::move(hook); }

    void connect();
    void disconnect();
    bool isConnected() const { return m_attachment != nullptr; }

    // Asks the prompt for user name, password and role up to `attempts`
    // times. Each failed attempt shows the server's error at the next ask.
    // Throws FbError "Login failed" (with the last server error) when all
    // attempts fail.
    LoginResult connectWithLogin(LoginPrompt &prompt, int attempts = 3,
                                 const QStringList &roles = {},
                                 const QString &userPrefix = defaultUserPrefix);

    // Creates the database named by the parameters (page size 8192, default
    // character set ISO8859_1, dialect 3) and stays connected to it.
    void createDatabase(int pageSize = 8192);
    // Drops the connected database; the connection ends.
    void dropDatabase();

    // Engine version as the server reports it, e.g. "3.0.11".
    QString engineVersion();

    // Transactions made on this connection, in order of creation.
    const QList<Transaction *> &transactions() const { return m_transactions; }
    // A concurrency transaction for statements that bring none of their own.
    Transaction &defaultTransaction();

    Firebird::IAttachment *attachment() const { return m_attachment; }

private:
    friend class Transaction;
    void attach(bool create, int pageSize);
    void endTransactions();
    void registerTransaction(Transaction *t) { m_transactions.append(t); }
    void unregisterTransaction(Transaction *t) { m_transactions.removeAll(t); }

    QString m_userName;
    QString m_password;
    QString m_role;
    QString m_server;
    QString m_path;
    Protocol m_protocol = Protocol::Local;
    int m_connectTimeout = 15;
    std::function<void(Connection &)> m_beforeConnect;
    std::function<void(Connection &)> m_afterConnect;
    Firebird::IAttachment *m_attachment = nullptr;
    QList<Transaction *> m_transactions;
    std::unique_ptr<Transaction> m_default;
};

} // namespace tivra::data
