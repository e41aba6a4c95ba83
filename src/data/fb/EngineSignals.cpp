#include "data/fb/EngineSignals.h"

#include "data/fb/FbError.h"

#include <ibase.h>

namespace tivra::data {

namespace {

std::function<void()> &quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

int shutdownCallback(const int reason, const int, void *)
{
    if (reason == fb_shutrsn_signal && quitHandler())
        quitHandler()();
    return 0;  // FB_SUCCESS
}

} // namespace

void onEngineSignalShutdown(std::function<void()> quit)
{
    const bool first = !quitHandler();
    quitHandler() = std::move(quit);
    if (!first)
        return;
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, shutdownCallback, fb_shut_finish, nullptr))
        throw FbError(QStringLiteral("Cannot register the engine shutdown callback"));
}

} // namespace tivra::data
