#pragma once
// Lets the main window open the letter template editor ("Edit Broadcast
// Letters") on the program's connection.
namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

void installLetterEdit(TMain &window, data::TdmLocalStore &store);

} // namespace tivra::app
