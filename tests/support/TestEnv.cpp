/*
 * Reads the test command's Firebird settings from environment variables; the scratch folder
 * defaults to /tmp/tivra-fbtest.
 */
#include "support/TestEnv.h"

#include <QtGlobal>

namespace tivra::test {

QString serverHost() { return qEnvironmentVariable("TIVRA_TEST_FB_HOST"); }
QString sysdbaPassword() { return qEnvironmentVariable("TIVRA_TEST_FB_PASSWORD"); }
QString serverScratchDir()
{
    return qEnvironmentVariable("TIVRA_TEST_FB_SCRATCH", QStringLiteral("/tmp/tivra-fbtest"));
}

} // namespace tivra::test
