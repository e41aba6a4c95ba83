// TivraManager: slow-play monitoring for golf clubs.
#include "app/EndWithMainWindow.h"
#include "app/ProgramMainWindow.h"
#include "app/SignalClose.h"
#include "app/Startup.h"
#include "app/crash/TivraCrashReporter.h"
#include "data/fb/EngineSignals.h"
#include "ui/AppException.h"
#include "ui/LoginDialog.h"
#include "ui/TahomaFace.h"

#include <QTimer>

int main(int argc, char **argv)
{
    tivra::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TivraManager"));
    tivra::ui::useProgramFont();
    // Before the first connection: the engine must not end the attachments
    // on SIGTERM or SIGINT, the program closes them itself.
    const int signalFd = tivra::data::takeTerminationSignalsFromEngine();
    tivra::app::TivraCrashReporter &crashReporter = tivra::app::installCrashReporter();

    tivra::ui::LoginDialog login;
    tivra::app::ProgramVersionChecker versions;
    tivra::app::TMainWindowFactory windows;
    tivra::app::Program program(login, versions, windows);
    tivra::app::SignalClose signalClose(signalFd, program);
    QWidget *mainWindow = program.start(app.arguments().mid(1));
    if (!mainWindow)
        return 0;
    tivra::app::EndWithMainWindow endWithMainWindow(*mainWindow);
    mainWindow->show();
    signalClose.mainWindowShown();
    // Reports left by a crash of the last run are offered once the window is up.
    QTimer::singleShot(0, mainWindow, [&crashReporter, &signalClose] {
        if (!signalClose.requested())
            crashReporter.processPendingReports();
    });
    return app.exec();
}
