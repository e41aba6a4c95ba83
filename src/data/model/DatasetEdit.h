#pragma once
// The pending row of a grid dataset: starting an edit of the current row or
// a new row, changing its values, and writing it (post) or dropping it
// (cancel), and deleting the current row. The row keeps its values as read
// while it is edited, so a cancel restores them and the write finds the row
// by them; after a write the row is read again, so expressions and
// trigger-made values show what the database holds.
//
// A new row is worth writing only once a value was set after the
// after-insert hook: defaults alone are dropped, never written.
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

namespace tivra::data {

class Dataset;

class DatasetEdit
{
public:
    explicit DatasetEdit(Dataset &dataset) : m_ds(dataset) {}

    // The row being edited or inserted, -1 when none.
    int row() const { return m_row; }
    // Its values as read (empty for a new row).
    const QVector<QVariant> &original() const { return m_original; }
    bool isModified() const;
    // A value was set in the pending row.
    void touch() { m_touched = true; }
    // The rows were read again: no row is pending any more.
    void forget();

    void edit();
    // A new row at a position (-1: after the last), made current.
    void beginNewRow(int at);
    void post();
    void cancel();
    void remove();
    // Writes a changed pending row, drops an unchanged one.
    void settle();
    // An edited row whose update finds it gone (deleted elsewhere) is not
    // written: post fails with errors::rowNoLongerExists and the edit stays
    // pending. Off (the default), such a post counts as written.
    void setGoneRowFails(bool fails) { m_goneRowFails = fails; }

    // The dataset and its transaction may write, and the statements can.
    bool mayWrite() const;
    bool canWrite() const;

private:
    void checkNotFetching() const;
    void checkWritable() const;
    QVariantMap ownParams(const QString &sql) const;
    qint64 execWrite(const QString &sql, const QVariantMap &params);
    void refetchRow(int row);

    Dataset &m_ds;
    QVector<QVariant> m_original; // row values when the edit began
    int m_row = -1;
    bool m_posting = false;
    bool m_touched = false;
    bool m_goneRowFails = false;
};

} // namespace tivra::data
