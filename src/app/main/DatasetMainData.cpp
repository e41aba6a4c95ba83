/*
 * Implements MainDataStore over the Parts given at construction, mapping each register list to one
 * shared Dataset. Each accessor first checks that the dataset exists and is open; otherwise it
 * returns -1 or an invalid QVariant, or does nothing. Commit and cancel calls pass through to the
 * two transactions when they are set. databaseAnswers runs a trivial query in its own transaction
 * to tell a live connection from a lost one. sqlRole prefers an injected source over the
 * connection's role.
 */
#include "app/main/DatasetMainData.h"

#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"

namespace tivra::app {

data::Dataset *DatasetMainData::dataset(RegisterList list) const
{
    switch (list) {
    case RegisterList::Competitions: return m_parts.competitions;
    case RegisterList::Groups: return m_parts.groups;
    case RegisterList::Players: return m_parts.players;
    case RegisterList::ExpansionRates: return m_parts.expansionRates;
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer.
    return nullptr;
}

QAbstractItemModel *DatasetMainData::model(RegisterList list)
{
    return dataset(list);
}

void DatasetMainData::bindSelection(RegisterList list, QItemSelectionModel *selection)
{
    if (data::Dataset *d = dataset(list))
        d->bindSelectionModel(selection);
}

int DatasetMainData::currentRow(RegisterList list) const
{
    const data::Dataset *d = dataset(list);
    // A closed dataset counts as having no current row.
    return d && d->isOpen() ? d->currentRow() : -1;
}

QVariant DatasetMainData::value(RegisterList list, int row, const QString &column) const
{
    const data::Dataset *d = dataset(list);
    // An unknown column name, a row of -1 or a row equal to rowCount all give an invalid QVariant
    // instead of reaching the dataset.
    if (!d || !d->isOpen() || row < 0 || row >= d->rowCount() || d->columnIndex(column) < 0)
        return {};
    return d->value(row, column);
}

void DatasetMainData::setCurrentValue(RegisterList list, const QString &column, const QVariant &value)
{
    // Writes only to the current row; with no current row (-1) the value is dropped without
    // notice.
    if (data::Dataset *d = dataset(list); d && d->isOpen() && d->currentRow() >= 0)
        d->setValue(column, value);
}

void DatasetMainData::commitDefaultTransaction()
{
    if (m_parts.defaultTransaction)
        m_parts.defaultTransaction->commit();
}

void DatasetMainData::commitEquipmentTransaction()
{
    if (m_parts.equipmentTransaction)
        m_parts.equipmentTransaction->commitAndRefresh();
}

void DatasetMainData::cancelRegisterEdits()
{
    if (m_parts.equipmentTransaction)
        m_parts.equipmentTransaction->rollbackAndRefresh();
}

void DatasetMainData::postRegisterEdits()
{
    // Posted in the same order as registerPendingEdits lists the places. A post that throws ends
    // the loop and leaves the later lists unposted.
    for (RegisterList list : {RegisterList::Competitions, RegisterList::Groups, RegisterList::Players,
                              RegisterList::ExpansionRates})
        postPendingEdit(list);
}

void DatasetMainData::postPendingEdit(RegisterList list)
{
    if (data::Dataset *d = dataset(list); d && d->isOpen())
        d->postEdits();
}

bool DatasetMainData::dropPendingEdit(RegisterList list)
{
    data::Dataset *d = dataset(list);
    // A missing or closed dataset reports false without cancelling anything.
    return d && d->isOpen() && dropTyping(*d);
}

bool DatasetMainData::dropTyping(data::Dataset &dataset)
{
    // Read before cancel, so the answer describes the row as it was before its typing was dropped.
    const bool typed = dataset.isModified();
    dataset.cancel();
    return typed;
}

bool DatasetMainData::databaseAnswers()
{
    if (!m_parts.connection || !m_parts.connection->isConnected())
        return false;
    try {
        // The probe uses its own transaction and leaves the default and shared transactions
        // untouched. An FbError from opening, selecting or committing means no answer; other
        // exceptions are not caught here.
        data::Transaction probe(*m_parts.connection, data::Transaction::Isolation::ReadCommitted, true);
        data::Statement(probe, QStringLiteral("SELECT 1 FROM RDB$DATABASE")).selectOne();
        probe.commit();
        return true;
    } catch (const data::FbError &) {
        return false;
    }
}

bool DatasetMainData::isLocalProtocol() const
{
    return m_parts.connection && m_parts.connection->protocol() == data::Connection::Protocol::Local;
}

QString DatasetMainData::sqlRole() const
{
    // A set source wins even when it returns an empty string.
    if (m_roleSource)
        return m_roleSource();
    return m_parts.connection ? m_parts.connection->role() : QString();
}

} // namespace tivra::app
