#pragma once
// The statements a grid dataset runs: a SELECT read to the end or in parts,
// and single writes. Parameters come by name (upper case); every name the text uses is
// bound, an unknown one as NULL.
#include "data/fb/Row.h"

#include <QVariantMap>
#include <QVector>
#include <memory>

namespace tivra::data {

class Statement;
class Transaction;

namespace datasetio {

struct Result
{
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
};

using Rows = QVector<QVector<QVariant>>;

Result select(Transaction &transaction, const QString &sql, const QVariantMap &params);
// A SELECT opened on its first row, for reading with readRows.
std::unique_ptr<Statement> openSelect(Transaction &transaction, const QString &sql, const QVariantMap &params);
// Appends up to maxRows rows (all when negative) from the cursor's current
// row on. Returns whether rows remain; the cursor is closed when none do.
bool readRows(Statement &cursor, int maxRows, Rows &rows);
// Returns the number of rows the statement changed.
qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &params);

} // namespace datasetio
} // namespace tivra::data
