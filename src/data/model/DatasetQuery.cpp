/*
 * Holds a dataset's SELECT with its ordering items, WHERE items and master links, and builds from
 * them the text and the parameter map it is run with. The setters for the SQL, the ordering choice
 * and the links mark the statement as needing a new prepare; WHERE items and plain parameters do
 * not. Names are passed through key before being compared or stored. text and parameters number
 * the links alike, from 1 upwards, so that a generated condition and its value meet under the same
 * MASTER_LINK_n name.
 */
#include "data/model/DatasetQuery.h"

#include "data/model/DatasetValues.h"
#include "data/model/SqlText.h"

#include <algorithm>

namespace tivra::data {

using datasetvalues::key;

namespace {

// The n-th link's parameter, counted from 1 over all links, parameter links included.
const QString masterLinkParam = QStringLiteral("MASTER_LINK_%1");

QString orderDescending(const QString &ascending)
{
    QStringList parts;
    // "NAME, ID" gives "NAME DESC, ID DESC"; empty parts are dropped.
    for (const QString &p : ascending.split(u',', Qt::SkipEmptyParts))
        parts.append(p.trimmed() + QStringLiteral(" DESC"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

void DatasetQuery::setSql(const QString &select)
{
    m_sql = select;
    m_needsPrepare = true;
}

void DatasetQuery::setParam(const QString &name, const QVariant &value) { m_params.insert(key(name), value); }

QVariant DatasetQuery::param(const QString &name) const { return m_params.value(key(name)); }

// ---------------------------------------------------------------- ordering

void DatasetQuery::addOrderingItem(const QString &name, const QString &ascending, const QString &descending,
                                   const QString &linkedColumn)
{
    DatasetOrderingItem item{name, ascending, descending.isEmpty() ? orderDescending(ascending) : descending,
                             linkedColumn};
    for (DatasetOrderingItem &existing : m_ordering) {
        if (key(existing.name) == key(name)) {
            // A replaced item keeps its place in the list.
            existing = item;
            return;
        }
    }
    m_ordering.append(item);
}

bool DatasetQuery::hasOrderingItem(const QString &name) const
{
    return std::any_of(m_ordering.cbegin(), m_ordering.cend(),
                       [&](const DatasetOrderingItem &i) { return key(i.name) == key(name); });
}

bool DatasetQuery::selectOrdering(const QString &name, Qt::SortOrder order)
{
    // Choosing the item already chosen, in the same order, changes nothing and needs no new
    // prepare.
    if (key(name) == key(m_orderingItem) && order == m_orderingOrder)
        return false;
    m_orderingItem = name;
    m_orderingOrder = order;
    m_needsPrepare = true;
    return true;
}

QString DatasetQuery::orderingItemFor(const QString &column) const
{
    const QString name = key(column);
    if (name.isEmpty())
        return {};
    for (const DatasetOrderingItem &item : std::as_const(m_ordering))
        if (key(item.linkedColumn) == name || (item.linkedColumn.isEmpty() && key(item.name) == name))
            return item.name;
    return {};
}

// ---------------------------------------------------------------- WHERE items

void DatasetQuery::clearWhereItems()
{
    m_whereItems.clear();
    m_whereParams.clear();
}

void DatasetQuery::addWhereItem(const QString &condition, const QVariantMap &params)
{
    m_whereItems.append(condition);
    // A later value overrides an earlier one of the same name, across all items; clearWhereItems
    // drops the conditions and the values together.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_whereParams.insert(key(it.key()), it.value());
}

// ---------------------------------------------------------------- master links

void DatasetQuery::addMasterLink(const QString &detail, const QString &masterColumn, bool param)
{
    m_links.append({detail, masterColumn, param});
    m_needsPrepare = true;
}

void DatasetQuery::clearMasterLinks()
{
    m_links.clear();
    m_needsPrepare = true;
}

// ---------------------------------------------------------------- text and parameters

QString DatasetQuery::text() const
{
    QStringList conditions = m_whereItems;
    int n = 0;
    for (const DatasetMasterLink &link : std::as_const(m_links)) {
        ++n;
        // Parameter links add no condition but still use up a number: with a parameter link first
        // and a column link second, only MASTER_LINK_2 appears.
        if (!link.param)
            conditions.append(link.detail + QStringLiteral(" = :") + masterLinkParam.arg(n));
    }
    QString sql = sqltext::addWhere(m_sql, conditions);
    for (const DatasetOrderingItem &item : std::as_const(m_ordering)) {
        // A chosen name that matches no item leaves the SELECT's own ORDER BY.
        if (!m_orderingItem.isEmpty() && key(item.name) == key(m_orderingItem)) {
            sql = sqltext::setOrderBy(sql, m_orderingOrder == Qt::AscendingOrder ? item.ascending
                                                                                 : item.descending);
            break;
        }
    }
    return sql;
}

QVariantMap DatasetQuery::parameters(const QVariantList &linkValues) const
{
    QVariantMap params = m_params;
    // WHERE item values override the SELECT's own values of the same name.
    for (auto it = m_whereParams.cbegin(); it != m_whereParams.cend(); ++it)
        params.insert(it.key(), it.value());
    int n = 0;
    for (const DatasetMasterLink &link : std::as_const(m_links)) {
        ++n;
        // A missing link value binds NULL: two links with one value give the second NULL.
        params.insert(link.param ? key(link.detail) : masterLinkParam.arg(n),
                      n - 1 < linkValues.size() ? linkValues[n - 1] : QVariant());
    }
    return params;
}

} // namespace tivra::data
