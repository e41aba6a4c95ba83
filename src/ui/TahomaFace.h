#pragma once
// The windows, the charts' captions and the printed forms were laid out in
// pixels for Tahoma 8 point. Debian packages a face with Tahoma's metrics
// (fonts-wine) outside fontconfig's folders, so the program registers it
// itself; every QFont("Tahoma", ...) then draws with it instead of falling
// back to a wider default face.
#include <QFont>
#include <QString>

namespace tivra::ui {

// Where the Tahoma-metric faces are looked for; TIVRA_TAHOMA_DIR overrides it.
QString tahomaFaceFolder();

// Registers the regular and bold Tahoma-metric faces with the application's
// font database (once; a QGuiApplication must exist). Returns false when the
// faces are not installed: the windows then draw in the desktop's face.
bool registerTahomaFace();

// The face and size every window and dialog draws in unless it names its
// own: Tahoma 8 point.
QFont programFont();

// Registers the faces and makes programFont() the application's font, so a
// window or dialog made afterwards starts from it (once a QApplication
// exists). Returns registerTahomaFace()'s answer.
bool useProgramFont();

} // namespace tivra::ui
