#pragma once
// The program's version as the build gives it (the VERSION of the CMake
// project). The splash, the About box and the crash reports show this one
// value, so a release changes it in one place.
#include <QString>

namespace tivra::app {

// "major.minor.patch", e.g. "1.0.0".
QString programVersion();

} // namespace tivra::app
