#pragma once
// Puts the system administration window into the main window: registers its
// factory ("Administration") and hands the window the main window's Save,
// ShowMainPanel, "Broadcast First Letter" command and link opener. The
// window is made on the store's working transaction and scratch cursor.
namespace tivra::data { class Statement; }

namespace tivra::app {

class TMain;

// `cursor`: the store's scratch statement IB_Cursor1 on its working
// transaction; nullptr makes one on the working transaction of the window's
// lists. False when the window has no data.
bool installSystemAdmin(TMain &window, data::Statement *cursor = nullptr);

} // namespace tivra::app
