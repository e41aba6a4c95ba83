#pragma once
// What the test command tells the tests about the peers it started.
#include <QString>

namespace tivra::test {

// The test command's own Firebird server as host and port ("127.0.0.1/3057"),
// ready to put before ":path" or ":service_mgr"; empty when none was started.
// Never the machine's own server, whose users and password are not ours.
QString serverHost();
// SYSDBA password the test command set on that server.
QString sysdbaPassword();
// A folder that server may write to, for databases made over TCP/IP.
QString serverScratchDir();

} // namespace tivra::test

// Skips the current test when the Firebird server is not available.
#define TIVRA_REQUIRE_SERVER()                                                        \
    do {                                                                              \
        if (tivra::test::serverHost().isEmpty()) {                                    \
            if (qEnvironmentVariableIsSet("TIVRA_TEST_REQUIRE_PEERS"))                \
                FAIL() << "the test command promised a Firebird server";              \
            GTEST_SKIP() << "no Firebird server: run the README's test command";      \
        }                                                                             \
    } while (0)
