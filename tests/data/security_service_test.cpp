// The security service against the test server: users added, listed,
// changed and removed through the service manager.
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "support/RawFirebird.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tivra::data;
using tivra::test::RawTarget;

namespace {

// Sets connection properties only and attaches nothing; host and SYSDBA password come from the
// test environment.
void connectAsSysdba(ServiceConnection &svc)
{
    svc.setProtocol(ServiceProtocol::TcpIp);
    svc.setServerName(tivra::test::serverHost());
    svc.setUserName(QStringLiteral("SYSDBA"));
    svc.setPassword(tivra::test::sysdbaPassword());
}

// A login name of this run, so that parallel runs do not meet.
QString runUserName()
{
    // Mixed case on purpose: the server stores it in upper case, which the tests keep in stored.
    return QStringLiteral("0P0Svc%1").arg(QCoreApplication::applicationPid());
}

// Linear search by exact name; the pointer points into users and is valid only while that vector
// lives.
const SecurityUser *findUser(const QVector<SecurityUser> &users, const QString &name)
{
    for (const SecurityUser &u : users)
        if (u.userName == name)
            return &u;
    return nullptr;
}

class SecurityServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        connectAsSysdba(svc);
        name = runUserName();
        stored = name.toUpper();
        // A user left behind by an earlier run with the same process id is removed, so addUser
        // starts from nothing.
        if (svc.displayUser(stored))
            svc.deleteUser(stored);
    }
    void TearDown() override
    {
        // With no server host the test was not run, so there is nothing to remove.
        if (tivra::test::serverHost().isEmpty())
            return;
        try {
            // A new service, so cleanup still works if svc was left in a failed state.
            SecurityService cleanup;
            connectAsSysdba(cleanup);
            // The names the tests create: the run's user and its B and C variants; any FbError is
            // swallowed so cleanup never fails a test.
            for (const QString &n : {stored, stored + QStringLiteral("B"), stored + QStringLiteral("C")})
                if (cleanup.displayUser(n))
                    cleanup.deleteUser(n);
        } catch (const FbError &) {
        }
    }

    SecurityService svc;
    QString name;
    QString stored;
};

TEST_F(SecurityServiceTest, AddListModifyAndDeleteAUser)
{
    // Name, password, first, middle and last name, group id 7; the non-ASCII names check that text
    // goes and comes back as UTF-8.
    svc.addUser({name, QStringLiteral("first1"), QString::fromUtf8("Jürgen"), QStringLiteral("john@club.example"),
                 QString::fromUtf8("Müller"), 7});

    // The server keeps the name in upper case; lookups ignore case.
    const auto alone = svc.displayUser(name.toLower());
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->userName, stored);
    EXPECT_EQ(alone->firstName, QString::fromUtf8("Jürgen"));
    EXPECT_EQ(alone->middleName, "john@club.example");
    EXPECT_EQ(alone->lastName, QString::fromUtf8("Müller"));
    EXPECT_EQ(alone->groupId, 7);

    const QVector<SecurityUser> all = svc.displayUsers();
    const SecurityUser *listed = findUser(all, stored);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->firstName, QString::fromUtf8("Jürgen"));
    EXPECT_EQ(listed->lastName, QString::fromUtf8("Müller"));
    EXPECT_NE(findUser(all, QStringLiteral("SYSDBA")), nullptr);

    // Empty texts keep what is stored, a single blank overwrites it.
    svc.modifyUser({stored, QStringLiteral("second2"), QStringLiteral("Jack"), QString(), QStringLiteral(" "), {}});
    const auto changed = svc.displayUser(stored);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->firstName, "Jack");
    EXPECT_EQ(changed->middleName, "john@club.example");
    EXPECT_EQ(changed->lastName, " ");
    EXPECT_EQ(changed->groupId, 7);

    // The new password logs in over TCP/IP, the old one no longer does.
    const QString db = tivra::test::serverScratchDir() + QStringLiteral("/users-%1.fdb").arg(QCoreApplication::applicationPid());
    const RawTarget sysdba{tivra::test::serverHost() + ':' + db, QStringLiteral("SYSDBA"), tivra::test::sysdbaPassword()};
    tivra::test::rawDropDatabase(sysdba);
    tivra::test::rawCreateDatabase(sysdba);
    EXPECT_NO_THROW(tivra::test::rawAttach({sysdba.database, stored, QStringLiteral("second2")}));
    try {
        tivra::test::rawAttach({sysdba.database, stored, QStringLiteral("first1")});
        ADD_FAILURE() << "the old password still logs in";
    } catch (const FbError &e) {
        // A rejected password must come back as the login error code.
        EXPECT_EQ(e.errorCode(), isc::login);
    }
    tivra::test::rawDropDatabase(sysdba);

    svc.deleteUser(stored);
    EXPECT_FALSE(svc.displayUser(stored).has_value());
    EXPECT_EQ(findUser(svc.displayUsers(), stored), nullptr);
}

TEST_F(SecurityServiceTest, DeletingAMissingUserRaisesTheServersError)
{
    try {
        svc.deleteUser(stored);
        FAIL() << "no error for a missing user";
    } catch (const FbError &e) {
        EXPECT_NE(e.errorCode(), 0);
        // The message embeds "ISC ERROR CODE:" with the code, while serverText keeps the server's
        // own words.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ISC ERROR CODE:") + QString::number(e.errorCode())));
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << e.what();
    }
    // The service stays usable after a refused action.
    EXPECT_NO_THROW(svc.displayUsers());
}

// The server reports a refused action before it has wound the action down;
// the next action on the same attachment must still be taken at once.
TEST_F(SecurityServiceTest, TheNextActionFollowsARefusedOneAtOnce)
{
    // An existing user gives each refusal's follow-up lookup something to find.
    svc.addUser({stored, QStringLiteral("pw1"), {}, {}, {}, {}});
    const QString missing = stored + QStringLiteral("B");
    const std::vector<std::pair<const char *, std::function<void()>>> refused{
        {"delete a missing user", [&] { svc.deleteUser(missing); }},
        {"modify a missing user", [&] { svc.modifyUser({missing, QStringLiteral("x"), {}, {}, {}, {}}); }},
        {"add an existing user", [&] { svc.addUser({stored, QStringLiteral("pw2"), {}, {}, {}, {}}); }},
    };
    // Ten rounds of three refusals, each followed at once by a lookup that must succeed on the
    // same attachment.
    for (int round = 0; round < 10; ++round) {
        for (const auto &[what, action] : refused) {
            EXPECT_THROW(action(), FbError) << what;
            try {
                ASSERT_TRUE(svc.displayUser(stored).has_value());
            } catch (const FbError &e) {
                FAIL() << "after the refusal to " << what << " in round " << round << ": " << e.what();
            }
        }
    }
}

// Firebird 3 keeps user names to 31 bytes of UTF-8; a look-up of a longer
// name stops the server on an assertion, so none is ever sent.
TEST_F(SecurityServiceTest, ANameOverThirtyOneBytesNeverReachesTheServer)
{
    // U+00C9 takes two bytes in UTF-8: 3 + 14 × 2 = 31 bytes, at the limit, so the lookup reaches
    // the server and finds nobody.
    const QString fits = QStringLiteral("0P0") + QString(14, QChar(0xC9));     // 31 bytes
    EXPECT_NO_THROW(EXPECT_FALSE(svc.displayUser(fits).has_value()));
    const std::pair<const char *, QString> tooLong[] = {
        {"one byte over", QStringLiteral("0P0X") + QString(14, QChar(0xC9))}, // 32 bytes, 18 characters
        {"two bytes over", QStringLiteral("0P0") + QString(15, QChar(0xC9))}, // 33 bytes, 18 characters
    };
    for (const auto &[over, name] : tooLong) {
        // Guards that each name really is over the limit before the actions are tried.
        ASSERT_GT(name.toUtf8().size(), 31) << over;
        // Adding comes first: a server reached by mistake refuses it on its
        // own rather than stopping on a look-up.
        const std::vector<std::pair<const char *, std::function<void()>>> refused{
            {"add", [&] { svc.addUser({name, QStringLiteral("pw1"), {}, {}, {}, {}}); }},
            {"look up", [&] { svc.displayUser(name); }},
            {"modify", [&] { svc.modifyUser({name, QStringLiteral("pw1"), {}, {}, {}, {}}); }},
            {"delete", [&] { svc.deleteUser(name); }},
        };
        for (const auto &[what, action] : refused) {
            try {
                action();
                FAIL() << over << ", " << what << ": no error";
            } catch (const FbError &e) {
                // The exact message shows the name was refused before anything was sent.
                ASSERT_EQ(e.message(), QStringLiteral("Invalid user name (maximum 31 bytes allowed)"))
                    << over << ", " << what;
            }
        }
    }
    EXPECT_NO_THROW(svc.displayUsers()) << "the server still answers";
}

TEST_F(SecurityServiceTest, AddingAnExistingUserRaises)
{
    svc.addUser({stored, QStringLiteral("pw1"), {}, {}, {}, {}});
    EXPECT_THROW(svc.addUser({stored, QStringLiteral("pw2"), {}, {}, {}, {}}), FbError);
}

// What a logged-in user does to his own logon details: he sees himself,
// changes his own names and password, and reaches nobody else.
TEST_F(SecurityServiceTest, AnOrdinaryUserChangesOnlyHisOwnDetails)
{
    const QString other = stored + QStringLiteral("B");
    svc.addUser({stored, QStringLiteral("mine1"), QStringLiteral("Ann"), QStringLiteral("ann@club.example"),
                 QStringLiteral("Lee"), {}});
    svc.addUser({other, QStringLiteral("theirs1"), QStringLiteral("Bob"), {}, QStringLiteral("Ray"), {}});

    SecurityService own;
    connectAsSysdba(own);
    // The same server and properties, but logged in as the test user itself.
    own.setUserName(stored);
    own.setPassword(QStringLiteral("mine1"));
    const QVector<SecurityUser> visible = own.displayUsers();
    // An ordinary user's list holds only himself.
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.first().userName, stored);
    ASSERT_TRUE(own.displayUser(stored).has_value());
    EXPECT_EQ(own.displayUser(stored)->middleName, "ann@club.example");

    own.modifyUser({stored, QStringLiteral("mine2"), QStringLiteral("Anne"), QStringLiteral("anne@club.example"), {}, {}});
    const auto after = svc.displayUser(stored);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->firstName, "Anne");
    EXPECT_EQ(after->middleName, "anne@club.example");
    EXPECT_EQ(after->lastName, "Lee");

    // Changing another user and adding one are both refused for him.
    EXPECT_THROW(own.modifyUser({other, QStringLiteral("taken"), {}, {}, {}, {}}), FbError);
    EXPECT_THROW(own.addUser({stored + QStringLiteral("C"), QStringLiteral("x"), {}, {}, {}, {}}), FbError);
    EXPECT_EQ(svc.displayUser(other)->firstName, "Bob");
    EXPECT_FALSE(svc.displayUser(stored + QStringLiteral("C")).has_value());
    svc.deleteUser(other);

    // The changed password is the one that logs in now.
    SecurityService again;
    connectAsSysdba(again);
    again.setUserName(stored);
    again.setPassword(QStringLiteral("mine2"));
    EXPECT_NO_THROW(again.activate());
}

TEST(SecurityServiceLogin, WrongSysdbaPasswordRaisesWithoutShowingIt)
{
    TIVRA_REQUIRE_SERVER();
    // The process id makes the password unlikely to occur in the message by chance.
    const QString wrong = QStringLiteral("Wrong%1Secret").arg(QCoreApplication::applicationPid());
    SecurityService svc;
    connectAsSysdba(svc);
    svc.setPassword(wrong);
    try {
        svc.displayUsers();
        FAIL() << "a wrong password was accepted";
    } catch (const FbError &e) {
        EXPECT_EQ(e.errorCode(), isc::login);
        EXPECT_FALSE(e.message().contains(wrong));
    }
    // A failed login leaves the service not active.
    EXPECT_FALSE(svc.isActive());
}

TEST(SecurityServiceLogin, ServerThatIsDownRaisesANetworkError)
{
    SecurityService svc;
    svc.setProtocol(ServiceProtocol::TcpIp);
    // "host/port" form; serviceManagerName appends ":service_mgr" to it.
    svc.setServerName(QStringLiteral("127.0.0.1/1"));  // nothing listens on port 1
    svc.setUserName(QStringLiteral("SYSDBA"));
    svc.setPassword(QStringLiteral("whatever"));
    EXPECT_EQ(svc.serviceManagerName(), "127.0.0.1/1:service_mgr");
    try {
        svc.activate();
        FAIL() << "attached to nothing";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(isc::network_error)) << e.what();
    }
}

// A peer that takes the connection and then never says a word, as a server
// that hangs or a host behind a dropping firewall does.
class SilentPeer
{
public:
    // The address has port 0, so the system chooses a free port and getsockname reads it back; on
    // any failure m_port stays 0, which the test asserts against.
    SilentPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // After listen the system completes the connection without accept, so the client connects
        // but never receives a byte.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~SilentPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(SecurityServiceLogin, ASilentServerGivesUpAfterTheConnectTimeout)
{
    SilentPeer peer;
    ASSERT_NE(peer.port(), 0);
    SecurityService svc;
    svc.setProtocol(ServiceProtocol::TcpIp);
    svc.setServerName(QStringLiteral("127.0.0.1/%1").arg(peer.port()));
    svc.setUserName(QStringLiteral("SYSDBA"));
    svc.setPassword(QStringLiteral("whatever"));
    // Two seconds: the elapsed milliseconds must reach 1500 and stay under 10000, so the timeout,
    // not a longer wait, ends the attach.
    svc.setConnectTimeout(2);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(svc.activate(), FbError);
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
