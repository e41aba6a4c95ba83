// The MIME builder alone: the shapes the callers send, parsed back.
#include "data/fb/WindowsText.h"
#include "followup/mail/MailError.h"
#include "followup/mail/MimeBuilder.h"
#include "support/MimeParse.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tivra::followup;
using tivra::test::MimeEntity;
using tivra::test::parseMime;

namespace {

// The broadcast's top type: multipart/related whose type parameter names the alternative container
// as its root.
const char* Related = "multipart/related; type=\"multipart/alternative\"";

// Returns n random bytes followed by a fixed tail. The tail holds a lone-dot line and a line
// shaped like a part boundary, and its length is given explicitly so the NUL inside the literal is
// kept.
QByteArray randomBytes(int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    // Sequences a careless encoder would mangle.
    b.append("\r\n.\r\n--=_TivraPart_0_\r\n\0\n\r", 24);
    return b;
}

// The broadcast's letter: related, alternative texts, inline image by content id.
MailMessage letter(const QString& imagePath)
{
    MailMessage m;
    m.from = {QStringLiteral("Club Captain"), QStringLiteral("captain@club.test")};
    m.sender = m.from;
    m.replyTo = {m.from};
    m.recipients = {{QStringLiteral("Jo Player"), QStringLiteral("jo@members.test")}};
    // The sender also appears in the Cc list, and the expected Cc header keeps both addresses in
    // the order given.
    m.ccList = {{QStringLiteral("Cc One"), QStringLiteral("cc1@club.test")}, m.from};
    m.subject = QStringLiteral("Pace of Play - Saturday, March 3, 2018");
    m.contentType = QString::fromLatin1(Related);
    // The HTML part's charset parameter is checked against this value.
    m.charSet = QStringLiteral("iso-8859-1");
    m.body = {QStringLiteral("If all you see is this text, then your email client is not capable of HTML email.")};
    const int alt = m.addText(QStringLiteral("multipart/alternative"));
    m.addText(QStringLiteral("text/plain"), QStringLiteral("Dear Jo,\nyour group took 4:50."), alt);
    m.addText(QStringLiteral("text/html"),
              QStringLiteral("<html><body><p>Dear Jo,</p><img src=\"cid:Event-7-2.jpg\" border=\"0\"></body></html>"), alt);
    m.addAttachment(imagePath, QStringLiteral("image/jpeg"), QStringLiteral("<Event-7-2.jpg>"),
                    QStringLiteral("Event-7-2.jpg"), QStringLiteral("Event-7-2.jpg"));
    return m;
}

} // namespace

TEST(MimeBuilder, RelatedLetterHasTheAgreedTree)
{
    QTemporaryDir dir;
    const QByteArray image = randomBytes(20000);
    QFile f(dir.filePath(QStringLiteral("Event-7-2.jpg")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();

    const QByteArray raw = MimeBuilder::build(letter(f.fileName()));
    // 998 is RFC 5322's limit on a line's length without its CRLF; the loop below requires every
    // byte below 128.
    EXPECT_LE(tivra::test::longestLine(raw), 998);
    for (char c : raw)
        ASSERT_TRUE(uchar(c) < 128) << "the message must be 7-bit";

    const MimeEntity top = parseMime(raw);
    EXPECT_EQ(top.mediaType, "multipart/related");
    EXPECT_EQ(top.param("type"), "multipart/alternative");
    EXPECT_TRUE(top.preamble.contains("not capable of HTML email."));
    // Exactly one Date header, a bracketed Message-ID ending in the club's domain, MIME-Version
    // 1.0, and no Bcc header at all.
    EXPECT_EQ(top.headerCount("date"), 1);
    EXPECT_TRUE(top.header("message-id").startsWith('<'));
    EXPECT_TRUE(top.header("message-id").contains("@club.test>"));
    EXPECT_EQ(top.header("mime-version"), "1.0");
    EXPECT_EQ(top.header("to"), "Jo Player <jo@members.test>");
    EXPECT_EQ(top.header("cc"), "Cc One <cc1@club.test>, Club Captain <captain@club.test>");
    EXPECT_EQ(top.header("reply-to"), "Club Captain <captain@club.test>");
    EXPECT_EQ(top.headerCount("bcc"), 0);

    ASSERT_EQ(top.children.size(), 2);
    const MimeEntity& alt = top.children[0];
    EXPECT_EQ(alt.mediaType, "multipart/alternative");
    ASSERT_EQ(alt.children.size(), 2);
    EXPECT_EQ(alt.children[0].mediaType, "text/plain");
    EXPECT_EQ(alt.children[0].body, "Dear Jo,\r\nyour group took 4:50.");
    EXPECT_EQ(alt.children[1].mediaType, "text/html");
    EXPECT_TRUE(alt.children[1].body.contains("src=\"cid:Event-7-2.jpg\""));
    EXPECT_EQ(alt.children[1].param("charset"), "iso-8859-1");

    const MimeEntity& img = top.children[1];
    EXPECT_EQ(img.mediaType, "image/jpeg");
    EXPECT_EQ(img.header("content-id"), "<Event-7-2.jpg>");
    EXPECT_TRUE(img.header("content-disposition").startsWith("inline"));
    EXPECT_EQ(img.param("name"), "Event-7-2.jpg");
    // The random image, with its dot and boundary-like tail, must come back byte for byte.
    EXPECT_EQ(img.body, image);
}

TEST(MimeBuilder, AlertIsBodyLinesOnly)
{
    MailMessage m;
    m.from = {QString(), QStringLiteral("@club.test")};
    m.recipients = {{QStringLiteral("jo@members.test"), QStringLiteral("jo@members.test")}};
    m.subject = QStringLiteral("vexo Ostrel User Alert");
    m.contentType = QStringLiteral("text/html");
    // Each body entry becomes one line ended by CRLF, the last included, as the body check shows.
    m.body = {QStringLiteral("<html>"), QStringLiteral("<body>x</body>"), QStringLiteral("</html>")};
    const MimeEntity e = parseMime(MimeBuilder::build(m));
    EXPECT_EQ(e.mediaType, "text/html");
    EXPECT_TRUE(e.children.isEmpty());
    // With no parts, the body lines are the whole message body, and the top entity itself is
    // text/html.
    EXPECT_EQ(e.body, "<html>\r\n<body>x</body>\r\n</html>\r\n");
    // A display name with specials is quoted.
    EXPECT_EQ(e.header("to"), "\"jo@members.test\" <jo@members.test>");
}

TEST(MimeBuilder, NonAsciiNamesAreEncodedAndLongLinesWrapped)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("zip")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK");
    f.close();

    MailMessage m;
    m.from = {QStringLiteral("Zoë Müller – Sekretariat"), QStringLiteral("zoe@club.test")};
    m.recipients = {{QStringLiteral("Łukasz Žák"), QStringLiteral("l@members.test")}};
    // The check mark is outside Latin-1, and the sixty é make the subject long. decodeWords must
    // still rebuild it exactly.
    m.subject = QStringLiteral("Rückmeldung zur Runde ✓ ") + QString(60, QChar(0x00E9));
    m.contentType = QString::fromLatin1(Related);
    const int alt = m.addText(QStringLiteral("multipart/alternative"));
    // A 3000-character line must be wrapped for transport yet decode to the same text. Its é, =
    // and trailing space are each characters an encoding must keep exact.
    const QString longLine = QString(3000, QLatin1Char('x')) + QStringLiteral(" é = end ");
    m.addText(QStringLiteral("text/plain"), longLine, alt);
    m.addText(QStringLiteral("text/html"), QStringLiteral("<p>Grüße ✓</p>"), alt);
    // Given no content id, this part arrives with an attachment disposition, unlike the inline
    // image that has one. Its name parameter keeps the ä after decoding.
    m.addAttachment(f.fileName(), QStringLiteral("application/x-zip-compressed"), {},
                    QStringLiteral("Sicherung März.zip"), QStringLiteral("Sicherung März.zip"));

    const QByteArray raw = MimeBuilder::build(m);
    EXPECT_LE(tivra::test::longestLine(raw), 998);
    const MimeEntity top = parseMime(raw);
    EXPECT_EQ(tivra::test::decodeWords(top.header("subject")), m.subject);
    EXPECT_EQ(tivra::test::decodeWords(top.header("from")), QStringLiteral("Zoë Müller – Sekretariat <zoe@club.test>"));
    EXPECT_EQ(tivra::test::decodeWords(top.header("to")), QStringLiteral("Łukasz Žák <l@members.test>"));
    ASSERT_EQ(top.children.size(), 2);
    const MimeEntity& plain = top.children[0].children[0];
    // m.charSet is unset here, yet the plain part declares iso-8859-1 because its text fits
    // Latin-1. The next test shows plain text that does not fit going out as UTF-8.
    EXPECT_EQ(plain.param("charset"), "iso-8859-1");
    EXPECT_EQ(QString::fromLatin1(plain.body), longLine);
    // HTML keeps the wanted set: what Latin-1 cannot carry goes as character references.
    const MimeEntity& html = top.children[0].children[1];
    EXPECT_EQ(html.param("charset"), "iso-8859-1");
    // In HTML the check mark becomes &#10003; (U+2713) under iso-8859-1.
    EXPECT_EQ(QString::fromLatin1(html.body), QStringLiteral("<p>Grüße &#10003;</p>"));
    const MimeEntity& zip = top.children[1];
    EXPECT_EQ(zip.mediaType, "application/x-zip-compressed");
    EXPECT_TRUE(zip.header("content-disposition").startsWith("attachment"));
    EXPECT_EQ(zip.param("name"), QStringLiteral("Sicherung März.zip"));
    EXPECT_EQ(zip.body, "PK");
}

// The club's text is Windows text: its typographic characters (Windows-1252's
// 0x80-0x9F) lie outside the iso-8859-1 every mail declares. Each text part
// carries them whole - HTML as character references under iso-8859-1, as its
// head declares, plain text in UTF-8 - and never as a C1 control or '?'.
TEST(MimeBuilder, WindowsCharactersArriveWholeInEveryTextPart)
{
    QString windows; // every character Windows-1252 has at 0x80-0x9F
    // The five skipped bytes are the ones Windows-1252 leaves undefined, so 32 - 5 = 27 characters
    // remain.
    for (int b = 0x80; b < 0xA0; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            windows += tivra::data::fromWindows1252(QByteArray(1, char(b)));
    ASSERT_EQ(windows.size(), 27);
    // Common typographic characters plus all 27, none of which Latin-1 can carry.
    const QString typed = QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d ") + windows;
    const struct
    {
        const char* name;
        QString type;
        QByteArray charset;
        QString sent;
    } cases[] = {
        {"an HTML part", QStringLiteral("text/html"), "iso-8859-1", QString()},
        {"a plain text part", QStringLiteral("text/plain"), "utf-8", typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage m;
        m.from = {QStringLiteral("Se\u00e1n O\u2019Neill"), QStringLiteral("captain@club.test")};
        m.recipients = {{QStringLiteral("Pat O\u2019Brien"), QStringLiteral("pat@members.test")}};
        m.subject = QStringLiteral("O\u2019Brien \u2013 \u20ac5");
        m.charSet = QStringLiteral("iso-8859-1");
        m.contentType = QStringLiteral("multipart/alternative");
        // Each case sends one part under multipart/alternative, so the top has exactly one child.
        m.addText(c.type, QStringLiteral("<p>") + typed + QStringLiteral("</p>"));
        const MimeEntity top = parseMime(MimeBuilder::build(m));
        EXPECT_EQ(tivra::test::decodeWords(top.header("subject")), m.subject);
        EXPECT_EQ(tivra::test::decodeWords(top.header("from")),
                  QStringLiteral("Se\u00e1n O\u2019Neill <captain@club.test>"));
        EXPECT_EQ(tivra::test::decodeWords(top.header("to")), QStringLiteral("Pat O\u2019Brien <pat@members.test>"));
        ASSERT_EQ(top.children.size(), 1);
        const MimeEntity& part = top.children[0];
        EXPECT_EQ(part.param("charset"), QString::fromLatin1(c.charset));
        // The body is decoded by the charset the part declares, so a wrong declaration shows up as
        // C1 controls or a mismatch.
        const QString body = c.charset == "utf-8" ? QString::fromUtf8(part.body) : QString::fromLatin1(part.body);
        for (const QChar ch : body)
            EXPECT_FALSE(ch.unicode() >= 0x80 && ch.unicode() < 0xA0) << "a C1 control: " << int(ch.unicode());
        // typed holds no '?', so any '?' in the body is a character that was replaced.
        EXPECT_FALSE(body.contains(QLatin1Char('?')));
        if (c.type == QLatin1String("text/html")) {
            EXPECT_TRUE(body.contains(QStringLiteral("It&#8217;s paid &#8211; &#8364;5 &#8230; &#8220;ok&#8221;")))
                << body.toStdString();
            // Turning each decimal reference back into its character must give the typed text
            // exactly, showing that nothing but those characters was changed.
            QString shown = body;
            for (const QChar ch : windows + QStringLiteral("\u2019\u2013\u20ac\u2026\u201c\u201d"))
                shown.replace(QStringLiteral("&#%1;").arg(ch.unicode()), QString(ch));
            EXPECT_EQ(shown, QStringLiteral("<p>") + typed + QStringLiteral("</p>"));
        } else {
            EXPECT_EQ(body, QStringLiteral("<p>") + c.sent + QStringLiteral("</p>"));
        }
    }
}

TEST(MimeBuilder, QuotedPrintableKeepsLinesShortAndBytesExact)
{
    // 200 'a' force soft breaks, and the space and tab sit before a line end. The lines that start
    // with "." and "From " must be escaped, and "=" and 0xFF are bytes that must be encoded.
    const QByteArray text = QByteArray(200, 'a') + " \t\n.dot\nFrom here\nend with blank \n=x\xff";
    const QByteArray qp = MimeBuilder::quotedPrintable(text);
    EXPECT_LE(tivra::test::longestLine(qp), 76);
    // No line may end in a bare space, since such whitespace can be stripped in transit.
    EXPECT_FALSE(qp.contains(" \r\n"));
    EXPECT_FALSE(qp.contains("\r\n.")) << "a leading dot is encoded";
    EXPECT_FALSE(qp.contains("\r\nFrom ")) << "so is a leading From";
    MimeEntity e = parseMime("Content-Transfer-Encoding: quoted-printable\r\n\r\n" + qp);
    QByteArray expected = text;
    expected.replace("\n", "\r\n");
    // LF line ends decode as CRLF, and the encoded text ends with one more line break.
    EXPECT_EQ(e.body, expected + "\r\n");
}

TEST(MimeBuilder, DateHeaderIsRfc5322)
{
    // A +10:30 zone is written +1030, and -5 h is written -0500. The day has no padding, while the
    // time fields are two digits each.
    const QDateTime d(QDate(2018, 3, 5), QTime(7, 4, 9), QTimeZone(10 * 3600 + 30 * 60));
    EXPECT_EQ(MimeBuilder::dateHeader(d), "Mon, 5 Mar 2018 07:04:09 +1030");
    const QDateTime w(QDate(2018, 12, 30), QTime(23, 0, 0), QTimeZone(-5 * 3600));
    EXPECT_EQ(MimeBuilder::dateHeader(w), "Sun, 30 Dec 2018 23:00:00 -0500");
}

// build raises MailError when a part names a parent that is no container; here index 0 is the
// first, plain text part. It raises too when an attachment's file cannot be read.
TEST(MimeBuilder, PartListErrorsRaise)
{
    MailMessage m;
    m.contentType = QString::fromLatin1(Related);
    m.addText(QStringLiteral("text/plain"), QStringLiteral("x"));
    m.addText(QStringLiteral("text/html"), QStringLiteral("y"), 0);   // parent is no container
    EXPECT_THROW(MimeBuilder::build(m), MailError);

    MailMessage n;
    n.contentType = QString::fromLatin1(Related);
    n.addAttachment(QStringLiteral("/nonexistent/Event-1-1.jpg"), QStringLiteral("image/jpeg"));
    EXPECT_THROW(MimeBuilder::build(n), MailError);
}

// Parts are a flat list where addText and addAttachment return the new index: alt 0, its texts 1
// and 2, the image 3. Removing the container removes its children, leaving the image alone, whose
// display name defaults to the file's name.
TEST(MimeBuilder, RemovingAContainerTakesItsChildren)
{
    MailMessage m;
    const int alt = m.addText(QStringLiteral("multipart/alternative"));
    m.addText(QStringLiteral("text/plain"), QStringLiteral("a"), alt);
    m.addText(QStringLiteral("text/html"), QStringLiteral("b"), alt);
    const int img = m.addAttachment(QStringLiteral("/x/Event-1-1.jpg"), QStringLiteral("image/jpeg"));
    ASSERT_EQ(img, 3);
    m.removePart(alt);
    ASSERT_EQ(m.parts.size(), 1);
    EXPECT_EQ(m.parts[0].kind, MailPart::Kind::Attachment);
    EXPECT_EQ(m.parts[0].displayName, QStringLiteral("Event-1-1.jpg"));
}
