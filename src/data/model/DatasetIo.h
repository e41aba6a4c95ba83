#pragma once
// The statements a grid dataset runs: one SELECT read to the end, and single
// writes. Parameters come by name (upper case); every name the text uses is
// bound, an unknown one as NULL.
#include "data/fb/Row.h"

#include <QVariantMap>
#include <QVector>

namespace tivra::data {

class Transaction;

namespace datasetio {

struct Result
{
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;
};

Result select(Transaction &transaction, const QString &sql, const QVariantMap &params);
// Returns the number of rows the statement changed.
qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &params);

} // namespace datasetio
} // namespace tivra::data
