/*
 * Implements the Dataset's own share of the work: the table-model calls, the life cycle, the
 * current row's values, column presentation and ordering, handing the rest to its parts (m_query,
 * m_columns, m_statements, m_fetch, m_navigation, m_edit, m_masterDetail). Rows are held in m_rows
 * by field, and m_columns maps each model column to a field (fieldOf) and back (columnOf), so
 * every model index is translated before it touches a row. Calls that come from views (sort,
 * fetchMore, setData) catch FbError and pass it to report, while calls from code let it propagate.
 * State changes go through setState, which signals only real changes.
 */
#include "data/model/Dataset.h"

#include "data/fb/ColumnText.h"
#include "data/fb/LayerErrors.h"
#include "data/model/DatasetValues.h"

#include <QColor>
#include <QtDebug>

namespace tivra::data {

namespace {

// State colours of rows being edited or inserted.
const QColor editingColour(255, 255, 236);
const QColor insertingColour(242, 255, 242);

} // namespace

// ---------------------------------------------------------------- DatasetRow

QVariant DatasetRow::value(const QString &column) const { return m_dataset->value(m_row, column); }

// ---------------------------------------------------------------- set-up

Dataset::Dataset(QObject *parent) : QAbstractTableModel(parent) {}

// Unregisters first, so the transaction no longer calls back into a dataset being destroyed, then
// detaches the master-detail links.
Dataset::~Dataset()
{
    if (m_transaction)
        m_transaction->removeObserver(this);
    m_masterDetail.detach();
}

// Throws rather than returning null, so the parts that need the transaction fail with a message
// instead of dereferencing nothing.
Transaction &Dataset::tx() const
{
    if (!m_transaction)
        throw FbError(QStringLiteral("Dataset has no transaction"));
    return *m_transaction;
}

// The same transaction returns at once, so the dataset is never registered twice. Before the
// switch, transactionEnding reads the rows still waiting while the old transaction can deliver
// them. A null transaction is allowed and leaves the dataset unregistered.
void Dataset::setTransaction(Transaction *transaction)
{
    if (m_transaction == transaction)
        return;
    transactionEnding();
    if (m_transaction)
        m_transaction->removeObserver(this);
    m_transaction = transaction;
    if (m_transaction)
        m_transaction->addObserver(this);
}

// stateChanged is emitted only when the state really changes, so repeated setState calls with the
// same value are silent.
void Dataset::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Without a handler, the errors of view calls end up only in the log.
void Dataset::report(const FbError &error) const
{
    if (m_errorHandler)
        m_errorHandler(error);
    else
        qWarning().noquote() << "Dataset:" << error.message();
}

// Signals every column of the row, since a change can alter calculated columns as well as the one
// set.
void Dataset::emitRowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

// ---------------------------------------------------------------- ordering, preparing, calculating

void Dataset::addOrderingItem(const QString &name, const QString &ascending, const QString &descending,
                              const QString &linkedColumn)
{
    m_query.addOrderingItem(name, ascending, descending, linkedColumn);
}

void Dataset::setOrdering(const QString &name, Qt::SortOrder order)
{
    // An unknown name throws before anything is selected. An empty name selects the SELECT's own
    // order. The rows are reread only when selectOrdering returns true and the dataset is open.
    if (!name.isEmpty() && !m_query.hasOrderingItem(name))
        throw FbError(QStringLiteral("Ordering item %1 not found").arg(name));
    if (m_query.selectOrdering(name, order) && isOpen())
        refresh();
}

QString Dataset::orderingItemOf(int column) const { return m_query.orderingItemFor(columnName(column)); }

void Dataset::sort(int column, Qt::SortOrder order)
{
    // Columns without a linked ordering item ignore the view's request. Errors are reported, not
    // thrown, because Qt calls this.
    const QString item = orderingItemOf(column);
    if (item.isEmpty())
        return;
    try {
        setOrdering(item, order);
    } catch (const FbError &e) {
        report(e);
    }
}

void Dataset::ensurePrepared()
{
    // The hook runs before markPrepared, so a hook that throws leaves needsPrepare set, and the
    // next read runs it again.
    if (!m_query.needsPrepare())
        return;
    if (m_prepareHook)
        m_prepareHook(*this);
    m_query.markPrepared();
}

void Dataset::recalc(int row)
{
    // An out-of-range row is ignored. Fields are filled in field order, and the calculator reads
    // through DatasetRow, which reads m_rows. So a calculator that reads an earlier calculated
    // field sees its new value, and one that reads a later field sees the old value. A calculated
    // field without a calculator becomes null.
    if (row < 0 || row >= m_rows.size())
        return;
    for (int f = 0; f < m_columns.fieldCount(); ++f) {
        const DatasetField &field = m_columns.field(f);
        if (field.calculated)
            m_rows[row][f] = field.calculator ? field.calculator(DatasetRow(*this, row)) : QVariant();
    }
}

// ---------------------------------------------------------------- column presentation

void Dataset::settingsChanged(const QString &name)
{
    // A name not among the current columns, for example one set before open, signals nothing.
    // Otherwise the header section and every cell of that column are repainted, so a new title,
    // format or alignment shows at once.
    const int c = columnIndex(name);
    if (c < 0)
        return;
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, c), index(m_rows.size() - 1, c));
}

void Dataset::setColumnTitle(const QString &column, const QString &title)
{
    m_columns.settingsFor(column).title = title;
    settingsChanged(column);
}

void Dataset::setColumnWidth(const QString &column, int width)
{
    m_columns.settingsFor(column).width = width;
    settingsChanged(column);
}

void Dataset::setColumnVisible(const QString &column, bool visible)
{
    m_columns.settingsFor(column).visible = visible;
    settingsChanged(column);
}

void Dataset::setColumnAlignment(const QString &column, Qt::Alignment alignment)
{
    m_columns.settingsFor(column).alignment = alignment;
    settingsChanged(column);
}

void Dataset::setColumnFormat(const QString &column, const QString &format)
{
    m_columns.settingsFor(column).format = format;
    settingsChanged(column);
}

void Dataset::setColumnReadOnly(const QString &column, bool readOnly)
{
    m_columns.settingsFor(column).readOnly = readOnly;
    settingsChanged(column);
}

void Dataset::setColumnHint(const QString &column, const QString &hint)
{
    m_columns.settingsFor(column).hint = hint;
    settingsChanged(column);
}

void Dataset::setColumnHints(const QStringList &lines)
{
    // Hints are replaced wholesale, so every header section is signalled.
    m_columns.setHints(lines);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void Dataset::setBooleanColumn(const QString &column, const QString &trueText, const QString &falseText)
{
    DatasetColumnSettings &s = m_columns.settingsFor(column);
    s.boolean = true;
    s.trueText = trueText;
    s.falseText = falseText;
    settingsChanged(column);
}

void Dataset::setColumnOrder(const QStringList &columns, bool hideOthers)
{
    // The model's columns move only once a result is in place.
    if (m_columns.fieldCount() == 0) {
        m_columns.setOrder(columns, hideOthers);
        return;
    }
    // Every model column can now map to another field, so a reset is needed. Without it, views
    // would keep indexes that point at the wrong data.
    beginResetModel();
    m_columns.setOrder(columns, hideOthers);
    endResetModel();
}

bool Dataset::isColumnReadOnly(int column) const
{
    // A column marked read-only in its settings wins. Otherwise the answer depends on whether the
    // statement for the current mode writes the field: in the Insert state the insert statement
    // decides. So a column can be writable while inserting and read-only while editing.
    if (m_columns.isReadOnlyByItself(column))
        return true;
    const DatasetField &field = m_columns.field(m_columns.fieldOf(column));
    return !m_statements.writes(field, m_state == State::Insert, sql());
}

// ---------------------------------------------------------------- life cycle

void Dataset::open()
{
    if (isOpen())
        return;
    // Guards against opening while a read is still in progress.
    m_fetch.checkNotFetching();
    if (!m_transaction)
        throw FbError(QStringLiteral("Dataset has no transaction"));
    m_fetch.load(0, {}, false);
    setState(State::Browse);
    emit opened();
    // Passing -1 as the previous row tells navigation there was no current row before the open.
    afterCurrentChanged(-1);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_fetch.checkNotFetching();
    // A pending edit is cancelled, not posted, when closing.
    if (isEditing())
        cancel();
    m_fetch.drop();
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_edit.forget();
    endResetModel();
    setState(State::Inactive);
    emit closed();
    // Details follow only after closed has been emitted and the rows are gone.
    m_masterDetail.detailsFollowClose();
}

void Dataset::refresh()
{
    // The fetch check comes before the isOpen test, so it throws even for a closed dataset.
    m_fetch.checkNotFetching();
    if (!isOpen())
        return;
    // A pending change is written before the rows are read again.
    postEdits();
    const int previous = m_current;
    // The current position and its key values let the load find the same row again after the
    // reread.
    m_fetch.load(m_current, m_navigation.keyValuesOf(m_current), true);
    emit refreshed();
    if (m_current != previous)
        emit currentRowChanged(m_current, previous);
    if (m_navigation.selection())
        bindSelectionModel(m_navigation.selection()); // re-sync after the reset
    m_masterDetail.detailsFollowRefresh();
    if (m_afterScroll)
        m_afterScroll(*this);
}

void Dataset::transactionDestroyed()
{
    // The pointer is cleared without removeObserver, since the transaction is going away. Unlike
    // close(), a pending edit is forgotten rather than cancelled, and closed is not emitted.
    m_transaction = nullptr;
    m_fetch.drop();
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_edit.forget();
    endResetModel();
    setState(State::Inactive);
}

void Dataset::transactionEnding()
{
    // Returns when there is nothing left to read or a read is already running.
    if (!m_fetch.hasMore() || m_fetch.isFetching())
        return;
    try {
        fetchAll();
    } catch (const FbError &) {
        // The end of the transaction reports what went wrong with it; the
        // rows read so far stay.
        m_fetch.drop();
    }
}

// ---------------------------------------------------------------- current row and values

void Dataset::setCurrentRow(int row) { changeCurrent(row, false); }

QVariant Dataset::value(const QString &column) const
{
    // No current row gives a null value without checking the column name.
    if (m_current < 0)
        return {};
    return value(m_current, column);
}

QVariant Dataset::value(int row, const QString &column) const
{
    // The column is checked before the row, so a wrong name throws even when the row is out of
    // range.
    const int f = m_columns.fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row][f];
}

QVariant Dataset::oldValue(const QString &column) const
{
    const int f = m_columns.fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    // While an edit row is held, the values come from its copy as read. An empty copy yields null.
    if (m_edit.row() >= 0)
        return m_edit.original().isEmpty() ? QVariant() : m_edit.original()[f];
    return m_current < 0 ? QVariant() : m_rows[m_current][f];
}

void Dataset::setValue(const QString &column, const QVariant &value)
{
    const int f = m_columns.fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    const DatasetField &field = m_columns.field(f);
    // Conversion and the text check come before edit(), so a value the column cannot hold leaves
    // the dataset in Browse and the row unchanged.
    const QVariant converted = datasetvalues::toColumnType(value, field.type, field.scale, field.name);
    // What the column cannot hold never becomes the pending value: the row
    // stays as it was, and Save and Exit have nothing to refuse.
    if (field.text && converted.typeId() == QMetaType::QString)
        checkColumnText(converted.toString(), field.maxLength, m_columns.title(m_columns.columnOf(f)));
    if (m_state == State::Browse)
        edit();
    // Reached, for instance, when the dataset is Inactive: edit() is not tried and the state is
    // not Edit or Insert.
    if (!isEditing())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    if (isColumnReadOnly(m_columns.columnOf(f)))
        throw FbError(QStringLiteral("Column %1 is read only").arg(field.name));
    // The value is written to m_edit's row, not necessarily to m_current.
    const int row = m_edit.row();
    m_rows[row][f] = converted;
    m_edit.touch();
    recalc(row);
    emitRowChanged(row);
}

// ---------------------------------------------------------------- model

int Dataset::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

bool Dataset::canFetchMore(const QModelIndex &parent) const
{
    // False while a read runs, so a view cannot start a second read from inside the first.
    return !parent.isValid() && m_fetch.hasMore() && !m_fetch.isFetching();
}

void Dataset::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_fetch.readMore(m_fetch.batch());
    } catch (const FbError &e) {
        report(e);
    }
}

int Dataset::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns.count(); }

QVariant Dataset::data(const QModelIndex &index, int role) const
{
    // Rows beyond those read and columns with no field give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int f = m_columns.fieldOf(index.column());
    if (f < 0)
        return {};
    const QVariant &v = m_rows[index.row()][f];
    switch (role) {
    case Qt::EditRole:
        // EditRole gives the stored value unformatted. Other roles go through m_columns.cellData.
        return v;
    case Qt::BackgroundRole:
        if (index.row() == m_edit.row())
            return m_state == State::Insert ? insertingColour : editingColour;
        return {};
    default:
        return m_columns.cellData(index.column(), v, role);
    }
}

bool Dataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const QString name = columnName(index.column());
    try {
        // Moving the current row first posts any pending edit of the row being left.
        if (index.row() != m_current)
            setCurrentRow(index.row());
        if (role == Qt::CheckStateRole) {
            const DatasetColumnSettings *s = m_columns.settings(name);
            if (!s || !s->boolean)
                return false;
            // Only Qt::Checked sets trueText. Any other check state sets falseText.
            const bool on = value.toInt() == Qt::Checked;
            setValue(name, on ? s->trueText : s->falseText);
        } else {
            setValue(name, value);
        }
        return true;
    } catch (const FbError &e) {
        report(e);
        return false;
    }
}

Qt::ItemFlags Dataset::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const bool newRow = index.row() == m_edit.row() && m_state == State::Insert;
    // Editing requires m_edit.mayWrite, plus either the new row being inserted or canWrite, plus a
    // column that is not read-only.
    const bool writable =
        m_edit.mayWrite() && (newRow || m_edit.canWrite()) && !isColumnReadOnly(index.column());
    if (writable)
        f |= m_columns.isBoolean(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::ToolTipRole: {
        const QString hint = columnHint(section);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::TextAlignmentRole:
        return m_columns.headerAlignment(section);
    case ColumnNameRole:
        return columnName(section);
    case ColumnWidthRole:
        return columnWidth(section);
    case ColumnVisibleRole:
        return isColumnVisible(section);
    case ColumnReadOnlyRole:
        return isColumnReadOnly(section);
    case OrderingRole: {
        const QString item = orderingItemOf(section);
        const QString &selected = m_query.orderingItem();
        // Names are compared through datasetvalues::key. Only the column linked to the selected
        // item reports a sort order; every other column reports none.
        if (item.isEmpty() || selected.isEmpty() || datasetvalues::key(item) != datasetvalues::key(selected))
            return {};
        return int(m_query.orderingOrder());
    }
    case OrderableRole:
        return !orderingItemOf(section).isEmpty();
    case ColumnMaxLengthRole:
        return m_columns.maxLength(section);
    case ColumnHoldsTextRole:
        return m_columns.holdsText(section);
    default:
        return {};
    }
}

} // namespace tivra::data
