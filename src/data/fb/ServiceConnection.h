#pragma once
// An attachment to the Firebird service manager, the ground the security,
// backup and restore services stand on. The service password goes into the
// attach parameter block only and is never part of any message or log.
#include <QByteArray>
#include <QString>

#include <functional>

namespace Firebird { class IService; class IXpbBuilder; }

namespace tivra::data {

enum class ServiceProtocol {
    Local,  // the embedded engine in this process
    TcpIp,  // a server reached as "server:service_mgr"
};

class ServiceConnection
{
public:
    ServiceConnection();
    virtual ~ServiceConnection();
    ServiceConnection(const ServiceConnection &) = delete;
    ServiceConnection &operator=(const ServiceConnection &) = delete;

    // Server name, optionally with a port ("host/3051"); unused on Local.
    void setServerName(const QString &server) { m_server = server; }
    const QString &serverName() const { return m_server; }
    void setProtocol(ServiceProtocol protocol) { m_protocol = protocol; }
    ServiceProtocol protocol() const { return m_protocol; }
    void setUserName(const QString &user) { m_user = user; }
    const QString &userName() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    // SQL role asked for at the attach. Firebird 3 lets a user other than
    // SYSDBA manage users only when he asks for "RDB$ADMIN" and holds the
    // security database's admin role.
    void setRole(const QString &role) { m_role = role; }
    const QString &role() const { return m_role; }
    // Seconds to wait for the server to answer the attach; 0 leaves the
    // client library's default (firebird.conf ConnectTimeout, 180 s).
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // Changing where or as whom the service runs takes effect on the next activate().

    // "host:service_mgr" for TCP/IP, "service_mgr" for the embedded engine.
    QString serviceManagerName() const;

    // Attaches to the service manager; throws FbError (wrong password,
    // server down, ...). Activating an active service does nothing.
    void activate();
    // Detaches; never throws.
    void deactivate() noexcept;
    bool isActive() const { return m_service != nullptr; }

    // Text output of the running action (backup, restore), one line per
    // call. Blocks until the next line is there or the action has ended;
    // returns false at the end of the output, throws FbError when the action
    // failed. Lines come without their line break.
    bool readLine(QString &line);
    bool atEnd() const { return m_atEnd; }
    // Reads the output to its end, handing over each line as it arrives.
    // Returns the number of lines read.
    int readAllLines(const std::function<void(const QString &)> &onLine);

    // Strings of the parameter blocks and answers: UTF-8, as the attachment
    // announces to the server.
    static QByteArray textBytes(const QString &text);
    static QString textFromBytes(const QByteArray &bytes);

protected:
    // Starts an action; the builder is an SPB_START block. Activates first
    // when needed.
    void startAction(Firebird::IXpbBuilder *spb);
    // Waits for a started action to end, dropping its output; throws when
    // the action failed.
    void waitForEnd();

    // Raw query of the service: items to send and to receive; returns the
    // filled response buffer. Throws FbError.
    QByteArray query(const QByteArray &send, const QByteArray &receive, int bufferSize);

private:
    // After a failed start or query: waits until the server has ended the
    // action, so that the attachment takes the next one. Never throws.
    void settleAfterFailure() noexcept;

    QString m_server;
    ServiceProtocol m_protocol = ServiceProtocol::TcpIp;
    QString m_user;
    QString m_password;
    QString m_role;
    int m_connectTimeout = 0;
    Firebird::IService *m_service = nullptr;
    bool m_atEnd = true;
};

// Owns an SPB_START builder for the length of one call.
class SpbStart
{
public:
    explicit SpbStart(unsigned char action);
    ~SpbStart();
    SpbStart(const SpbStart &) = delete;
    SpbStart &operator=(const SpbStart &) = delete;

    void addString(unsigned char tag, const QByteArray &value);
    void addInt(unsigned char tag, int value);
    void addTag(unsigned char tag);
    Firebird::IXpbBuilder *builder() const { return m_builder; }

private:
    Firebird::IXpbBuilder *m_builder;
};

} // namespace tivra::data
