/*
 * Keeps a dataset's link to its master and its list of details matching on both sides, and passes
 * the master's moves, refreshes and closes on to the details. setMaster and detach edit both this
 * object's fields and the other dataset's m_masterDetail, so a link exists on both sides or on
 * neither. linkValues reads the master's current row for each of the query's links. masterMoved
 * reloads the detail from its first row, while masterRefreshed rereads in place only when those
 * values equal the ones the last load used.
 */
#include "data/model/DatasetMasterDetail.h"

#include "data/model/Dataset.h"
#include "data/model/DatasetValues.h"

#include <algorithm>

namespace tivra::data {

void DatasetMasterDetail::setMaster(Dataset *master)
{
    if (master == m_master)
        return;
    // Walks up the proposed master's chain before anything is changed, so a throw leaves both
    // sides as they were; with A master of B, setting B as A's master finds A.
    for (Dataset *m = master; m; m = m->m_masterDetail.m_master)
        if (m == &m_ds)
            throw FbError(QStringLiteral("A dataset cannot be its own master"));
    if (m_master)
        m_master->m_masterDetail.m_details.removeAll(QPointer<Dataset>(&m_ds));
    m_master = master;
    if (master)
        master->m_masterDetail.m_details.append(QPointer<Dataset>(&m_ds));
    m_ds.m_query.invalidate();
}

void DatasetMasterDetail::detach()
{
    if (m_master)
        m_master->m_masterDetail.m_details.removeAll(QPointer<Dataset>(&m_ds));
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_masterDetail.m_master = nullptr;
}

QVector<Dataset *> DatasetMasterDetail::details() const
{
    QVector<Dataset *> details;
    for (const QPointer<Dataset> &d : m_details)
        if (d)
            details.append(d);
    return details;
}

QVariantList DatasetMasterDetail::linkValues() const
{
    QVariantList values;
    for (const DatasetMasterLink &link : m_ds.m_query.masterLinks())
        values.append(m_master && m_master->isOpen() ? m_master->value(link.masterColumn) : QVariant());
    return values;
}

void DatasetMasterDetail::detailsFollowMove()
{
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_masterDetail.masterMoved();
}

void DatasetMasterDetail::detailsFollowRefresh()
{
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_masterDetail.masterRefreshed();
}

void DatasetMasterDetail::detailsFollowClose() { detailsFollowMove(); }

void DatasetMasterDetail::masterMoved()
{
    if (!m_ds.isOpen())
        return;
    m_ds.m_fetch.checkNotFetching();
    m_ds.postEdits();
    const int previous = m_ds.m_current;
    // Reloads from row 0 with the master's new link values; previous lets the move be signalled
    // against the row that was current before.
    m_ds.m_fetch.load(0, {}, false);
    m_ds.afterCurrentChanged(previous);
}

void DatasetMasterDetail::masterRefreshed()
{
    if (!m_ds.isOpen())
        return;
    const QVariantList values = linkValues();
    const QVariantList &read = m_ds.m_fetch.linkValues();
    // Equal sizes and pairwise same values mean the detail's rows are still the right ones, so a
    // plain refresh keeps its current row.
    if (values.size() == read.size() && std::equal(values.cbegin(), values.cend(), read.cbegin(), datasetvalues::same))
        m_ds.refresh();
    else
        masterMoved();
}

} // namespace tivra::data
