/*
 * Runs one libcurl easy handle per mail session and reports on it. setup() fills the handle from a
 * MailConnection: URL, TLS policy, CA file, login and time-outs, with tracing turned on. perform()
 * runs one transfer and returns an empty string on success, or an error text with the password
 * masked. libcurl's trace flows through debugCallback into trace() and traceLine(). These hide
 * credentials, turn connection steps into status texts, remember the last failing reply, report
 * rejected recipients, and write to the traffic log. MailConnection creates the session on first
 * use and destroys it in disconnect().
 */
#include "followup/mail/MailConnection.h"

#include "followup/mail/MailError.h"
#include "followup/mail/detail/CurlSession.h"

#include <QRegularExpression>
#include <QStringList>
#include <mutex>

namespace tivra::followup {

namespace detail {

namespace {
// Accepts every byte the server sends so that libcurl's default writer does not print it to
// standard output; returning size * n tells libcurl all of it was handled.
size_t discard(char*, size_t size, size_t n, void*) { return size * n; }
}

CurlSession::CurlSession()
{
    static std::once_flag once;
    // curl_global_init must run before the first easy handle; call_once runs it once per process
    // even when two sessions start on different threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
    if (!m_curl)
        throw MailError(QStringLiteral("Cannot start the mail library"));
}

CurlSession::~CurlSession()
{
    // Closes the cached connection, which says QUIT to the server.
    curl_easy_cleanup(m_curl);
}

void CurlSession::setup(const MailConnection& c, const char* client, const QString& scheme, const QString& path,
                        const MailStatusHandler& onStatus)
{
    m_client = client;
    m_log = c.trafficLog();
    m_onStatus = onStatus;
    // The password is kept so that mask() can blank it out of every logged or returned text.
    m_password = c.m_password;

    QString host = c.host().trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QByteArray url = (scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(c.port())
                            + QLatin1Char('/') + path)
                               .toUtf8();
    CURL* h = m_curl;
    // libcurl copies string options, so the local byte arrays (url, ca, user, pass) may go out of
    // scope when setup returns.
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // libcurl raises no signals for its time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_errbuf);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(c.timeouts().connectMs));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(c.timeouts().responseSeconds));
    // A transfer slower than 1 byte per second for stallSeconds is aborted.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(c.timeouts().stallSeconds));
    // Implicit TLS demands TLS for the whole connection. Otherwise the session upgrades when the
    // server offers it and continues unencrypted when it does not.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(c.implicitTls() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = (c.caFile().isEmpty() ? MailConnection::defaultCaFile() : c.caFile()).toLocal8Bit();
    // An empty path passes nullptr, which leaves libcurl at its own default CA store.
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.isEmpty() ? nullptr : ca.constData());
    const QByteArray user = c.username().toUtf8();
    const QByteArray pass = c.m_password.toUtf8();
    // Both are reset when there is no user, so credentials from an earlier setup on the same
    // handle are not reused.
    if (user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
    } else {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, pass.constData());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
    // The debug callback is called only while verbose mode is on.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &CurlSession::debugCallback);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
}

QString CurlSession::perform()
{
    // Per-transfer state is reset so that an error text, pending recipient or auth state from an
    // earlier run does not colour this one.
    m_errbuf[0] = 0;
    m_lastErrorReply.clear();
    m_pendingRcpt.clear();
    m_inAuth = false;
    m_dataBytes = 0;
    const CURLcode rc = curl_easy_perform(m_curl);
    if (rc == CURLE_OK)
        return {};
    QString text = QString::fromUtf8(m_errbuf).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(rc));
    // Adds the server's own failing reply when libcurl's text lacks it, so the caller sees why the
    // server refused.
    if (!m_lastErrorReply.isEmpty() && !text.contains(m_lastErrorReply))
        text += QStringLiteral(" (") + m_lastErrorReply + QLatin1Char(')');
    text = mask(text);
    if (m_log)
        m_log->write(QString::fromLatin1(m_client), '*', QStringLiteral("Failed: ") + text);
    return text;
}

void CurlSession::note(const QString& text)
{
    if (m_log)
        m_log->write(QString::fromLatin1(m_client), '*', mask(text));
}

int CurlSession::debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    auto* session = static_cast<CurlSession*>(self);
    // The message body and the TLS records pass here too: counted, not copied.
    if (type == CURLINFO_DATA_OUT)
        session->m_dataBytes += qint64(size);
    else if (type == CURLINFO_TEXT || type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT)
        session->trace(type, QByteArray(data, qsizetype(size)));
    return 0;
}

void CurlSession::trace(curl_infotype type, const QByteArray& data)
{
    switch (type) {
    case CURLINFO_TEXT: {
        const QString text = QString::fromUtf8(data).trimmed();
        // Handshake steps are noise; the outcome ("SSL connection using") stays.
        if (text.isEmpty() || text.startsWith(QLatin1String("TLSv")) || text.startsWith(QLatin1String("old SSL session")))
            return;
        if (m_onStatus) {
            static const QRegularExpression trying(QStringLiteral("^Trying (\\S+?)(\\.\\.\\.)?$"));
            if (const auto m = trying.match(text); m.hasMatch())
                m_onStatus(QStringLiteral("Connecting to %1.").arg(m.captured(1)));
            else if (text.startsWith(QLatin1String("Connected to ")))
                m_onStatus(QStringLiteral("Connected."));
            else if (text.startsWith(QLatin1String("SSL connection using")))
                m_onStatus(QStringLiteral("Encrypted: ") + text.mid(20));
        }
        if (m_log)
            m_log->write(QString::fromLatin1(m_client), '*', mask(text));
        return;
    }
    case CURLINFO_HEADER_OUT:
    case CURLINFO_HEADER_IN:
        // One header chunk may hold several reply lines; each is logged separately without its CR,
        // and empty lines are skipped.
        for (const QByteArray& line : data.split('\n')) {
            const QString l = QString::fromUtf8(line).remove(QLatin1Char('\r'));
            if (!l.isEmpty())
                traceLine(type == CURLINFO_HEADER_OUT ? '>' : '<', l);
        }
        return;
    default:
        return;
    }
}

void CurlSession::traceLine(char direction, QString line)
{
    const QString up = line.toUpper();
    if (direction == '>') {
        // Commands after AUTH (the SASL answers) are secrets, and so is PASS.
        if (up.startsWith(QLatin1String("AUTH "))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // "AUTH PLAIN <answer>" becomes "AUTH PLAIN ***", while a bare "AUTH LOGIN" is kept.
            // Either way the client lines that follow are masked until the auth exchange ends.
            line = words.size() > 2 ? words[0] + QLatin1Char(' ') + words[1] + QStringLiteral(" ***") : line;
            m_inAuth = true;
        } else if (up.startsWith(QLatin1String("PASS ")) || up.startsWith(QLatin1String("APOP "))) {
            line = line.left(4) + QStringLiteral(" ***");
        } else if (m_inAuth) {
            line = QStringLiteral("***");
        }
        if (up.startsWith(QLatin1String("RCPT TO:"))) {
            const qsizetype lt = line.indexOf(QLatin1Char('<'));
            const qsizetype gt = line.indexOf(QLatin1Char('>'), lt + 1);
            m_pendingRcpt = lt >= 0 && gt > lt ? line.mid(lt + 1, gt - lt - 1) : line.mid(8).trimmed();
        } else {
            m_pendingRcpt.clear();
        }
    } else {
        // During auth, SMTP challenges (334) and POP3 continuations (+) are masked; any other
        // reply ends the exchange and is logged as it is.
        if (m_inAuth) {
            if (line.startsWith(QLatin1String("334")))
                line = QStringLiteral("334 ***");
            else if (line == QLatin1String("+") || line.startsWith(QLatin1String("+ ")))
                line = QStringLiteral("+ ***");
            else
                m_inAuth = false;
        }
        // Only the last line of a multi-line reply counts ("250-..." continues, "250 ..." ends); a
        // line shorter than four characters counts as final.
        const bool finalLine = line.size() < 4 || line.at(3) != QLatin1Char('-');
        bool okCode = false;
        const int code = line.left(3).toInt(&okCode);
        if (okCode && finalLine && code >= 400) {
            m_lastErrorReply = line;
            // After "RCPT TO:<x@y>", the reply "550 5.1.1 no such user" reports ("x@y", 550,
            // "5.1.1 no such user").
            if (!m_pendingRcpt.isEmpty() && onFailedRecipient)
                onFailedRecipient(m_pendingRcpt, code, line.mid(4).trimmed());
        } else if (line.startsWith(QLatin1String("-ERR"))) {
            m_lastErrorReply = line;
        }
        // Any final numeric reply, success included, ends the wait on that recipient.
        if (okCode && finalLine)
            m_pendingRcpt.clear();
    }
    if (m_log)
        m_log->write(QString::fromLatin1(m_client), direction, mask(line));
}

QString CurlSession::mask(QString line) const
{
    // Belt and braces: the password itself never goes out in a trace.
    if (m_password.size() >= 3)
        line.replace(m_password, QStringLiteral("***"));
    return line;
}

} // namespace detail

namespace {
QString g_defaultCaFile;
}

void MailConnection::setDefaultCaFile(const QString& file) { g_defaultCaFile = file; }
QString MailConnection::defaultCaFile() { return g_defaultCaFile; }

MailConnection::MailConnection(const char* clientName, int defaultPort)
    : m_clientName(clientName), m_port(defaultPort)
{
}

MailConnection::~MailConnection()
{
    disconnect();
}

detail::CurlSession& MailConnection::session()
{
    // The session, and with it the libcurl handle, is created on first use; its constructor throws
    // MailError when libcurl cannot start.
    if (!m_session)
        m_session = std::make_unique<detail::CurlSession>();
    return *m_session;
}

void MailConnection::status(const QString& text) const
{
    if (m_onStatus)
        m_onStatus(text);
}

void MailConnection::disconnect() noexcept
{
    if (!m_session)
        return;
    const bool was = m_connected;
    // The flag is cleared before anything that might throw, so connected() is false afterwards in
    // every case.
    m_connected = false;
    try {
        if (was)
            status(QStringLiteral("Disconnecting."));
        // Destroying the session cleans up the handle, which closes its connection.
        m_session.reset();
        if (was) {
            if (m_log)
                m_log->write(QString::fromLatin1(m_clientName), '*', QStringLiteral("Disconnected."));
            status(QStringLiteral("Disconnected."));
        }
    } catch (...) {
        // Closing is best effort.
    }
}

} // namespace tivra::followup
