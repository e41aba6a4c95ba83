#include "followup/mail/Pop3Client.h"

#include "followup/mail/detail/CurlSession.h"

namespace tivra::followup {

Pop3Client::Pop3Client() : MailConnection("POP3", DefaultPort) {}

void Pop3Client::connect()
{
    if (connected())
        disconnect();
    detail::CurlSession& s = session();
    s.setup(*this, "POP3", implicitTls() ? QStringLiteral("pop3s") : QStringLiteral("pop3"), {}, m_onStatus);
    // NOOP answers in one line: no listing is fetched, only the log-in runs.
    curl_easy_setopt(s.handle(), CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(s.handle(), CURLOPT_NOBODY, 1L);
    const QString error = s.perform();
    if (!error.isEmpty()) {
        m_session.reset();
        // The step and the server named, for a box shown to the user.
        throw MailError(QStringLiteral("POP3 log-in to %1 port %2 failed: %3")
                            .arg(host().trimmed(), QString::number(port()), error));
    }
    m_connected = true;
}

} // namespace tivra::followup
