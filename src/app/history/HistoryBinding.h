#pragma once
// Gives the main window its player history: the factory behind "Playing
// History" (following the store's players by PLAYER) and behind the
// administration window's items (following its list by LINKNAME).
namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

void installHistory(TMain &window, data::TdmLocalStore &store);

} // namespace tivra::app
