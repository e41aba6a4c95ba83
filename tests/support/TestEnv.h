#pragma once
// What the test command tells the tests about the peers it started.
#include <QString>

namespace tivra::test {

// Firebird server on loopback ("127.0.0.1"), empty when no server was started.
QString serverHost();
// SYSDBA password the test command set on that server.
QString sysdbaPassword();
// A folder the server process may write to, for databases made over TCP/IP.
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
