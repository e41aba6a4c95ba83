// The program's own mails - Test Send, the backup's mail, a user alert -
// carrying the club's Windows text (names, titles and addresses typed with
// typographic quotes, dashes and the euro sign) through the real SMTP peer,
// read back as a mail program reads them.
#include "app/backup/BackupMail.h"
#include "app/preferences/TestSend.h"
#include "app/users/UserAlerts.h"
#include "followup/mail/MailConnection.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/ScriptedPresenter.h"
#include "ui/Utils.h"

#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

using namespace tivra;
using namespace tivra::app;

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The four club texts carry Windows typing: an accented vowel, typographic apostrophes and quotes,
// an en dash, the euro sign and an ellipsis. Most of these lie outside Latin-1, so they test how
// each mail encodes what it cannot carry as single bytes.
const QString kName = QStringLiteral("Se\u00e1n O\u2019Neill");
const QString kTitle = QStringLiteral("Captain \u2013 Men\u2019s");
const QString kClub = QStringLiteral("\u201cThe Pines\u201d Golf Club");
// The contact spans two lines joined by CRLF; the cases look only for its second line, so the line
// break itself never has to survive.
const QString kContact = QStringLiteral("7 Ocean Pde\r\nIt\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d");

// The leaves of a message, depth first.
void leaves(const test::MimeEntity &e, QList<const test::MimeEntity *> &out)
{
    // A part with no children is a leaf; the loop then runs zero times. A multipart entity is not
    // kept itself, only its descendants in order.
    if (e.children.isEmpty())
        out << &e;
    for (const test::MimeEntity &c : e.children)
        leaves(c, out);
}

// The text of a part as its declared character set reads it.
QString textOf(const test::MimeEntity &part)
{
    // Only a declared utf-8 is read as UTF-8; any other or missing charset is read as Latin-1.
    // Latin-1 maps each byte straight to U+0000–U+00FF, so a Windows byte such as 0x80 sent under
    // a Latin-1 label comes back as U+0080.
    const QString cs = part.param("charset").toLower();
    return cs == QLatin1String("utf-8") ? QString::fromUtf8(part.body) : QString::fromLatin1(part.body);
}

// Flags U+0080–U+009F, where a Windows-only byte lands when read as Latin-1, and '?', which an
// encoder puts in place of a character it cannot map. None of the expected texts contains a '?'.
bool hasControlOrQuestionMark(const QString &text)
{
    for (const QChar c : text)
        if ((c.unicode() >= 0x80 && c.unicode() < 0xA0) || c == QLatin1Char('?'))
            return true;
    return false;
}

TEST(ClubTextMail, WindowsTextArrivesWholeInEveryMailOfTheProgram)
{
    TIVRA_REQUIRE_MAIL();
    const test::MailPeers peers = test::mailPeers();
    test::ScriptedPresenter presenter;
    QTemporaryDir dir;
    // Twelve hex digits of a fresh UUID. Each case puts the token in a field that reaches the
    // message (computer name or recipient address), and receivedMessage finds that message by it.
    QString tok = QUuid::createUuid().toString(QUuid::Id128).left(12);

    const struct
    {
        const char *name;
        std::function<void()> send;
        QString recipient; // the To header's name
        QStringList texts; // shown in the HTML and the plain text alike
    } cases[] = {
        {"Test Send",
         [&] {
             TestSendSetup s;
             s.host = peers.host;
             s.pop3Port = peers.pop3Port;
             // Test Send goes through the peer's implicit-TLS port; the other two cases use its
             // STARTTLS port.
             s.smtpPort = peers.smtpTlsPort;
             s.login = peers.user;
             s.password = peers.password;
             s.caFile = peers.caFile;
             s.sender = {QStringLiteral("TivraManager"), QStringLiteral("tivramanager@club.example")};
             s.recipientName = QStringLiteral("Zo\u00eb \u201cHill\u201d");
             s.testEmail = QStringLiteral("secretary@club.example");
             s.userName = QStringLiteral("SYSDBA");
             s.computerName = QStringLiteral("TEST-") + tok;
             s.reportSubTitle = kClub;
             s.aName = kName;
             s.aTitle = kTitle;
             s.aContact = kContact;
             s.dataFolder = dir.path();
             runTestSend(s, [](const QString &) {});
         },
         QStringLiteral("Zo\u00eb \u201cHill\u201d"),
         {kClub, kName, kTitle, QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d")}},
        {"the backup's mail",
         [&] {
             BackupMailSettings s;
             s.host = peers.host;
             s.port = peers.smtpStartTlsPort;
             s.login = peers.user;
             s.password = peers.password;
             s.sender = {kName, QStringLiteral("captain@club.test")};
             s.support = {QStringLiteral("D\u2019Arcy Support"), QStringLiteral("backup-") + tok + QStringLiteral("@support.test")};
             s.reportSubTitle = kClub;
             s.title = kTitle;
             s.contact = kContact;
             // The backup's mail gets its CA file through the connection default; its settings
             // here carry none.
             followup::MailConnection::setDefaultCaFile(peers.caFile);
             EXPECT_EQ(sendBackupMail(s, dir.filePath(QStringLiteral("none.zip"))), BackupMailOutcome::Sent);
         },
         QStringLiteral("D\u2019Arcy Support"),
         {kClub, kName, kTitle, QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d")}},
        {"a user alert",
         [&] {
             AlertSettings s;
             s.smtpHost = peers.host;
             s.smtpPort = peers.smtpStartTlsPort;
             s.useAuthentication = true;
             s.smtpLogin = peers.user;
             s.smtpPassword = peers.password;
             s.caFile = peers.caFile;
             s.emailAlerts = true;
             s.senderName = QStringLiteral("useralerts");
             s.senderDomain = QStringLiteral("club.test");
             EXPECT_EQ(EmailAlertUser(s, QStringLiteral("alert-") + tok + QStringLiteral("@club.test"),
                                      QStringLiteral("Pat"), QStringLiteral("O\u2019Brien"), QStringLiteral("OBRIEN"),
                                      QStringLiteral("Dear Pat O\u2019Brien, it\u2019s paid \u2013 \u20ac5 \u2026"),
                                      [] {}),
                       AlertOutcome::Sent);
         },
         QStringLiteral("Pat O\u2019Brien"),
         {QStringLiteral("Dear Pat O\u2019Brien, it\u2019s paid \u2013 \u20ac5 \u2026")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        // Looked up by this case's token, so a message from an earlier case cannot be read back by
        // mistake.
        const QByteArray raw = test::receivedMessage(tok.toLatin1());
        ASSERT_FALSE(raw.isEmpty());
        const test::MimeEntity m = test::parseMime(raw);
        // The To header may hold encoded words; once decoded, it must start with the display name
        // followed by a space before the address.
        EXPECT_TRUE(test::decodeWords(m.header("to")).startsWith(c.recipient + QLatin1Char(' ')))
            << m.header("to").constData();
        QList<const test::MimeEntity *> parts;
        leaves(m, parts);
        int texts = 0;
        for (const test::MimeEntity *part : parts) {
            if (!part->mediaType.startsWith("text/"))
                continue;
            ++texts;
            const QString body = textOf(*part);
            // Latin-1 has no euro sign, dash or curly quote. Since the HTML part must declare
            // iso-8859-1 and still show every text once HtmlToText has run, those characters can
            // only reach it as markup that converts back to them.
            const bool html = part->mediaType == "text/html";
            if (html)
                EXPECT_EQ(part->param("charset"), QStringLiteral("iso-8859-1")) << "as its head declares";
            // No '?' stands for a character and no C1 control for a Windows one.
            EXPECT_FALSE(hasControlOrQuestionMark(body)) << part->mediaType.constData() << ": " << body.toStdString();
            const QString shown = html ? ui::HtmlToText(body) : body;
            for (const QString &text : c.texts)
                EXPECT_TRUE(shown.contains(text)) << part->mediaType.constData() << " lacks " << text.toStdString()
                                                  << " in\n" << shown.toStdString();
        }
        // Every message must have at least one text part, or the checks above would pass on
        // nothing.
        EXPECT_GT(texts, 0);
        // The next case's message is told apart by its own token.
        tok = QUuid::createUuid().toString(QUuid::Id128).left(12);
    }
    // Counted over all three cases: only Test Send shows a box, and the backup's mail and the
    // alert show none.
    EXPECT_EQ(presenter.shown.size(), 1u) << "Test Send's own success box only";
}

} // namespace
