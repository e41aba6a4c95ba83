#pragma once
// A grid dataset: the rows of one SELECT held in memory and offered as a
// table model, with a current row that the grid follows, editing through key
// columns or an own update statement, master-detail links, ordering items,
// WHERE items added by a prepare hook, calculated columns and the column
// presentation (titles, widths, visibility, alignment, formats, hints).
//
// It lives in one transaction and registers with it, so that the
// transaction's commit-and-refresh / rollback-and-refresh reread it and its
// cancel-edits cancels the pending edit.
//
// Calls made by code throw FbError; calls made by a view (setData, a current
// index set through a bound selection model) cannot throw through Qt, so
// their errors go to the error handler instead.
//
// The dataset is the table model and the life cycle (open, close, refresh,
// the transaction's calls); each of its jobs is a part of its own:
//   DatasetQuery        the statement text and its parameters
//   DatasetColumns      the columns and their presentation
//   DatasetStatements   the statements that write a row
//   DatasetFetch        reading the rows, in batches
//   DatasetNavigation   the current row and a bound selection model
//   DatasetEdit         the pending row: edit, insert, post, cancel, delete
//   DatasetMasterDetail the master and the details that follow it
// The first three are plain text and values, testable alone; the others act
// on the dataset's rows and tell its views, so they are its friends. The
// value rules they share are in DatasetValues.h.
#include "data/fb/FbError.h"
#include "data/fb/Row.h"
#include "data/fb/Transaction.h"
#include "data/model/DatasetColumns.h"
#include "data/model/DatasetEdit.h"
#include "data/model/DatasetFetch.h"
#include "data/model/DatasetMasterDetail.h"
#include "data/model/DatasetNavigation.h"
#include "data/model/DatasetQuery.h"
#include "data/model/DatasetStatements.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QItemSelectionModel;

namespace tivra::data {

class Dataset;

// The values of one row as the hooks see them (the pending values while the
// row is edited).
class DatasetRow
{
public:
    DatasetRow(const Dataset &dataset, int row) : m_dataset(&dataset), m_row(row) {}
    int row() const { return m_row; }
    // Case-insensitive; throws FbError for an unknown column.
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }

private:
    const Dataset *m_dataset;
    int m_row;
};

class Dataset : public QAbstractTableModel, public TransactionObserver
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // Header roles beyond Qt's own (horizontal header).
    enum HeaderRole {
        ColumnNameRole = Qt::UserRole + 1, // the column's name in the result (QString)
        ColumnWidthRole,                   // width in pixels, -1 = the grid's choice (int)
        ColumnVisibleRole,                 // bool
        ColumnReadOnlyRole,                // bool
        // Qt::SortOrder (int) of the column the selected ordering item is
        // linked to; none for every other column.
        OrderingRole,
        // bool: an ordering item is linked to the column, so sort() by it works.
        OrderableRole,
        // int: characters a text column holds, 0 when the column has no such limit.
        ColumnMaxLengthRole,
        // bool: the column holds text (CHAR, VARCHAR or a text blob), so
        // only what the database's text can hold may be typed into it.
        ColumnHoldsTextRole,
    };

    using Hook = std::function<void(Dataset &)>;
    using Calculator = DatasetCalculator;
    using ErrorHandler = std::function<void(const FbError &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // ---- set-up (before open, or followed by refresh) ----
    // A destroyed transaction leaves the dataset closed and without one.
    void setTransaction(Transaction *transaction);
    Transaction *transaction() const { return m_transaction; }
    void setSql(const QString &select) { m_query.setSql(select); }
    const QString &sql() const { return m_query.sql(); }
    // Columns that identify a row: used for the generated update, insert and
    // delete statements and to find the current row again after a refresh.
    void setKeyColumns(const QStringList &columns) { m_statements.setKeyColumns(columns); }
    const QStringList &keyColumns() const { return m_statements.keyColumns(); }
    // Own statements. ":NAME" is the row's value of column NAME as edited,
    // ":OLD_NAME" its value as read. Without an own statement one is made for
    // the table after the first FROM from the key columns and changed columns.
    // A column the own statement does not name as ":NAME" is read-only, since
    // whatever is typed into it would never be written.
    void setUpdateSql(const QString &sql) { m_statements.setUpdateSql(sql); }
    void setInsertSql(const QString &sql) { m_statements.setInsertSql(sql); }
    void setDeleteSql(const QString &sql) { m_statements.setDeleteSql(sql); }
    // The table the generated statements write to (default: after the first FROM).
    void setUpdateTable(const QString &table) { m_statements.setUpdateTable(table); }
    void setReadOnly(bool readOnly) { m_statements.readOnly = readOnly; }
    bool isReadOnly() const { return m_statements.readOnly; }
    void setInsertAllowed(bool allowed) { m_statements.insertAllowed = allowed; }
    void setDeleteAllowed(bool allowed) { m_statements.deleteAllowed = allowed; }

    // Parameters of the SELECT (text, integer, 64-bit, date, time, timestamp, NULL).
    void setParam(const QString &name, const QVariant &value) { m_query.setParam(name, value); }
    QVariant param(const QString &name) const { return m_query.param(name); }

    // ---- ordering ----
    // An ordering item; an empty descending text is made by adding " DESC"
    // to each part of the ascending one. A linked column switches the item
    // when the grid sorts by it.
    void addOrderingItem(const QString &name, const QString &ascending, const QString &descending = {},
                         const QString &linkedColumn = {});
    // Selects an item (empty name: the SELECT's own order); rereads when open.
    void setOrdering(const QString &name, Qt::SortOrder order = Qt::AscendingOrder);
    const QString &orderingItem() const { return m_query.orderingItem(); }
    Qt::SortOrder orderingOrder() const { return m_query.orderingOrder(); }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The ordering item sort() selects for a column; empty when there is none.
    QString orderingItemOf(int column) const;

    // ---- prepare hook and WHERE items ----
    // Runs each time the SQL is prepared: at the first open and after
    // invalidateSql / a change of SQL or ordering.
    void setPrepareHook(Hook hook) { m_prepareHook = std::move(hook); }
    void clearWhereItems() { m_query.clearWhereItems(); }
    // A condition joined to the WHERE clause with AND. Values are bound as
    // parameters under the names the condition uses, never written into it.
    void addWhereItem(const QString &condition, const QVariantMap &params = {})
    {
        m_query.addWhereItem(condition, params);
    }
    const QStringList &whereItems() const { return m_query.whereItems(); }
    // The next open or refresh prepares again (and runs the prepare hook).
    void invalidateSql() { m_query.invalidate(); }
    // The statement as last prepared.
    const QString &preparedSql() const { return m_fetch.preparedSql(); }

    // ---- master-detail ----
    // The detail reopens whenever the master's current row changes and is
    // reread when the master is. Without an open master row the detail is empty.
    void setMaster(Dataset *master) { m_masterDetail.setMaster(master); }
    Dataset *master() const { return m_masterDetail.master(); }
    // Column link: the condition "<detailExpression> = master's column".
    void addMasterLink(const QString &detailExpression, const QString &masterColumn)
    {
        m_query.addMasterLink(detailExpression, masterColumn, false);
    }
    // Parameter link: :param takes the master's column value.
    void addMasterParamLink(const QString &param, const QString &masterColumn)
    {
        m_query.addMasterLink(param, masterColumn, true);
    }
    void clearMasterLinks() { m_query.clearMasterLinks(); }

    // ---- calculated columns and hooks ----
    // A column computed from the row after each fetch and each change.
    void addCalculatedColumn(const QString &name, Calculator calculator)
    {
        m_columns.addCalculated(name, std::move(calculator));
    }
    // After the current row changed (also after open and refresh).
    void setAfterScroll(Hook hook) { m_afterScroll = std::move(hook); }
    // After insert put a new row in place, before its values are posted: the
    // place to fill defaults.
    void setAfterInsert(Hook hook) { m_afterInsert = std::move(hook); }
    // Receives the errors of calls made by views; the default logs them.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    // ---- column presentation (by column name, before or after open) ----
    void setColumnTitle(const QString &column, const QString &title);
    void setColumnWidth(const QString &column, int width);
    void setColumnVisible(const QString &column, bool visible);
    void setColumnAlignment(const QString &column, Qt::Alignment alignment);
    void setColumnFormat(const QString &column, const QString &format);
    void setColumnReadOnly(const QString &column, bool readOnly);
    void setColumnHint(const QString &column, const QString &hint);
    // Lines "COLUMN=hint"; clears the hints first. "\r\n" in a hint is a line break.
    void setColumnHints(const QStringList &lines);
    // A text column holding a flag; its check state shows and sets it.
    void setBooleanColumn(const QString &column, const QString &trueText = QStringLiteral("Y"),
                          const QString &falseText = QStringLiteral("N"));
    // The columns in this order first, the others after them.
    // With hideOthers the others are hidden.
    void setColumnOrder(const QStringList &columns, bool hideOthers = false);

    QString columnName(int column) const { return m_columns.name(column); }
    int columnIndex(const QString &name) const { return m_columns.index(name); } // -1 when unknown
    QString columnTitle(int column) const { return m_columns.title(column); }
    int columnWidth(int column) const { return m_columns.width(column); }
    bool isColumnVisible(int column) const { return m_columns.isVisible(column); }
    bool isColumnReadOnly(int column) const;
    QString columnHint(int column) const { return m_columns.hint(column); }
    QStringList columnNames() const { return m_columns.names(); }

    // ---- fetching ----
    // With a batch size the rows are read as they are needed: open and
    // refresh read one batch (or on to the row they keep), a view asks for
    // more as it scrolls (canFetchMore/fetchMore), next() reads on at the
    // end, and last(), locate() and the end of the transaction read the
    // rest. 0 (the default): every row at open.
    void setFetchBatch(int rows) { m_fetch.setBatch(rows); }
    int fetchBatch() const { return m_fetch.batch(); }
    // Rows of the last open or refresh not read yet.
    bool hasMoreRows() const { return m_fetch.hasMore(); }
    void fetchAll() { m_fetch.readAll(); }

    // ---- life cycle ----
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Rereads the rows (posting a pending edit first) and keeps the current
    // row: by its key columns, else by its position.
    void refresh() override;
    // TransactionObserver: a pending edit is written before each commit and
    // dropped by cancel-edits and rollback.
    void postEdits() override { m_edit.settle(); }
    void cancelEdits() override { m_edit.cancel(); }
    void rolledBack() override { cancelEdits(); }
    void transactionDestroyed() override;
    // The rows still waiting are read while the transaction can deliver them.
    void transactionEnding() override;

    // ---- current row ----
    int currentRow() const { return m_current; }
    // Posts a pending edit of the row being left; -1 only for an empty dataset.
    void setCurrentRow(int row);
    bool first() { return m_navigation.first(); }
    bool next() { return m_navigation.next(); }
    bool prior() { return m_navigation.prior(); }
    bool last() { return m_navigation.last(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowCountFetched() const { return m_rows.size(); }
    // Finds the row whose key columns hold these values (in key order) among
    // the rows read so far; locate() reads on until it is found.
    int findRow(const QVariantList &keyValues) const { return m_navigation.findRow(keyValues); }
    bool locate(const QVariantList &keyValues) { return m_navigation.locate(keyValues); }
    // Keeps a selection model's current index and the current row together.
    void bindSelectionModel(QItemSelectionModel *selection) { m_navigation.bind(selection); }

    // ---- values ----
    QVariant value(const QString &column) const; // current row
    QVariant value(int row, const QString &column) const;
    QVariant oldValue(const QString &column) const; // as read, while editing
    // Changes a value of the current row, starting an edit when browsing.
    void setValue(const QString &column, const QVariant &value);

    // ---- editing ----
    State state() const { return m_state; }
    bool isModified() const { return m_edit.isModified(); }
    void edit() { m_edit.edit(); }
    // A new row before the current one (append: after the last).
    void insert() { m_edit.beginNewRow(m_current < 0 ? 0 : m_current); }
    void append() { m_edit.beginNewRow(-1); }
    void post() { m_edit.post(); }
    void cancel() { m_edit.cancel(); }
    void remove() { m_edit.remove(); }
    // A pending edit of a row deleted elsewhere fails to post (errors::
    // rowNoLongerExists) and stays, instead of counting as written.
    void setGoneRowFails(bool fails) { m_edit.setGoneRowFails(fails); }

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int current, int previous);
    void stateChanged(tivra::data::Dataset::State state);
    void opened();
    void closed();
    void refreshed();

private:
    friend class DatasetRow;
    friend class DatasetFetch;
    friend class DatasetEdit;
    friend class DatasetNavigation;
    friend class DatasetMasterDetail;

    Transaction &tx() const;
    // Runs the prepare hook when the statement changed since the last read.
    void ensurePrepared();
    void recalc(int row);
    void settingsChanged(const QString &name);
    void changeCurrent(int row, bool force) { m_navigation.change(row, force); }
    void afterCurrentChanged(int previous) { m_navigation.afterChange(previous); }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    void setState(State state);
    void report(const FbError &error) const;
    void emitRowChanged(int row);

    Transaction *m_transaction = nullptr;
    Hook m_prepareHook, m_afterScroll, m_afterInsert;
    ErrorHandler m_errorHandler;

    DatasetQuery m_query;
    DatasetColumns m_columns;
    DatasetStatements m_statements;
    QVector<QVector<QVariant>> m_rows; // by field, as DatasetColumns::fields()
    int m_current = -1;
    State m_state = State::Inactive;

    DatasetFetch m_fetch{*this};
    DatasetNavigation m_navigation{*this};
    DatasetEdit m_edit{*this};
    DatasetMasterDetail m_masterDetail{*this};
};

} // namespace tivra::data
