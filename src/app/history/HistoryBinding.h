#pragma once
// Gives the main window its player history: the factory behind "Playing
// History" (following the store's players by PLAYER) and behind the
// administration window's items (following its list by LINKNAME).
namespace tivra::data {
class Statement;
class TdmLocalStore;
class Transaction;
} // namespace tivra::data

namespace tivra::app {

class TMain;

// The store's parts the history uses: the scratch statement (on the
// equipment transaction), the connection's default transaction, the
// equipment transaction (the chart's) and the report transaction.
struct HistoryStoreParts
{
    data::Statement &cursor;
    data::Transaction &defaultTransaction;
    data::Transaction &equipment;
    data::Transaction &report;
};

void installHistory(TMain &window, const HistoryStoreParts &parts);
void installHistory(TMain &window, data::TdmLocalStore &store);

} // namespace tivra::app
