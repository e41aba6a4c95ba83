#pragma once
// Puts the system administration window into the main window: registers its
// factory ("Administration") and hands the window the main window's Save,
// ShowMainPanel, "Broadcast First Letter" command and link opener. The
// window is made on the store's working transaction and scratch cursor.
// With the program's data store it also runs the e-mail broadcast on the
// window's UM_BROADCAST and offers "Broadcast First Letter" to every role but
// the read-only one.
#include "followup/broadcast/BroadcastSettings.h"

#include <functional>

namespace tivra::data { class Statement; class TdmLocalStore; }

namespace tivra::app {

class TMain;

// `cursor`: the store's scratch statement IB_Cursor1 on its working
// transaction; nullptr makes one on the working transaction of the window's
// lists. False when the window has no data.
bool installSystemAdmin(TMain &window, data::Statement *cursor = nullptr);

// Where each broadcast takes its settings; unset: the workstation's.
using BroadcastSettingsSource = std::function<followup::BroadcastSettings()>;

// On the program's data store (its scratch cursor IB_Cursor1), with the
// broadcast.
bool installSystemAdmin(TMain &window, data::TdmLocalStore &store, BroadcastSettingsSource settings = {});

} // namespace tivra::app
