#pragma once
// SMTP client: standard port 25; TLS by STARTTLS when the server offers it,
// or implicit TLS (port 465) when asked. The connection opened by connect()
// carries every send until disconnect().
#include "followup/mail/MailConnection.h"
#include "followup/mail/MailError.h"
#include "followup/mail/MailMessage.h"

#include <QByteArray>
#include <QStringList>

namespace tivra::followup {

class SmtpClient : public MailConnection {
public:
    static constexpr int DefaultPort = 25;
    static constexpr int ImplicitTlsPort = 465;

    SmtpClient();

    using FailedRecipientHandler = std::function<void(const QString& address, int code, const QString& text)>;
    // Told about each recipient the server refuses (the send raises as well).
    void setFailedRecipientHandler(FailedRecipientHandler handler) { m_onFailedRecipient = std::move(handler); }

    // Opens the session: TCP, TLS, greeting and log-in. Raises SmtpConnectError
    // ("Error connecting to SMTP server: " + reason).
    void connect();
    // Builds the message (MimeBuilder) and sends it to every recipient, copy
    // and blind copy. Raises MailError on any refusal, a refused recipient
    // included; nothing is delivered then. Without a connect() it opens the
    // session itself; after a failed connect() it raises at once ("Not
    // connected: " + the reason), so a dead server costs one time-out, not
    // one per message, until disconnect() or the next connect().
    void send(const MailMessage& message);
    // Asked, on the thread that sends, before the message's last byte is
    // handed over: a server cannot accept a message before its end. true
    // sends the byte; false abandons the message (the connection is closed,
    // nothing is delivered, the send raises).
    using LastByteGate = std::function<bool()>;
    // Sends ready-made message bytes (CRLF lines).
    void sendRaw(const QString& envelopeSender, const QStringList& recipients, const QByteArray& data,
                 const LastByteGate& gate = {});
    // Also forgets a failed connect().
    void disconnect() noexcept override;

private:
    void setupSession();
    FailedRecipientHandler m_onFailedRecipient;
    QString m_connectFailure;
};

} // namespace tivra::followup
