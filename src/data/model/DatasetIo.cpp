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
    Statement statement(transaction, sql);
    statement.prepare();
    bind(statement, params);
    Result result;
    result.columns = statement.columns();
    for (statement.open(); !statement.eof(); statement.next()) {
        const Row &row = statement.row();
        QVector<QVariant> values;
        values.reserve(row.count());
        for (int i = 0; i < row.count(); ++i)
            values.append(row.value(i));
        result.rows.append(std::move(values));
    }
    statement.close();
    return result;
}

qint64 execute(Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    Statement statement(transaction, sql);
    bind(statement, params);
    statement.execute();
    return statement.rowsAffected();
}

} // namespace tivra::data::datasetio
