// SMTP and POP3 against the real peers on 127.0.0.1 that the test command starts.
#include "followup/mail/MailError.h"
#include "followup/mail/MimeBuilder.h"
#include "followup/mail/Pop3Client.h"
#include "followup/mail/SmtpClient.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tivra::followup;
using tivra::test::mailPeers;
using tivra::test::MimeEntity;

namespace {

// Each test's subject carries a fresh token, so receivedMessage picks out that test's letter among
// everything the peers have received.
QByteArray token()
{
    return "tok-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

// Points a client at one local peer port and trusts the test CA file; the three time-outs are set
// here for every client that uses it.
void useTestPeer(MailConnection& c, int port)
{
    const auto p = mailPeers();
    c.setHost(p.host);
    c.setPort(port);
    c.setCaFile(p.caFile);
    c.setTimeouts({5000, 10, 10});
}

// Credentials come from the peers' settings; tests that skip this call send without
// authentication.
void login(MailConnection& c)
{
    c.setUsername(mailPeers().user);
    c.setPassword(mailPeers().password);
}

// Builds the broadcast's shape: a related top whose first part is an alternative container of
// plain and HTML text. addText returns the new part's index, used as the parent of the two texts.
// An inline image with a content id is added only when a path is given, so an empty path gives a
// related top with one child.
MailMessage relatedLetter(const QByteArray& tok, const QString& imagePath)
{
    MailMessage m;
    m.from = {QStringLiteral("Club Captain"), QStringLiteral("captain@club.test")};
    m.sender = m.from;
    m.replyTo = {m.from};
    m.recipients = {{QStringLiteral("Jo Player"), QStringLiteral("jo@members.test")}};
    m.ccList = {{QStringLiteral("Cc One"), QStringLiteral("cc1@club.test")}};
    // A blind copy with no display name; it must reach RCPT but never a header.
    m.bccList = {{QString(), QStringLiteral("archive@club.test")}};
    // The token in the subject is what receivedMessage searches for.
    m.subject = QStringLiteral("Pace of Play - ") + QString::fromLatin1(tok);
    m.contentType = QStringLiteral("multipart/related; type=\"multipart/alternative\"");
    m.body = {QStringLiteral("If all you see is this text, then your email client is not capable of HTML email.")};
    const int alt = m.addText(QStringLiteral("multipart/alternative"));
    // The lone dot line would end the DATA phase if it were sent unstuffed; the received body is
    // checked for it below.
    m.addText(QStringLiteral("text/plain"), QStringLiteral("Dear Jo\n.\nsee the chart"), alt);
    m.addText(QStringLiteral("text/html"), QStringLiteral("<p>Dear Jo</p><img src=\"cid:Event-7-2.jpg\" border=\"0\">"), alt);
    if (!imagePath.isEmpty())
        m.addAttachment(imagePath, QStringLiteral("image/jpeg"), QStringLiteral("<Event-7-2.jpg>"),
                        QStringLiteral("Event-7-2.jpg"), QStringLiteral("Event-7-2.jpg"));
    return m;
}

using tivra::test::SilentListener;

// The listener is destroyed when the function returns, so the caller gets a port that the test
// uses as closed.
int closedPort()
{
    SilentListener s;
    return s.port();
}

// Returns an empty array when the file cannot be opened, so log checks fail on content instead of
// crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Pop3Client, LogInAcceptedOverStls)
{
    TIVRA_REQUIRE_MAIL();
    QTemporaryDir dir;
    // The traffic log lives in a temporary directory, so the file goes away with it.
    MailTrafficLog log(dir.filePath(QStringLiteral("TivraSMTPLogTest.txt")));
    log.setActive(true);
    Pop3Client pop;
    useTestPeer(pop, mailPeers().pop3Port);
    login(pop);
    // The client holds a pointer to the log; log is declared before pop, so it is destroyed after
    // the client.
    pop.setTrafficLog(&log);
    QStringList statuses;
    // The handler collects every status line, so the order and count of other statuses do not
    // matter to the checks.
    pop.setStatusHandler([&](const QString& s) { statuses << s; });
    ASSERT_NO_THROW(pop.connect());
    EXPECT_TRUE(pop.connected());
    pop.disconnect();
    EXPECT_FALSE(pop.connected());
    pop.disconnect();   // again: harmless

    // The log is read after the session has ended. It must show the POP3 STLS upgrade but not the
    // password.
    const QByteArray text = readAll(log.fileName());
    EXPECT_TRUE(text.contains("POP3 > STLS")) << text.constData();
    EXPECT_FALSE(text.contains(mailPeers().password.toUtf8()));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Connected.")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Disconnected.")));
}

// A refused login raises MailError from connect and leaves the client disconnected.
TEST(Pop3Client, WrongPasswordRaises)
{
    TIVRA_REQUIRE_MAIL();
    Pop3Client pop;
    useTestPeer(pop, mailPeers().pop3Port);
    pop.setUsername(mailPeers().user);
    pop.setPassword(QStringLiteral("not-the-password"));
    EXPECT_THROW(pop.connect(), MailError);
    EXPECT_FALSE(pop.connected());
}

TEST(SmtpClient, RelatedLetterArrivesWithItsTreeAndImageOverStartTls)
{
    TIVRA_REQUIRE_MAIL();
    QTemporaryDir dir;
    // 50000 random bytes end in CRLF, dot, CRLF, the sequence that ends SMTP DATA. The byte-exact
    // check of the received image shows that the sequence did not cut the message short.
    QByteArray image(50000, 0);
    for (char& c : image)
        c = char(QRandomGenerator::global()->bounded(256));
    image += "\r\n.\r\n";
    const QString imagePath = dir.filePath(QStringLiteral("Event-7-2.jpg"));
    {
        QFile f(imagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }
    MailTrafficLog log(dir.filePath(QStringLiteral("TivraSMTPLogBroadcast.txt")));
    log.setActive(true);

    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpStartTlsPort);
    login(smtp);
    smtp.setTrafficLog(&log);
    ASSERT_NO_THROW(smtp.connect());
    const QByteArray tok = token();
    ASSERT_NO_THROW(smtp.send(relatedLetter(tok, imagePath)));
    // A second letter on the same connection.
    const QByteArray tok2 = token();
    // The second letter has no image and goes over the same open session.
    ASSERT_NO_THROW(smtp.send(relatedLetter(tok2, {})));
    smtp.disconnect();

    QByteArray envelope;
    // envelope receives the peer's record of the session, which is checked next for TLS, the
    // authenticated user, the sender and one RCPT per recipient.
    const QByteArray raw = tivra::test::receivedMessage(tok, 5000, &envelope);
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_TRUE(envelope.contains("TLS:yes"));
    EXPECT_TRUE(envelope.contains("AUTH:tivra"));
    EXPECT_TRUE(envelope.contains("MAIL FROM:captain@club.test"));
    EXPECT_TRUE(envelope.contains("RCPT TO:jo@members.test"));
    EXPECT_TRUE(envelope.contains("RCPT TO:cc1@club.test"));
    EXPECT_TRUE(envelope.contains("RCPT TO:archive@club.test"));
    // The archive address appears only as an RCPT, so its absence from the raw message shows Bcc
    // is kept out of the headers.
    EXPECT_FALSE(raw.contains("archive@club.test")) << "blind copies stay off the headers";

    const MimeEntity top = tivra::test::parseMime(raw);
    EXPECT_EQ(top.mediaType, "multipart/related");
    EXPECT_EQ(top.param("type"), "multipart/alternative");
    EXPECT_TRUE(top.preamble.contains("If all you see is this text"));
    ASSERT_EQ(top.children.size(), 2);
    ASSERT_EQ(top.children[0].mediaType, "multipart/alternative");
    ASSERT_EQ(top.children[0].children.size(), 2);
    EXPECT_EQ(top.children[0].children[0].mediaType, "text/plain");
    // The plain text's LF line ends arrive as CRLF, and the lone dot line comes back unstuffed.
    EXPECT_EQ(top.children[0].children[0].body, "Dear Jo\r\n.\r\nsee the chart");
    EXPECT_EQ(top.children[0].children[1].mediaType, "text/html");
    EXPECT_EQ(top.children[1].mediaType, "image/jpeg");
    EXPECT_EQ(top.children[1].header("content-id"), "<Event-7-2.jpg>");
    EXPECT_EQ(top.children[1].body, image);

    const MimeEntity second = tivra::test::parseMime(tivra::test::receivedMessage(tok2));
    // One child, the alternative container, shows that the first letter's image part did not carry
    // over to the next message.
    EXPECT_EQ(second.children.size(), 1) << "the second letter carries only its own parts";

    const QByteArray text = readAll(log.fileName());
    EXPECT_TRUE(text.contains("SMTP > STARTTLS")) << text.constData();
    EXPECT_TRUE(text.contains("SMTP > AUTH ")) << text.constData();
    // The AUTH line is logged with the secret replaced by asterisks.
    EXPECT_TRUE(text.contains("***"));
    EXPECT_FALSE(text.contains(mailPeers().password.toUtf8()));
    // Nor the credentials in their SASL forms.
    const QByteArray user = mailPeers().user.toUtf8(), pass = mailPeers().password.toUtf8();
    // The first form is the PLAIN mechanism's base64 of NUL, user, NUL, password; the second is
    // the password alone as LOGIN sends it.
    for (const QByteArray& secret : {QByteArray('\0' + user + '\0' + pass).toBase64(), pass.toBase64()})
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
}

TEST(SmtpClient, ImplicitTlsSendWorks)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpTlsPort);
    login(smtp);
    // Implicit TLS starts TLS at connect on the dedicated port instead of upgrading with STARTTLS.
    smtp.setImplicitTls(true);
    ASSERT_NO_THROW(smtp.connect());
    const QByteArray tok = token();
    ASSERT_NO_THROW(smtp.send(relatedLetter(tok, {})));
    smtp.disconnect();
    QByteArray envelope;
    ASSERT_FALSE(tivra::test::receivedMessage(tok, 5000, &envelope).isEmpty());
    EXPECT_TRUE(envelope.contains("TLS:yes"));
}

TEST(SmtpClient, WithoutLoginSendsWithoutAuthentication)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpPlainPort);
    // A password without a username still means no AUTH: the envelope's AUTH field is empty, and
    // this plain port reports no TLS.
    smtp.setPassword(QStringLiteral("ignored without a user"));
    const QByteArray tok = token();
    // send() without connect() opens the session itself.
    ASSERT_NO_THROW(smtp.send(relatedLetter(tok, {})));
    QByteArray envelope;
    ASSERT_FALSE(tivra::test::receivedMessage(tok, 5000, &envelope).isEmpty());
    EXPECT_TRUE(envelope.contains("AUTH:\n"));
    EXPECT_TRUE(envelope.contains("TLS:no"));
}

// The refused-recipient handler is called once per refused address with its reply code and text.
// The send then raises with the 550 in its message, and none of the letter is delivered, accepted
// recipients included.
TEST(SmtpClient, RefusedRecipientRaisesAndNothingIsDelivered)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpStartTlsPort);
    login(smtp);
    QStringList refused;
    smtp.setFailedRecipientHandler([&](const QString& address, int code, const QString& text) {
        refused << QStringLiteral("Address: %1; Code:%2; Text:%3").arg(address).arg(code).arg(text);
    });
    // Unwrapped: a throw here fails the test on its own.
    smtp.connect();
    const QByteArray tok = token();
    MailMessage m = relatedLetter(tok, {});
    m.ccList.append({QStringLiteral("Nobody"), QStringLiteral("refused@club.test")});
    try {
        smtp.send(m);
        FAIL() << "a refused recipient must raise";
    } catch (const MailError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("550"))) << e.what();
    }
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith(QLatin1String("Address: refused@club.test; Code:550; Text:"))) << refused[0].toStdString();
    // A short wait is enough here, since the check expects nothing to arrive.
    EXPECT_TRUE(tivra::test::receivedMessage(tok, 500).isEmpty());
    // The connection still serves the next letter.
    const QByteArray tok2 = token();
    // After the refusal the same client sends the next letter without a new connect.
    EXPECT_NO_THROW(smtp.send(relatedLetter(tok2, {})));
    EXPECT_FALSE(tivra::test::receivedMessage(tok2).isEmpty());
}

// sendRaw calls the gate once, with all but the final byte sent. The gate's return decides whether
// that byte follows; false makes sendRaw raise, and the message is never delivered.
TEST(SmtpClient, AHeldBackLastByteKeepsTheMessageUndeliveredUntilLetGo)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpStartTlsPort);
    login(smtp);
    smtp.connect();
    const QStringList recipients = {QStringLiteral("jo@members.test")};
    const auto sendHeld = [&](const QByteArray& tok, bool deliver) {
        // asked must end at exactly 1, and arrivedEarly starts true, so a gate that is never
        // called fails both checks.
        int asked = 0;
        bool arrivedEarly = true;
        const auto gate = [&] {
            ++asked;
            // Everything but the last byte is with the server by now, or on its way.
            arrivedEarly = !tivra::test::receivedMessage(tok, 300).isEmpty();
            return deliver;
        };
        // sendRaw takes finished bytes, so the letter is built with MimeBuilder first.
        const QByteArray data = MimeBuilder::build(relatedLetter(tok, {}));
        if (deliver)
            EXPECT_NO_THROW(smtp.sendRaw(QStringLiteral("captain@club.test"), recipients, data, gate));
        else
            EXPECT_THROW(smtp.sendRaw(QStringLiteral("captain@club.test"), recipients, data, gate), MailError);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(arrivedEarly);
    };
    const QByteArray abandoned = token();
    sendHeld(abandoned, false);
    const QByteArray delivered = token();
    // The abandoned message closed its connection; the next send opens another.
    sendHeld(delivered, true);
    EXPECT_FALSE(tivra::test::receivedMessage(delivered).isEmpty());
    EXPECT_TRUE(tivra::test::receivedMessage(abandoned, 500).isEmpty());
}

TEST(SmtpClient, WrongPasswordRefusesTheConnection)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpStartTlsPort);
    smtp.setUsername(mailPeers().user);
    smtp.setPassword(QStringLiteral("wrong-password"));
    // A refused login surfaces from connect as SmtpConnectError.
    EXPECT_THROW(smtp.connect(), SmtpConnectError);
}

TEST(SmtpClient, ClosedPortRaisesTheConnectErrorQuickly)
{
    TIVRA_REQUIRE_MAIL();
    SmtpClient smtp;
    // The client points at the closed port, and the catch below checks the message, which is the
    // fixed prefix followed by a non-empty reason.
    useTestPeer(smtp, closedPort());
    QElapsedTimer t;
    t.start();
    try {
        smtp.connect();
        FAIL() << "connect to a closed port must raise";
    } catch (const SmtpConnectError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Error connecting to SMTP server: "))) << e.what();
        EXPECT_FALSE(e.reason().isEmpty());
        EXPECT_EQ(e.message(), QStringLiteral("Error connecting to SMTP server: ") + e.reason());
    }
    // The refused connection must fail in under 3 s, not wait out the 5 s time-out.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(smtp.connected());
    // The callers still try the send, which fails at once.
    try {
        smtp.send(relatedLetter(token(), {}));
        FAIL() << "send after a failed connect must raise";
    } catch (const MailError& e) {
        // After a failed connect, send raises at once with a "Not connected: " message.
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Not connected: "))) << e.what();
    }
    smtp.disconnect();   // harmless
    smtp.disconnect();
    // Repeated disconnects leave the client unable to send, and it still raises.
    EXPECT_THROW(smtp.send(relatedLetter(token(), {})), MailError);
}

// Needs no mail peers, only its own listener, so it runs without the mail guard.
TEST(SmtpClient, SilentServerTimesOut)
{
    // Accepts connections (the kernel does) but never greets.
    SilentListener silent;
    SmtpClient smtp;
    smtp.setHost(QStringLiteral("127.0.0.1"));
    smtp.setPort(silent.port());
    // A first time-out of 1000 ms bounds the wait for the greeting, and the test allows up to 5 s
    // for connect to give up.
    smtp.setTimeouts({1000, 1, 1});
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(smtp.connect(), SmtpConnectError);
    EXPECT_LT(t.elapsed(), 5000);
    t.restart();
    // This send must fail within 500 ms, so it may not wait out the time-out a second time.
    EXPECT_THROW(smtp.send(relatedLetter(token(), {})), MailError);
    EXPECT_LT(t.elapsed(), 500) << "one time-out per failed connection, not one per message";

    Pop3Client pop;
    pop.setHost(QStringLiteral("127.0.0.1"));
    pop.setPort(silent.port());
    pop.setTimeouts({1000, 1, 1});
    t.restart();
    EXPECT_THROW(pop.connect(), MailError);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(SmtpClient, CertificateIsChecked)
{
    TIVRA_REQUIRE_MAIL();
    // Without the test CA the peer's certificate is not trusted.
    SmtpClient smtp;
    useTestPeer(smtp, mailPeers().smtpTlsPort);
    // Clearing the client's own CA file leaves only the system trust, which does not include the
    // test CA.
    smtp.setCaFile({});
    smtp.setImplicitTls(true);
    EXPECT_THROW(smtp.connect(), SmtpConnectError);
    // The program-wide CA file of the settings serves every client without its own.
    MailConnection::setDefaultCaFile(mailPeers().caFile);
    EXPECT_NO_THROW(smtp.connect());
    smtp.disconnect();
    // Reset whatever the checks above gave, since they are EXPECTs; otherwise later tests would
    // inherit the test CA.
    MailConnection::setDefaultCaFile({});
}
