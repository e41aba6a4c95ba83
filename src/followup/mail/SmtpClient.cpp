/*
 * Sends mail over SMTP through libcurl. setupSession resets the options a previous transfer left
 * on the session's handle; connect runs a NOOP to open the connection, and sendRaw uploads the
 * message bytes through readUpload. readUpload can hold back the last byte until a caller's gate
 * agrees. A failed connect is remembered in m_connectFailure, so sends raise at once until
 * disconnect or the next connect.
 */
#include "followup/mail/SmtpClient.h"

#include "followup/mail/MimeBuilder.h"
#include "followup/mail/detail/CurlSession.h"

#include <QSysInfo>
#include <QUrl>
#include <cstring>

namespace tivra::followup {

namespace {

// Read state of one upload, living on sendRaw's stack for the length of perform.
struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
    const SmtpClient::LastByteGate* gate = nullptr;  // until passed
};

size_t readUpload(char* buffer, size_t size, size_t n, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const qsizetype left = up->data->size() - up->pos;
    // The gate is asked once, when only the last byte remains; false aborts the transfer.
    if (up->gate && left == 1) {
        if (!(*up->gate)())
            return CURL_READFUNC_ABORT;
        up->gate = nullptr;
    }
    qsizetype len = qMin<qsizetype>(left, qsizetype(size * n));
    // With 10 bytes and a large buffer, the first call returns 9 bytes and the next meets left ==
    // 1 and asks the gate. A 1-byte message asks it on the first call.
    if (up->gate && len == left)
        --len;  // the last byte waits for the gate
    std::memcpy(buffer, up->data->constData() + up->pos, size_t(len));
    up->pos += len;
    return size_t(len);
}

// The name the client greets with (EHLO).
QString greetingName()
{
    const QString name = QSysInfo::machineHostName();
    // A host name with any character outside ASCII letters, digits, '-' and '.' greets as
    // "localhost".
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return QStringLiteral("localhost");
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

} // namespace

SmtpClient::SmtpClient() : MailConnection("SMTP", DefaultPort) {}

void SmtpClient::setupSession()
{
    detail::CurlSession& s = session();
    s.setup(*this, "SMTP", implicitTls() ? QStringLiteral("smtps") : QStringLiteral("smtp"),
            QString::fromLatin1(QUrl::toPercentEncoding(greetingName())), m_onStatus);
    s.onFailedRecipient = m_onFailedRecipient;
    CURL* h = s.handle();
    // The handle is reused between transfers, so an earlier send's upload mode, recipients and
    // read callback are cleared.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, nullptr);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
}

void SmtpClient::connect()
{
    // Calling disconnect first also clears any remembered failure.
    disconnect();
    setupSession();
    // A NOOP runs the whole opening (TLS, EHLO, AUTH) and keeps the connection.
    curl_easy_setopt(session().handle(), CURLOPT_CUSTOMREQUEST, "NOOP");
    const QString error = session().perform();
    // The custom request is cleared at once, so later sends do not issue NOOP.
    curl_easy_setopt(session().handle(), CURLOPT_CUSTOMREQUEST, nullptr);
    if (!error.isEmpty()) {
        m_session.reset();
        m_connectFailure = error;
        throw SmtpConnectError(error);
    }
    m_connected = true;
}

void SmtpClient::disconnect() noexcept
{
    m_connectFailure.clear();
    MailConnection::disconnect();
}

void SmtpClient::send(const MailMessage& message)
{
    const QByteArray data = MimeBuilder::build(message);
    sendRaw(message.envelopeSender(), message.envelopeRecipients(), data);
}

void SmtpClient::sendRaw(const QString& envelopeSender, const QStringList& recipients, const QByteArray& data,
                         const LastByteGate& gate)
{
    if (!m_connectFailure.isEmpty())
        throw MailError(QStringLiteral("Not connected: ") + m_connectFailure);
    if (recipients.isEmpty())
        throw MailError(QStringLiteral("The message has no recipient"));
    setupSession();
    detail::CurlSession& s = session();
    CURL* h = s.handle();

    const QByteArray from = "<" + envelopeSender.trimmed().toUtf8() + ">";
    curl_slist* rcpts = nullptr;
    for (const QString& r : recipients)
        rcpts = curl_slist_append(rcpts, ("<" + r.trimmed().toUtf8() + ">").constData());
    // A gate is used only when there are bytes to hold back.
    Upload up{&data, 0, gate && !data.isEmpty() ? &gate : nullptr};
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpts);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));

    const QString error = s.perform();
    // The recipients and sender buffers are local, so the options are reset before the list is
    // freed.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    curl_slist_free_all(rcpts);
    if (!error.isEmpty())
        throw MailError(error);
    s.note(QStringLiteral("Message sent, %1 bytes.").arg(s.dataBytesSent()));
    m_connected = true;
}

} // namespace tivra::followup
