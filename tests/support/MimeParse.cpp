/*
 * Parses a raw message into a MimeEntity tree. CRLF is normalised to LF and the message split into
 * lines. Headers are collected until the first empty line, with folded lines joined and names
 * lower-cased. Content-Type gives the media type and parameters. A multipart body is cut at its
 * boundary lines and each part parsed recursively. A leaf body is decoded by its
 * Content-Transfer-Encoding. Charsets other than the Latin-1 and ASCII names are decoded as UTF-8.
 */
#include "support/MimeParse.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace tivra::test {

namespace {

// Handles both CRLF and lone LF; a trailing newline leaves a final empty element.
QList<QByteArray> splitLines(const QByteArray& raw)
{
    QByteArray norm = raw;
    norm.replace("\r\n", "\n");
    return norm.split('\n');
}

// Any charset other than these three names, unknown ones included, is read as UTF-8.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray cs = charset.toLower();
    if (cs == "iso-8859-1" || cs == "latin1" || cs == "us-ascii")
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}

// "=\r\n" or "=\n" soft breaks are dropped and "=3D" becomes '='. In header mode '_' becomes a
// space. A '=' among the last two bytes is copied literally.
QByteArray decodeQp(const QByteArray& in, bool header)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '=' && i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
            i += (in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n') ? 2 : 1;
        } else if (c == '=' && i + 2 < in.size()) {
            out += char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0));
            i += 2;
        } else if (header && c == '_') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// "type/sub; a=b; c="d"; e*=UTF-8''%C3%A9"
void parseContentType(const QByteArray& value, MimeEntity& e)
{
    // Splits on semicolons outside double quotes; a quote preceded by a backslash does not toggle
    // quoting.
    QList<QByteArray> pieces;
    QByteArray cur;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"' && (i == 0 || value[i - 1] != '\\'))
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    pieces << cur.trimmed();
    // An empty value gives an empty media type.
    e.mediaType = pieces.value(0).toLower();
    for (int i = 1; i < pieces.size(); ++i) {
        const qsizetype eq = pieces[i].indexOf('=');
        // Pieces without '=' are ignored.
        if (eq < 0)
            continue;
        QByteArray key = pieces[i].left(eq).trimmed().toLower();
        QByteArray val = pieces[i].mid(eq + 1).trimmed();
        QString decoded;
        // RFC 2231 form charset'language'value: "UTF-8''%C3%A9" splits at the quotes into "UTF-8",
        // "" and "%C3%A9", which percent-decodes to two bytes read as UTF-8 "é".
        if (key.endsWith('*')) {
            key.chop(1);
            const QList<QByteArray> p = val.split('\'');
            decoded = decodeCharset(QByteArray::fromPercentEncoding(p.value(2)), p.value(0));
        } else {
            // A quoted value loses its quotes and escapes before encoded words are decoded.
            if (val.startsWith('"') && val.endsWith('"') && val.size() >= 2) {
                val = val.mid(1, val.size() - 2);
                val.replace("\\\"", "\"").replace("\\\\", "\\");
            }
            decoded = decodeWords(val);
        }
        // A repeated parameter name keeps the last value.
        e.params[key] = decoded;
    }
}

} // namespace

// Stored names are lower-case, so the query is lowered too; the first match wins.
QByteArray MimeEntity::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first == name.toLower())
            return h.second;
    return {};
}

int MimeEntity::headerCount(const QByteArray& name) const
{
    int n = 0;
    for (const auto& h : headers)
        if (h.first == name.toLower())
            ++n;
    return n;
}

QString decodeWords(const QByteArray& text)
{
    // Built once per process. It matches any charset without '?' and a B or Q encoding in either
    // case.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    // Read as Latin-1 so each byte maps to one character and toLatin1 gives the captured payload
    // back unchanged.
    const QString s = QString::fromLatin1(text);
    QString out;
    qsizetype pos = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = s.mid(pos, m.capturedStart() - pos);
        // Blanks between two encoded words vanish.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += between;
        const QByteArray data = m.captured(3).toLatin1();
        const QByteArray bytes = m.captured(2).toUpper() == QLatin1String("B") ? QByteArray::fromBase64(data)
                                                                              : decodeQp(data, true);
        out += decodeCharset(bytes, m.captured(1).toLatin1());
        pos = m.capturedEnd();
        lastWasWord = true;
    }
    out += s.mid(pos);
    return out;
}

int longestLine(const QByteArray& raw)
{
    int longest = 0;
    for (const QByteArray& l : splitLines(raw))
        longest = qMax(longest, int(l.size()));
    return longest;
}

MimeEntity parseMime(const QByteArray& raw)
{
    MimeEntity e;
    const QList<QByteArray> lines = splitLines(raw);
    int i = 0;
    // Headers end at the first empty line; a line starting with space or tab continues the
    // previous header, joined with one space.
    for (; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QByteArray& l = lines[i];
        if ((l.startsWith(' ') || l.startsWith('\t')) && !e.headers.isEmpty()) {
            e.headers.last().second += ' ' + l.trimmed();
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        e.headers.append({l.left(colon).trimmed().toLower(), l.mid(colon + 1).trimmed()});
    }
    // i + 1 skips the blank separator line.
    const QList<QByteArray> bodyLines = lines.mid(i + 1);
    const QByteArray ct = e.header("content-type");
    // A missing Content-Type is read as text/plain.
    parseContentType(ct.isEmpty() ? QByteArray("text/plain") : ct, e);

    if (e.mediaType.startsWith("multipart/")) {
        const QByteArray b = "--" + e.param("boundary").toLatin1();
        QList<QByteArray> current;
        bool inPreamble = true;
        bool done = false;
        for (const QByteArray& l : bodyLines) {
            if (done)
                break;
            const QByteArray t = l.trimmed();
            // Lines are compared trimmed. Text before the first boundary becomes the preamble, the
            // closing "--" boundary stops the scan, and anything after it is ignored. Each part is
            // rejoined with CRLF and parsed recursively.
            if (t == b || t == b + "--") {
                if (inPreamble)
                    e.preamble = current.join("\r\n");
                else
                    e.children.append(parseMime(current.join("\r\n")));
                current.clear();
                inPreamble = false;
                done = t == b + "--";
                continue;
            }
            current << l;
        }
        // Multipart entities carry children and a preamble but no body.
        return e;
    }
    const QByteArray content = bodyLines.join("\r\n");
    const QByteArray cte = e.header("content-transfer-encoding").toLower();
    if (cte == "base64")
        e.body = QByteArray::fromBase64(QByteArray(content).replace("\r\n", ""));
    else if (cte == "quoted-printable")
        e.body = decodeQp(content, false);
    else
        e.body = content;
    return e;
}

} // namespace tivra::test
