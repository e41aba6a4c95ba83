/*
 * Turns the decoded text from a TextReader into records. parseDelimited splits on the field
 * delimiter and the end-of-record character while honouring quotes; parseFixed cuts fields by
 * their widths. Both consume characters through take(), which counts end-of-record characters into
 * m_line, so each record knows the line it starts on. Quoted delimited values are stored in the
 * literal form that toLiteral builds and fromLiteral reverses. parseDelimitedAll runs the
 * delimited parser over a whole byte array.
 */
#include "import/RecordParser.h"

#include "import/TextReader.h"

#include <QBuffer>

namespace tivra::import {

namespace {

// Every code up to 32, meaning all control characters and the space, counts as blank.
bool isBlank(QChar c) { return c.unicode() <= 32; }

// The value of a quoted field: the text between its quotes, doubled quotes read
// as one, blanks outside the quotes ignored. Not of that form: the whole text.
QString unquoteField(const QString &text, QChar q)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    // With '"' as the quote, ` "a""b" ` gives a"b. The text `"a"x` comes back whole, because
    // something other than blanks follows the closing quote.
    if (i >= n || text[i] != q)
        return text;
    ++i;
    QString value;
    while (i < n) {
        if (text[i] == q) {
            if (i + 1 < n && text[i + 1] == q) {
                value += q;
                i += 2;
                continue;
            }
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
            return i == n ? value : text;
        }
        value += text[i++];
    }
    return text; // no closing quote
}

} // namespace

QString trimControl(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Each run of printable characters goes into one pair of apostrophes, and control characters
// become #code between the runs. For example, "it's" followed by CR LF gives 'it''s'#13#10. An
// empty text gives '' so the result is always a literal.
QString toLiteral(const QString &text)
{
    QString out;
    bool open = false;
    for (const QChar c : text) {
        if (c.unicode() < 32) {
            if (open) {
                out += u'\'';
                open = false;
            }
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!open) {
            out += u'\'';
            open = true;
        }
        out += c;
        if (c == u'\'')
            out += c;
    }
    if (open)
        out += u'\'';
    if (out.isEmpty())
        out = QStringLiteral("''");
    return out;
}

// Reads apostrophe runs and #code parts in any order and joins them, so 'a'#9'b' gives a, a tab,
// then b. Any other character, an unclosed run, a '#' without digits or a code above 65535 returns
// the input unchanged.
QString fromLiteral(const QString &literal)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = literal.size();
    if (n == 0)
        return literal;
    while (i < n) {
        const QChar c = literal[i];
        if (c == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (literal[i] == u'\'') {
                    if (i + 1 < n && literal[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                out += literal[i++];
            }
            if (!closed)
                return literal;
        } else if (c == u'#') {
            ++i;
            const qsizetype start = i;
            // Only ASCII digits are taken; isDigit() alone would also accept digits of other
            // scripts.
            while (i < n && literal[i].isDigit() && literal[i].unicode() < 128)
                ++i;
            bool ok = false;
            const uint code = literal.mid(start, i - start).toUInt(&ok);
            if (!ok || code > 0xFFFF)
                return literal;
            out += QChar(char16_t(code));
        } else {
            return literal;
        }
    }
    return out;
}

UnclosedQuote::UnclosedQuote(int line)
    : EIB_Import(QString::fromLatin1(msg::UnclosedQuote).arg(line)), m_line(line)
{
}

WrongFieldWidth::WrongFieldWidth(int line) : EIB_Import(QString::fromLatin1(msg::WrongFieldWidth)), m_line(line) {}

RecordParser::RecordParser(TextReader &reader, const ParserOptions &options)
    : m_reader(reader), m_options(options)
{
}

// The end state is read before get(), so a character obtained once the text has ended never adds a
// line, whatever get() returns then.
QChar RecordParser::take()
{
    const bool end = m_reader.atEnd();
    const QChar c = m_reader.get();
    if (!end && c == m_options.endOfRecord)
        ++m_line;
    return c;
}

// Unquoted fields are trimmed of blanks and control characters. Quoted fields are unquoted and
// stored as a literal. When the string separator is '#', the raw text, apostrophes included, is
// kept as the value instead.
void RecordParser::endField(ParsedRecord &record)
{
    if (!m_fieldQuoted) {
        record.values << trimControl(m_field);
        record.quoted << false;
    } else if (m_options.stringSeparat != u'#') {
        record.values << toLiteral(unquoteField(m_field, m_options.stringSeparat));
        record.quoted << true;
    } else {
        record.values << m_field;
        record.quoted << true;
    }
    m_field.clear();
    m_fieldQuoted = false;
}

// All per-record state is reset first, so one ParsedRecord and one parser can be used call after
// call.
bool RecordParser::parseDelimited(ParsedRecord &record)
{
    record.clear();
    m_field.clear();
    m_fieldQuoted = false;
    if (m_reader.atEnd())
        return false;
    record.line = m_line;
    const QChar eor = m_options.endOfRecord;
    // With '#' as the string separator, the apostrophe acts as the quote character.
    const QChar q = m_options.stringSeparat == u'#' ? QChar(u'\'') : m_options.stringSeparat;
    // A record is a comment only when its very first character is the comment character. Its
    // characters are consumed, but it collects no values.
    record.comment = m_reader.peek() == m_options.comments;
    bool inQuotes = false;
    for (;;) {
        const bool end = m_reader.atEnd();
        const QChar c = m_reader.peek();
        // Only the end of the text inside quotes is an error; an end-of-record character inside
        // quotes stays part of the value and still counts a line.
        if (end && inQuotes)
            throw UnclosedQuote(record.line);
        if (!inQuotes) {
            // When LF ends records, a CR directly before the LF is dropped, so CRLF files split
            // like LF files. The next check does the same for LF before CR when CR ends records.
            if (!end && eor == u'\n' && c == u'\r' && m_reader.peek(1) == u'\n') {
                take();
                continue;
            }
            if (!end && eor == u'\r' && c == u'\n' && m_reader.peek(1) == u'\r') {
                take();
                continue;
            }
            // The end of the text closes the last record like an end-of-record character does, so
            // a final line without a line break still yields its last field.
            if (end || c == eor) {
                if (!end) {
                    take();
                    if (!m_reader.atEnd()) {
                        const QChar next = m_reader.peek();
                        // The other character of a CR/LF pair after the end of record is swallowed
                        // too, so "\n\r" with LF as end of record ends one record, not two.
                        if ((eor == u'\r' && next == u'\n') || (eor == u'\n' && next == u'\r'))
                            take();
                    }
                }
                if (!record.comment)
                    endField(record);
                break;
            }
            if (c == m_options.fieldDelimiter) {
                take();
                if (!record.comment)
                    endField(record);
                else
                    m_field.clear();
                continue;
            }
        }
        take();
        if (record.comment)
            continue;
        // Each quote flips the quote state, so a doubled quote closes it and opens it again. The
        // quotes stay in m_field for unquoteField. A quote in the middle, as in ab"c", also marks
        // the field quoted; unquoteField then keeps that text whole.
        if (c == q) {
            inQuotes = !inQuotes;
            m_fieldQuoted = true;
        }
        m_field += c;
    }
    // An empty line still passes through endField and yields one empty value, so it returns true.
    // A false result comes from the end-of-text check at the start.
    return !record.values.isEmpty() || record.comment;
}

// Each field takes its width in characters. A decimal separator is then inserted before the last
// ifFieldDecimals of them: width 6 with 2 decimals turns "001234" into "0012,34" when ',' is the
// separator.
bool RecordParser::parseFixed(ParsedRecord &record, const QList<TImportFields> &fields)
{
    record.clear();
    const QChar eor = m_options.endOfRecord;
    // A Ctrl-Z at the start of a record ends the text just as the real end does.
    if (m_reader.atEnd() || m_reader.peek() == QChar(TextReader::EndOfText))
        return false;
    record.line = m_line;
    // Empty lines are only recognised when LF ends records. They come back as a record with no
    // values, which importRecords skips.
    if (eor == u'\n' && m_options.skipEmptyLines) {
        const QChar c = m_reader.peek();
        if (c == u'\n') {
            take();
            return true;
        }
        if (c == u'\r' && m_reader.peek(1) == u'\n') {
            take();
            take();
            return true;
        }
    }
    for (const TImportFields &f : fields) {
        QString text;
        // A record cut short by the end of the file keeps the characters it has.
        while (text.size() < f.ifFieldWidth && !m_reader.atEnd())
            text += take();
        // A field cut short with fewer characters than its decimals gets no separator.
        if (f.ifFieldDecimals > 0 && text.size() >= f.ifFieldDecimals)
            text.insert(text.size() - f.ifFieldDecimals, m_options.decimalSeparat);
        record.values << text;
        record.quoted << false;
    }
    if (m_reader.atEnd())
        return true;
    // After the last field a CR may precede the LF. Any other character there means the widths do
    // not fit the line.
    if (eor == u'\n' && m_reader.peek() == u'\r' && m_reader.peek(1) == u'\n')
        take();
    if (m_reader.peek() != eor)
        throw WrongFieldWidth(record.line);
    take();
    return true;
}

// The copy gives QBuffer the non-const array it needs, and leaves the caller's bytes as they are.
// An UnclosedQuote is passed on to the caller.
QList<ParsedRecord> parseDelimitedAll(const QByteArray &bytes, TImportFormat format,
                                      const ParserOptions &options)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TextReader reader(buffer, format);
    RecordParser parser(reader, options);
    QList<ParsedRecord> records;
    ParsedRecord record;
    while (parser.parseDelimited(record))
        records << record;
    return records;
}

} // namespace tivra::import
