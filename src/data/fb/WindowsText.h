#pragma once
// The one codec of database text. The database is ISO8859_1 and a club's
// Windows workstation writes its ANSI bytes into it unchanged: Windows-1252,
// whose codes 0x80-0x9F hold the typographic characters (’ “ ” – — … € • ™)
// every word processor and club system writes. So every text this program
// reads from or writes to the database goes through here: a byte stored by a
// Windows workstation means here what it meant there, and back.
//
// A character no Windows-1252 byte holds (Ł, Ś, an emoji) cannot be stored;
// it is named, never turned into '?'.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tivra::data {

// Decodes Windows-1252. Every byte has a character: the five codes
// Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the
// control characters of the same number, as Windows reads them.
QString fromWindows1252(QByteArrayView bytes);
inline QString fromWindows1252(const char *data, qsizetype length) { return fromWindows1252(QByteArrayView(data, length)); }

// Whether a character (a code point) has a Windows-1252 byte.
bool isWindows1252(char32_t character);

// The first character of `text` that no Windows-1252 byte holds (a
// surrogate pair whole), or the empty string when all of it can be stored.
QString firstNotWindows1252(const QString &text);

// How a character is named in a refusal: "'Ł' (U+0141)".
QString describeCharacter(const QString &character);

// Encodes to Windows-1252; throws TextRefused (ColumnText.h) naming the
// first character that cannot be stored.
QByteArray toWindows1252(const QString &text);

// Part of the message of every refusal of a text (TextRefused), so a log
// or a test can tell it from a fault of the program.
inline constexpr const char *textNotStorableMarker = "cannot be stored in the database";

// Upper case as the database's UPPER makes it for ISO8859_1 text: the
// letters a-z and the accented small letters of 0xE0-0xFE (not 0xF7),
// nothing else. Windows-1252's š œ ž ÿ, ß and µ stay as they are, so a name
// the program upper-cases matches the one the database upper-cased.
QString upperLikeDatabase(const QString &text);

} // namespace tivra::data
