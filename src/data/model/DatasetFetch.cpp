/*
 * Reads a dataset's rows from a cursor into Dataset::m_rows. load prepares and opens the statement
 * and reads the first batch. It then resets the model with the new columns and rows and keeps the
 * cursor only while rows remain. readMore continues from that cursor, inserting rows at the end.
 * Both pass rows through append, which pads each row and recalculates it, and each read holds a
 * Guard so that m_fetching refuses nested work.
 */
#include "data/model/DatasetFetch.h"

#include "data/fb/LayerErrors.h"
#include "data/fb/Statement.h"
#include "data/model/Dataset.h"
#include "data/model/DatasetIo.h"

namespace tivra::data {

DatasetFetch::DatasetFetch(Dataset &dataset) : m_ds(dataset) {}

DatasetFetch::~DatasetFetch() = default;

// Negative sizes are clamped to 0, meaning all rows at once.
void DatasetFetch::setBatch(int rows) { m_batch = qMax(0, rows); }

void DatasetFetch::checkNotFetching() const
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::busyFetching));
}

void DatasetFetch::drop() { m_cursor.reset(); }

void DatasetFetch::readAll()
{
    if (m_cursor)
        readMore(-1);
}

void DatasetFetch::load(int preferredRow, const QVariantList &preferredKey, bool keepPosition)
{
    m_ds.ensurePrepared();
    const QString sql = m_ds.m_query.text();
    const QVariantList linkValues = m_ds.m_masterDetail.linkValues();
    const QVariantMap params = m_ds.m_query.parameters(linkValues);

    // The old cursor is dropped before the new one opens. Opening happens before beginResetModel,
    // so a failure to open leaves the held rows in place.
    drop();
    Guard guard(*this);
    std::unique_ptr<Statement> cursor = datasetio::openSelect(m_ds.tx(), sql, params);
    const QVector<Column> columns = cursor->columns();
    datasetio::Rows rows;
    bool more = datasetio::readRows(*cursor, m_batch > 0 ? m_batch : -1, rows);
    // (Without a batch size the first read takes every row, so the loops
    // reading on below never run with a batch of 0.)
    m_preparedSql = sql;
    m_linkValues = linkValues;

    m_ds.beginResetModel();
    m_ds.m_columns.setResult(columns);
    m_ds.m_rows.clear();
    int found = -1;
    try {
        append(rows);
        // The row to keep may lie beyond the first batch.
        if (keepPosition)
            found = preferredKey.isEmpty() ? -1 : m_ds.findRow(preferredKey);
        // With a key, batches are read until it is found or rows run out; without one, until
        // preferredRow is held. For example, a batch of 100 and row 250 read until 300 rows are
        // held.
        while (keepPosition && more && found < 0
               && (!preferredKey.isEmpty() || preferredRow >= m_ds.m_rows.size())) {
            rows.clear();
            more = datasetio::readRows(*cursor, m_batch, rows);
            append(rows);
            if (!preferredKey.isEmpty())
                found = m_ds.findRow(preferredKey);
        }
    } catch (...) {
        // A failing read or calculation leaves an empty (but consistent) dataset.
        m_ds.m_rows.clear();
        m_ds.m_current = -1;
        m_ds.m_edit.forget();
        m_ds.endResetModel();
        throw;
    }
    // The cursor is kept only while rows remain, which is what hasMore reports.
    if (more)
        m_cursor = std::move(cursor);
    m_ds.m_edit.forget();

    const QVector<QVector<QVariant>> &held = m_ds.m_rows;
    int current = held.isEmpty() ? -1 : 0;
    // With no match, preferredRow is clamped: 250 with 120 rows held gives 119.
    if (keepPosition && !held.isEmpty())
        current = found >= 0 ? found : qBound(0, preferredRow, int(held.size()) - 1);
    m_ds.m_current = current;
    m_ds.endResetModel();
    if (m_ds.isEditing())
        m_ds.setState(Dataset::State::Browse);
}

bool DatasetFetch::readMore(int count)
{
    if (!m_cursor)
        return false;
    checkNotFetching();
    // A closed cursor can read nothing more, so it is dropped.
    if (!m_cursor->isOpen()) {
        // The transaction ended under it.
        drop();
        return false;
    }
    Guard guard(*this);
    QVector<QVector<QVariant>> rows;
    bool more = false;
    try {
        more = datasetio::readRows(*m_cursor, count, rows);
    } catch (...) {
        drop();
        throw;
    }
    if (!more)
        drop();
    // count 0 reads nothing and returns false but keeps the cursor.
    if (rows.isEmpty())
        return false;
    const int first = int(m_ds.m_rows.size());
    m_ds.beginInsertRows({}, first, first + int(rows.size()) - 1);
    try {
        append(rows);
    } catch (...) {
        // Closes the insert notification even on failure; rows appended before the throw stay in
        // place.
        m_ds.endInsertRows();
        drop();
        throw;
    }
    m_ds.endInsertRows();
    return true;
}

// Rows read from the cursor take their place after the others, with their
// calculated columns.
void DatasetFetch::append(QVector<QVector<QVariant>> &rows)
{
    QVector<QVector<QVariant>> &held = m_ds.m_rows;
    const int first = int(held.size());
    for (auto &row : rows) {
        // Result rows are padded with invalid values for the calculated fields.
        row.resize(m_ds.m_columns.fieldCount());
        held.append(std::move(row));
    }
    if (m_ds.m_columns.hasCalculated())
        for (int r = first; r < held.size(); ++r)
            m_ds.recalc(r);
}

} // namespace tivra::data
