// The activity marker, password making and the user alert e-mail, the last
// against the loopback SMTP peer.
#include "app/users/UserAlerts.h"
#include "followup/mail/MailConnection.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>

using namespace tivra::app;

namespace {

// Hands out the given numbers in turn.
RandomSource scripted(std::deque<int> values)
{
    // The queue sits behind a shared pointer, so every copy of the returned callable takes from
    // the same position; each call returns the front value and flags the test if that value is not
    // below the bound asked for.
    auto queue = std::make_shared<std::deque<int>>(std::move(values));
    return [queue](int bound) {
        const int v = queue->front();
        queue->pop_front();
        EXPECT_LT(v, bound);
        return v;
    };
}

// Lowercase hex MD5 of the given bytes, used to recompute the password that is expected.
QString md5Hex(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

} // namespace

TEST(UserAlerts, MarkerNamesHaveNoLeadingZeros)
{
    // Month and day are written without padding and the name ends in a dash, so 5 March 2018 gives
    // "2018-3-5-", where zero-padded dates would give "2018-03-05-".
    EXPECT_EQ(MarkerFileName(QDate(2018, 2, 22)), "2018-2-22-");
    EXPECT_EQ(MarkerFileName(QDate(2018, 3, 5)), "2018-3-5-");
    EXPECT_EQ(MarkerFileName(QDate(2019, 12, 31)), "2019-12-31-");
}

TEST(UserAlerts, OneEmptyMarkerFilePerDay)
{
    QTemporaryDir dir;
    // Two calls on the same date leave one marker file, and it has size 0, so neither message (a
    // password included) is written into it; a call on the next date adds a second file.
    HandleError(QStringLiteral("Added User: 0P0X; Password=secret"), 0, QDate(2018, 3, 5), dir.path());
    HandleError(QStringLiteral("again"), 1, QDate(2018, 3, 5), dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"2018-3-5-"});
    EXPECT_EQ(QFileInfo(dir.filePath("2018-3-5-")).size(), 0);
    HandleError(QStringLiteral("next day"), 0, QDate(2018, 3, 6), dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"2018-3-5-", "2018-3-6-"}));
    // A folder that does not exist: nothing, no error.
    HandleError({}, 0, QDate(2018, 3, 5), dir.filePath("missing/deeper"));
}

TEST(UserAlerts, PasswordCharacters)
{
    // 0–9 map to digits, 10–35 to capitals and 36–61 to lowercase letters, so 10 gives 'A' and 36
    // gives 'a'.
    const struct { int value; char ch; } cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, 'a'}, {61, 'z'}};
    for (const auto &c : cases)
        EXPECT_EQ(PasswordChar(c.value), QChar(QLatin1Char(c.ch))) << c.value;
}

TEST(UserAlerts, PasswordIsTheDigestSliceOfCounterAndRandomText)
{
    // Odd positions draw from 9 digits, even ones from 62 characters.
    PasswordMaker maker(scripted({1, 10, 2, 36, 8, 61, 0, 0, /* second */ 1, 10, 2, 36, 8, 61, 0, 0}));
    // Traced through the script, the digit draws 1, 2, 8, 0 and the 62-character draws 10, 36, 61,
    // 0 interleave as 1, A, 2, a, 8, z, 0, 0.
    const QString seed = QStringLiteral("1A2a8z00");
    EXPECT_EQ(passwordSeedText(8, scripted({1, 10, 2, 36, 8, 61, 0, 0})), seed);

    const QString first = maker.CreatePassword(8);
    // The password is the 8 hex digits starting at index 23 of the MD5 of the counter followed by
    // the seed text; the first call uses counter 1.
    EXPECT_EQ(first, md5Hex("1" + seed.toLatin1()).mid(23, 8));
    // The same random text again: the counter makes it another digest.
    const QString second = maker.CreatePassword(8);
    EXPECT_EQ(second, md5Hex("2" + seed.toLatin1()).mid(23, 8));
    EXPECT_NE(first, second);
    // The counter goes up once per password made, so two calls leave it at 2.
    EXPECT_EQ(maker.PasswordCounter(), 2);

    // With the default random source, each result must still be exactly 8 lowercase hex digits,
    // because it is a slice of an MD5 hex digest.
    PasswordMaker real;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(real.CreatePassword(8)).hasMatch());
}

TEST(UserAlerts, BodyLines)
{
    AlertSettings s;
    s.senderName = QStringLiteral("alerts");
    s.smtpHost = QString();
    s.logoSource = QStringLiteral("https://club.test/logo.png");
    s.tileImage = QStringLiteral("https://club.test/tile.png");
    const QStringList lines =
        alertBodyLines(s, QStringLiteral("Dear A B,<br>text"), QDateTime(QDate(2018, 3, 5), QTime(9, 7, 3)));
    // The body always has 19 lines: the tile and logo come from the settings, and the empty
    // smtpHost shows as empty bold tags in the sender line.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
    EXPECT_EQ(lines[3], "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
    EXPECT_EQ(lines[9], "<TD width=32 background=https://club.test/tile.png>");
    EXPECT_EQ(lines[10], "<img alt=\"vexo\" src=\"https://club.test/logo.png\"></TD>");
    EXPECT_TRUE(lines[11].endsWith("</font></TD>"));
    // The time stamp keeps its leading zeros (05.03.2018 09:07:03), unlike the marker file names.
    EXPECT_EQ(lines[13], "<p><font face=\"Tahoma\" size=\"2\">05.03.2018 09:07:03: Email sent from vexo Ostrel "
                         "Utility at <b>alerts</b> via SMTPHost: <b></b></font></p>");
    EXPECT_EQ(lines[14], "<p><font face=\"Tahoma\" size=\"2\">Dear A B,<br>text</font></p><p><font face=\"Tahoma\" "
                         "size=\"1\">");
    EXPECT_EQ(lines[18], "</html>");
}

class AlertMailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_MAIL();
        const auto peers = tivra::test::mailPeers();
        s.smtpHost = peers.host;
        s.smtpPort = peers.smtpStartTlsPort;
        s.useAuthentication = true;
        s.smtpLogin = peers.user;
        s.smtpPassword = peers.password;
        s.caFile = peers.caFile;
        s.emailAlerts = true;
        s.senderName = QStringLiteral("useralerts");
        s.senderDomain = QStringLiteral("club.test");
        // A fresh UUID goes into both the address and the body, so receivedMessage finds only this
        // test's message among whatever the peer holds.
        tok = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    QString address() const { return QStringLiteral("u-") + tok + QStringLiteral("@club.test"); }
    AlertOutcome send(const QString &to, const QString &first, const QString &last)
    {
        // Every send passes a callback that counts markers, so a test can see how many markers
        // EmailAlertUser asked for.
        return EmailAlertUser(s, to, first, last, QStringLiteral("JSMITH"), QStringLiteral("Body ") + tok,
                              [this] { ++markers; });
    }

    AlertSettings s;
    QString tok;
    int markers = 0;
};

TEST_F(AlertMailTest, SentWithNamesSubjectAndSender)
{
    ASSERT_EQ(send(address(), QStringLiteral("John"), QStringLiteral("Smith")), AlertOutcome::Sent);
    // A delivered alert asks for exactly one marker.
    EXPECT_EQ(markers, 1);
    QByteArray envelope;
    const auto m = tivra::test::parseMime(tivra::test::receivedMessage(tok.toLatin1(), 5000, &envelope));
    EXPECT_EQ(tivra::test::decodeWords(m.header("subject")), "vexo Ostrel User Alert");
    EXPECT_TRUE(m.header("from").contains("useralerts@club.test"));
    EXPECT_TRUE(m.header("reply-to").contains("useralerts@club.test"));
    EXPECT_TRUE(tivra::test::decodeWords(m.header("to")).contains("John Smith")) << m.header("to").constData();
    EXPECT_EQ(m.mediaType, "text/html");
    EXPECT_TRUE(m.body.contains("Body " + tok.toLatin1()));
    // The sender is senderName@senderDomain ("useralerts" and "club.test"), and it appears in
    // From, in Reply-To and in the SMTP MAIL FROM command.
    EXPECT_TRUE(envelope.contains("MAIL FROM:useralerts@club.test")) << envelope.constData();
}

TEST_F(AlertMailTest, WithoutNamesTheAddressIsTheDisplayName)
{
    ASSERT_EQ(send(address(), {}, {}), AlertOutcome::Sent);
    const auto m = tivra::test::parseMime(tivra::test::receivedMessage(tok.toLatin1()));
    // With both names empty, the To header holds the address twice: once as the display name and
    // once as the address.
    EXPECT_EQ(m.header("to").count(address().toLatin1()), 2) << m.header("to").constData();
}

TEST_F(AlertMailTest, NothingSentWithoutAddressesOrWithAlertsOff)
{
    // No recipient, no sender: no connection at all (a dead port would fail).
    s.smtpPort = 1;
    // An empty recipient and an empty senderName each return NoAddress before any connection,
    // which the dead port 1 proves; both still count a marker, giving 2.
    EXPECT_EQ(send({}, QStringLiteral("A"), QStringLiteral("B")), AlertOutcome::NoAddress);
    s.senderName.clear();
    EXPECT_EQ(send(address(), QStringLiteral("A"), QStringLiteral("B")), AlertOutcome::NoAddress);
    EXPECT_EQ(markers, 2);
    // A connection that fails is only marked.
    s.senderName = QStringLiteral("useralerts");
    // With a sender again, the connection to port 1 fails and the outcome is Failed.
    EXPECT_EQ(send(address(), QStringLiteral("A"), QStringLiteral("B")), AlertOutcome::Failed);
    s.smtpPort = tivra::test::mailPeers().smtpStartTlsPort;
    s.emailAlerts = false;
    // With alerts switched off, AlertsOff comes back even though the port is good, and no message
    // with the token arrives within 1500.
    EXPECT_EQ(send(address(), QStringLiteral("A"), QStringLiteral("B")), AlertOutcome::AlertsOff);
    EXPECT_TRUE(tivra::test::receivedMessage(tok.toLatin1(), 1500).isEmpty());
}
