// TivraManager: slow-play monitoring for golf clubs.
#include "app/ProgramMainWindow.h"
#include "app/Startup.h"
#include "app/crash/TivraCrashReporter.h"
#include "data/fb/EngineSignals.h"
#include "ui/AppException.h"
#include "ui/LoginDialog.h"

int main(int argc, char **argv)
{
    tivra::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TivraManager"));
    tivra::data::onEngineSignalShutdown(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    tivra::app::installCrashReporter();

    tivra::ui::LoginDialog login;
    tivra::app::ProgramVersionChecker versions;
    tivra::app::TMainWindowFactory windows;
    tivra::app::Program program(login, versions, windows);
    QWidget *mainWindow = program.start(app.arguments().mid(1));
    if (!mainWindow)
        return 0;
    mainWindow->show();
    return app.exec();
}
