#pragma once
// The main window's data on lists a test builds itself, wired the way the
// program wires its data store's lists.
#include "app/main/DatasetMainData.h"
#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"

namespace tivra::test {

inline app::DatasetMainData::Parts mainDataParts(data::Connection &connection, data::Transaction &equipment,
                                                 data::Dataset &competitions, data::Dataset &groups,
                                                 data::Dataset &players, data::Dataset &expansionRates)
{
    app::DatasetMainData::Parts parts;
    parts.connection = &connection;
    parts.defaultTransaction = &connection.defaultTransaction();
    parts.equipmentTransaction = &equipment;
    parts.competitions = &competitions;
    parts.groups = &groups;
    parts.players = &players;
    parts.expansionRates = &expansionRates;
    return parts;
}

} // namespace tivra::test
