/*
 * Gives the program's version text as the build defines it; a build without the define stops with
 * an error.
 */
#include "app/Version.h"

#ifndef TIVRA_PROGRAM_VERSION
#error "the build defines TIVRA_PROGRAM_VERSION (src/app/CMakeLists.txt)"
#endif

namespace tivra::app {

QString programVersion() { return QStringLiteral(TIVRA_PROGRAM_VERSION); }

} // namespace tivra::app
