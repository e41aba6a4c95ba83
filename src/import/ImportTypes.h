#pragma once
// Enumerations, field descriptions and the error class of the text-file import.
#include "data/fb/FbError.h"

#include <QString>

namespace tivra::import {

enum TDateFormat { dfWindows, dfMDY, dfDMY, dfYMD };
enum TImportMode { mAppend, mCopy };
// ifASCII: one byte a character, Windows text (Windows-1252), as the database
// keeps it; ifUnicode: UTF-16 little endian with its mark; ifUTF8: UTF-8.
enum TImportFormat { ifASCII, ifUnicode, ifUTF8 };

// One entry of the field list while an import runs.
struct TImportFields
{
    QString ifFieldName;
    int ifFieldWidth = 0;
    int ifFieldDecimals = 0;
    bool ifSkip = false;
};

// The import's own errors; the application's error handling shows them like
// any other error of the database layer.
class EIB_Import : public tivra::data::FbError
{
public:
    explicit EIB_Import(const QString &message) : FbError(message) {}
};

// A mistake in the file's content, on one line of it: a line with the wrong
// number of fields, a value that does not convert or does not fit its column,
// a character the database cannot store, a quote left open. Kept apart from
// the import's other errors so that a caller can tell the user what to mend
// in which line instead of reporting an error of the program. The message is
// the import's own text; the parts say the same for a box.
class EIB_ImportContent : public EIB_Import
{
public:
    enum class Rule {
        FieldCount,    // count(): fields the line holds; limit(): fields of the format
        FieldWidth,    // fixed width: the line goes on after its last field
        UnclosedQuote, // a quote that nothing closes before the end of the file
        NotWindows1252, // value() holds character(), which no Windows-1252 byte holds
        BadValue,      // value() is not a valid expected() in field()
        TooLong,       // value() is longer than limit(), the characters field() holds
    };

    static EIB_ImportContent fieldCount(int line, int count, int limit);
    static EIB_ImportContent fieldWidth(int line);
    static EIB_ImportContent unclosedQuote(int line);
    static EIB_ImportContent notWindows1252(int line, const QString &field, const QString &value,
                                            char32_t character);
    static EIB_ImportContent badValue(int line, const QString &field, const QString &value, const QString &word,
                                      const QString &expected);
    static EIB_ImportContent tooLong(int line, const QString &field, const QString &value, int limit);

    Rule rule() const { return m_rule; }
    int line() const { return m_line; }        // of the user's file, from 1
    QString field() const { return m_field; }  // the column; empty when the line is at fault
    QString value() const { return m_value; }  // the value as read from the file
    int limit() const { return m_limit; }
    int count() const { return m_count; }
    char32_t character() const { return m_character; }
    QString expected() const { return m_expected; } // as "date (day/month/year)"

private:
    EIB_ImportContent(Rule rule, const QString &message, int line) : EIB_Import(message), m_rule(rule), m_line(line) {}

    Rule m_rule;
    int m_line;
    QString m_field;
    QString m_value;
    int m_limit = 0;
    int m_count = 0;
    char32_t m_character = 0;
    QString m_expected;
};

// The texts the import reports, kept together so callers and tests match them.
namespace msg {
inline const char *const IniNotFound = "Ini-file %1 not found";
inline const char *const NoTransaction = "Must have an IB_Transaction assigned";
inline const char *const MissingAsciiFile = "Missing entry for Ascii file";
inline const char *const AsciiNotFound = "Ascii file %1 not found";
inline const char *const MissingDestination = "Missing entry for destination table";
inline const char *const FieldDescription = "Error in field description";
inline const char *const WrongDecimalCount = "Wrong decimal count in fieldlist (%1)";
inline const char *const WrongFieldWidth = "Wrong field width in ascii file";
inline const char *const WrongFieldCount = "Wrong field count in ascii file, line (%1)";
inline const char *const MissingUnicodeHeader = "Missing Unicode header!";
// The database keeps Windows text; a character beyond it must not turn into '?'.
inline const char *const NotWindows1252 = "Character not in Windows-1252 in ascii file, line (%1)";
inline const char *const BadValue = "'%1' is not a valid %2 in ascii file, line (%3)";
inline const char *const TooLong = "Value of %1 longer than %2 characters in ascii file, line (%3)";
inline const char *const UnclosedQuote = "Quote not closed before the end of the ascii file, line (%1)";
} // namespace msg

} // namespace tivra::import
