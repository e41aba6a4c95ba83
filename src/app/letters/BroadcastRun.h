#pragma once
// The e-mail broadcast as the system administration window runs it
// (OnUmBroadcast): the program's connection and workstation settings, the
// main window's progress bar and pointer, graphs drawn by the tee block chart
// on the working transaction, and the window's own Save.
#include "followup/broadcast/BroadcastSettings.h"

#include <functional>

namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

// The read-only role cannot keep the marks, so every run would mail
// everyone again: the broadcast is not offered to it.
bool broadcastAllowed(const data::TdmLocalStore &store);

// Raises what the broadcast raises (a failed POP3 log-in, a graph that cannot
// be drawn, a mark that cannot be written) for the program's error handling.
void runLetterBroadcast(TMain &window, data::TdmLocalStore &store, const std::function<void()> &save);
// The same with settings of the caller's (other ports, another certificate).
void runLetterBroadcast(TMain &window, data::TdmLocalStore &store, const std::function<void()> &save,
                        const followup::BroadcastSettings &settings);

} // namespace tivra::app
