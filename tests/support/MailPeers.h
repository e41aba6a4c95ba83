#pragma once
// The SMTP and POP3 peers the test command starts (scripts/test-services.d/mail.sh).
#include <QByteArray>
#include <QString>

namespace tivra::test {

struct MailPeers {
    QString host;              // empty when the peers were not started
    int smtpStartTlsPort = 0;  // offers STARTTLS, AUTH only after it
    int smtpTlsPort = 0;       // implicit TLS
    int smtpPlainPort = 0;     // no TLS at all, AUTH in the clear
    int pop3Port = 0;          // STLS offered
    QString user;
    QString password;
    QString caFile;            // signs the peers' certificate
    QString inbox;             // where the SMTP peer stores <n>.eml and <n>.env
};

MailPeers mailPeers();

// A socket listening on 127.0.0.1 that never accepts: the kernel completes
// connections, nobody ever speaks - a mail server that does not answer.
class SilentListener {
public:
    SilentListener();
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    void close();
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The first stored message containing token (waits up to timeoutMs); its
// envelope (<n>.env text) into envelope when given. Empty when none arrived.
QByteArray receivedMessage(const QByteArray& token, int timeoutMs = 5000, QByteArray* envelope = nullptr);

} // namespace tivra::test

#define TIVRA_REQUIRE_MAIL()                                                          \
    do {                                                                              \
        if (tivra::test::mailPeers().host.isEmpty()) {                                \
            if (qEnvironmentVariableIsSet("TIVRA_TEST_REQUIRE_PEERS"))                \
                FAIL() << "the test command promised the mail peers";                 \
            GTEST_SKIP() << "no mail peers: run the README's test command";           \
        }                                                                             \
    } while (0)
