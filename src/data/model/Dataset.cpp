#include "data/model/Dataset.h"

#include "data/fb/LayerErrors.h"
#include "data/fb/NamedParams.h"
#include "data/fb/Statement.h"
#include "data/model/DatasetIo.h"
#include "data/model/DisplayFormat.h"
#include "data/model/SqlText.h"

#include <QColor>
#include <QItemSelectionModel>
#include <QLocale>
#include <QtDebug>
#include <algorithm>

#include <ibase.h>

namespace tivra::data {

namespace {

// State colours of rows being edited or inserted.
const QColor editingColour(255, 255, 236);
const QColor insertingColour(242, 255, 242);

const QString masterLinkParam = QStringLiteral("MASTER_LINK_%1");
const QString refetchParam = QStringLiteral("REFETCH_KEY_%1");

QString key(const QString &name) { return name.trimmed().toUpper(); }

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString orderDescending(const QString &ascending)
{
    QStringList parts;
    for (const QString &p : ascending.split(u',', Qt::SkipEmptyParts))
        parts.append(p.trimmed() + QStringLiteral(" DESC"));
    return parts.join(QStringLiteral(", "));
}

// Marks a fetch in progress for the lifetime of the guard.
struct FetchGuard
{
    explicit FetchGuard(bool &flag) : flag(flag) { flag = true; }
    ~FetchGuard() { flag = false; }
    bool &flag;
};

// Converts what a grid editor hands over to the type of the column.
QVariant toColumnType(const QVariant &value, unsigned type, int scale, const QString &column)
{
    if (!value.isValid() || value.isNull())
        return {};
    const bool text = value.typeId() == QMetaType::QString;
    const QString s = text ? value.toString() : QString();
    if (text && s.trimmed().isEmpty() && type != SQL_TEXT && type != SQL_VARYING && type != SQL_BLOB)
        return {};
    bool ok = true;
    QVariant out;
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
        out = value.toString();
        break;
    case SQL_SHORT:
    case SQL_LONG:
        if (scale < 0)
            out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        else
            out = text ? s.trimmed().toInt(&ok) : value.toInt(&ok);
        break;
    case SQL_INT64:
        if (scale < 0)
            out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        else
            out = text ? s.trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        out = text ? QLocale::c().toDouble(s.trimmed(), &ok) : value.toDouble(&ok);
        break;
    case SQL_TYPE_TIME:
        if (value.typeId() == QMetaType::QTime) {
            out = value;
        } else if (value.typeId() == QMetaType::QDateTime) {
            out = value.toDateTime().time();
        } else {
            QTime t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm"));
            ok = t.isValid();
            out = t;
        }
        break;
    case SQL_TYPE_DATE:
        if (value.typeId() == QMetaType::QDate) {
            out = value;
        } else if (value.typeId() == QMetaType::QDateTime) {
            out = value.toDateTime().date();
        } else {
            // Day first: the shown "dd.mm.yyyy" or typed with slashes.
            QDate d = QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s.trimmed(), QStringLiteral("d/M/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s.trimmed(), Qt::ISODate);
            ok = d.isValid();
            out = d;
        }
        break;
    case SQL_TIMESTAMP:
        if (value.typeId() == QMetaType::QDateTime) {
            out = value;
        } else if (value.typeId() == QMetaType::QDate) {
            out = QDateTime(value.toDate(), QTime(0, 0));
        } else {
            QDateTime dt = QDateTime::fromString(s.trimmed(), QStringLiteral("d.M.yyyy H:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.trimmed(), QStringLiteral("d.M.yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime::fromString(s.trimmed(), QStringLiteral("d/M/yyyy H:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.trimmed(), QStringLiteral("d/M/yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime::fromString(s.trimmed(), Qt::ISODate);
            ok = dt.isValid();
            out = dt;
        }
        break;
    case SQL_BOOLEAN:
        out = value.toBool();
        break;
    default:
        out = value;
        break;
    }
    if (!ok)
        throw FbError(QStringLiteral("'%1' is not a valid value for column %2").arg(value.toString(), column));
    return out;
}

} // namespace

// ---------------------------------------------------------------- DatasetRow

QVariant DatasetRow::value(const QString &column) const { return m_dataset->value(m_row, column); }

// ---------------------------------------------------------------- set-up

Dataset::Dataset(QObject *parent) : QAbstractTableModel(parent) {}

Dataset::~Dataset()
{
    if (m_transaction)
        m_transaction->removeObserver(this);
    if (m_master)
        m_master->m_details.removeAll(QPointer<Dataset>(this));
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->m_master = nullptr;
}

Transaction &Dataset::tx() const
{
    if (!m_transaction)
        throw FbError(QStringLiteral("Dataset has no transaction"));
    return *m_transaction;
}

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

void Dataset::setSql(const QString &select)
{
    m_sql = select;
    m_needsPrepare = true;
}

void Dataset::setKeyColumns(const QStringList &columns)
{
    m_keyColumns.clear();
    for (const QString &c : columns)
        if (!c.trimmed().isEmpty())
            m_keyColumns.append(key(c));
}

namespace {
// The columns an own statement writes: its parameters other than ":OLD_...".
QStringList writtenColumns(const QString &sql)
{
    QStringList columns;
    if (sql.isEmpty())
        return columns;
    for (const QString &name : parseNamedParams(sql).names) {
        const QString k = key(name);
        if (!k.startsWith(QLatin1String("OLD_")))
            columns.append(k);
    }
    return columns;
}
} // namespace

void Dataset::setUpdateSql(const QString &sql)
{
    m_updateSql = sql;
    m_updateWrites = writtenColumns(sql);
}

void Dataset::setInsertSql(const QString &sql)
{
    m_insertSql = sql;
    m_insertWrites = writtenColumns(sql);
}

void Dataset::setParam(const QString &name, const QVariant &value) { m_params.insert(key(name), value); }

QVariant Dataset::param(const QString &name) const { return m_params.value(key(name)); }

// ---------------------------------------------------------------- ordering

void Dataset::addOrderingItem(const QString &name, const QString &ascending, const QString &descending,
                              const QString &linkedColumn)
{
    OrderingItem item{name, ascending, descending.isEmpty() ? orderDescending(ascending) : descending,
                      linkedColumn};
    for (OrderingItem &existing : m_ordering) {
        if (key(existing.name) == key(name)) {
            existing = item;
            return;
        }
    }
    m_ordering.append(item);
}

void Dataset::setOrdering(const QString &name, Qt::SortOrder order)
{
    if (!name.isEmpty()) {
        const bool known = std::any_of(m_ordering.cbegin(), m_ordering.cend(),
                                       [&](const OrderingItem &i) { return key(i.name) == key(name); });
        if (!known)
            throw FbError(QStringLiteral("Ordering item %1 not found").arg(name));
    }
    if (key(name) == key(m_orderingItem) && order == m_orderingOrder)
        return;
    m_orderingItem = name;
    m_orderingOrder = order;
    m_needsPrepare = true;
    if (isOpen())
        refresh();
}

QString Dataset::orderingItemOf(int column) const
{
    const QString name = key(columnName(column));
    if (name.isEmpty())
        return {};
    for (const OrderingItem &item : std::as_const(m_ordering))
        if (key(item.linkedColumn) == name || (item.linkedColumn.isEmpty() && key(item.name) == name))
            return item.name;
    return {};
}

void Dataset::sort(int column, Qt::SortOrder order)
{
    const QString item = orderingItemOf(column);
    if (item.isEmpty())
        return;
    try {
        setOrdering(item, order);
    } catch (const FbError &e) {
        report(e);
    }
}

// ---------------------------------------------------------------- WHERE items

void Dataset::clearWhereItems()
{
    m_whereItems.clear();
    m_whereParams.clear();
}

void Dataset::addWhereItem(const QString &condition, const QVariantMap &params)
{
    m_whereItems.append(condition);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_whereParams.insert(key(it.key()), it.value());
}

void Dataset::invalidateSql() { m_needsPrepare = true; }

void Dataset::ensurePrepared()
{
    if (!m_needsPrepare)
        return;
    if (m_prepareHook)
        m_prepareHook(*this);
    m_needsPrepare = false;
}

QString Dataset::buildSql()
{
    QStringList conditions = m_whereItems;
    int n = 0;
    for (const MasterLink &link : std::as_const(m_links)) {
        ++n;
        if (!link.param)
            conditions.append(link.detail + QStringLiteral(" = :") + masterLinkParam.arg(n));
    }
    QString sql = sqltext::addWhere(m_sql, conditions);
    for (const OrderingItem &item : std::as_const(m_ordering)) {
        if (!m_orderingItem.isEmpty() && key(item.name) == key(m_orderingItem)) {
            sql = sqltext::setOrderBy(sql, m_orderingOrder == Qt::AscendingOrder ? item.ascending
                                                                                 : item.descending);
            break;
        }
    }
    return sql;
}

// ---------------------------------------------------------------- master-detail

void Dataset::setMaster(Dataset *master)
{
    if (master == m_master)
        return;
    for (Dataset *m = master; m; m = m->m_master)
        if (m == this)
            throw FbError(QStringLiteral("A dataset cannot be its own master"));
    if (m_master)
        m_master->m_details.removeAll(QPointer<Dataset>(this));
    m_master = master;
    if (master)
        master->m_details.append(QPointer<Dataset>(this));
    m_needsPrepare = true;
}

void Dataset::addMasterLink(const QString &detailExpression, const QString &masterColumn)
{
    m_links.append({detailExpression, masterColumn, false});
    m_needsPrepare = true;
}

void Dataset::addMasterParamLink(const QString &param, const QString &masterColumn)
{
    m_links.append({param, masterColumn, true});
    m_needsPrepare = true;
}

void Dataset::clearMasterLinks()
{
    m_links.clear();
    m_needsPrepare = true;
}

void Dataset::masterMoved()
{
    if (!isOpen())
        return;
    checkNotFetching();
    postEdits();
    const int previous = m_current;
    loadRows(0, {}, false);
    afterCurrentChanged(previous);
}

void Dataset::masterRefreshed()
{
    if (!isOpen())
        return;
    QVariantList values;
    for (const MasterLink &link : std::as_const(m_links))
        values.append(m_master && m_master->isOpen() ? m_master->value(link.masterColumn) : QVariant());
    if (values.size() == m_linkValues.size()
        && std::equal(values.cbegin(), values.cend(), m_linkValues.cbegin(), sameValue))
        refresh();
    else
        masterMoved();
}

void Dataset::masterClosed() { masterMoved(); }

// ---------------------------------------------------------------- calculated columns, hooks

void Dataset::addCalculatedColumn(const QString &name, Calculator calculator)
{
    for (auto &c : m_calculated) {
        if (key(c.first) == key(name)) {
            c.second = std::move(calculator);
            return;
        }
    }
    m_calculated.append({key(name), std::move(calculator)});
}

void Dataset::recalc(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (!m_fields[f].calculated)
            continue;
        m_rows[row][f] = m_fields[f].calculator ? m_fields[f].calculator(DatasetRow(*this, row)) : QVariant();
    }
}

void Dataset::report(const FbError &error) const
{
    if (m_errorHandler)
        m_errorHandler(error);
    else
        qWarning().noquote() << "Dataset:" << error.message();
}

// ---------------------------------------------------------------- column presentation

Dataset::ColumnSettings &Dataset::settingsFor(const QString &name) { return m_settings[key(name)]; }

const Dataset::ColumnSettings *Dataset::settings(const QString &name) const
{
    auto it = m_settings.constFind(key(name));
    return it == m_settings.cend() ? nullptr : &it.value();
}

void Dataset::settingsChanged(const QString &name)
{
    const int c = columnIndex(name);
    if (c < 0)
        return;
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, c), index(m_rows.size() - 1, c));
}

void Dataset::setColumnTitle(const QString &column, const QString &title)
{
    settingsFor(column).title = title;
    settingsChanged(column);
}

void Dataset::setColumnWidth(const QString &column, int width)
{
    settingsFor(column).width = width;
    settingsChanged(column);
}

void Dataset::setColumnVisible(const QString &column, bool visible)
{
    settingsFor(column).visible = visible;
    settingsChanged(column);
}

void Dataset::setColumnAlignment(const QString &column, Qt::Alignment alignment)
{
    settingsFor(column).alignment = alignment;
    settingsChanged(column);
}

void Dataset::setColumnFormat(const QString &column, const QString &format)
{
    settingsFor(column).format = format;
    settingsChanged(column);
}

void Dataset::setColumnReadOnly(const QString &column, bool readOnly)
{
    settingsFor(column).readOnly = readOnly;
    settingsChanged(column);
}

void Dataset::setColumnHint(const QString &column, const QString &hint)
{
    settingsFor(column).hint = hint;
    settingsChanged(column);
}

void Dataset::setColumnHints(const QStringList &lines)
{
    for (auto it = m_settings.begin(); it != m_settings.end(); ++it)
        it->hint.clear();
    for (const QString &line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        settingsFor(line.left(eq)).hint = line.mid(eq + 1);
    }
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void Dataset::setBooleanColumn(const QString &column, const QString &trueText, const QString &falseText)
{
    ColumnSettings &s = settingsFor(column);
    s.boolean = true;
    s.trueText = trueText;
    s.falseText = falseText;
    settingsChanged(column);
}

void Dataset::setColumnOrder(const QStringList &columns, bool hideOthers)
{
    m_columnOrderNames.clear();
    for (const QString &c : columns)
        m_columnOrderNames.append(key(c));
    m_hideOthers = hideOthers;
    if (m_fields.isEmpty())
        return;
    beginResetModel();
    rebuildColumnOrder();
    endResetModel();
}

void Dataset::rebuildColumnOrder()
{
    m_columnToField.clear();
    for (const QString &name : std::as_const(m_columnOrderNames)) {
        const int f = fieldIndex(name);
        if (f >= 0 && !m_columnToField.contains(f))
            m_columnToField.append(f);
    }
    for (int f = 0; f < m_fields.size(); ++f)
        if (!m_columnToField.contains(f))
            m_columnToField.append(f);
}

int Dataset::fieldIndex(const QString &name) const
{
    const QString k = key(name);
    for (int f = 0; f < m_fields.size(); ++f)
        if (key(m_fields[f].name) == k)
            return f;
    return -1;
}

int Dataset::fieldOf(int column) const
{
    return column >= 0 && column < m_columnToField.size() ? m_columnToField[column] : -1;
}

QString Dataset::columnName(int column) const
{
    const int f = fieldOf(column);
    return f < 0 ? QString() : m_fields[f].name;
}

int Dataset::columnIndex(const QString &name) const
{
    const int f = fieldIndex(name);
    return f < 0 ? -1 : int(m_columnToField.indexOf(f));
}

QStringList Dataset::columnNames() const
{
    QStringList names;
    for (int c = 0; c < m_columnToField.size(); ++c)
        names.append(columnName(c));
    return names;
}

QString Dataset::columnTitle(int column) const
{
    const QString name = columnName(column);
    const ColumnSettings *s = settings(name);
    return s && !s->title.isEmpty() ? s->title : name;
}

int Dataset::columnWidth(int column) const
{
    const ColumnSettings *s = settings(columnName(column));
    return s ? s->width : -1;
}

bool Dataset::isColumnVisible(int column) const
{
    const QString name = columnName(column);
    if (name.isEmpty())
        return false;
    if (m_hideOthers && !m_columnOrderNames.contains(key(name)))
        return false;
    const ColumnSettings *s = settings(name);
    return !s || s->visible;
}

bool Dataset::isColumnReadOnly(int column) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return true;
    const Field &field = m_fields[f];
    if (field.calculated)
        return true;
    const ColumnSettings *s = settings(field.name);
    if (s && s->readOnly)
        return true;
    // Expressions (sub-selects, CASE, casts) are never written.
    if (field.relation.isEmpty())
        return true;
    // Generated statements only write columns of their own table; an own
    // statement only the columns it names.
    const bool inserting = m_state == State::Insert;
    const bool ownStatement = inserting ? !m_insertSql.isEmpty() : !m_updateSql.isEmpty();
    if (ownStatement) {
        if (!(inserting ? m_insertWrites : m_updateWrites).contains(key(field.name)))
            return true;
    } else {
        const QString table = key(m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable);
        if (key(field.relation) != table)
            return true;
    }
    return false;
}

QString Dataset::columnHint(int column) const
{
    const ColumnSettings *s = settings(columnName(column));
    if (!s)
        return {};
    QString hint = s->hint;
    hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return hint;
}

// ---------------------------------------------------------------- life cycle

void Dataset::checkNotFetching() const
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::busyFetching));
}

void Dataset::open()
{
    if (isOpen())
        return;
    checkNotFetching();
    if (!m_transaction)
        throw FbError(QStringLiteral("Dataset has no transaction"));
    loadRows(0, {}, false);
    setState(State::Browse);
    emit opened();
    afterCurrentChanged(-1);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    checkNotFetching();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    dropCursor();
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_editRow = -1;
    endResetModel();
    setState(State::Inactive);
    emit closed();
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->masterClosed();
}

void Dataset::refresh()
{
    checkNotFetching();
    if (!isOpen())
        return;
    // A pending change is written before the rows are read again.
    postEdits();
    const int previous = m_current;
    loadRows(m_current, keyValuesOf(m_current), true);
    emit refreshed();
    if (m_current != previous)
        emit currentRowChanged(m_current, previous);
    if (m_selection)
        bindSelectionModel(m_selection); // re-sync after the reset
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->masterRefreshed();
    if (m_afterScroll)
        m_afterScroll(*this);
}

void Dataset::postEdits()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (isModified())
        post();
    else
        cancel();
}

void Dataset::transactionDestroyed()
{
    m_transaction = nullptr;
    dropCursor();
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_editRow = -1;
    m_original.clear();
    endResetModel();
    setState(State::Inactive);
}

void Dataset::transactionEnding()
{
    if (!m_cursor || m_fetching)
        return;
    try {
        fetchAll();
    } catch (const FbError &) {
        // The end of the transaction reports what went wrong with it; the
        // rows read so far stay.
        dropCursor();
    }
}

void Dataset::fetchAll()
{
    if (m_cursor)
        readMoreRows(-1);
}

bool Dataset::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor && !m_fetching;
}

void Dataset::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        readMoreRows(m_fetchBatch);
    } catch (const FbError &e) {
        report(e);
    }
}

void Dataset::dropCursor() { m_cursor.reset(); }

bool Dataset::readMoreRows(int count)
{
    if (!m_cursor)
        return false;
    checkNotFetching();
    if (!m_cursor->isOpen()) {
        // The transaction ended under it.
        dropCursor();
        return false;
    }
    FetchGuard guard(m_fetching);
    QVector<QVector<QVariant>> rows;
    bool more = false;
    try {
        more = datasetio::readRows(*m_cursor, count, rows);
    } catch (...) {
        dropCursor();
        throw;
    }
    if (!more)
        dropCursor();
    if (rows.isEmpty())
        return false;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    try {
        appendFetched(rows);
    } catch (...) {
        endInsertRows();
        dropCursor();
        throw;
    }
    endInsertRows();
    return true;
}

// Rows read from the cursor take their place after the others, with their
// calculated columns.
void Dataset::appendFetched(QVector<QVector<QVariant>> &rows)
{
    const int first = int(m_rows.size());
    for (auto &row : rows) {
        row.resize(m_fields.size());
        m_rows.append(std::move(row));
    }
    if (std::any_of(m_fields.cbegin(), m_fields.cend(), [](const Field &f) { return f.calculated; }))
        for (int r = first; r < m_rows.size(); ++r)
            recalc(r);
}

void Dataset::cancelEdits()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
}

void Dataset::loadRows(int preferredRow, const QVariantList &preferredKey, bool keepPosition)
{
    ensurePrepared();
    const QString sql = buildSql();

    QVariantMap params = m_params;
    for (auto it = m_whereParams.cbegin(); it != m_whereParams.cend(); ++it)
        params.insert(it.key(), it.value());
    QVariantList linkValues;
    int n = 0;
    for (const MasterLink &link : std::as_const(m_links)) {
        ++n;
        const QVariant v = m_master && m_master->isOpen() ? m_master->value(link.masterColumn) : QVariant();
        linkValues.append(v);
        params.insert(link.param ? key(link.detail) : masterLinkParam.arg(n), v);
    }

    dropCursor();
    FetchGuard guard(m_fetching);
    std::unique_ptr<Statement> cursor = datasetio::openSelect(tx(), sql, params);
    const QVector<Column> columns = cursor->columns();
    datasetio::Rows rows;
    bool more = datasetio::readRows(*cursor, m_fetchBatch > 0 ? m_fetchBatch : -1, rows);
    // (Without a batch size the first read takes every row, so the loops
    // reading on below never run with a batch of 0.)
    m_preparedSql = sql;
    m_linkValues = linkValues;

    beginResetModel();
    m_fields.clear();
    for (const Column &c : columns) {
        Field f;
        f.name = c.name;
        f.relation = c.relation.trimmed();
        f.origin = c.field.trimmed();
        f.scale = c.scale;
        f.type = c.type;
        m_fields.append(f);
    }
    for (const auto &calc : std::as_const(m_calculated)) {
        Field f;
        f.name = calc.first;
        f.calculated = true;
        f.calculator = calc.second;
        m_fields.append(f);
    }
    rebuildColumnOrder();
    m_rows.clear();
    int found = -1;
    try {
        appendFetched(rows);
        // The row to keep may lie beyond the first batch.
        if (keepPosition)
            found = preferredKey.isEmpty() ? -1 : findRow(preferredKey);
        while (keepPosition && more && found < 0 && (!preferredKey.isEmpty() || preferredRow >= m_rows.size())) {
            rows.clear();
            more = datasetio::readRows(*cursor, m_fetchBatch, rows);
            appendFetched(rows);
            if (!preferredKey.isEmpty())
                found = findRow(preferredKey);
        }
    } catch (...) {
        // A failing read or calculation leaves an empty (but consistent) dataset.
        m_rows.clear();
        m_current = -1;
        m_editRow = -1;
        endResetModel();
        throw;
    }
    if (more)
        m_cursor = std::move(cursor);
    m_editRow = -1;
    m_original.clear();

    int current = m_rows.isEmpty() ? -1 : 0;
    if (keepPosition && !m_rows.isEmpty())
        current = found >= 0 ? found : qBound(0, preferredRow, int(m_rows.size()) - 1);
    m_current = current;
    endResetModel();
    if (m_state == State::Edit || m_state == State::Insert)
        setState(State::Browse);
}

// ---------------------------------------------------------------- current row

QVariantList Dataset::keyValuesOf(int row, bool original) const
{
    QVariantList values;
    if (row < 0 || row >= m_rows.size() || m_keyColumns.isEmpty())
        return values;
    for (const QString &k : m_keyColumns) {
        const int f = fieldIndex(k);
        if (f < 0)
            return {};
        values.append(original && row == m_editRow && !m_original.isEmpty() ? m_original[f] : m_rows[row][f]);
    }
    return values;
}

int Dataset::findRow(const QVariantList &keyValues) const
{
    if (keyValues.size() != m_keyColumns.size() || keyValues.isEmpty())
        return -1;
    QVector<int> fields;
    for (const QString &k : m_keyColumns) {
        const int f = fieldIndex(k);
        if (f < 0)
            return -1;
        fields.append(f);
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant &a = m_rows[r][fields[i]];
            const QVariant &b = keyValues[i];
            if (a.isNull() || b.isNull())
                match = false;
            else if (isNumeric(a) && isNumeric(b))
                match = a.toLongLong() == b.toLongLong() && a.toDouble() == b.toDouble();
            else
                match = a == b;
        }
        if (match)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QVariantList &keyValues)
{
    int r = findRow(keyValues);
    while (r < 0 && readMoreRows(m_fetchBatch))
        r = findRow(keyValues);
    if (r < 0)
        return false;
    setCurrentRow(r);
    return true;
}

void Dataset::setCurrentRow(int row) { changeCurrent(row, false); }

bool Dataset::first()
{
    if (m_rows.isEmpty())
        return false;
    setCurrentRow(0);
    return true;
}

bool Dataset::last()
{
    fetchAll();
    if (m_rows.isEmpty())
        return false;
    setCurrentRow(int(m_rows.size()) - 1);
    return true;
}

bool Dataset::next()
{
    if (m_current >= 0 && m_current + 1 >= m_rows.size())
        readMoreRows(m_fetchBatch);
    if (m_current < 0 || m_current + 1 >= m_rows.size())
        return false;
    setCurrentRow(m_current + 1);
    return true;
}

bool Dataset::prior()
{
    if (m_current <= 0)
        return false;
    setCurrentRow(m_current - 1);
    return true;
}

void Dataset::changeCurrent(int row, bool force)
{
    if (!isOpen())
        return;
    checkNotFetching();
    if (m_rows.isEmpty())
        return;
    row = qBound(0, row, int(m_rows.size()) - 1);
    if (row == m_current && !force)
        return;
    // Leaving a row writes (or drops) its pending change, also in the details.
    std::function<void(Dataset &)> settle = [&](Dataset &ds) {
        for (const QPointer<Dataset> &d : std::as_const(ds.m_details))
            if (d)
                settle(*d);
        if (&ds == this)
            return;
        if (ds.m_state == State::Edit || ds.m_state == State::Insert) {
            if (ds.isModified())
                ds.post();
            else
                ds.cancel();
        }
    };
    settle(*this);
    if (m_state == State::Edit || m_state == State::Insert) {
        const bool insertRow = m_state == State::Insert;
        const int editRow = m_editRow;
        if (isModified()) {
            post();
        } else {
            cancel();
            if (insertRow && row > editRow)
                --row;
            row = qBound(0, row, int(m_rows.size()) - 1);
            if (m_rows.isEmpty() || (row == m_current && !force))
                return;
        }
    }
    const int previous = m_current;
    m_current = row;
    afterCurrentChanged(previous);
}

void Dataset::afterCurrentChanged(int previous)
{
    if (m_current != previous)
        emit currentRowChanged(m_current, previous);
    if (m_selection && !m_syncingSelection) {
        m_syncingSelection = true;
        const QModelIndex cur = m_selection->currentIndex();
        const int column = cur.isValid() ? cur.column() : 0;
        if (m_current >= 0 && columnCount() > 0)
            m_selection->setCurrentIndex(index(m_current, qBound(0, column, columnCount() - 1)),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            m_selection->clearCurrentIndex();
        m_syncingSelection = false;
    }
    for (const QPointer<Dataset> &d : std::as_const(m_details))
        if (d)
            d->masterMoved();
    if (m_afterScroll)
        m_afterScroll(*this);
}

void Dataset::bindSelectionModel(QItemSelectionModel *selection)
{
    if (m_selection != selection) {
        if (m_selection)
            disconnect(m_selection, nullptr, this, nullptr);
        m_selection = selection;
        if (!selection)
            return;
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current, const QModelIndex &) {
                    if (m_syncingSelection || !current.isValid() || current.row() == m_current)
                        return;
                    try {
                        setCurrentRow(current.row());
                    } catch (const FbError &e) {
                        report(e);
                        // Stay on the row whose change could not be written.
                        m_syncingSelection = true;
                        if (m_selection && m_current >= 0)
                            m_selection->setCurrentIndex(index(m_current, current.column()),
                                                         QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
                        m_syncingSelection = false;
                    }
                });
    }
    if (m_current >= 0 && columnCount() > 0 && m_selection->model() == this) {
        m_syncingSelection = true;
        m_selection->setCurrentIndex(index(m_current, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_syncingSelection = false;
    }
}

// ---------------------------------------------------------------- values

QVariant Dataset::value(const QString &column) const
{
    if (m_current < 0)
        return {};
    return value(m_current, column);
}

QVariant Dataset::value(int row, const QString &column) const
{
    const int f = fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row][f];
}

QVariant Dataset::oldValue(const QString &column) const
{
    const int f = fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    if (m_editRow >= 0)
        return m_original.isEmpty() ? QVariant() : m_original[f];
    return m_current < 0 ? QVariant() : m_rows[m_current][f];
}

void Dataset::setValue(const QString &column, const QVariant &value)
{
    const int f = fieldIndex(column);
    if (f < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(column));
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    const int c = int(m_columnToField.indexOf(f));
    if (isColumnReadOnly(c))
        throw FbError(QStringLiteral("Column %1 is read only").arg(m_fields[f].name));
    const QVariant v = toColumnType(value, m_fields[f].type, m_fields[f].scale, m_fields[f].name);
    m_rows[m_editRow][f] = v;
    m_newRowTouched = true;
    recalc(m_editRow);
    emit dataChanged(index(m_editRow, 0), index(m_editRow, columnCount() - 1));
}

// ---------------------------------------------------------------- editing

void Dataset::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool Dataset::isModified() const
{
    if (m_editRow < 0)
        return false;
    if (m_state == State::Insert)
        return m_newRowTouched;
    for (int f = 0; f < m_fields.size(); ++f)
        if (!m_fields[f].calculated && !sameValue(m_rows[m_editRow][f], m_original[f]))
            return true;
    return false;
}

void Dataset::checkWritable() const
{
    if (m_readOnly || (m_transaction && m_transaction->isReadOnly()))
        throw FbError(QString::fromLatin1(errors::datasetReadOnly));
}

bool Dataset::canWrite() const
{
    if (!m_updateSql.isEmpty())
        return true;
    const QString table = m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable;
    return !m_keyColumns.isEmpty() && !table.isEmpty();
}

bool Dataset::canInsert() const
{
    if (!m_insertAllowed)
        return false;
    if (!m_insertSql.isEmpty())
        return true;
    return !(m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable).isEmpty();
}

void Dataset::edit()
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::currentlyFetching));
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!isOpen())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    checkWritable();
    if (m_current < 0 || !canWrite())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    m_editRow = m_current;
    m_original = m_rows[m_current];
    setState(State::Edit);
    emit dataChanged(index(m_editRow, 0), index(m_editRow, columnCount() - 1));
}

void Dataset::insert()
{
    beginNewRow(m_current < 0 ? 0 : m_current);
}

void Dataset::append()
{
    beginNewRow(-1);
}

void Dataset::beginNewRow(int at)
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::currentlyFetching));
    if (!isOpen())
        throw FbError(QString::fromLatin1(errors::cannotInsertRow));
    checkWritable();
    if (!canInsert())
        throw FbError(QString::fromLatin1(errors::cannotInsertRow));
    if (m_state == State::Edit || m_state == State::Insert) {
        if (isModified())
            post();
        else
            cancel();
    }
    if (at < 0 || at > m_rows.size())
        at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.insert(at, QVector<QVariant>(m_fields.size()));
    m_editRow = at;
    m_original.clear();
    recalc(at);
    endInsertRows();
    const int previous = m_current;
    m_current = at;
    setState(State::Insert);
    if (m_afterInsert)
        m_afterInsert(*this);
    // Defaults of the hook alone do not make a row worth writing.
    m_newRowTouched = false;
    // The new row is current: details follow it (to nothing yet).
    afterCurrentChanged(previous == at ? -1 : previous);
}

QVariantMap Dataset::writeParams(const QString &sql) const
{
    QVariantMap params;
    const int row = m_editRow >= 0 ? m_editRow : m_current;
    for (const QString &name : parseNamedParams(sql).names) {
        const QString k = key(name);
        const int f = fieldIndex(k);
        if (f >= 0 && row >= 0) {
            params.insert(k, m_rows[row][f]);
            continue;
        }
        if (k.startsWith(QLatin1String("OLD_"))) {
            const int of = fieldIndex(k.mid(4));
            if (of >= 0 && row >= 0) {
                const bool editing = m_editRow == row && m_state != State::Browse;
                params.insert(k, editing ? (m_original.isEmpty() ? QVariant() : m_original[of])
                                         : m_rows[row][of]);
                continue;
            }
        }
        params.insert(k, m_params.value(k));
    }
    return params;
}

int Dataset::execWrite(const QString &sql, const QVariantMap &params)
{
    return int(datasetio::execute(tx(), sql, params));
}

QString Dataset::generatedUpdate(QVariantMap &params) const
{
    const QString table = m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable;
    QStringList sets;
    for (int f = 0; f < m_fields.size(); ++f) {
        const Field &field = m_fields[f];
        if (field.calculated || sameValue(m_rows[m_editRow][f], m_original[f]))
            continue;
        const QString target = field.origin.isEmpty() ? field.name : field.origin;
        sets.append(target + QStringLiteral(" = :NEW_") + QString::number(f));
        params.insert(QStringLiteral("NEW_") + QString::number(f), m_rows[m_editRow][f]);
    }
    if (sets.isEmpty())
        return {};
    QStringList where;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        const int f = fieldIndex(m_keyColumns[i]);
        if (f < 0)
            throw FbError(QStringLiteral("Field %1 not found").arg(m_keyColumns[i]));
        const Field &field = m_fields[f];
        where.append((field.origin.isEmpty() ? field.name : field.origin) + QStringLiteral(" = :KEY_")
                     + QString::number(i));
        params.insert(QStringLiteral("KEY_") + QString::number(i), m_original[f]);
    }
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

QString Dataset::generatedInsert(QVariantMap &params) const
{
    const QString table = m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable;
    QStringList names, values;
    for (int f = 0; f < m_fields.size(); ++f) {
        const Field &field = m_fields[f];
        // Columns left empty get the table's defaults (and trigger-made keys).
        if (field.calculated || field.relation.isEmpty() || key(field.relation) != key(table)
            || m_rows[m_editRow][f].isNull())
            continue;
        names.append(field.origin.isEmpty() ? field.name : field.origin);
        values.append(QStringLiteral(":NEW_") + QString::number(f));
        params.insert(QStringLiteral("NEW_") + QString::number(f), m_rows[m_editRow][f]);
    }
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Dataset::generatedDelete(QVariantMap &params) const
{
    const QString table = m_updateTable.isEmpty() ? sqltext::mainTable(m_sql) : m_updateTable;
    QStringList where;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        const int f = fieldIndex(m_keyColumns[i]);
        if (f < 0)
            throw FbError(QStringLiteral("Field %1 not found").arg(m_keyColumns[i]));
        const Field &field = m_fields[f];
        where.append((field.origin.isEmpty() ? field.name : field.origin) + QStringLiteral(" = :KEY_")
                     + QString::number(i));
        params.insert(QStringLiteral("KEY_") + QString::number(i), m_rows[m_current][f]);
    }
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

void Dataset::post()
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::currentlyFetching));
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (m_posting)
        return;
    struct PostingGuard
    {
        bool &flag;
        explicit PostingGuard(bool &f) : flag(f) { flag = true; }
        ~PostingGuard() { flag = false; }
    } guard(m_posting);

    const int row = m_editRow;
    if (m_state == State::Edit) {
        if (!isModified()) {
            m_editRow = -1;
            m_original.clear();
            setState(State::Browse);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            return;
        }
        if (!m_updateSql.isEmpty()) {
            execWrite(m_updateSql, writeParams(m_updateSql));
        } else {
            QVariantMap params;
            const QString sql = generatedUpdate(params);
            if (!sql.isEmpty())
                execWrite(sql, params);
        }
    } else {
        if (!m_insertSql.isEmpty()) {
            execWrite(m_insertSql, writeParams(m_insertSql));
        } else {
            QVariantMap params;
            const QString sql = generatedInsert(params);
            execWrite(sql, params);
        }
    }
    m_editRow = -1;
    m_original.clear();
    setState(State::Browse);
    refetchRow(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void Dataset::refetchRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QVariantList keys = keyValuesOf(row);
    if (keys.isEmpty() || std::any_of(keys.cbegin(), keys.cend(), [](const QVariant &v) { return v.isNull(); }))
        return;
    // Expressions of the row (computed columns, sub-selects) are read again.
    QStringList conditions;
    QVariantMap params = m_params;
    for (auto it = m_whereParams.cbegin(); it != m_whereParams.cend(); ++it)
        params.insert(it.key(), it.value());
    int n = 0;
    for (const MasterLink &link : std::as_const(m_links)) {
        ++n;
        params.insert(link.param ? key(link.detail) : masterLinkParam.arg(n),
                      n - 1 < m_linkValues.size() ? m_linkValues[n - 1] : QVariant());
    }
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        const int f = fieldIndex(m_keyColumns[i]);
        const Field &field = m_fields[f];
        // An aliased key is named by its table column in the condition.
        const QString expr = field.origin.isEmpty() || key(field.origin) == key(field.name)
                                 ? field.name
                                 : QString();
        if (expr.isEmpty())
            return;
        conditions.append(expr + QStringLiteral(" = :") + refetchParam.arg(i));
        params.insert(refetchParam.arg(i), keys[i]);
    }
    datasetio::Result result;
    try {
        FetchGuard guard(m_fetching);
        result = datasetio::select(tx(), sqltext::addWhere(m_preparedSql, conditions), params);
    } catch (const FbError &e) {
        // The write itself succeeded; a key the SELECT cannot name alone (an
        // ambiguous column of a join) only means the row keeps what was typed.
        qWarning().noquote() << "Dataset: row not read again:" << e.message();
        return;
    }
    if (result.rows.size() != 1)
        return;
    QVector<QVariant> values = result.rows.first();
    values.resize(m_fields.size());
    m_rows[row] = values;
    recalc(row);
}

void Dataset::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const int row = m_editRow;
    if (m_state == State::Edit) {
        m_rows[row] = m_original;
        m_editRow = -1;
        m_original.clear();
        setState(State::Browse);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    const int previous = m_current;
    m_editRow = -1;
    m_original.clear();
    removeRowQuietly(row);
    setState(State::Browse);
    afterCurrentChanged(previous == m_current ? -1 : previous);
}

// A bound view moves its current index off a row being removed by itself;
// that move is not the operator's, so it must not reach the dataset, which
// chooses its new current row here (the neighbour below, else above).
void Dataset::removeRowQuietly(int row)
{
    const bool syncing = m_syncingSelection;
    m_syncingSelection = true;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    m_current = m_rows.isEmpty() ? -1 : qBound(0, row, int(m_rows.size()) - 1);
    endRemoveRows();
    m_syncingSelection = syncing;
}

void Dataset::remove()
{
    if (m_fetching)
        throw FbError(QString::fromLatin1(errors::currentlyFetching));
    if (!isOpen())
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    checkWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0 || !m_deleteAllowed || (m_deleteSql.isEmpty() && !canWrite()))
        throw FbError(QString::fromLatin1(errors::cannotEditRow));
    if (!m_deleteSql.isEmpty()) {
        execWrite(m_deleteSql, writeParams(m_deleteSql));
    } else {
        QVariantMap params;
        execWrite(generatedDelete(params), params);
    }
    removeRowQuietly(m_current);
    afterCurrentChanged(-1);
}

// ---------------------------------------------------------------- model

int Dataset::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int Dataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columnToField.size());
}

QVariant Dataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int f = fieldOf(index.column());
    if (f < 0)
        return {};
    const Field &field = m_fields[f];
    const QVariant &v = m_rows[index.row()][f];
    const ColumnSettings *s = settings(field.name);
    switch (role) {
    case Qt::DisplayRole: {
        if (s && s->boolean)
            return {};
        if (s && !s->format.isEmpty())
            return formatDisplayValue(v, s->format);
        if (field.scale < 0 && !v.isNull() && isNumeric(v))
            return QLocale::c().toString(v.toDouble(), 'f', -field.scale);
        return formatDisplayValue(v);
    }
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (s && s->boolean)
            return v.toString().trimmed() == s->trueText ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = s ? s->alignment : Qt::Alignment();
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= isNumeric(v) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    case Qt::BackgroundRole:
        if (index.row() == m_editRow)
            return m_state == State::Insert ? insertingColour : editingColour;
        return {};
    default:
        return {};
    }
}

bool Dataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const QString name = columnName(index.column());
    try {
        if (index.row() != m_current)
            setCurrentRow(index.row());
        if (role == Qt::CheckStateRole) {
            const ColumnSettings *s = settings(name);
            if (!s || !s->boolean)
                return false;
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
    const bool writable = !m_readOnly && !(m_transaction && m_transaction->isReadOnly())
                          && (index.row() == m_editRow && m_state == State::Insert ? true : canWrite())
                          && !isColumnReadOnly(index.column());
    if (writable) {
        const ColumnSettings *s = settings(columnName(index.column()));
        f |= (s && s->boolean) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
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
    case Qt::TextAlignmentRole: {
        const ColumnSettings *s = settings(columnName(section));
        if (s && (s->alignment & Qt::AlignHorizontal_Mask))
            return int((s->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        return {};
    }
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
        if (item.isEmpty() || m_orderingItem.isEmpty() || key(item) != key(m_orderingItem))
            return {};
        return int(m_orderingOrder);
    }
    case OrderableRole:
        return !orderingItemOf(section).isEmpty();
    default:
        return {};
    }
}

} // namespace tivra::data
