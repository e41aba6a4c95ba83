#pragma once
// The value rules every part of a grid dataset shares: names compared
// without regard to case, when two cell values count as the same, which
// values are numbers, and how what a grid editor hands over becomes a value
// of its column's type.
#include <QString>
#include <QVariant>

namespace tivra::data {
struct Column;
}

namespace tivra::data::datasetvalues {

// A column or parameter name as the dataset keeps it: trimmed, upper case.
QString key(const QString &name);

// NULL equals only NULL; otherwise QVariant equality.
bool same(const QVariant &a, const QVariant &b);

bool isNumeric(const QVariant &value);

// Characters a CHAR or VARCHAR column of a result can hold (its length is
// given in bytes of its character set); 0 for any other column.
int textCharacters(const Column &column);
// Whether a column of a result holds text: CHAR, VARCHAR or a text blob.
bool holdsText(const Column &column);

// Converts a typed or edited value to the column's SQL type (an empty text
// is NULL for every column but a text one). Dates are read day first.
// Throws FbError for a value the type cannot take, worded as the error
// handling knows it: "... is not a valid integer value", "... floating
// point value", "... date and time", or "Value out of range" for a whole
// number the column is too small for.
QVariant toColumnType(const QVariant &value, unsigned type, int scale, const QString &column);

} // namespace tivra::data::datasetvalues
