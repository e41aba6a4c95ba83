// The security service against the test server: users added, listed,
// changed and removed through the service manager.
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "support/RawFirebird.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace tivra::data;
using tivra::test::RawTarget;

namespace {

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
    return QStringLiteral("0P0Svc%1").arg(QCoreApplication::applicationPid());
}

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
        if (svc.displayUser(stored))
            svc.deleteUser(stored);
    }
    void TearDown() override
    {
        if (tivra::test::serverHost().isEmpty())
            return;
        try {
            SecurityService cleanup;
            connectAsSysdba(cleanup);
            if (cleanup.displayUser(stored))
                cleanup.deleteUser(stored);
        } catch (const FbError &) {
        }
    }

    SecurityService svc;
    QString name;
    QString stored;
};

TEST_F(SecurityServiceTest, AddListModifyAndDeleteAUser)
{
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
        EXPECT_TRUE(e.message().contains(QStringLiteral("ISC ERROR CODE:") + QString::number(e.errorCode())));
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << e.what();
    }
    // The service stays usable after a refused action.
    EXPECT_NO_THROW(svc.displayUsers());
}

TEST_F(SecurityServiceTest, AddingAnExistingUserRaises)
{
    svc.addUser({stored, QStringLiteral("pw1"), {}, {}, {}, {}});
    EXPECT_THROW(svc.addUser({stored, QStringLiteral("pw2"), {}, {}, {}, {}}), FbError);
}

TEST(SecurityServiceLogin, WrongSysdbaPasswordRaisesWithoutShowingIt)
{
    TIVRA_REQUIRE_SERVER();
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
    EXPECT_FALSE(svc.isActive());
}

TEST(SecurityServiceLogin, ServerThatIsDownRaisesANetworkError)
{
    SecurityService svc;
    svc.setProtocol(ServiceProtocol::TcpIp);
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

} // namespace
