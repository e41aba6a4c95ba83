#include "data/fb/EngineSignals.h"

#include "data/fb/FbApi.h"
#include "data/fb/FbError.h"

#include <QDir>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tivra::data {

namespace {

int g_pipe[2] = {-1, -1};

void onTerminationSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a request to end: nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The engine sets up its signal handling with its first attachment, failed
// or not; a file that cannot exist costs no more than loading the engine.
void letTheEngineInstallItsHandlers()
{
    const QByteArray missing =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("tivra-no-such-folder-%1/none.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)))
            .toUtf8();
    try {
        fbapi::Status st;
        Firebird::IXpbBuilder *dpb = fbapi::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        try {
            dpb->insertTag(&st, isc_dpb_utf8_filename);
            dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
            dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
            Firebird::IProvider *provider = fbapi::master()->getDispatcher();
            try {
                Firebird::IAttachment *att =
                    provider->attachDatabase(&st, missing.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
                if (att)
                    att->detach(&st);
            } catch (...) {
                provider->release();
                throw;
            }
            provider->release();
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    } catch (const Firebird::FbException &) {
        // Expected: the file does not exist.
    }
}

} // namespace

int takeTerminationSignalsFromEngine()
{
    if (g_pipe[0] >= 0)
        return g_pipe[0];
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw FbError(QStringLiteral("Cannot make the pipe for the termination signals"));
    letTheEngineInstallItsHandlers();
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT})
        if (::sigaction(sig, &sa, nullptr) != 0)
            throw FbError(QStringLiteral("Cannot install the handler of signal %1").arg(sig));
    return g_pipe[0];
}

} // namespace tivra::data
