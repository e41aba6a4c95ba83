#pragma once
// What the SMTP and POP3 clients share: server, login, TLS and time-outs,
// and the libcurl handle that carries one session.
#include "followup/mail/MailTrafficLog.h"

#include <QString>
#include <functional>
#include <memory>

namespace tivra::followup {

struct MailTimeouts {
    int connectMs = 20000;     // TCP, TLS, greeting and log-in
    int responseSeconds = 60;  // one server reply during the session
    int stallSeconds = 60;     // a transfer that moves no byte this long fails
};

// Status texts as the clients report them ("Connecting to 127.0.0.1.",
// "Connected.", "Disconnected.", ...).
using MailStatusHandler = std::function<void(const QString& status)>;

namespace detail {
class CurlSession;
}

class MailConnection {
public:
    virtual ~MailConnection();

    void setHost(const QString& host) { m_host = host; }
    const QString& host() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // A user name logs in; an empty one means no authentication at all.
    void setUsername(const QString& user) { m_username = user; }
    const QString& username() const { return m_username; }
    void setPassword(const QString& password) { m_password = password; }
    // TLS from the first byte (SMTPS, POP3S). Otherwise the session switches
    // to TLS by STARTTLS / STLS whenever the server offers it.
    void setImplicitTls(bool on) { m_implicitTls = on; }
    bool implicitTls() const { return m_implicitTls; }
    // Certificates are checked against this CA file; when empty, against the
    // program-wide one (setDefaultCaFile), else the system's store.
    void setCaFile(const QString& file) { m_caFile = file; }
    const QString& caFile() const { return m_caFile; }
    // The program-wide CA file of the mail account (from the settings).
    static void setDefaultCaFile(const QString& file);
    static QString defaultCaFile();
    void setTimeouts(const MailTimeouts& t) { m_timeouts = t; }
    const MailTimeouts& timeouts() const { return m_timeouts; }
    // Not owned; may be shared by the clients of one run. nullptr: no log.
    void setTrafficLog(MailTrafficLog* log) { m_log = log; }
    MailTrafficLog* trafficLog() const { return m_log; }
    void setStatusHandler(MailStatusHandler handler) { m_onStatus = std::move(handler); }

    bool connected() const { return m_connected; }
    // Harmless when not connected; never raises.
    virtual void disconnect() noexcept;

protected:
    friend class detail::CurlSession;
    MailConnection(const char* clientName, int defaultPort);
    detail::CurlSession& session();
    void status(const QString& text) const;

    const char* m_clientName;
    QString m_host;
    int m_port;
    QString m_username;
    QString m_password;
    bool m_implicitTls = false;
    QString m_caFile;
    MailTimeouts m_timeouts;
    MailTrafficLog* m_log = nullptr;
    MailStatusHandler m_onStatus;
    bool m_connected = false;
    std::unique_ptr<detail::CurlSession> m_session;
};

} // namespace tivra::followup
