#pragma once
// The statement a grid dataset reads, as text and parameters: its SELECT
// with the WHERE items (added by the prepare hook) and the column links to
// its master joined to the top-level WHERE, the selected ordering item as its
// ORDER BY, and the values bound to it — the SELECT's own parameters, the
// WHERE items' and the master's values.
//
// Values are always bound under a name, never written into the text. Knows
// nothing of the database; the dataset decides when to prepare and read.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

namespace tivra::data {

// A master-detail link: the condition "<detail> = master's column" or, for
// a parameter link, the parameter <detail> taking the master's column.
struct DatasetMasterLink
{
    QString detail; // expression or parameter name
    QString masterColumn;
    bool param = false;
};

struct DatasetOrderingItem
{
    QString name, ascending, descending, linkedColumn;
};

class DatasetQuery
{
public:
    void setSql(const QString &select);
    const QString &sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    const QVariantMap &params() const { return m_params; } // keys upper case

    // ---- ordering ----
    // An empty descending text is made by adding " DESC" to each part of
    // the ascending one; an item of the same name is replaced.
    void addOrderingItem(const QString &name, const QString &ascending, const QString &descending = {},
                         const QString &linkedColumn = {});
    bool hasOrderingItem(const QString &name) const;
    // Selects an item (empty: the SELECT's own order). Returns whether the
    // choice changed; the statement then needs preparing again.
    bool selectOrdering(const QString &name, Qt::SortOrder order);
    const QString &orderingItem() const { return m_orderingItem; }
    Qt::SortOrder orderingOrder() const { return m_orderingOrder; }
    // The item linked to a column, or an unlinked item named as the column.
    QString orderingItemFor(const QString &column) const;

    // ---- WHERE items ----
    void clearWhereItems();
    void addWhereItem(const QString &condition, const QVariantMap &params = {});
    const QStringList &whereItems() const { return m_whereItems; }

    // ---- master links ----
    void addMasterLink(const QString &detail, const QString &masterColumn, bool param);
    void clearMasterLinks();
    const QVector<DatasetMasterLink> &masterLinks() const { return m_links; }

    // ---- preparing ----
    bool needsPrepare() const { return m_needsPrepare; }
    void invalidate() { m_needsPrepare = true; }
    void markPrepared() { m_needsPrepare = false; }

    // The statement text for the current items.
    QString text() const;
    // The values bound to it; linkValues are the master's values of the
    // links in order (missing ones are NULL).
    QVariantMap parameters(const QVariantList &linkValues) const;

private:
    QString m_sql;
    bool m_needsPrepare = true;
    QVariantMap m_params;      // keys upper case
    QVariantMap m_whereParams; // keys upper case
    QStringList m_whereItems;
    QVector<DatasetOrderingItem> m_ordering;
    QString m_orderingItem;
    Qt::SortOrder m_orderingOrder = Qt::AscendingOrder;
    QVector<DatasetMasterLink> m_links;
};

} // namespace tivra::data
