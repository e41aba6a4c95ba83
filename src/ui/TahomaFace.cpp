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
        // Only the regular face: the package's bold file carries the regular
        // letters' outlines on bold widths, so bold text drawn with it reads
        // as spaced-out regular type. Without it, bold is the regular face
        // emboldened, which reads as bold.
        const QString folder = tahomaFaceFolder() + QLatin1Char('/');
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
