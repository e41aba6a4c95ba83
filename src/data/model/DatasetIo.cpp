/*
 * Wraps Statement for the dataset: binding named parameters, opening a SELECT, reading rows as
 * QVariant vectors, and executing a write. select reads every row at once, openSelect and readRows
 * let the caller read in batches, and execute returns the affected-row count.
 */
#include "data/model/DatasetIo.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace tivra::data::datasetio {

namespace {

void bind(Statement &statement, const QVariantMap &params)
{
    for (const QString &name : statement.paramNames())
        statement.setParam(name, params.value(name.toUpper()));
}

} // namespace

Result select(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    const std::unique_ptr<Statement> cursor = openSelect(transaction, sql, params);
    Result result;
    result.columns = cursor->columns();
    readRows(*cursor, -1, result.rows);
    return result;
}

std::unique_ptr<Statement> openSelect(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    auto statement = std::make_unique<Statement>(transaction, sql);
    statement->prepare();
    bind(*statement, params);
    statement->open();
    return statement;
}

bool readRows(Statement &cursor, int maxRows, Rows &rows)
{
    // A negative maxRows reads to the end.
    for (int n = 0; !cursor.eof() && (maxRows < 0 || n < maxRows); ++n) {
        const Row &row = cursor.row();
        QVector<QVariant> values;
        values.reserve(row.count());
        for (int i = 0; i < row.count(); ++i)
            values.append(row.value(i));
        rows.append(std::move(values));
        cursor.next();
    }
    // true means more rows remain; at the end the cursor is closed and false returned.
    if (!cursor.eof())
        return true;
    cursor.close();
    return false;
}

qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    Statement statement(transaction, sql);
    bind(statement, params);
    statement.execute();
    // Reports the affected-row count; the edit reads 0 as a row gone.
    return statement.rowsAffected();
}

} // namespace tivra::data::datasetio
