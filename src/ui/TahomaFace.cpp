#include "ui/TahomaFace.h"

#include <QApplication>
#include <QFontDatabase>

namespace tivra::ui {

QString tahomaFaceFolder()
{
    const QString folder = qEnvironmentVariable("TIVRA_TAHOMA_DIR");
    return folder.isEmpty() ? QStringLiteral("/usr/share/wine/fonts") : folder;
}

bool registerTahomaFace()
{
    static const bool registered = [] {
        const QString folder = tahomaFaceFolder() + QLatin1Char('/');
        QFontDatabase::addApplicationFont(folder + QStringLiteral("tahomabd.ttf"));
        return QFontDatabase::addApplicationFont(folder + QStringLiteral("tahoma.ttf")) >= 0;
    }();
    return registered;
}

QFont programFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}

bool useProgramFont()
{
    const bool registered = registerTahomaFace();
    QApplication::setFont(programFont());
    return registered;
}

} // namespace tivra::ui
