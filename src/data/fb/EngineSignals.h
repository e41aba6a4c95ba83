#pragma once
// The client library catches SIGINT and SIGTERM to close its attachments
// cleanly, but leaves the program running. This hands such a signal on, so
// that the program can quit as well.
#include <functional>

namespace tivra::data {

// `quit` runs on the engine's shutdown thread once the engine has closed
// its attachments; use a queued call to reach the event loop.
void onEngineSignalShutdown(std::function<void()> quit);

} // namespace tivra::data
