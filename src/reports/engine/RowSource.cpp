/*
 * Turns a source's current row into a Row keyed by upper-cased field names, and reads rows from an
 * in-memory list of value lists or from a Qt item model. Both sources start before the first row;
 * first() moves to row 0 and next() runs to one past the end, where value() gives an invalid
 * QVariant.
 */
#include "reports/engine/RowSource.h"

#include <QAbstractItemModel>

namespace tivra::reports {

Row Row::snapshot(const RowSource &source)
{
    Row row;
    // Two field names that differ only in case share one key; the later one's value wins.
    for (const QString &name : source.fieldNames())
        row.m_values.insert(name.toUpper(), source.value(name));
    return row;
}

QVariant Row::value(const QString &field) const { return m_values.value(field.toUpper()); }

bool Row::contains(const QString &field) const { return m_values.contains(field.toUpper()); }

void Row::set(const QString &field, const QVariant &value) { m_values.insert(field.toUpper(), value); }

Row Row::overlaying(const Row &master) const
{
    // Starts from the master and overwrites with this row's values, so on a shared name the
    // sub-detail's value wins.
    Row merged = master;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        merged.m_values.insert(it.key(), it.value());
    return merged;
}

ListRowSource::ListRowSource(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

void ListRowSource::setRows(QStringList fields, QList<QVariantList> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    // Back before the first row: value() answers nothing until first() is called.
    m_pos = -1;
}

bool ListRowSource::first()
{
    m_pos = 0;
    return !m_rows.isEmpty();
}

bool ListRowSource::next()
{
    if (m_pos < m_rows.size())
        ++m_pos;
    return m_pos < m_rows.size();
}

QVariant ListRowSource::value(const QString &field) const
{
    if (m_pos < 0 || m_pos >= m_rows.size())
        return {};
    for (int i = 0; i < m_fields.size(); ++i) {
        // Linear, case-insensitive search; a row shorter than the field list gives an invalid
        // value for its missing columns.
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[m_pos].value(i);
    }
    return {};
}

bool ModelRowSource::first()
{
    m_row = 0;
    return m_model && m_model->rowCount() > 0;
}

bool ModelRowSource::next()
{
    if (!m_model)
        return false;
    if (m_row < m_model->rowCount())
        ++m_row;
    return m_row < m_model->rowCount();
}

QStringList ModelRowSource::fieldNames() const
{
    QStringList names;
    if (!m_model)
        return names;
    for (int c = 0; c < m_model->columnCount(); ++c)
        names << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return names;
}

QVariant ModelRowSource::value(const QString &field) const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return {};
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return m_model->data(m_model->index(m_row, c), Qt::EditRole);
    }
    return {};
}

} // namespace tivra::reports
