/*
 * Turns a MailMessage into the bytes sent over SMTP. build first lets Builder::check validate the
 * part tree, then writes the headers. With no parts, one text entity follows. Otherwise
 * multipartEntity walks the tree: entity dispatches each part by kind and recurses into containers
 * through childrenOf, which finds a part's children by their parentPart index. Builder holds only
 * a reference to the message, so the parts must stay unchanged during a build. The free helpers
 * fold headers, quote parameters and produce base64, quoted-printable and encoded-word text, with
 * every line ending in CRLF.
 */
#include "followup/mail/MimeBuilder.h"

#include "followup/mail/MailError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

namespace tivra::followup {

namespace {

const QByteArray CRLF = "\r\n";

// Only printable ASCII from 0x20 to 0x7E counts, so a tab or line break makes a string non-plain;
// an empty string is plain.
bool isPlainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Appends "Name: value", folded at blanks so that lines stay near 76
// characters. Fold points already in the value ("\r\n ") are redone.
void appendHeader(QByteArray& out, const QByteArray& name, QByteArray value)
{
    // Existing fold points collapse to single blanks, so the whole value is refolded from scratch;
    // the words are then split at every single blank.
    value.replace("\r\n ", " ");
    QByteArray line = name + ":";
    qsizetype lineLen = line.size();
    for (const QByteArray& w : value.split(' ')) {
        // A fold happens only once the line holds a word beyond "Name:". A 70-byte word after
        // "Subject:" (9 with its blank) gives 80, over 76, yet it stays on the header line instead
        // of leaving that line empty.
        if (lineLen + 1 + w.size() > 76 && lineLen > name.size() + 1) {
            line += CRLF;
            // The next word is added with a leading blank, so every continuation line starts with
            // whitespace, which is what marks it as folded.
            lineLen = 0;
        }
        line += ' ' + w;
        lineLen += 1 + w.size();
    }
    out += line + CRLF;
}

// The depth plus two random 64-bit numbers in base 36 keep nested boundaries distinct and make a
// clash with body text unlikely.
QByteArray boundary(int depth)
{
    return "=_TivraPart_" + QByteArray::number(depth) + "_"
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Backslashes are doubled before quotes are escaped, so the escape backslashes are not doubled
// again: a"b becomes "a\"b".
QByteArray quoteParam(const QByteArray& v)
{
    QByteArray q = v;
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

// A file name parameter: plain when ASCII, else RFC 2231 (name*=UTF-8''...).
QByteArray nameParam(const QByteArray& key, const QString& value)
{
    // Percent-encoding keeps letters, digits, "-._~" and the listed characters as they are:
    // "Ä.pdf" becomes filename*=UTF-8''%C3%84.pdf.
    if (isPlainAscii(value))
        return key + "=" + quoteParam(value.toLatin1());
    return key + "*=UTF-8''" + value.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // Every 76-character slice gets its own CRLF; empty data gives empty output.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + CRLF;
    return out;
}

// Lines of plain text with any line break style, as CRLF lines of at most
// 998 characters (for the preamble, which cannot be encoded).
QByteArray wrapLines(const QByteArray& text)
{
    QByteArray norm = text;
    // CRLF, lone CR and LF all become LF first, so each style splits into the same lines.
    norm.replace("\r\n", "\n").replace('\r', '\n');
    QByteArray out;
    for (const QByteArray& line : norm.split('\n')) {
        // The i == 0 test still emits one CRLF for an empty line, and the break stops lines of up
        // to 990 bytes after one pass. A 2000-byte line comes out as 990, 990 and 20 bytes.
        for (qsizetype i = 0; i < line.size() || i == 0; i += 990) {
            out += line.mid(i, 990) + CRLF;
            if (line.size() <= 990)
                break;
        }
    }
    return out;
}

struct Builder {
    const MailMessage& msg;

    QList<int> childrenOf(int parent) const
    {
        QList<int> out;
        for (int i = 0; i < msg.parts.size(); ++i)
            if (msg.parts[i].parentPart == parent)
                out << i;
        return out;
    }

    // Only a text part can be a container; an attachment with a multipart type is still sent as an
    // attachment.
    static bool isContainer(const MailPart& p)
    {
        return p.kind == MailPart::Kind::Text && p.contentType.trimmed().startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive);
    }

    QByteArray textEntity(const QString& type, const QString& text) const
    {
        // For iso-8859-1 and us-ascii, HTML gets character references first, so encodeText then
        // finds that it fits and keeps that set. For any other wanted set it is sent as UTF-8.
        const bool html = type.trimmed().startsWith(QLatin1String("text/html"), Qt::CaseInsensitive);
        QString cs;
        const QByteArray bytes =
            MimeBuilder::encodeText(html ? MimeBuilder::htmlInCharSet(text, msg.charSet) : text, msg.charSet, &cs);
        QByteArray out;
        // The charset declared is the one encodeText actually used, which may be utf-8 rather than
        // the wanted set.
        appendHeader(out, "Content-Type", type.trimmed().toLatin1() + "; charset=" + cs.toLatin1());
        out += "Content-Transfer-Encoding: quoted-printable" + CRLF + CRLF;
        // Text is always quoted-printable, which keeps the message 7-bit whatever the set.
        out += MimeBuilder::quotedPrintable(bytes);
        return out;
    }

    QByteArray attachmentEntity(const MailPart& p) const
    {
        QByteArray data = p.data;
        // A part needs a file or data. When both are set, the file's bytes replace the data.
        if (p.filePath.isEmpty() && data.isEmpty())
            throw MailError(QStringLiteral("Attachment %1 has no bytes").arg(p.fileName));
        if (!p.filePath.isEmpty()) {
            QFile f(p.filePath);
            if (!f.open(QIODevice::ReadOnly))
                throw MailError(QStringLiteral("Cannot read attachment %1: %2").arg(p.filePath, f.errorString()));
            data = f.readAll();
        }
        QByteArray out;
        // Both names fall back to the last component of the file path when unset.
        const QString display = p.displayName.isEmpty() ? QFileInfo(p.filePath).fileName() : p.displayName;
        const QString file = p.fileName.isEmpty() ? QFileInfo(p.filePath).fileName() : p.fileName;
        QByteArray type = p.contentType.trimmed().isEmpty() ? QByteArray("application/octet-stream")
                                                             : p.contentType.trimmed().toLatin1();
        // The name parameter of the type is read by old readers only; they
        // understand encoded words there.
        type += "; name=" + (isPlainAscii(display) ? quoteParam(display.toLatin1())
                                                   : quoteParam(MimeBuilder::encodeWords(display)));
        appendHeader(out, "Content-Type", type);
        out += "Content-Transfer-Encoding: base64" + CRLF;
        QString cid = p.contentId.trimmed();
        if (!cid.isEmpty()) {
            // Content ids are accepted with or without brackets, and brackets are added when
            // missing.
            if (!cid.startsWith(QLatin1Char('<')))
                cid = QLatin1Char('<') + cid + QLatin1Char('>');
            out += "Content-ID: " + cid.toLatin1() + CRLF;
        }
        // Pictures a text refers to by content id are shown in place.
        appendHeader(out, "Content-Disposition",
                     QByteArray(cid.isEmpty() ? "attachment; " : "inline; ") + nameParam("filename", file));
        out += CRLF;
        out += base64Lines(data);
        return out;
    }

    // A multipart entity body: preamble, the children, the closing boundary.
    QByteArray multipartBody(const QByteArray& bound, const QList<int>& children, int depth,
                             const QByteArray& preamble) const
    {
        QByteArray out;
        // The preamble comes before the first boundary, where MIME readers ignore it.
        if (!preamble.isEmpty())
            out += wrapLines(preamble);
        for (int idx : children) {
            out += CRLF + "--" + bound + CRLF;
            QByteArray e = entity(idx, depth + 1);
            // A child ending "Hi\r\n" is cut to "Hi", because the CRLF that opens the next
            // delimiter ends its content; keeping both would add a blank line to the part.
            if (e.endsWith(CRLF))
                e.chop(2);   // the CRLF before the next boundary belongs to it
            out += e;
        }
        // The closing delimiter carries a trailing "--".
        out += CRLF + "--" + bound + "--" + CRLF;
        return out;
    }

    QByteArray multipartEntity(const QString& type, const QList<int>& children, int depth,
                               const QByteArray& preamble) const
    {
        // Each container gets a fresh boundary, so a child's boundary never equals its parent's.
        const QByteArray bound = boundary(depth);
        QByteArray out;
        appendHeader(out, "Content-Type", type.trimmed().toLatin1() + "; boundary=" + quoteParam(bound));
        out += CRLF;
        out += multipartBody(bound, children, depth, preamble);
        return out;
    }

    // Text parts without a type default to text/plain. A container's own body is never sent,
    // because its preamble is always empty.
    QByteArray entity(int idx, int depth) const
    {
        const MailPart& p = msg.parts[idx];
        if (p.kind == MailPart::Kind::Attachment)
            return attachmentEntity(p);
        if (isContainer(p))
            return multipartEntity(p.contentType, childrenOf(idx), depth, {});
        return textEntity(p.contentType.isEmpty() ? QStringLiteral("text/plain") : p.contentType, p.body);
    }

    // Every parent must be -1 or a different, in-range container. The second pass follows each
    // chain and refuses a loop: since each part has one parent, a part inside a loop could never
    // be reached from the top level and would otherwise just be left out.
    void check() const
    {
        for (int i = 0; i < msg.parts.size(); ++i) {
            const int parent = msg.parts[i].parentPart;
            if (parent == -1)
                continue;
            if (parent < 0 || parent >= msg.parts.size() || parent == i || !isContainer(msg.parts[parent]))
                throw MailError(QStringLiteral("Mail part %1 names part %2 as its parent, which is not a multipart part")
                                    .arg(i).arg(parent));
        }
        // A parent chain must end at the top.
        for (int i = 0; i < msg.parts.size(); ++i) {
            int p = msg.parts[i].parentPart;
            for (int steps = 0; p != -1; ++steps) {
                // A chain longer than the number of parts must revisit a part.
                if (steps > msg.parts.size())
                    throw MailError(QStringLiteral("Mail parts form a loop"));
                p = msg.parts[p].parentPart;
            }
        }
    }
};

// Empty addresses are skipped, and the "\r\n " separators are undone and refolded by appendHeader.
QByteArray addressList(const QList<MailAddress>& list)
{
    QByteArray out;
    for (const MailAddress& a : list) {
        if (a.isEmpty())
            continue;
        if (!out.isEmpty())
            out += ",\r\n ";
        out += MimeBuilder::formatAddress(a);
    }
    return out;
}

// The Message-ID domain is the part after the last '@' of From, else of Sender. It falls back to
// the host name, then to "localhost", when empty or not plain ASCII.
QByteArray messageIdDomain(const MailMessage& msg)
{
    const QString addr = msg.from.address.isEmpty() ? msg.sender.address : msg.from.address;
    const int at = int(addr.lastIndexOf(QLatin1Char('@')));
    QString domain = at >= 0 ? addr.mid(at + 1).trimmed() : QString();
    if (domain.isEmpty() || !isPlainAscii(domain))
        domain = QSysInfo::machineHostName();
    if (domain.isEmpty() || !isPlainAscii(domain))
        domain = QStringLiteral("localhost");
    return domain.toLatin1();
}

} // namespace

// The day is not zero-padded. The offset is in whole minutes: +3600 s gives 60 and "+0100", while
// -5400 s gives -90 and "-0130".
QByteArray MimeBuilder::dateHeader(const QDateTime& date)
{
    // dayOfWeek counts from 1 for Monday, hence the -1.
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    const int offset = date.offsetFromUtc() / 60;
    const int absOff = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOff / 60, 2, 10, QLatin1Char('0'))
        .arg(absOff % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

// Plain ASCII passes through unchanged, which includes empty text.
QByteArray MimeBuilder::encodeWords(const QString& text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // Encoded words of at most 75 characters, never splitting a character.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        // A surrogate pair is read as one character, so its four UTF-8 bytes never straddle two
        // words.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ch = text.mid(i++, 2);
        const QByteArray bytes = ch.toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray MimeBuilder::formatAddress(const MailAddress& a)
{
    const QByteArray addr = "<" + a.address.trimmed().toLatin1() + ">";
    const QString name = a.name.trimmed();
    if (name.isEmpty())
        return addr;
    if (!isPlainAscii(name))
        return encodeWords(name) + " " + addr;
    // A plain name with any of these characters is quoted: Smith, J. becomes "Smith, J."
    // <address>.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needQuotes = false;
    for (QChar c : name)
        if (specials.contains(c))
            needQuotes = true;
    return (needQuotes ? quoteParam(name.toLatin1()) : name.toLatin1()) + " " + addr;
}

QByteArray MimeBuilder::encodeText(const QString& text, const QString& wanted, QString* charSet)
{
    const QString cs = wanted.trimmed().toLower();
    bool fits = true;
    // Only iso-8859-1 (or latin1) and us-ascii are recognised. Any other name, or text that does
    // not fit, yields UTF-8 and "utf-8". Empty text fits.
    if (cs == QLatin1String("iso-8859-1") || cs == QLatin1String("latin1")) {
        for (QChar c : text)
            if (c.unicode() > 0xFF)
                fits = false;
        if (fits) {
            *charSet = QStringLiteral("iso-8859-1");
            return text.toLatin1();
        }
    } else if (cs == QLatin1String("us-ascii")) {
        for (QChar c : text)
            if (c.unicode() > 0x7F)
                fits = false;
        if (fits) {
            *charSet = QStringLiteral("us-ascii");
            return text.toLatin1();
        }
    }
    *charSet = QStringLiteral("utf-8");
    return text.toUtf8();
}

QString MimeBuilder::htmlInCharSet(const QString& html, const QString& wanted)
{
    const QString cs = wanted.trimmed().toLower();
    char32_t last = 0;
    if (cs == QLatin1String("iso-8859-1") || cs == QLatin1String("latin1"))
        last = 0xFF;
    else if (cs == QLatin1String("us-ascii"))
        last = 0x7F;
    else
        return html;
    QString out;
    out.reserve(html.size());
    // The text is taken by code point, so € becomes "&#8364;" and U+1F600 becomes the single
    // "&#128512;" rather than two references.
    for (const char32_t c : html.toUcs4()) {
        if (c > last)
            out += QStringLiteral("&#%1;").arg(uint(c));
        else
            out += QChar(char16_t(c));
    }
    return out;
}

QByteArray MimeBuilder::quotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray norm = text;
    norm.replace("\r\n", "\n").replace('\r', '\n');
    QByteArray out;
    out.reserve(norm.size() * 11 / 10 + 16);
    const QList<QByteArray> lines = norm.split('\n');
    for (int li = 0; li < lines.size(); ++li) {
        const QByteArray& line = lines[li];
        int col = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i + 1 == line.size();
            QByteArray enc;
            // A leading dot or "From " is encoded: some relays change them.
            const bool lineStart = col == 0 && (c == '.' || (c == 'F' && line.mid(i, 5) == "From "));
            // "=" and every byte outside 33..126 become =XX. Blanks stay literal except as a
            // line's last byte, so "a " ends as "a=20".
            if ((c >= 33 && c <= 126 && c != '=' && !lineStart)
                || ((c == ' ' || c == '\t') && !last))
                enc = QByteArray(1, char(c));
            else
                enc = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // Soft break so that no line passes 76 characters.
            if (col + enc.size() > (last ? 76 : 75)) {
                out += "=" + CRLF;
                col = 0;
                // After a soft break the byte opens a new line, so a literal "." or the "F" of
                // "From " must now be encoded.
                if (enc == "." || (enc == "F" && line.mid(i, 5) == "From "))
                    enc = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            }
            out += enc;
            col += int(enc.size());
        }
        // No CRLF follows an empty last line, so text ending "\n" gives one CRLF, not two, and
        // empty input gives empty output.
        if (li + 1 < lines.size() || !line.isEmpty())
            out += CRLF;
    }
    return out;
}

QByteArray MimeBuilder::build(const MailMessage& msg, const QDateTime& date)
{
    Builder b{msg};
    // The part tree is checked before any output, so a bad tree throws without building anything.
    b.check();

    QByteArray out;
    appendHeader(out, "Date", dateHeader(date));
    out += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "."
           + QByteArray::number(date.toMSecsSinceEpoch()) + "@" + messageIdDomain(msg) + ">" + CRLF;
    // Sender, Reply-To, To and Cc are written only when they hold an address. bccList is never
    // written.
    if (!msg.from.isEmpty())
        appendHeader(out, "From", formatAddress(msg.from));
    if (!msg.sender.isEmpty())
        appendHeader(out, "Sender", formatAddress(msg.sender));
    if (const QByteArray r = addressList(msg.replyTo); !r.isEmpty())
        appendHeader(out, "Reply-To", r);
    if (const QByteArray r = addressList(msg.recipients); !r.isEmpty())
        appendHeader(out, "To", r);
    if (const QByteArray r = addressList(msg.ccList); !r.isEmpty())
        appendHeader(out, "Cc", r);
    // Subject is written even when empty.
    appendHeader(out, "Subject", encodeWords(msg.subject));
    if (!msg.organization.isEmpty())
        appendHeader(out, "Organization", encodeWords(msg.organization));
    out += "MIME-Version: 1.0" + CRLF;

    const QList<int> top = b.childrenOf(-1);
    // Without parts, the body lines joined by LF become a single text entity, and quotedPrintable
    // turns them into CRLF lines.
    if (msg.parts.isEmpty()) {
        out += b.textEntity(msg.contentType.isEmpty() ? QStringLiteral("text/plain") : msg.contentType,
                            msg.body.join(QLatin1Char('\n')));
        return out;
    }
    QString type = msg.contentType.trimmed();
    // A content type that is not multipart is replaced by multipart/mixed.
    if (!type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive))
        type = QStringLiteral("multipart/mixed");
    QString cs;
    // The preamble is not quoted-printable; it goes out in the wanted set or in UTF-8, wrapped
    // only by wrapLines.
    const QByteArray preamble = msg.body.isEmpty() ? QByteArray()
                                                   : encodeText(msg.body.join(QLatin1Char('\n')), msg.charSet, &cs);
    out += b.multipartEntity(type, top, 0, preamble);
    return out;
}

} // namespace tivra::followup
