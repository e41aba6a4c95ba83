// Interim start-up: opens (or creates) the embedded database in the data
// folder and shows the engine's version.
#include "data/fb/Connection.h"
#include "data/fb/EngineSignals.h"
#include "data/fb/FbError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

using tivra::data::Connection;
using tivra::data::FbError;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TivraManager"));
    tivra::data::onEngineSignalShutdown(
        [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    const QString dataFolder = QDir::homePath() + QStringLiteral("/My Documents/Tivra/Documents");
    const QString path = dataFolder + QStringLiteral("/TivraManager.fdb");
    QString text;
    Connection connection;
    connection.setProtocol(Connection::Protocol::Local);
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.setDatabasePath(path);
    try {
        QDir().mkpath(dataFolder);
        if (QFileInfo::exists(path))
            connection.connect();
        else
            connection.createDatabase();
        text = QStringLiteral("TivraManager\n%1\nFirebird %2").arg(path, connection.engineVersion());
    } catch (const FbError &e) {
        text = QStringLiteral("TivraManager\n%1\n%2").arg(path, e.message());
    }

    QLabel label(text);
    label.setWindowTitle(QStringLiteral("TivraManager"));
    label.setAlignment(Qt::AlignCenter);
    label.setMargin(16);
    label.resize(520, 140);
    label.show();
    return app.exec();
}
