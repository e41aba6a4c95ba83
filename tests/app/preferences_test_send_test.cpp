// The preferences' Test Send against the loopback POP3 and implicit-TLS SMTP
// peers: the test log, the message as it arrives, a refused recipient, a
// closed SMTP port and a refused POP3 log-in.
#include "app/preferences/TestSend.h"
#include "followup/mail/MailConnection.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/ScriptedPresenter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

using namespace tivra;
using namespace tivra::app;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

// Walks the MIME tree depth-first, adding each entity's media type before its children's, so a
// related container holding an alternative part (plain, HTML) and then the logo yields the
// five-entry list the first test expects.
void collect(const test::MimeEntity &e, QList<QByteArray> &types)
{
    types << e.mediaType;
    for (const test::MimeEntity &c : e.children)
        collect(c, types);
}

// Each test gets a fresh temporary folder, a setup aimed at the loopback POP3 and implicit-TLS
// SMTP peers, and a token unique to the run.
class TestSendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peers = test::mailPeers();
        // Twelve characters of a fresh UUID, put into the computer name; the tests find their own
        // message on the peer by it, so messages from earlier runs or other tests are not picked
        // up.
        token = QUuid::createUuid().toString(QUuid::Id128).left(12);
        setup.host = peers.host;
        setup.pop3Port = peers.pop3Port;
        setup.smtpPort = peers.smtpTlsPort;
        setup.login = peers.user;
        setup.password = peers.password;
        // The peers' own test authority; the POP3 case that clears it expects a certificate
        // failure, because no other authority would accept the peer.
        setup.caFile = peers.caFile;
        setup.sender = {S("TivraManager"), S("tivramanager@club.example")};
        setup.recipientName = S("TivraManager Test");
        setup.testEmail = S("secretary@club.example");
        setup.userName = S("SYSDBA");
        setup.computerName = S("PROSHOP-") + token;
        setup.reportSubTitle = S("Royal Tivra Golf Club");
        setup.aName = S("Jo Marshal");
        setup.aTitle = S("Course Manager");
        setup.aContact = S("Pro shop\nPhone 555 0100");
        // trafficLog() reads the SMTP traffic log from this folder, and logTraffic is on, so the
        // first test can expect that log to be non-empty.
        setup.dataFolder = m_dir.path();
        setup.logTraffic = true;
        // An 8 x 8 image saved as PNG under a .gif name; the first test still expects this part to
        // arrive as image/gif.
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        setup.logoFile = m_dir.filePath(S("TivraLogo.gif"));
        ASSERT_TRUE(logo.save(setup.logoFile, "PNG")); // bytes are bytes: sent as image/gif
    }
    void run()
    {
        // Every test-log line the send reports is appended to log in order, so the tests can check
        // both the first step and which later steps were reached.
        runTestSend(setup, [this](const QString &line) { log << line; });
    }
    QString trafficLog() const
    {
        QFile f(QDir(m_dir.path()).filePath(S("TivraSMTPLogTest.txt")));
        // Gives an empty string when the file cannot be opened, so a missing traffic log fails the
        // isEmpty() check instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    test::MailPeers peers;
    test::ScriptedPresenter presenter;
    TestSendSetup setup;
    QString token;
    QStringList log;
};

} // namespace

TEST_F(TestSendTest, SendsTheHtmlMessageAndLogsEachStep)
{
    TIVRA_REQUIRE_MAIL();
    run();
    // If the count is wrong, the first box's text is printed to show what went wrong instead.
    ASSERT_EQ(presenter.shown.size(), 1u) << (presenter.shown.empty() ? "" : presenter.shown[0].text().toStdString());
    EXPECT_EQ(presenter.shown[0].caption, "SMTP Email Test Success");
    // The box's third line names the database user and the computer, then the mail host on its own
    // line.
    EXPECT_EQ(presenter.shown[0].lines.value(2), S("SYSDBA: PROSHOP-") + token + S("\nvia ") + peers.host);
    // value(0) gives an empty string on an empty log, so the check fails cleanly when nothing was
    // logged.
    EXPECT_EQ(log.value(0), "Connecting POP:110");
    EXPECT_TRUE(log.contains(S("Connected successfully POP:110")));
    EXPECT_TRUE(log.contains(S("Connecting SMTP:465")));
    EXPECT_FALSE(log.filter(QRegularExpression(S("^POP: "))).isEmpty());
    EXPECT_FALSE(log.filter(QRegularExpression(S("^SMTP: "))).isEmpty());

    const QByteArray raw = test::receivedMessage(token.toLatin1());
    ASSERT_FALSE(raw.isEmpty());
    const test::MimeEntity m = test::parseMime(raw);
    EXPECT_EQ(test::decodeWords(m.header("subject")), "TivraManager Test Message");
    EXPECT_EQ(m.mediaType, "multipart/related");
    QList<QByteArray> types;
    collect(m, types);
    EXPECT_EQ(types, (QList<QByteArray>{"multipart/related", "multipart/alternative", "text/plain", "text/html",
                                        "image/gif"}));
    // children[0] is the multipart/alternative part, and its children are plain text at [0] and
    // HTML at [1], matching the order of the type list above.
    const QString html = QString::fromLatin1(m.children[0].children[1].body);
    EXPECT_TRUE(html.contains(S("<title>TivraManager Emailer</title>")));
    EXPECT_TRUE(html.contains(S("Pro shop<br>Phone 555 0100")));
    EXPECT_TRUE(html.contains(S("For and on behalf of the Royal Tivra Golf Club,</p>")));
    const QString plain = QString::fromLatin1(m.children[0].children[0].body);
    EXPECT_TRUE(plain.contains(S("Test email from TivraManager"))) << plain.toStdString();

    const QString traffic = trafficLog();
    EXPECT_FALSE(traffic.isEmpty());
    EXPECT_FALSE(traffic.contains(peers.password)) << "no password in the traffic log";
}

// The first send goes to a refused recipient and the second succeeds; five types in the second
// message show that nothing from the first send's parts carried over.
TEST_F(TestSendTest, ASecondSendCarriesOnlyItsOwnParts)
{
    TIVRA_REQUIRE_MAIL();
    // The refused-recipient test expects an address starting with "refused-" to be turned down by
    // the peer.
    setup.testEmail = S("refused-") + token + S("@club.example");
    run();
    setup.testEmail = S("secretary@club.example");
    setup.computerName = S("SECOND-") + token;
    run();
    const QByteArray raw = test::receivedMessage(QByteArray("SECOND-") + token.toLatin1());
    ASSERT_FALSE(raw.isEmpty());
    QList<QByteArray> types;
    collect(test::parseMime(raw), types);
    EXPECT_EQ(types.size(), 5) << "one container, plain, HTML and the logo under the related part";
}

TEST_F(TestSendTest, ARefusedRecipientIsLoggedAndReported)
{
    TIVRA_REQUIRE_MAIL();
    setup.testEmail = S("refused-") + token + S("@club.example");
    run();
    // Looks for a log line of the form "Address: refused-…; Code:<digits>; Text:…", one for the
    // refused recipient.
    EXPECT_FALSE(log.filter(QRegularExpression(S("^Address: refused-.*; Code:\\d+; Text:"))).isEmpty())
        << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "SMTP Email Test Failure");
    EXPECT_EQ(presenter.shown[0].type, ui::mtError);
}

TEST_F(TestSendTest, AClosedSmtpPortGivesBothBoxes)
{
    TIVRA_REQUIRE_MAIL();
    setup.smtpPort = 1; // nothing listens on a privileged port of the loopback
    run();
    // The first box reports the failed SMTP connection and the second is the test's failure
    // summary.
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_TRUE(presenter.shown[0].text().startsWith(S("Error connecting to SMTP server: ")));
    EXPECT_EQ(presenter.shown[1].caption, "SMTP Email Test Failure");
}

// Whatever stops the POP3 log-in ends the test in its own failure box, with
// the server's words and nothing sent; no error leaves the test.
TEST_F(TestSendTest, APop3FailureEndsTheTestInItsFailureBoxWithNothingSent)
{
    TIVRA_REQUIRE_MAIL();
    test::SilentListener silent;
    // With no default authority, clearing caFile leaves nothing that trusts the peer's
    // certificate, which the certificate case depends on.
    ASSERT_TRUE(followup::MailConnection::defaultCaFile().isEmpty());
    // Each case starts again from this copy, so one case's changes never carry into the next.
    const TestSendSetup peerSetup = setup;
    struct Case
    {
        const char *name;
        std::function<void(TestSendSetup &)> adjust;
        const char *says; // in the box's last line, after the step and the server
    };
    // Each says value is a fragment matched anywhere in the box's last line; "onnect" matches
    // "connect" and "Connect" alike.
    const Case cases[] = {
        {"a refused log-in", [](TestSendSetup &s) { s.password = S("wrong"); }, "-ERR"},
        // The peer offers STLS, which the log-in takes, with a certificate of
        // its own test authority; a workstation trusts the system's store only.
        {"a certificate no trusted authority signed", [](TestSendSetup &s) { s.caFile.clear(); }, "certificate"},
        {"nothing listening", [](TestSendSetup &s) { s.pop3Port = 1; }, "onnect"},
        {"a server that does not answer",
         [&silent](TestSendSetup &s) {
             s.pop3Port = silent.port();
             // Short limits keep the silent-server case to a few seconds: 1500 ms to connect and 2
             // s for a reply.
             s.timeouts.connectMs = 1500;
             s.timeouts.responseSeconds = 2;
         },
         "timed out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setup = peerSetup;
        // The case's index comes from pointer difference, so the third case gets "POP-2-<token>";
        // the check below then looks only for a message this case could have sent.
        setup.computerName = S("POP-") + QString::number(&c - cases) + S("-") + token;
        c.adjust(setup);
        presenter.shown.clear();
        log.clear();
        EXPECT_NO_THROW(run());
        ASSERT_EQ(presenter.shown.size(), 1u);
        const ui::MessageRequest &box = presenter.shown[0];
        EXPECT_EQ(box.caption, "SMTP Email Test Failure");
        EXPECT_EQ(box.type, ui::mtError);
        ASSERT_EQ(box.buttons.size(), 1);
        EXPECT_EQ(box.buttons[0].caption, "OK");
        // Two fixed lines, then one naming the step, host, port and the server's words.
        ASSERT_EQ(box.lines.size(), 3) << box.text().toStdString();
        EXPECT_EQ(box.lines.mid(0, 2),
                  (QStringList{S("Server settings appear incorrect..."), S("Test email has failed with message:")}));
        // Uses the adjusted setup, so the "nothing listening" case must name port 1.
        EXPECT_TRUE(box.lines[2].startsWith(S("POP3 log-in to ") + setup.host + S(" port ") +
                                            QString::number(setup.pop3Port) + S(" failed: ")))
            << box.lines[2].toStdString();
        EXPECT_TRUE(box.lines[2].contains(S(c.says))) << box.lines[2].toStdString();
        EXPECT_FALSE(box.lines[2].contains(peers.password));

        // The log must stop after the POP3 connect step: no success line and no SMTP step.
        EXPECT_EQ(log.value(0), "Connecting POP:110");
        EXPECT_FALSE(log.contains(S("Connected successfully POP:110"))) << log.join('\n').toStdString();
        EXPECT_FALSE(log.contains(S("Connecting SMTP:465")));
        EXPECT_TRUE(test::receivedMessage(setup.computerName.toLatin1(), 500).isEmpty());
    }
    // Checked once after every case has run, so no case's wrong or right password reaches the
    // traffic log.
    EXPECT_FALSE(trafficLog().contains(peers.password)) << "no password in the traffic log";
}
