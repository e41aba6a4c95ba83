/*
 * Reads and writes the two letter templates and the graph caption in CUSTID row 1, and sorts
 * stored letter bytes so only HTML reaches the editor. load runs one short transaction, commits it
 * right after the select, then classifies each letter with formOf and lists the columns it could
 * not read. save writes all three columns in one update and rolls back on a database error. decode
 * and encode convert between stored UTF-8 bytes and editor text, tooLarge measures the encoded
 * size against the limit, and exportBody cuts out the body the broadcast merges.
 */
#include "followup/letters/LetterTemplates.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/DatasetValues.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tivra::followup {

using data::Statement;
using data::Transaction;

LoadedTemplates LetterTemplates::load()
{
    LoadedTemplates result;
    Transaction tx(m_connection, Transaction::Isolation::ReadCommitted, true);
    Statement q(tx, QStringLiteral("SELECT ID, LSLETTER, GAPLETTER, GRAPHCAPTION FROM CUSTID WHERE ID=1"));
    const auto row = q.selectOne();
    // Committed before any decoding, so the transaction stays open only for the single read.
    tx.commit();
    if (!row)
        return result;
    // captionLength comes from the returned column's description and stays 0 when no GRAPHCAPTION
    // column is returned.
    for (const data::Column &c : row->columns())
        if (c.name == QLatin1String("GRAPHCAPTION"))
            result.captionLength = data::datasetvalues::textCharacters(c);
    // decode sets ok to true on entry, so one flag serves both columns in turn.
    bool ok = true;
    const QByteArray gap = row->value(QStringLiteral("GAPLETTER")).toByteArray();
    result.texts.gapLetter = decode(gap, &ok);
    // formOf reads the raw bytes, so the form is known even when decode gives no text: RTF bytes
    // give an empty gapLetter, gapForm RichText, and "GAPLETTER" in unreadable.
    result.gapForm = formOf(gap);
    if (!ok)
        result.unreadable << QStringLiteral("GAPLETTER");
    const QByteArray lateSwipe = row->value(QStringLiteral("LSLETTER")).toByteArray();
    result.texts.lateSwipeLetter = decode(lateSwipe, &ok);
    result.lateSwipeForm = formOf(lateSwipe);
    if (!ok)
        result.unreadable << QStringLiteral("LSLETTER");
    result.texts.graphCaption = row->value(QStringLiteral("GRAPHCAPTION")).toString();
    return result;
}

void LetterTemplates::save(const LetterTemplateSet& texts)
{
    Transaction tx(m_connection, Transaction::Isolation::ReadCommitted);
    try {
        Statement u(tx, QStringLiteral("UPDATE CUSTID SET LSLETTER=:LSLETTER, GAPLETTER=:GAPLETTER, "
                                       "GRAPHCAPTION=:GRAPHCAPTION WHERE ID=1"));
        u.setParam(QStringLiteral("LSLETTER"), encode(texts.lateSwipeLetter));
        u.setParam(QStringLiteral("GAPLETTER"), encode(texts.gapLetter));
        u.setParam(QStringLiteral("GRAPHCAPTION"), texts.graphCaption);
        u.execute();
        tx.commit();
    } catch (const data::FbError& e) {
        tx.rollback();
        throw tx.describeConflict(e);
    }
}

namespace {

// An element of HTML, opening or closing: what tells a letter from text that
// merely holds a "<".
const QRegularExpression& htmlTag()
{
    // A name must follow the "<" directly and be followed by a word boundary, with no "<" before
    // the ">", so text such as "a < b > c" is not taken for HTML.
    static const QRegularExpression re(
        QStringLiteral("<(!DOCTYPE\\s+html|/?(html|head|body|meta|title|style|p|div|span|br|hr|b|i|u|s|em|strong|"
                       "font|a|img|table|tbody|thead|tr|td|th|ul|ol|li|h[1-6]|center|pre|blockquote|sub|sup|small|"
                       "big|strike|tt|code)\\b[^<>]*)>"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The HTML shows no text and no picture.
bool showsNothing(const QString& html)
{
    // Checked on the raw text, so an img anywhere, even inside a comment, counts as something
    // shown.
    if (html.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return false;
    // Comments and head, style, script and title elements are removed whole; an unterminated one
    // runs to the end of the text. Then every tag and each non-breaking space entity goes, so
    // "<p>&nbsp;</p>" leaves nothing.
    static const QRegularExpression hidden(QStringLiteral("<!--.*?(-->|$)|<(head|style|script|title)\\b.*?(</\\2\\s*>|$)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>?"));
    static const QRegularExpression space(QStringLiteral("&(nbsp|#160|#xa0);"), QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.remove(hidden).remove(tag).remove(space);
    return text.trimmed().isEmpty();
}

} // namespace

TemplateForm LetterTemplates::formOf(const QByteArray& stored)
{
    // Checked in order: blank, RTF signature, bytes that are not valid UTF-8 (they decode with
    // replacement characters) or that hold a NUL, no known tag, and only then whether the HTML
    // shows anything.
    if (stored.trimmed().isEmpty())
        return TemplateForm::Empty;
    if (stored.trimmed().startsWith("{\\rtf"))
        return TemplateForm::RichText;
    const QString text = QString::fromUtf8(stored);
    if (text.contains(QChar::ReplacementCharacter) || text.contains(QChar(0)))
        return TemplateForm::Binary;
    if (!text.contains(htmlTag()))
        return TemplateForm::PlainText;
    // HTML that shows nothing counts as Empty, which decode still accepts.
    return showsNothing(text) ? TemplateForm::Empty : TemplateForm::Html;
}

QString LetterTemplates::formProblem(TemplateForm form)
{
    switch (form) {
    case TemplateForm::Html: return {};
    case TemplateForm::Empty: return QStringLiteral("it is empty");
    case TemplateForm::RichText: return QStringLiteral("it is rich text kept by an older installation, not HTML");
    case TemplateForm::PlainText: return QStringLiteral("it is plain text without any HTML");
    case TemplateForm::Binary: return QStringLiteral("it is a document of an older installation, not HTML");
    }
    // Reached only for a value outside the enum's named ones.
    return {};
}

QString LetterTemplates::decode(const QByteArray& stored, bool* ok)
{
    if (ok)
        *ok = true;
    // No bytes give empty text with ok still true, without classifying.
    if (stored.isEmpty())
        return {};
    // Anything else (an older binary document, say) would show as garbage
    // and be saved back as such. HTML that shows nothing is still HTML.
    const TemplateForm form = formOf(stored);
    if (form != TemplateForm::Html && form != TemplateForm::Empty) {
        if (ok)
            *ok = false;
        return {};
    }
    return QString::fromUtf8(stored);
}

QByteArray LetterTemplates::encode(const QString& html)
{
    // Empty text encodes as a null byte array rather than an empty one.
    return html.isEmpty() ? QByteArray() : html.toUtf8();
}

QStringList LetterTemplates::tooLarge(const LetterTemplateSet& texts)
{
    // Example: 5,242,881 bytes (one over the limit) are 5.00000095 MB; times 10 rounds up to 51,
    // so the line reads "5.1 MB" and the limit prints as "5".
    constexpr double MB = 1024.0 * 1024.0;
    QStringList lines;
    const auto check = [&](const QString& name, const QString& html) {
        // Measured as encode gives it, the UTF-8 size save would store.
        const qint64 bytes = encode(html).size();
        if (bytes <= MaximumStoredBytes)
            return;
        // Rounded up, so a letter just over the limit never reads as at it.
        const double shown = std::ceil(bytes / MB * 10.0) / 10.0;
        lines << QStringLiteral("The %1 with its pictures is %2 MB; a letter may hold at most %3 MB.")
                     .arg(name, QString::number(shown, 'f', 1), QString::number(MaximumStoredBytes / MB, 'g'));
    };
    check(QStringLiteral("gap letter"), texts.gapLetter);
    check(QStringLiteral("late swipe letter"), texts.lateSwipeLetter);
    return lines;
}

QString LetterTemplates::exportBody(const QString& html)
{
    // A damaged document may lack its closing body (or html) tag: the body
    // then runs to the end.
    qsizetype open = -1;
    // Takes the first "<body" followed by ">" or whitespace, so a longer tag name starting with
    // "body" is skipped; a "<body" at the very end has a null next character and is skipped too.
    for (qsizetype from = 0; (from = html.indexOf(QLatin1String("<body"), from, Qt::CaseInsensitive)) >= 0; from += 5) {
        const QChar next = from + 5 < html.size() ? html.at(from + 5) : QChar();
        if (next == QLatin1Char('>') || next.isSpace()) {
            open = from;
            break;
        }
    }
    // With no body opening tag, or none closed by ">", the whole text is returned unchanged.
    const qsizetype openEnd = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    if (openEnd < 0)
        return html;
    const QString attributes = html.mid(open + 5, openEnd - open - 5);
    qsizetype end = html.size();
    // The content ends at the earlier of "</body" and "</html" after the opening tag, or at the
    // end of the text when neither is found.
    for (const QLatin1String closing : {QLatin1String("</body"), QLatin1String("</html")}) {
        const qsizetype at = html.indexOf(closing, openEnd + 1, Qt::CaseInsensitive);
        if (at >= 0)
            end = std::min(end, at);
    }
    // Only a double-quoted style attribute is picked up; any other form leaves the content
    // unwrapped.
    static const QRegularExpression styleRe(QStringLiteral("style\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto s = styleRe.match(attributes);
    const QString content = html.mid(openEnd + 1, end - openEnd - 1).trimmed();
    if (!s.hasMatch() || s.captured(1).trimmed().isEmpty())
        return content;
    // Example: '<body style="font-family:Tahoma"><p>Hi</p></body>' gives '<div
    // style="font-family:Tahoma">', a newline, '<p>Hi</p>', a newline and '</div>'.
    return QStringLiteral("<div style=\"%1\">\n%2\n</div>").arg(s.captured(1).trimmed(), content);
}

} // namespace tivra::followup
