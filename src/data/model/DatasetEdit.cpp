/*
 * Carries out the pending-row work on the Dataset's own state. edit snapshots the current row into
 * m_original and switches to Edit, while beginNewRow inserts an empty row and switches to Insert.
 * post writes through the configured statement or a generated one and then reads the row back;
 * cancel restores or removes it, and remove deletes the current row. Every write goes through
 * execWrite on the dataset's transaction. m_row and m_original mark the pending row together, and
 * forget clears both before an edit returns to Browse.
 */
#include "data/model/DatasetEdit.h"

#include "data/fb/LayerErrors.h"
#include "data/model/Dataset.h"
#include "data/model/DatasetIo.h"
#include "data/model/DatasetValues.h"
#include "data/model/SqlText.h"

#include <QtDebug>
#include <algorithm>

namespace tivra::data {

using datasetvalues::key;
using State = Dataset::State;

namespace {
// Names the key parameters of the refetch by key position: REFETCH_KEY_0, REFETCH_KEY_1 and so on.
const QString refetchParam = QStringLiteral("REFETCH_KEY_%1");
} // namespace

bool DatasetEdit::isModified() const
{
    if (m_row < 0)
        return false;
    // A new row has no snapshot to compare against, so only a touch() after the hook counts as a
    // change.
    if (m_ds.m_state == State::Insert)
        return m_touched;
    const DatasetColumns &columns = m_ds.m_columns;
    // Calculated fields are skipped because recalc rewrites them, so they never make a row
    // modified.
    for (int f = 0; f < columns.fieldCount(); ++f)
        if (!columns.field(f).calculated && !datasetvalues::same(m_ds.m_rows[m_row][f], m_original[f]))
            return true;
    return false;
}

void DatasetEdit::forget()
{
    m_row = -1;
    m_original.clear();
}

void DatasetEdit::checkNotFetching() const
{
    if (m_ds.m_fetch.isFetching())
        throw FbError(QString::fromLatin1(errors::currentlyFetching));
}

bool DatasetEdit::mayWrite() const
{
    // Either the statements' readOnly flag or a read-only transaction blocks writing; having no
    // transaction does not.
    return !m_ds.m_statements.readOnly && !(m_ds.m_transaction && m_ds.m_transaction->isReadOnly());
}

void DatasetEdit::checkWritable() const
{
    if (!mayWrite())
        throw FbError(QString::fromLatin1(errors::datasetReadOnly));
}

bool DatasetEdit::canWrite() const { return m_ds.m_statements.canWrite(m_ds.sql()); }

void DatasetEdit::settle()
{
    if (!m_ds.isEditing())
        return;
    if (isModified())
        post();
    else
        cancel();
}

void DatasetEdit::edit()
{
    checkNotFetching();
    // A second edit keeps the earlier snapshot and raises no error.
    if (m_ds.isEditing())
        return;
    if (!m_ds.isOpen())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    checkWritable();
    if (m_ds.m_current < 0 || !canWrite())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    m_row = m_ds.m_current;
    // Taken before any change: cancel restores from it, and the generated update and ownParams
    // find the row by it.
    m_original = m_ds.m_rows[m_row];
    m_ds.setState(State::Edit);
    m_ds.emitRowChanged(m_row);
}

void DatasetEdit::beginNewRow(int at)
{
    checkNotFetching();
    if (!m_ds.isOpen())
        throw FbError(QString::fromLatin1(errors::cannotInsertRow));
    checkWritable();
    if (!m_ds.m_statements.canInsert(m_ds.sql()))
        throw FbError(QString::fromLatin1(errors::cannotInsertRow));
    // A changed pending row is posted first; if that throws, no new row is made.
    settle();
    QVector<QVector<QVariant>> &rows = m_ds.m_rows;
    // Any position out of range appends: with 5 rows, at = -1 or at = 9 both become 5.
    if (at < 0 || at > rows.size())
        at = int(rows.size());
    // The row is recalculated inside the insert notification, so views first see it with its
    // calculated values.
    m_ds.beginInsertRows({}, at, at);
    rows.insert(at, QVector<QVariant>(m_ds.m_columns.fieldCount()));
    m_row = at;
    m_original.clear();
    m_ds.recalc(at);
    m_ds.endInsertRows();
    const int previous = m_ds.m_current;
    m_ds.m_current = at;
    m_ds.setState(State::Insert);
    // The hook may set values, and any touch() it causes is undone below.
    if (m_ds.m_afterInsert)
        m_ds.m_afterInsert(m_ds);
    // Defaults of the hook alone do not make a row worth writing.
    m_touched = false;
    // The new row is current: details follow it (to nothing yet).
    m_ds.afterCurrentChanged(previous == at ? -1 : previous);
}

QVariantMap DatasetEdit::ownParams(const QString &sql) const
{
    // Uses the pending row when there is one, else the current row. The original values count only
    // when that row is the pending one in Edit or Insert.
    const int row = m_row >= 0 ? m_row : m_ds.m_current;
    const bool editing = m_row == row && m_ds.m_state != State::Browse;
    return DatasetStatements::ownParams(sql, m_ds.m_columns, row >= 0 ? &m_ds.m_rows[row] : nullptr, editing,
                                        m_original, m_ds.m_query.params());
}

qint64 DatasetEdit::execWrite(const QString &sql, const QVariantMap &params)
{
    return datasetio::execute(m_ds.tx(), sql, params);
}

void DatasetEdit::post()
{
    checkNotFetching();
    // m_posting stops a post reached again while this one writes. PostingGuard clears the flag on
    // every exit, throws included.
    if (!m_ds.isEditing() || m_posting)
        return;
    struct PostingGuard
    {
        bool &flag;
        explicit PostingGuard(bool &f) : flag(f) { flag = true; }
        ~PostingGuard() { flag = false; }
    } guard(m_posting);

    const DatasetStatements &statements = m_ds.m_statements;
    const int row = m_row;
    if (m_ds.m_state == State::Edit) {
        if (!isModified()) {
            forget();
            m_ds.setState(State::Browse);
            m_ds.emitRowChanged(row);
            return;
        }
        qint64 written = -1;
        // A configured update statement comes first. A generated update comes from the SELECT
        // text, current and original values, and an empty one means nothing is written, leaving
        // written at -1.
        if (!statements.updateSql().isEmpty()) {
            written = execWrite(statements.updateSql(), ownParams(statements.updateSql()));
        } else {
            QVariantMap params;
            const QString sql =
                statements.generatedUpdate(m_ds.sql(), m_ds.m_columns, m_ds.m_rows[m_row], m_original, params);
            if (!sql.isEmpty())
                written = execWrite(sql, params);
        }
        // Only 0 rows counts as gone, and only with m_goneRowFails. The throw skips forget, so the
        // row stays pending in Edit.
        if (written == 0 && m_goneRowFails)
            throw FbError(QString::fromLatin1(errors::rowNoLongerExists));
    } else {
        if (!statements.insertSql().isEmpty()) {
            // The affected-row count of an insert is not checked.
            execWrite(statements.insertSql(), ownParams(statements.insertSql()));
        } else {
            QVariantMap params;
            const QString sql = statements.generatedInsert(m_ds.sql(), m_ds.m_columns, m_ds.m_rows[m_row], params);
            execWrite(sql, params);
        }
    }
    // Reached only after a write that did not throw; a failing execWrite leaves the edit pending.
    forget();
    m_ds.setState(State::Browse);
    refetchRow(row);
    m_ds.emitRowChanged(row);
}

void DatasetEdit::refetchRow(int row)
{
    if (row < 0 || row >= m_ds.m_rows.size())
        return;
    const QVariantList keys = m_ds.m_navigation.keyValuesOf(row);
    // A row without key values, or with a null one, cannot be found again and keeps what was
    // typed.
    if (keys.isEmpty() || std::any_of(keys.cbegin(), keys.cend(), [](const QVariant &v) { return v.isNull(); }))
        return;
    // Expressions of the row (computed columns, sub-selects) are read again.
    QStringList conditions;
    // The query's parameters from the last load's master values, plus the key parameters added
    // below.
    QVariantMap params = m_ds.m_query.parameters(m_ds.m_fetch.linkValues());
    const QStringList &keyColumns = m_ds.m_statements.keyColumns();
    for (int i = 0; i < keyColumns.size(); ++i) {
        const DatasetField &field = m_ds.m_columns.field(m_ds.m_columns.fieldIndex(keyColumns[i]));
        // An aliased key is named by its table column in the condition.
        const QString expr = field.origin.isEmpty() || key(field.origin) == key(field.name) ? field.name : QString();
        // A key whose origin differs from its name gets no condition, so the whole refetch is
        // skipped.
        if (expr.isEmpty())
            return;
        conditions.append(expr + QStringLiteral(" = :") + refetchParam.arg(i));
        params.insert(refetchParam.arg(i), keys[i]);
    }
    datasetio::Result result;
    try {
        // Marks a read in progress, so the dataset refuses moves and edits while the SELECT runs.
        DatasetFetch::Guard guard(m_ds.m_fetch);
        result = datasetio::select(m_ds.tx(), sqltext::addWhere(m_ds.preparedSql(), conditions), params);
    } catch (const FbError &e) {
        // The write itself succeeded; a key the SELECT cannot name alone (an
        // ambiguous column of a join) only means the row keeps what was typed.
        qWarning().noquote() << "Dataset: row not read again:" << e.message();
        return;
    }
    // Zero or several matches leave the row as typed.
    if (result.rows.size() != 1)
        return;
    QVector<QVariant> values = result.rows.first();
    // Sized to fieldCount so the calculated slots exist before recalc fills them.
    values.resize(m_ds.m_columns.fieldCount());
    m_ds.m_rows[row] = values;
    m_ds.recalc(row);
}

void DatasetEdit::cancel()
{
    if (!m_ds.isEditing())
        return;
    const int row = m_row;
    if (m_ds.m_state == State::Edit) {
        m_ds.m_rows[row] = m_original;
        forget();
        m_ds.setState(State::Browse);
        m_ds.emitRowChanged(row);
        return;
    }
    const int previous = m_ds.m_current;
    forget();
    // Drops the new row; afterCurrentChanged gets the old current row only if removing it moved
    // the current row.
    m_ds.m_navigation.removeRowQuietly(row);
    m_ds.setState(State::Browse);
    m_ds.afterCurrentChanged(previous == m_ds.m_current ? -1 : previous);
}

void DatasetEdit::remove()
{
    checkNotFetching();
    if (!m_ds.isOpen())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    checkWritable();
    // A new row was never written, so removing it only cancels it.
    if (m_ds.m_state == State::Insert) {
        cancel();
        return;
    }
    // A pending edit is undone first, so the delete uses the values as read.
    if (m_ds.m_state == State::Edit)
        cancel();
    const DatasetStatements &statements = m_ds.m_statements;
    // With a configured delete statement, canWrite is not required.
    if (m_ds.m_current < 0 || !statements.deleteAllowed || (statements.deleteSql().isEmpty() && !canWrite()))
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    if (!statements.deleteSql().isEmpty()) {
        execWrite(statements.deleteSql(), ownParams(statements.deleteSql()));
    } else {
        QVariantMap params;
        execWrite(statements.generatedDelete(m_ds.sql(), m_ds.m_columns, m_ds.m_rows[m_ds.m_current], params),
                  params);
    }
    // The row leaves the model only after the delete succeeded.
    m_ds.m_navigation.removeRowQuietly(m_ds.m_current);
    m_ds.afterCurrentChanged(-1);
}

} // namespace tivra::data
