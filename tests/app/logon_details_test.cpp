// A user's own logon details through the data store, on the server: the
// names from the security database, the password change and its audit row.
#include "app/ProgramEnvironment.h"
#include "data/fb/SecurityService.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>
#include <memory>

using tivra::data::TdmLocalStore;
namespace st = tivra::settings;

namespace {

// Each test runs against a server database that has been reset, with a security-database user
// created just for this process. The store is logged in as that user under the OPERATOR role, so
// it acts as an ordinary user and not as SYSDBA.
class LogonDetailsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        db = std::make_unique<tivra::test::ServerTestDatabase>();
        tivra::data::applySchema(db->connection(), tivra::data::UpgradeStepCount);
        db->exec("EXECUTE PROCEDURE RESETDATABASE(1)");

        // The process id in the name keeps two test processes on one server from sharing a user.
        // The password is the first 12 hex digits of a random UUID.
        user = "0P0LOGON" + QString::number(QCoreApplication::applicationPid());
        password = QUuid::createUuid().toString(QUuid::Id128).left(12);
        security.setProtocol(tivra::data::ServiceProtocol::TcpIp);
        security.setServerName(tivra::test::serverHost());
        security.setUserName("SYSDBA");
        security.setPassword(tivra::test::sysdbaPassword());
        // A user left behind by an earlier run with the same name is removed, so addUser starts
        // from no such user.
        if (security.displayUser(user))
            security.deleteUser(user);
        tivra::data::SecurityUserChange add;
        add.userName = user;
        add.password = password;
        add.firstName = "Jane";
        // The middle name carries an e-mail address, and NamesFromTheSecurityDatabase expects it
        // back unchanged.
        add.middleName = "jane@club.example";
        add.lastName = "Doe";
        security.addUser(add);
        security.deactivate();
        db->exec(QString("GRANT OPERATOR TO \"%1\"").arg(user));

        // These settings are globals shared by every test in the process, so each test starts with
        // both false; FailureIsReportedAndNothingCommitted turns EurekaReports on and puts it back
        // off.
        st::OwnPasswordChanged = false;
        st::EurekaReports = false;
        store = std::make_unique<TdmLocalStore>(env);
        // The test user, password and role are set after configure, so ConnectMain attaches as
        // that user and not as whoever configure names.
        db->configure(store->IB_Connection1);
        store->IB_Connection1.setUserName(user);
        store->IB_Connection1.setPassword(password);
        store->IB_Connection1.setRole("OPERATOR");
        store->ConnectMain();
    }
    void TearDown() override
    {
        // The store goes first so its attachment is closed before the user it logged in as is
        // deleted.
        store.reset();
        // db is null when SetUp stopped before creating it, and in that case no user was added
        // either.
        if (!db)
            return;
        // A failing deleteUser is swallowed so that teardown still reaches deactivate.
        try {
            security.deleteUser(user);
        } catch (...) {
        }
        security.deactivate();
    }

    // Counts audit rows for the test user through a separate SYSDBA attachment, which sees only
    // committed rows. The "committed before the box" check rests on that.
    int auditRows()
    {
        auto c = db->newConnection();
        c->setUserName("SYSDBA");
        c->setPassword(tivra::test::sysdbaPassword());
        c->connect();
        int n = 0;
        {
            tivra::data::Transaction tx(*c);
            tivra::data::Statement q(tx, "SELECT COUNT(*) FROM USERAUDIT WHERE USER_NAME = :U");
            q.setParam("U", user);
            n = q.selectOne()->value(0).toInt();
            tx.commit();
        }
        c->disconnect();
        return n;
    }
    // Tries a fresh attachment as the test user. An FbError on connect counts as a refused
    // password.
    bool canLogIn(const QString &pw)
    {
        auto c = db->newConnection();
        c->setUserName(user);
        c->setPassword(pw);
        try {
            c->connect();
        } catch (const tivra::data::FbError &) {
            return false;
        }
        c->disconnect();
        return true;
    }

    std::unique_ptr<tivra::test::ServerTestDatabase> db;
    tivra::data::SecurityService security;
    QString user, password;
    tivra::test::ScriptedPresenter presenter;
    tivra::app::ProgramStoreEnvironment env;
    std::unique_ptr<TdmLocalStore> store;
};

TEST_F(LogonDetailsTest, NamesFromTheSecurityDatabase)
{
    // The name is passed in lower case and still finds the user. An unknown name yields empty
    // fields rather than an error.
    const tivra::data::UserInfo info = store->GetUserInfo(user.toLower());
    EXPECT_EQ(info.firstName, "Jane");
    EXPECT_EQ(info.middleName, "jane@club.example");
    EXPECT_EQ(info.lastName, "Doe");
    EXPECT_TRUE(info.group.isEmpty());
    EXPECT_TRUE(store->GetUserInfo("0P0NOSUCHUSER").firstName.isEmpty());
}

TEST_F(LogonDetailsTest, PasswordChangeIsAuditedAndConfirmedAfterCommit)
{
    // The password has blanks and is longer than eight characters. The checks below show that
    // neither is cut: left(8) gives "New pass", which must be refused.
    const QString newPassword = "New password with blanks inside, longer than eight";
    store->AlterUser(user, newPassword, QString(), "Janet", "janet@club.example", "Doe");
    // ScriptedPresenter records each message box instead of showing it, so a test can read its
    // caption, type, buttons and lines.
    ASSERT_EQ(presenter.shown.size(), 1u);
    const auto &box = presenter.shown[0];
    EXPECT_EQ(box.caption, "Password Changed");
    EXPECT_EQ(box.type, tivra::ui::mtConfirmation);
    ASSERT_EQ(box.buttons.size(), 1);
    EXPECT_EQ(box.buttons[0].caption, "OK");
    EXPECT_EQ(box.lines.first(), "Your system password has now been changed");
    EXPECT_TRUE(st::OwnPasswordChanged);
    EXPECT_EQ(auditRows(), 1) << "committed before the box";
    EXPECT_TRUE(canLogIn(newPassword)) << "the whole password counts";
    EXPECT_FALSE(canLogIn(newPassword.left(8)));
    EXPECT_EQ(store->GetUserInfo(user).firstName, "Janet");
    EXPECT_EQ(store->GetUserInfo(user).middleName, "janet@club.example");
}

TEST_F(LogonDetailsTest, SameOrEmptyPasswordIsNoChange)
{
    // Both the current password and an empty one count as no change: each gives the same two-line
    // box, and no audit row is written.
    for (const QString &pw : {password, QString()}) {
        presenter.shown.clear();
        store->AlterUser(user, pw, QString(), "Jane", "jane@club.example", "Doe");
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, "Password not Changed");
        EXPECT_EQ(presenter.shown[0].lines,
                  QStringList({"Your system password has NOT been changed", "Audit update not achieved."}));
    }
    EXPECT_EQ(auditRows(), 0);
    EXPECT_FALSE(st::OwnPasswordChanged);
    EXPECT_TRUE(canLogIn(password));
}

TEST_F(LogonDetailsTest, FailureIsReportedAndNothingCommitted)
{
    // An ordinary user cannot change somebody else.
    store->AlterUser("SYSDBA", "whatever-1", QString(), "X", "x@club.example", "Y");
    // The store's user only has the OPERATOR role, so changing SYSDBA fails. The third line of the
    // box ends with the text " for response.".
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Action Failed");
    ASSERT_EQ(presenter.shown[0].lines.size(), 3);
    EXPECT_EQ(presenter.shown[0].lines[0], "This action has failed.");
    EXPECT_TRUE(presenter.shown[0].lines[2].endsWith(" for response."));
    EXPECT_FALSE(st::OwnPasswordChanged);
    EXPECT_EQ(auditRows(), 0);
    // The user-management transaction is not left open after the failure.
    EXPECT_FALSE(store->IB_TransactionUserManagement.isActive());

    // Crash reports shown to the user: no box of its own.
    presenter.shown.clear();
    // With EurekaReports on, the failure produces no message box of its own.
    st::EurekaReports = true;
    store->AlterUser("SYSDBA", "whatever-2", QString(), "X", "x@club.example", "Y");
    EXPECT_TRUE(presenter.shown.empty());
    st::EurekaReports = false;
}

} // namespace
