/*
 * Moves a dataset's current row and carries out what each move implies. Pending edits, first in
 * the details and then in the dataset itself, are written or dropped before the move; afterChange
 * then sends the change signal, moves the bound selection model, and passes the move on to the
 * details and the after-scroll hook. first, prior and change work only on the rows already read,
 * while next, last and locate read further batches when the loaded rows run out. The selection
 * model and the dataset follow each other both ways, and m_syncingSelection marks the moves this
 * code makes so that the connected slot ignores them.
 */
#include "data/model/DatasetNavigation.h"

#include "data/model/Dataset.h"
#include "data/model/DatasetValues.h"

#include <QItemSelectionModel>

namespace tivra::data {

using datasetvalues::isNumeric;

bool DatasetNavigation::first()
{
    if (m_ds.m_rows.isEmpty())
        return false;
    m_ds.setCurrentRow(0);
    return true;
}

bool DatasetNavigation::last()
{
    m_ds.fetchAll();
    if (m_ds.m_rows.isEmpty())
        return false;
    m_ds.setCurrentRow(int(m_ds.m_rows.size()) - 1);
    return true;
}

bool DatasetNavigation::next()
{
    // On the last loaded row, one more batch is read before deciding; with no current row (-1)
    // nothing is read and the move fails.
    if (m_ds.m_current >= 0 && m_ds.m_current + 1 >= m_ds.m_rows.size())
        m_ds.m_fetch.readMore(m_ds.m_fetch.batch());
    if (m_ds.m_current < 0 || m_ds.m_current + 1 >= m_ds.m_rows.size())
        return false;
    m_ds.setCurrentRow(m_ds.m_current + 1);
    return true;
}

bool DatasetNavigation::prior()
{
    if (m_ds.m_current <= 0)
        return false;
    m_ds.setCurrentRow(m_ds.m_current - 1);
    return true;
}

// Leaving a row writes (or drops) the pending changes of the details first.
void DatasetNavigation::settleDetails(Dataset &dataset)
{
    for (Dataset *detail : dataset.m_masterDetail.details()) {
        // Recursing first settles the deepest details before their masters; a post that throws
        // leaves change before m_current is touched.
        settleDetails(*detail);
        if (detail->isEditing()) {
            if (detail->isModified())
                detail->post();
            else
                detail->cancel();
        }
    }
}

void DatasetNavigation::change(int row, bool force)
{
    if (!m_ds.isOpen())
        return;
    m_ds.m_fetch.checkNotFetching();
    if (m_ds.m_rows.isEmpty())
        return;
    row = qBound(0, row, int(m_ds.m_rows.size()) - 1);
    if (row == m_ds.m_current && !force)
        return;
    settleDetails(m_ds);
    if (m_ds.isEditing()) {
        // Captured before post or cancel ends the edit.
        const bool insertRow = m_ds.m_state == Dataset::State::Insert;
        const int editRow = m_ds.m_edit.row();
        if (m_ds.isModified()) {
            m_ds.post();
        } else {
            m_ds.cancel();
            // Dropping an untouched inserted row moves later rows up by one: with the insert at 2
            // and a target of 5, the target becomes 4.
            if (insertRow && row > editRow)
                --row;
            row = qBound(0, row, int(m_ds.m_rows.size()) - 1);
            // Cancelling may have emptied the rows or made the target the current row already, and
            // then there is nothing left to do.
            if (m_ds.m_rows.isEmpty() || (row == m_ds.m_current && !force))
                return;
        }
    }
    const int previous = m_ds.m_current;
    m_ds.m_current = row;
    afterChange(previous);
}

void DatasetNavigation::afterChange(int previous)
{
    const int current = m_ds.m_current;
    if (current != previous)
        emit m_ds.currentRowChanged(current, previous);
    // Skipped while this code is itself moving the selection; the flag also makes the connected
    // slot ignore the echo of this move.
    if (m_selection && !m_syncingSelection) {
        m_syncingSelection = true;
        const QModelIndex cur = m_selection->currentIndex();
        // Keeps the view's column, clamped to the dataset's columns: column 7 with 5 columns
        // becomes 4.
        const int column = cur.isValid() ? cur.column() : 0;
        const int columns = m_ds.columnCount();
        if (current >= 0 && columns > 0)
            m_selection->setCurrentIndex(m_ds.index(current, qBound(0, column, columns - 1)),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            m_selection->clearCurrentIndex();
        m_syncingSelection = false;
    }
    m_ds.m_masterDetail.detailsFollowMove();
    if (m_ds.m_afterScroll)
        m_ds.m_afterScroll(m_ds);
}

QVariantList DatasetNavigation::keyValuesOf(int row, bool original) const
{
    QVariantList values;
    const QStringList &keys = m_ds.m_statements.keyColumns();
    if (row < 0 || row >= m_ds.m_rows.size() || keys.isEmpty())
        return values;
    // The values as read are used only for the edited row and only when they were kept; any other
    // row gives its current values.
    const QVector<QVariant> &read = m_ds.m_edit.original();
    for (const QString &k : keys) {
        const int f = m_ds.m_columns.fieldIndex(k);
        // A key column that is missing from the fields makes the whole result empty rather than
        // partial.
        if (f < 0)
            return {};
        values.append(original && row == m_ds.m_edit.row() && !read.isEmpty() ? read[f] : m_ds.m_rows[row][f]);
    }
    return values;
}

int DatasetNavigation::findRow(const QVariantList &keyValues) const
{
    const QStringList &keys = m_ds.m_statements.keyColumns();
    if (keyValues.size() != keys.size() || keyValues.isEmpty())
        return -1;
    QVector<int> fields;
    for (const QString &k : keys) {
        const int f = m_ds.m_columns.fieldIndex(k);
        if (f < 0)
            return -1;
        fields.append(f);
    }
    const QVector<QVector<QVariant>> &rows = m_ds.m_rows;
    for (int r = 0; r < rows.size(); ++r) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant &a = rows[r][fields[i]];
            const QVariant &b = keyValues[i];
            // NULL matches nothing, not even NULL. Numbers compare as both integers and doubles,
            // so an int 2 matches a double 2.0.
            if (a.isNull() || b.isNull())
                match = false;
            else if (isNumeric(a) && isNumeric(b))
                match = a.toLongLong() == b.toLongLong() && a.toDouble() == b.toDouble();
            else
                match = a == b;
        }
        if (match)
            return r;
    }
    return -1;
}

bool DatasetNavigation::locate(const QVariantList &keyValues)
{
    int r = findRow(keyValues);
    // Each new batch is followed by a search over all the rows again, until the key shows up or
    // readMore reports that no rows are left.
    while (r < 0 && m_ds.m_fetch.readMore(m_ds.m_fetch.batch()))
        r = findRow(keyValues);
    if (r < 0)
        return false;
    m_ds.setCurrentRow(r);
    return true;
}

QItemSelectionModel *DatasetNavigation::selection() const { return m_selection; }

void DatasetNavigation::bind(QItemSelectionModel *selection)
{
    if (m_selection != selection) {
        // Drops every connection from the old model to the dataset, including the slot connected
        // below.
        if (m_selection)
            QObject::disconnect(m_selection, nullptr, &m_ds, nullptr);
        m_selection = selection;
        if (!selection)
            return;
        QObject::connect(selection, &QItemSelectionModel::currentRowChanged, &m_ds,
                         [this](const QModelIndex &current, const QModelIndex &) {
                             // Ignores moves this code makes itself, invalid indexes, and the row
                             // that is already current.
                             if (m_syncingSelection || !current.isValid() || current.row() == m_ds.m_current)
                                 return;
                             try {
                                 // setCurrentRow can throw FbError when the row being left cannot
                                 // be written; the error is reported and the view is put back on
                                 // the dataset's current row.
                                 m_ds.setCurrentRow(current.row());
                             } catch (const FbError &e) {
                                 m_ds.report(e);
                                 // Stay on the row whose change could not be written.
                                 m_syncingSelection = true;
                                 if (m_selection && m_ds.m_current >= 0)
                                     m_selection->setCurrentIndex(m_ds.index(m_ds.m_current, current.column()),
                                                                  QItemSelectionModel::ClearAndSelect
                                                                      | QItemSelectionModel::Rows);
                                 m_syncingSelection = false;
                             }
                         });
    }
    // Also runs when the same model is bound again, which puts the view on the current row; only a
    // model that shows this dataset is moved.
    if (m_ds.m_current >= 0 && m_ds.columnCount() > 0 && m_selection->model() == &m_ds) {
        m_syncingSelection = true;
        m_selection->setCurrentIndex(m_ds.index(m_ds.m_current, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncingSelection = false;
    }
}

// A bound view moves its current index off a row being removed by itself;
// that move is not the operator's, so it must not reach the dataset, which
// chooses its new current row here (the neighbour below, else above).
void DatasetNavigation::removeRowQuietly(int row)
{
    const bool syncing = m_syncingSelection;
    m_syncingSelection = true;
    m_ds.beginRemoveRows({}, row, row);
    m_ds.m_rows.removeAt(row);
    // Removing row 3 of 5 leaves 4 rows, with row 3 (the old row 4) current; removing the last
    // row, 4, clamps the current row to 3.
    m_ds.m_current = m_ds.m_rows.isEmpty() ? -1 : qBound(0, row, int(m_ds.m_rows.size()) - 1);
    m_ds.endRemoveRows();
    // The flag is restored rather than cleared, so a call made during another sync leaves it set.
    m_syncingSelection = syncing;
}

} // namespace tivra::data
