#pragma once
// The windows, the charts' captions and the printed forms were laid out in
// pixels for Tahoma 8 point. Debian packages a face with Tahoma's metrics
// (fonts-wine) outside fontconfig's folders, so the program registers it
// itself; every QFont("Tahoma", ...) then draws with it instead of falling
// back to a wider default face.
#include <QString>

namespace tivra::ui {

// Where the Tahoma-metric faces are looked for; TIVRA_TAHOMA_DIR overrides it.
QString tahomaFaceFolder();

// Registers the regular and bold Tahoma-metric faces with the application's
// font database (once; a QGuiApplication must exist). Returns false when the
// faces are not installed: the windows then draw in the desktop's face.
bool registerTahomaFace();

} // namespace tivra::ui
