#pragma once
// Reading a grid dataset's rows: the statement opened anew for each open,
// refresh and move of the master, its rows read in batches as they are
// needed (or all at once), each row given its calculated columns as it
// arrives, and the row to keep found again in what a refresh reads.
//
// While rows are being read the dataset refuses to be moved, edited or read
// again (the read calls back into it: calculated columns, views asking for
// rows).
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>

namespace tivra::data {

class Dataset;
class Statement;

class DatasetFetch
{
public:
    explicit DatasetFetch(Dataset &dataset);
    ~DatasetFetch();
    DatasetFetch(const DatasetFetch &) = delete;
    DatasetFetch &operator=(const DatasetFetch &) = delete;

    // Rows per read; 0: every row at once.
    void setBatch(int rows);
    int batch() const { return m_batch; }
    bool hasMore() const { return m_cursor != nullptr; }
    bool isFetching() const { return m_fetching; }
    // Throws FbError while rows are being read.
    void checkNotFetching() const;

    // Prepares and reads the statement again, resetting the model. With
    // keepPosition the current row becomes the one with preferredKey (read
    // on until found), else the one at preferredRow; without, the first.
    // A failing read leaves the dataset empty.
    void load(int preferredRow, const QVariantList &preferredKey, bool keepPosition);
    // Reads up to count more rows (all when negative) into place; false when none came.
    bool readMore(int count);
    void readAll();
    void drop();

    // The statement and master values of the last load.
    const QString &preparedSql() const { return m_preparedSql; }
    const QVariantList &linkValues() const { return m_linkValues; }

    // Marks a read in progress for its lifetime.
    class Guard
    {
    public:
        explicit Guard(DatasetFetch &fetch) : m_flag(fetch.m_fetching) { m_flag = true; }
        ~Guard() { m_flag = false; }

    private:
        bool &m_flag;
    };

private:
    void append(QVector<QVector<QVariant>> &rows);

    Dataset &m_ds;
    std::unique_ptr<Statement> m_cursor; // open while rows remain to be read
    int m_batch = 0;
    bool m_fetching = false;
    QString m_preparedSql;
    QVariantList m_linkValues; // master values used by the last load
};

} // namespace tivra::data
