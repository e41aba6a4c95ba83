#pragma once
// The client library installs its own handlers of SIGINT and SIGTERM with its
// first attachment; on such a signal they drop every attachment of the
// process at once, so a program ended by a logout or a system shutdown could
// no longer save its work and met "connection shutdown" errors instead.
//
// The program takes these signals over: the engine is made to install its
// handlers first (an attachment attempt on a file that does not exist), then
// the program's own handler takes their place, not chained. The engine never
// hears of the signals; the program ends its connections itself.
namespace tivra::data {

// Installs the program's handler of SIGINT and SIGTERM once (later calls
// return the same descriptor). Each signal writes its number, one byte, to
// the returned descriptor, which the program watches from its event loop.
// Call on the main thread before the first connection.
int takeTerminationSignalsFromEngine();

} // namespace tivra::data
