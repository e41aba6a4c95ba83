#pragma once
// Enumerations, field descriptions and the error class of the text-file import.
#include "data/fb/FbError.h"

#include <QString>

namespace tivra::import {

enum TDateFormat { dfWindows, dfMDY, dfDMY, dfYMD };
enum TImportMode { mAppend, mCopy };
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

// A text value longer than its column holds: the database could not store it.
// Kept apart so that a caller can tell the user which value of which line to
// shorten instead of reporting an error of the program.
class EIB_ImportTooLong : public EIB_Import
{
public:
    EIB_ImportTooLong(const QString &message, const QString &field, int length, const QString &value, int line)
        : EIB_Import(message), m_field(field), m_length(length), m_value(value), m_line(line)
    {
    }
    QString field() const { return m_field; }
    int length() const { return m_length; }   // characters the column holds
    QString value() const { return m_value; } // the value as read from the file
    int line() const { return m_line; }

private:
    QString m_field;
    int m_length;
    QString m_value;
    int m_line;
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
// The connection stores text as ISO8859_1; a character beyond it must not turn into '?'.
inline const char *const NotLatin1 = "Character not in ISO8859_1 in ascii file, line (%1)";
inline const char *const BadValue = "'%1' is not a valid %2 in ascii file, line (%3)";
inline const char *const TooLong = "Value of %1 longer than %2 characters in ascii file, line (%3)";
inline const char *const UnclosedQuote = "Quote not closed before the end of the ascii file, line (%1)";
} // namespace msg

} // namespace tivra::import
