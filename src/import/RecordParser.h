#pragma once
// Splits the import text into records and values. No database and no widget
// here: the parser only turns characters into value lists.
#include "import/ImportTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tivra::import {

class TextReader;

struct ParserOptions
{
    QChar comments = u';';
    QChar fieldDelimiter = u',';
    QChar endOfRecord = u'\n';
    QChar stringSeparat = u'"';
    QChar decimalSeparat = u',';
    bool skipEmptyLines = true;
};

struct ParsedRecord
{
    // Quoted values are held in literal form ('...' with #code characters), as an
    // OnParse handler sees them; quoted[i] marks them.
    QStringList values;
    QList<bool> quoted;
    bool comment = false;
    // The line of the text where the record begins, counted in end-of-record
    // characters (also those inside quoted values), from 1.
    int line = 0;

    void clear()
    {
        values.clear();
        quoted.clear();
        comment = false;
        line = 0;
    }
};

// The text ended inside a quoted value. `line` is where its record begins.
class UnclosedQuote : public EIB_Import
{
public:
    explicit UnclosedQuote(int line);
    int line() const { return m_line; }

private:
    int m_line;
};

// Fixed width: a record goes on after its last field. `line` is where it begins.
class WrongFieldWidth : public EIB_Import
{
public:
    explicit WrongFieldWidth(int line);
    int line() const { return m_line; }

private:
    int m_line;
};

class RecordParser
{
public:
    RecordParser(TextReader &reader, const ParserOptions &options);

    // One delimited record; false when no text is left. Throws UnclosedQuote
    // when the text ends inside quotes: everything after an unmatched quote
    // would otherwise be one value.
    bool parseDelimited(ParsedRecord &record);
    // One fixed-width record cut by the widths of the fields; false at the end of
    // the text (or a Ctrl-Z at the start of a record). Throws WrongFieldWidth on
    // a character after the last field that does not end the record.
    bool parseFixed(ParsedRecord &record, const QList<TImportFields> &fields);

private:
    void endField(ParsedRecord &record);
    QChar take();

    TextReader &m_reader;
    ParserOptions m_options;
    QString m_field;
    bool m_fieldQuoted = false;
    int m_line = 1;
};

// 'text' with apostrophes doubled and characters below code 32 as #code.
QString toLiteral(const QString &text);
// The text of a literal such as 'line one'#13#10'line two'; a text that is not a
// literal comes back as it stands.
QString fromLiteral(const QString &literal);

// Trims blanks and control characters at both ends.
QString trimControl(const QString &text);

// Convenience for whole texts (tests, small files): every record of the bytes.
QList<ParsedRecord> parseDelimitedAll(const QByteArray &bytes, TImportFormat format,
                                      const ParserOptions &options = {});

} // namespace tivra::import
