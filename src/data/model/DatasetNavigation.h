#pragma once
// The current row of a grid dataset: moving it (first, next, prior, last,
// to a row, to the row with given key values), what follows a move (the
// details, the after-scroll hook, the change signal), and a bound selection
// model kept on the current row both ways.
//
// Leaving a row writes its pending change (or drops an untouched one), in
// the details first; a change that cannot be written keeps the row current.
#include <QPointer>
#include <QVariantList>

class QItemSelectionModel;

namespace tivra::data {

class Dataset;

class DatasetNavigation
{
public:
    explicit DatasetNavigation(Dataset &dataset) : m_ds(dataset) {}

    bool first();
    bool next();
    bool prior();
    bool last();
    // Moves to a row (clamped); force runs what follows a move on the same row.
    void change(int row, bool force);
    // Signals the move, follows it with the selection, details and hook.
    void afterChange(int previous);

    // The key values of a row (the values as read while it is edited when
    // original); empty without key columns.
    QVariantList keyValuesOf(int row, bool original = false) const;
    int findRow(const QVariantList &keyValues) const;
    bool locate(const QVariantList &keyValues);

    void bind(QItemSelectionModel *selection);
    QItemSelectionModel *selection() const;
    // Removes a row without the bound view's own move reaching the dataset.
    void removeRowQuietly(int row);

private:
    void settleDetails(Dataset &dataset);

    Dataset &m_ds;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncingSelection = false;
};

} // namespace tivra::data
