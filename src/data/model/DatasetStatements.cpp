/*
 * Keeps how a dataset writes its rows and turns a row's values into statement text plus bound
 * parameters. Own statements are parsed when they are set, to learn which columns they write.
 * Without them, UPDATE, INSERT and DELETE are built for the table that table() picks, with the key
 * columns in the WHERE. Generated statements bind values by field position (NEW_n) and key
 * position (KEY_i); own statements get theirs by the names they use, through ownParams.
 */
#include "data/model/DatasetStatements.h"

#include "data/fb/FbError.h"
#include "data/fb/NamedParams.h"
#include "data/model/DatasetValues.h"
#include "data/model/SqlText.h"

namespace tivra::data {

using datasetvalues::key;
using datasetvalues::same;

namespace {

// The columns an own statement writes: its parameters other than ":OLD_...".
QStringList writtenColumns(const QString &sql)
{
    QStringList columns;
    if (sql.isEmpty())
        return columns;
    // "UPDATE T SET A = :A WHERE ID = :OLD_ID" writes only A.
    for (const QString &name : parseNamedParams(sql).names) {
        const QString k = key(name);
        if (!k.startsWith(QLatin1String("OLD_")))
            columns.append(k);
    }
    return columns;
}

// Uses the table column a field comes from when that is known, else the field's name in the
// SELECT.
QString tableColumn(const DatasetField &field) { return field.origin.isEmpty() ? field.name : field.origin; }

} // namespace

void DatasetStatements::setKeyColumns(const QStringList &columns)
{
    m_keyColumns.clear();
    // Blank entries are skipped; the others are stored through key.
    for (const QString &c : columns)
        if (!c.trimmed().isEmpty())
            m_keyColumns.append(key(c));
}

void DatasetStatements::setUpdateSql(const QString &sql)
{
    m_updateSql = sql;
    m_updateWrites = writtenColumns(sql);
}

void DatasetStatements::setInsertSql(const QString &sql)
{
    m_insertSql = sql;
    m_insertWrites = writtenColumns(sql);
}

QString DatasetStatements::table(const QString &select) const
{
    return m_updateTable.isEmpty() ? sqltext::mainTable(select) : m_updateTable;
}

bool DatasetStatements::canWrite(const QString &select) const
{
    // An own UPDATE is enough by itself; a generated one needs key columns for its WHERE and a
    // table to name.
    if (!m_updateSql.isEmpty())
        return true;
    return !m_keyColumns.isEmpty() && !table(select).isEmpty();
}

bool DatasetStatements::canInsert(const QString &select) const
{
    if (!insertAllowed)
        return false;
    if (!m_insertSql.isEmpty())
        return true;
    // A generated insert needs no key columns, only a table.
    return !table(select).isEmpty();
}

bool DatasetStatements::writes(const DatasetField &field, bool inserting, const QString &select) const
{
    // Generated statements only write columns of their own table; an own
    // statement only the columns it names.
    const bool ownStatement = inserting ? !m_insertSql.isEmpty() : !m_updateSql.isEmpty();
    if (ownStatement)
        return (inserting ? m_insertWrites : m_updateWrites).contains(key(field.name));
    // A field belongs to the generated statement's table when its relation and the table compare
    // equal through key.
    return key(field.relation) == key(table(select));
}

QString DatasetStatements::keyConditions(const DatasetColumns &columns, const Values &keyValues,
                                         QVariantMap &params) const
{
    QStringList where;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        const int f = columns.fieldIndex(m_keyColumns[i]);
        // Every key column must be among the fields; otherwise nothing is built.
        if (f < 0)
            throw FbError(QStringLiteral("Field %1 not found").arg(m_keyColumns[i]));
        where.append(tableColumn(columns.field(f)) + QStringLiteral(" = :KEY_") + QString::number(i));
        params.insert(QStringLiteral("KEY_") + QString::number(i), keyValues[f]);
    }
    return where.join(QStringLiteral(" AND "));
}

QString DatasetStatements::generatedUpdate(const QString &select, const DatasetColumns &columns,
                                           const Values &values, const Values &original,
                                           QVariantMap &params) const
{
    QStringList sets;
    for (int f = 0; f < columns.fieldCount(); ++f) {
        const DatasetField &field = columns.field(f);
        // Calculated fields and values equal to the ones read are left out; with only field 3
        // changed, the SET is "col = :NEW_3".
        if (field.calculated || same(values[f], original[f]))
            continue;
        sets.append(tableColumn(field) + QStringLiteral(" = :NEW_") + QString::number(f));
        params.insert(QStringLiteral("NEW_") + QString::number(f), values[f]);
    }
    if (sets.isEmpty())
        return {};
    // The WHERE uses the values as read, so a row whose key column was edited is still found under
    // its stored key.
    const QString where = keyConditions(columns, original, params);
    return QStringLiteral("UPDATE ") + table(select) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE ") + where;
}

QString DatasetStatements::generatedInsert(const QString &select, const DatasetColumns &columns,
                                           const Values &values, QVariantMap &params) const
{
    const QString into = table(select);
    QStringList names, placeholders;
    for (int f = 0; f < columns.fieldCount(); ++f) {
        const DatasetField &field = columns.field(f);
        // Columns left empty get the table's defaults (and trigger-made keys).
        if (field.calculated || field.relation.isEmpty() || key(field.relation) != key(into) || values[f].isNull())
            continue;
        names.append(tableColumn(field));
        placeholders.append(QStringLiteral(":NEW_") + QString::number(f));
        params.insert(QStringLiteral("NEW_") + QString::number(f), values[f]);
    }
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO ") + into + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + into + QStringLiteral(" (") + names.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString DatasetStatements::generatedDelete(const QString &select, const DatasetColumns &columns,
                                           const Values &values, QVariantMap &params) const
{
    // The key values come from the row as given.
    const QString where = keyConditions(columns, values, params);
    return QStringLiteral("DELETE FROM ") + table(select) + QStringLiteral(" WHERE ") + where;
}

QVariantMap DatasetStatements::ownParams(const QString &sql, const DatasetColumns &columns, const Values *values,
                                         bool editing, const Values &original, const QVariantMap &selectParams)
{
    QVariantMap params;
    for (const QString &name : parseNamedParams(sql).names) {
        const QString k = key(name);
        const int f = columns.fieldIndex(k);
        // A name that is a column takes the row's value. OLD_name takes the value as read while
        // the row is edited, and the row's current value otherwise.
        if (f >= 0 && values) {
            params.insert(k, (*values)[f]);
            continue;
        }
        if (k.startsWith(QLatin1String("OLD_"))) {
            const int of = columns.fieldIndex(k.mid(4));
            if (of >= 0 && values) {
                // While editing without read values (a new row), an OLD_ name binds NULL.
                params.insert(k, editing ? (original.isEmpty() ? QVariant() : original[of]) : (*values)[of]);
                continue;
            }
        }
        // Any other name, including a column name when values is null, takes the SELECT's
        // parameter, or NULL when the SELECT has none.
        params.insert(k, selectParams.value(k));
    }
    return params;
}

} // namespace tivra::data
