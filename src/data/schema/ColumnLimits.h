#pragma once
// How much text the columns of a table can hold, as the database itself
// describes them, so a check before a post names the limit the server
// would otherwise refuse with a bare truncation error.
#include <QHash>
#include <QString>

namespace tivra::data {

class Transaction;

struct TextColumnLimit
{
    int characters = 0;    // CHAR/VARCHAR length in characters
    QString characterSet;  // the column's own set ("ISO8859_1", "NONE", ...)
};

// The CHAR and VARCHAR columns of `table` by column name.
QHash<QString, TextColumnLimit> textColumnLimits(Transaction &transaction, const QString &table);

} // namespace tivra::data
