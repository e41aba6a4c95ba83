#pragma once
// How a grid dataset writes its rows: the key columns that identify a row,
// the own UPDATE, INSERT and DELETE statements, or — without them — ones
// made for the table after the first FROM (or the one set) from the key
// columns and the changed values, and which columns either may write.
//
// Pure text and values: the pending row hands its values in, the dataset
// runs what comes out.
#include "data/model/DatasetColumns.h"

#include <QStringList>
#include <QVariantMap>

namespace tivra::data {

class DatasetStatements
{
public:
    using Values = QVector<QVariant>;

    void setKeyColumns(const QStringList &columns);
    const QStringList &keyColumns() const { return m_keyColumns; } // upper case

    // ":NAME" is the row's value of column NAME as edited, ":OLD_NAME" its
    // value as read; any other name takes the SELECT's parameter.
    void setUpdateSql(const QString &sql);
    void setInsertSql(const QString &sql);
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    const QString &updateSql() const { return m_updateSql; }
    const QString &insertSql() const { return m_insertSql; }
    const QString &deleteSql() const { return m_deleteSql; }
    void setUpdateTable(const QString &table) { m_updateTable = table; }
    // The table generated statements write to, for this SELECT.
    QString table(const QString &select) const;

    bool readOnly = false;
    bool insertAllowed = true;
    bool deleteAllowed = true;

    // Whether an edit can be written at all (own statement, or key columns
    // and a table); whether a new row can.
    bool canWrite(const QString &select) const;
    bool canInsert(const QString &select) const;
    // Whether an edit (or a new row) writes this field: the own statement
    // names it, or the generated one's table holds it.
    bool writes(const DatasetField &field, bool inserting, const QString &select) const;

    // The generated statements with their parameters added to params. An
    // update of an unchanged row is empty; a new row with nothing typed in
    // gets the table's defaults. Throw FbError for a key column the rows lack.
    QString generatedUpdate(const QString &select, const DatasetColumns &columns, const Values &values,
                            const Values &original, QVariantMap &params) const;
    QString generatedInsert(const QString &select, const DatasetColumns &columns, const Values &values,
                            QVariantMap &params) const;
    QString generatedDelete(const QString &select, const DatasetColumns &columns, const Values &values,
                            QVariantMap &params) const;

    // The parameters of an own statement. values is the row (null: none);
    // original its values as read while it is edited (empty for a new row),
    // selectParams the SELECT's parameters.
    static QVariantMap ownParams(const QString &sql, const DatasetColumns &columns, const Values *values,
                                 bool editing, const Values &original, const QVariantMap &selectParams);

private:
    QString keyConditions(const DatasetColumns &columns, const Values &keyValues, QVariantMap &params) const;

    QStringList m_keyColumns;
    QString m_updateSql, m_insertSql, m_deleteSql, m_updateTable;
    QStringList m_updateWrites, m_insertWrites; // upper-case columns the own statements write
};

} // namespace tivra::data
