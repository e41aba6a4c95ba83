/*
 * Fills a letter template's #Field# markers with one letter's values and builds the mail's HTML
 * around the result. mergeLetter replaces each field in the template's text, escaping database
 * values and inserting the club's caption and graph element as they are. mailHtml passes the
 * merged letter through closeOpenElements, adds the head and the sender's signature, joins the
 * lines with CRLF and hands them to MimeBuilder with the declared charset. closeOpenElements scans
 * the letter once from left to right, keeping a stack of the element names still open.
 */
#include "followup/broadcast/LetterMerge.h"

#include "followup/mail/MimeBuilder.h"

#include <QSet>
#include <QStringList>

namespace tivra::followup {

namespace {

// Every occurrence is replaced, in any case, so "#firstname#" is filled as well as "#FirstName#".
void replaceField(QString& text, const char* field, const QString& value)
{
    text.replace(QLatin1String(field), value, Qt::CaseInsensitive);
}

// A null value counts as 0, so #AllowMinutes# always gets a number even when the gap or the tee
// gap is missing.
int wholeMinutes(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

QString graphImageElement(const QString& graphic)
{
    return QStringLiteral("<img src=\"cid:%1\" border=\"0\">").arg(graphic.toHtmlEscaped());
}

QString mergeLetter(LetterKind kind, const QString& templateHtml, const QString& graphCaption,
                    const LetterValues& v)
{
    QString text = templateHtml;
    // Escaped once here, because the same text also fills the caption's own #GroupStart#.
    const QString groupStart = v.groupStart.toHtmlEscaped();
    replaceField(text, "#FirstName#", v.firstName.toHtmlEscaped());
    replaceField(text, "#LastName#", v.lastName.toHtmlEscaped());
    replaceField(text, "#FieldDate#", v.fieldDate.toHtmlEscaped());
    replaceField(text, "#GroupStart#", groupStart);
    if (kind == LetterKind::Gap) {
        // A null gap empties the field instead of showing 0.
        replaceField(text, "#GapMinutes#", v.gap.isNull() ? QString() : QString::number(v.gap.toInt()));
        // For example, a gap of 14 and a tee gap of 10 give "4"; the same gap with a null tee gap
        // gives "14".
        replaceField(text, "#AllowMinutes#", QString::number(wholeMinutes(v.gap) - wholeMinutes(v.teeGap)));
    }
    replaceField(text, "#Graphic#", v.graphExists ? graphImageElement(v.graphic) : QString());
    QString caption;
    if (v.graphExists) {
        caption = graphCaption;
        // The caption is filled here because the text's #GroupStart# has already been replaced, so
        // a field the caption brings in at #GraphCaption# would otherwise stay literal.
        replaceField(caption, "#GroupStart#", groupStart);
    } else {
        caption = kind == LetterKind::Gap ? QStringLiteral("No Graph has been supplied")
                                          : QStringLiteral("No Graph has been supplied.");
    }
    replaceField(text, "#GraphCaption#", caption);
    // The font element is always written, so an empty note still leaves an empty blue element.
    replaceField(text, "#AddNotes#", QStringLiteral("<font color=blue>") + v.addNotes.toHtmlEscaped()
                                         + QStringLiteral("</font>"));
    return text;
}

QString closeOpenElements(const QString& html)
{
    static const QSet<QString> voids = {
        QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"), QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("input"),
        QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    // Their content is text up to their own end tag.
    static const QSet<QString> rawText = {QStringLiteral("script"), QStringLiteral("style"),
                                          QStringLiteral("title"), QStringLiteral("textarea")};
    // The mail has its own; a template's are dropped by the export or harmless.
    static const QSet<QString> document = {QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("body")};

    // The input is copied whole; only closing text is appended to its end, so nothing inside the
    // letter changes.
    QString out = html;
    QStringList open;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        if (html.at(i) != QLatin1Char('<')) {
            ++i;
            continue;
        }
        // An unterminated comment runs to the end of the letter, so "-->" is appended and the scan
        // stops, leaving only the open elements to close.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0) {
                out += QLatin1String("-->");
                break;
            }
            i = end + 3;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && html.at(j) == QLatin1Char('/');
        if (closing)
            ++j;
        // Declarations such as "<!DOCTYPE" or "<?xml" are stepped over and never go on the stack.
        const bool declaration = !closing && j < n && (html.at(j) == QLatin1Char('!') || html.at(j) == QLatin1Char('?'));
        qsizetype nameEnd = j;
        while (nameEnd < n && (html.at(nameEnd).isLetterOrNumber()) && html.at(nameEnd).unicode() < 128)
            ++nameEnd;
        // A "<" not followed by a letter is text: in "a < b" or "<3" nothing is opened.
        if (!declaration && (nameEnd == j || !html.at(j).isLetter())) {
            ++i;  // a "<" of the text
            continue;
        }
        // The tag's end, quotes respected.
        QChar quote;
        qsizetype end = nameEnd;
        // A ">" inside a quoted attribute does not end the tag: in <a title="x>y"> only the last
        // ">" does.
        for (; end < n; ++end) {
            const QChar c = html.at(end);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        const bool cutShort = end >= n;
        if (cutShort) {
            // Its attribute or tag would run into whatever follows.
            if (!quote.isNull())
                out += quote;
            out += QLatin1Char('>');
        }
        // When the tag was cut short, end is n, so i passes the end and the loop stops after this
        // tag.
        i = end + 1;
        if (declaration)
            continue;
        const QString name = html.mid(j, nameEnd - j).toLower();
        if (document.contains(name) || voids.contains(name))
            continue;
        if (closing) {
            // An end tag closes its last match and everything opened inside it: with [table, tr,
            // td] open, "</table>" empties the stack. An end tag with no match is ignored.
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0)
                open.resize(at);
            continue;
        }
        // A self-closed tag such as "<div/>" opens nothing.
        if (!cutShort && html.at(end - 1) == QLatin1Char('/'))
            continue;
        if (cutShort) {
            open << name;
            break;
        }
        if (rawText.contains(name)) {
            // The content is skipped, so markup inside a script or style is not parsed; i lands on
            // the end tag, which the next pass reads as a closing.
            const qsizetype close = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            if (close < 0) {
                out += QLatin1String("</") + name + QLatin1Char('>');
                break;
            }
            i = close;
            continue;
        }
        open << name;
    }
    // Innermost first: "<table><tr><td>x" gets "</td></tr></table>".
    for (qsizetype k = open.size() - 1; k >= 0; --k)
        out += QLatin1String("</") + open.at(k) + QLatin1Char('>');
    return out;
}

QString mailHtml(const QString& mergedLetter, const QString& senderName, const QString& senderTitle,
                 const QString& senderContact)
{
    QString contact = senderContact;
    // CRLF is replaced first, so it becomes one <br> rather than two.
    contact.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    // Preferences typed on this system keep bare line ends.
    contact.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    contact.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QStringList lines = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "),
        QStringLiteral("charset=iso-8859-1\">"),
        QStringLiteral("<title>TivraManager Emailer</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        closeOpenElements(mergedLetter),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\"><b>") + senderName + QStringLiteral("</b><br>"),
        QStringLiteral("<b>") + senderTitle + QStringLiteral("</b><br>"),
        contact,
        QStringLiteral("</font></body>"),
        QStringLiteral("</html>"),
    };
    return MimeBuilder::htmlInCharSet(lines.join(QLatin1String("\r\n")), QStringLiteral("iso-8859-1"));
}

} // namespace tivra::followup
