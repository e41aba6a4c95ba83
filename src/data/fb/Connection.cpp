/*
 * Opens, closes, creates and drops one database attachment and keeps the transactions made on it.
 * attach builds the parameter block from the stored user, password, role and protocol, logs each
 * attempt with its duration and any error, and runs the before and after hooks around it. connect,
 * createDatabase and connectWithLogin all go through attach. disconnect and dropDatabase first
 * roll back every registered transaction and release its statements. connectWithLogin loops over
 * the prompt's answers, calling connect until one succeeds, the user cancels or the attempts run
 * out.
 */
#include "data/fb/Connection.h"

#include "data/fb/FbApi.h"
#include "data/fb/LayerErrors.h"
#include "data/fb/Statement.h"
#include "data/fb/StatementLog.h"
#include "data/fb/Transaction.h"

#include <QElapsedTimer>

namespace tivra::data {

namespace {

// With isc_dpb_utf8_filename the engine reads the file name, the user name,
// the password and the role as UTF-8, whatever the locale: a home folder
// named "josé" or "Łódź" and a password with accents reach it as typed.
void insertText(fbapi::Status &st, Firebird::IXpbBuilder *dpb, unsigned char tag, const QString &value)
{
    // insertBytes with the UTF-8 byte length, rather than a C string, carries any character the
    // QString holds.
    const QByteArray bytes = value.toUtf8();
    dpb->insertBytes(&st, tag, bytes.constData(), unsigned(bytes.size()));
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        disconnect();
    } catch (...) {
    }
    m_default.reset();
    // Each transaction still registered is detached from this connection before the connection
    // goes.
    for (Transaction *t : std::as_const(m_transactions))
        t->detachFromConnection();
}

QString Connection::connectString() const
{
    // Example: server "db1/3051" and path "/data/a.fdb" give "db1/3051:/data/a.fdb"; the local
    // protocol, or an empty server, gives the path alone.
    if (m_protocol == Protocol::Local || m_server.isEmpty())
        return m_path;
    return m_server + QLatin1Char(':') + m_path;
}

void Connection::connect()
{
    if (isConnected())
        return;
    attach(false, 0);
}

void Connection::createDatabase(int pageSize)
{
    if (isConnected())
        throw FbError(QStringLiteral("Disconnect before creating a database"));
    attach(true, pageSize);
}

void Connection::attach(bool create, int pageSize)
{
    // The hook runs before the log timer starts, and an error it throws is neither logged nor
    // caught here.
    if (m_beforeConnect)
        m_beforeConnect(*this);

    StatementLogEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = create ? QStringLiteral("create database") : QStringLiteral("connect");
    // The password never goes into the log.
    entry.sql = QStringLiteral("%1 user %2 role %3").arg(connectString(), m_userName, m_role);
    QElapsedTimer timer;
    timer.start();
    try {
        fbapi::call([&] {
            fbapi::Status st;
            // The nested try blocks release the provider and dispose of the builder on both the
            // success and the failure path, the provider first.
            Firebird::IXpbBuilder *dpb = fbapi::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
            try {
                dpb->insertTag(&st, isc_dpb_utf8_filename);
                if (!m_userName.isEmpty())
                    insertText(st, dpb, isc_dpb_user_name, m_userName);
                if (!m_password.isEmpty())
                    insertText(st, dpb, isc_dpb_password, m_password);
                if (!m_role.isEmpty())
                    insertText(st, dpb, isc_dpb_sql_role_name, m_role);
                dpb->insertString(&st, isc_dpb_lc_ctype, "ISO8859_1");
                dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
                // The local protocol names the embedded engine provider and sends no connect
                // timeout; TCP/IP sends the timeout only when it is positive.
                if (m_protocol == Protocol::Local)
                    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
                else if (m_connectTimeout > 0)
                    dpb->insertInt(&st, isc_dpb_connect_timeout, m_connectTimeout);
                // Only a new database gets a page size and a default character set.
                if (create) {
                    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
                    dpb->insertString(&st, isc_dpb_set_db_charset, "ISO8859_1");
                }
                const QByteArray target = connectString().toUtf8();
                Firebird::IProvider *provider = fbapi::master()->getDispatcher();
                try {
                    if (create)
                        m_attachment = provider->createDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                                dpb->getBuffer(&st));
                    else
                        m_attachment = provider->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st),
                                                                dpb->getBuffer(&st));
                } catch (...) {
                    provider->release();
                    throw;
                }
                provider->release();
            } catch (...) {
                dpb->dispose();
                throw;
            }
            dpb->dispose();
        });
    } catch (const FbError &e) {
        // Only FbError is logged here; fbapi::call turns the engine's exceptions into it, and the
        // error is rethrown after the entry is added.
        entry.durationMicros = timer.nsecsElapsed() / 1000;
        entry.error = e.message();
        StatementLog::instance().add(entry);
        throw;
    }
    entry.durationMicros = timer.nsecsElapsed() / 1000;
    StatementLog::instance().add(entry);
    // The hook runs after the entry is logged and with the attachment already set, so an error it
    // raises leaves the connection open.
    if (!create && m_afterConnect)
        m_afterConnect(*this);
}

void Connection::endTransactions()
{
    for (Transaction *t : std::as_const(m_transactions)) {
        try {
            // A failed rollback is ignored so that every transaction still gets its statements
            // released.
            t->rollback();
        } catch (...) {
        }
        t->releaseStatements();
    }
}

void Connection::disconnect()
{
    if (!m_attachment)
        return;
    endTransactions();
    // The member is cleared before detaching, so the connection counts as closed even when detach
    // fails.
    Firebird::IAttachment *att = m_attachment;
    m_attachment = nullptr;
    fbapi::Status st;
    try {
        att->detach(&st);
    } catch (const Firebird::FbException &) {
        // A lost network connection: the handle is all there is left to free.
        att->release();
    }
    StatementLogEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = QStringLiteral("disconnect");
    entry.sql = connectString();
    StatementLog::instance().add(entry);
}

void Connection::dropDatabase()
{
    if (!m_attachment)
        throw FbError(QStringLiteral("Not connected to a database"));
    endTransactions();
    // If the drop fails, the FbError propagates with m_attachment kept, after the transactions
    // have already been ended.
    fbapi::call([&] {
        fbapi::Status st;
        m_attachment->dropDatabase(&st);
    });
    m_attachment = nullptr;
}

Transaction &Connection::defaultTransaction()
{
    // Created on first use and kept until the connection is destroyed.
    if (!m_default)
        m_default = std::make_unique<Transaction>(*this, Transaction::Isolation::Concurrency);
    return *m_default;
}

QString Connection::engineVersion()
{
    Transaction tx(*this, Transaction::Isolation::ReadCommitted, true);
    Statement q(tx, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS VERSION FROM RDB$DATABASE"));
    const auto row = q.selectOne();
    tx.commit();
    // No row gives an empty string.
    return row ? row->text(QStringLiteral("VERSION")).trimmed() : QString();
}

LoginResult Connection::connectWithLogin(LoginPrompt &prompt, int attempts, const QStringList &roles,
                                         const QString &userPrefix)
{
    if (isConnected())
        return LoginResult::Connected;
    LoginRequest request;
    request.userName = stripUserPrefix(m_userName, userPrefix);
    request.role = m_role;
    request.roles = roles;
    // At least one attempt is made, whatever attempts says.
    request.attempts = qMax(1, attempts);
    FbError last{QString::fromLatin1(errors::loginFailed)};
    for (int attempt = 1; attempt <= request.attempts; ++attempt) {
        request.attempt = attempt;
        const std::optional<LoginAnswer> answer = prompt.ask(request);
        if (!answer)
            return LoginResult::Cancelled;
        m_userName = addUserPrefix(answer->userName, userPrefix);
        m_password = answer->password;
        // The role is trimmed and upper-cased before it is stored and shown at the next ask.
        m_role = answer->role.trimmed().toUpper();
        request.userName = stripUserPrefix(m_userName, userPrefix);
        request.role = m_role;
        try {
            connect();
            return LoginResult::Connected;
        } catch (const FbError &e) {
            last = e;
            // The server's message goes into the request, so the next ask shows why this attempt
            // failed.
            request.errorText = e.message();
        }
    }
    // The final error keeps the last attempt's codes and SQL state under the login-failed text.
    throw FbError(QString::fromLatin1(errors::loginFailed) + QLatin1Char('\n') + last.serverText(),
                  last.errorCodes(), last.sqlState());
}

} // namespace tivra::data
