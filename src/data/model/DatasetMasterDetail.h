#pragma once
// A grid dataset's place in master-detail chains: its master, whose current
// row's values its links read, and its details, which it tells when its
// current row moves, when it was read again and when it closed.
//
// A detail reopens when its master moves and is only reread (keeping its
// current row) when a refresh left the master's link values as they were.
// Without an open master row a detail is empty. Links are kept both ways and
// undone by whichever side goes first.
#include <QPointer>
#include <QVariantList>
#include <QVector>

namespace tivra::data {

class Dataset;

class DatasetMasterDetail
{
public:
    explicit DatasetMasterDetail(Dataset &dataset) : m_ds(dataset) {}

    // Throws FbError for a chain that would lead back to this dataset.
    void setMaster(Dataset *master);
    Dataset *master() const { return m_master; }
    QVector<Dataset *> details() const;
    // The master's current values of the links, in order (NULL without an
    // open master).
    QVariantList linkValues() const;

    void detailsFollowMove();
    void detailsFollowRefresh();
    void detailsFollowClose();
    // Undoes the links both ways; the dataset is going.
    void detach();

private:
    void masterMoved();
    void masterRefreshed();

    Dataset &m_ds;
    QPointer<Dataset> m_master;
    QVector<QPointer<Dataset>> m_details;
};

} // namespace tivra::data
