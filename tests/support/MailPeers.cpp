/*
 * Test helpers for the mail peers. They read the peers' host, ports, credentials, CA file and
 * inbox folder from environment variables, poll the SMTP peer's inbox folder for a message that
 * contains a token, and open a loopback socket that listens but never accepts. mailPeers reads the
 * environment on every call: unset ports read 0 and unset strings read empty.
 */
#include "support/MailPeers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tivra::test {

MailPeers mailPeers()
{
    MailPeers p;
    p.host = qEnvironmentVariable("TIVRA_TEST_MAIL_HOST");
    p.smtpStartTlsPort = qEnvironmentVariableIntValue("TIVRA_TEST_SMTP_STARTTLS_PORT");
    p.smtpTlsPort = qEnvironmentVariableIntValue("TIVRA_TEST_SMTP_TLS_PORT");
    p.smtpPlainPort = qEnvironmentVariableIntValue("TIVRA_TEST_SMTP_PLAIN_PORT");
    p.pop3Port = qEnvironmentVariableIntValue("TIVRA_TEST_POP3_PORT");
    p.user = qEnvironmentVariable("TIVRA_TEST_MAIL_USER");
    p.password = qEnvironmentVariable("TIVRA_TEST_MAIL_PASSWORD");
    p.caFile = qEnvironmentVariable("TIVRA_TEST_MAIL_CA");
    p.inbox = qEnvironmentVariable("TIVRA_TEST_MAIL_INBOX");
    return p;
}

QByteArray receivedMessage(const QByteArray& token, int timeoutMs, QByteArray* envelope)
{
    const QDir dir(mailPeers().inbox);
    QElapsedTimer timer;
    timer.start();
    do {
        // Files are listed newest first, so when several messages contain the token the most
        // recent one is returned.
        for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            if (!data.contains(token))
                continue;
            if (envelope) {
                // The envelope shares the message's stem: "7.eml" pairs with "7.env". A missing
                // envelope yields an empty array.
                QFile env(dir.filePath(name.chopped(4) + QStringLiteral(".env")));
                *envelope = env.open(QIODevice::ReadOnly) ? env.readAll() : QByteArray();
            }
            return data;
        }
        // Scans every 50 ms; the do-while makes at least one scan even when timeoutMs is 0.
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

SilentListener::SilentListener()
{
    // sin_port stays 0 from the zero-initialised address, so the kernel picks a free port and
    // getsockname reports it.
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 8);
    socklen_t len = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
}

// Sets m_fd to -1 so that a later call, including the destructor's, does nothing.
void SilentListener::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace tivra::test
