// Role rights on the server: an OPERATOR imports and processes, a MANAGER
// reads and cannot write.
#include "SchemaTestSupport.h"

#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "data/schema/UpgradePrompter.h"
#include "data/schema/VersionCheck.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>

using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::data::FbError;

namespace {

// Each test gets a fresh server database with the schema applied and reset, plus two server users
// sharing one random password: one granted OPERATOR, the other MANAGER. TearDown removes both
// users again.
class RolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        db = std::make_unique<ServerTestDatabase>();
        tivra::data::applySchema(db->connection(), tivra::data::UpgradeStepCount);
        exec(db->connection(), "EXECUTE PROCEDURE RESETDATABASE(1)");

        // The process id in the user names keeps two test processes running at once from using the
        // same server accounts, e.g. "0P0SCHOP4711" and "0P0SCHMG4711".
        const QString tag = QString::number(QCoreApplication::applicationPid());
        operatorUser = "0P0SCHOP" + tag;
        managerUser = "0P0SCHMG" + tag;
        // Id128 gives the UUID as 32 hex digits with no braces or dashes, so the password is its
        // first eight of them.
        password = QUuid::createUuid().toString(QUuid::Id128).left(8);
        security.setProtocol(tivra::data::ServiceProtocol::TcpIp);
        security.setServerName(serverHost());
        security.setUserName(QStringLiteral("SYSDBA"));
        security.setPassword(sysdbaPassword());
        for (const QString &user : {operatorUser, managerUser}) {
            // A user left behind by a run that died before TearDown is dropped first, so addUser
            // always starts from no such user.
            if (security.displayUser(user))
                security.deleteUser(user);
            tivra::data::SecurityUserChange add;
            add.userName = user;
            add.password = password;
            security.addUser(add);
        }
        db->exec(QStringLiteral("GRANT OPERATOR TO \"%1\"").arg(operatorUser));
        db->exec(QStringLiteral("GRANT MANAGER TO \"%1\"").arg(managerUser));
    }
    void TearDown() override
    {
        // When the server requirement ends SetUp before the database is made, db stays null and
        // there are no users to remove.
        if (!db)
            return;
        for (const QString &user : {operatorUser, managerUser}) {
            // Errors are swallowed so that each user gets its delete attempt even if the other's
            // throws, and cleanup never hides the test's own result.
            try {
                security.deleteUser(user);
            } catch (...) {
            }
        }
    }
    // Opens a second connection to the test database as the given user under the given role. The
    // role, not the user, decides which statements the server allows.
    std::unique_ptr<tivra::data::Connection> login(const QString &user, const QString &role)
    {
        auto c = db->newConnection();
        c->setUserName(user);
        c->setPassword(password);
        c->setRole(role);
        c->connect();
        return c;
    }

    std::unique_ptr<ServerTestDatabase> db;
    tivra::data::SecurityService security;
    QString operatorUser, managerUser, password;
};

// Every round goes to the same event on the 1st tee, dated two days back.
// ManagerReadsButCannotWrite checks that date's weekday name.
void insertRound(tivra::data::Connection &c, const char *player, const char *teeTime, const char *finish)
{
    exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) VALUES (CURRENT_DATE - 2, "
            "'Thursday Stableford', :P, '1st Tee', :T, :F)",
         {{"P", QString::fromLatin1(player)}, {"T", t(teeTime)}, {"F", t(finish)}});
}

TEST_F(RolesTest, OperatorImportsAndProcesses)
{
    auto c = login(operatorUser, "OPERATOR");
    insertRound(*c, "SMITH, JOHN", "07:00", "11:10");
    insertRound(*c, "JONES, MARY", "07:08", "11:40");
    exec(*c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    const qint64 id = scalar(*c, "SELECT ID FROM POPIMPORTBATCH").toLongLong();
    // The stored creator is the login name without its first three characters, e.g. "0P0SCHOP4711"
    // becomes "SCHOP4711".
    EXPECT_EQ(scalar(*c, "SELECT USERCREATE FROM POPIMPORTBATCH").toString(), operatorUser.mid(3));
    exec(*c, "UPDATE POPPROCESSED SET COMMENTS = 'checked' WHERE BATCHID = :B", {{"B", id}});
    exec(*c, "EXECUTE PROCEDURE RECALCGAPS(:B)", {{"B", id}});
    // One letter row is made for each processed group whose gap is above zero, all in one player's
    // name.
    exec(*c, "INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, GOLFLINK, PLAYER, TEEBLOCK, GAP, LETTERTYPE) "
             "SELECT BATCHID, ID, NULL, 'JONES, MARY', TEEBLOCK, GROUPGAP, 0 FROM POPPROCESSED WHERE GROUPGAP > 0");
    exec(*c, "UPDATE POPIMPORTBATCH SET GAPPROCESSED = 'Y' WHERE ID = :B", {{"B", id}});
    exec(*c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", id}});
    exec(*c, "INSERT INTO MEMBERSTAGING (LASTNAME, FIRSTNAME, MEMBERNO, MEMBERTYPE, GOLFLINK) VALUES ('JONES', "
             "'MARY', '3', 'Full', '1003')");
    exec(*c, "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT");
    exec(*c, "INSERT INTO USERAUDIT (USER_NAME) VALUES (:U)", {{"U", operatorUser}});
    EXPECT_EQ(scalar(*c, "SELECT GROUPGAP FROM POPPROCESSED WHERE GROUPSTART = '07:08'").toInt(), 30);
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM EXPANSIONRATES").toInt(), 1);
    EXPECT_EQ(rows(*c, "SELECT * FROM GAPAVERAGE").size(), 1);
    EXPECT_EQ(rows(*c, "SELECT * FROM TEEBLOCKEXPANSION").size(), 1);
    c->disconnect();
}

// Expects the statement refused for want of rights.
void expectRefused(tivra::data::Connection &c, const QString &sql)
{
    // The check passes only on an FbError carrying no_priv. Success fails it, and so does an
    // FbError for any other reason. Any other exception type propagates out of the test.
    try {
        exec(c, sql);
        ADD_FAILURE() << "ran: " << sql.toStdString();
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(tivra::data::isc::no_priv)) << sql.toStdString() << ": " << e.message().toStdString();
    }
}

// Declines every confirmation and keeps the error lines without their captions.
class SilentPrompter : public tivra::data::UpgradePrompter
{
public:
    bool confirmStep(const QString &, const QStringList &) override { return false; }
    void showUpgradeError(const QString &, const QStringList &lines) override { errors << lines; }
    void showConnectionFailure(const QStringList &lines) override { errors << lines; }
    QStringList errors;
};

TEST_F(RolesTest, OnlyTheOwnerMayEraseTheClubsData)
{
    // The operator also holds SUPERVISOR, so the erase is tried under both roles.
    db->exec(QStringLiteral("GRANT SUPERVISOR TO \"%1\"").arg(operatorUser));
    for (const char *role : {"OPERATOR", "SUPERVISOR"}) {
        auto c = login(operatorUser, QString::fromLatin1(role));
        insertRound(*c, "SMITH, JOHN", "07:00", "11:10");
        expectRefused(*c, "EXECUTE PROCEDURE RESETDATABASE(2)");
        c->disconnect();
    }
    // Two rows remain, one insert per role, which shows neither erase attempt removed anything.
    EXPECT_EQ(scalar(db->connection(), "SELECT COUNT(*) FROM POPIMPORT").toInt(), 2);
}

// The operator's erase succeeds on the unrepaired database. After the check repairs it with a
// prompter that declines every step, the same call is refused.
TEST_F(RolesTest, AVersionTwelveDatabaseLosesTheGrantsAtTheNextCheck)
{
    // As made before the repairs: the steps granted RESETDATABASE to the roles.
    ServerTestDatabase old;
    buildUnrepairedSchema(old);
    old.exec(QStringLiteral("GRANT OPERATOR TO \"%1\"").arg(operatorUser));
    auto loginOld = [&] {
        auto c = old.newConnection();
        c->setUserName(operatorUser);
        c->setPassword(password);
        c->setRole(QStringLiteral("OPERATOR"));
        c->connect();
        return c;
    };
    {
        auto c = loginOld();
        insertRound(*c, "SMITH, JOHN", "07:00", "11:10");
        EXPECT_NO_THROW(exec(*c, "EXECUTE PROCEDURE RESETDATABASE(2)"));  // the fault
        insertRound(*c, "SMITH, JOHN", "07:00", "11:10");
        c->disconnect();
    }

    SilentPrompter prompter;
    tivra::data::VersionCheck check(prompter, QStringLiteral("SYSDBA"), sysdbaPassword());
    EXPECT_EQ(check.run(old.connection()), tivra::data::VersionCheck::Outcome::Done)
        << check.lastError().toStdString();
    EXPECT_TRUE(check.repaired());
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join(' ').toStdString();

    auto c = loginOld();
    expectRefused(*c, "EXECUTE PROCEDURE RESETDATABASE(2)");
    // One row left: the erase before the check removed the first round, and the refused erase
    // after it kept the second.
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM POPIMPORT").toInt(), 1);
    // The mended procedures run with the role's rights: a move without a tee
    // gap is refused with its own message, not for want of rights.
    exec(*c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
    // Clearing the batch's tee gap makes MOVEPLAYERTEE reach its own check. The failure then
    // proves the procedure ran under the role's rights.
    exec(*c, "UPDATE POPIMPORTBATCH SET TEEGAP = NULL");
    try {
        exec(*c, "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, 1)", {{"ID", scalar(*c, "SELECT ID FROM POPIMPORT")}});
        ADD_FAILURE() << "moved without a tee gap";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.message().contains("no tee gap")) << e.message().toStdString();
    }
    c->disconnect();
    // The owner's connection is reopened if it is found closed, before old goes out of scope.
    if (!old.connection().isConnected())
        old.connection().connect();
}

TEST_F(RolesTest, ManagerReadsButCannotWrite)
{
    {
        // Both players start at 07:00 on the same tee, so processing gives a single group and each
        // is the other's partner.
        auto op = login(operatorUser, "OPERATOR");
        insertRound(*op, "SMITH, JOHN", "07:00", "11:10");
        insertRound(*op, "BROWN, PAUL", "07:00", "11:15");
        exec(*op, "EXECUTE PROCEDURE POPPROCESSIMPORT");
        op->disconnect();
    }
    auto c = login(managerUser, "MANAGER");
    EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM POPPROCESSED").toInt(), 1);
    EXPECT_EQ(scalar(*c, "SELECT F_CDOWLONG(FIELDDATE) FROM POPIMPORTBATCH").toString(),
              QDate::currentDate().addDays(-2).toString("dddd"));
    EXPECT_EQ(scalar(*c, "SELECT OPARTNER FROM PARTNERLIST('SMITH, JOHN')").toString(), "BROWN, PAUL");
    EXPECT_NO_THROW(rows(*c, "SELECT * FROM RTTRENDPROC('Mon', 'N', CURRENT_DATE - 30)"));
    EXPECT_NO_THROW(rows(*c, "SELECT * FROM TEEBLOCKTIMES"));
    EXPECT_NO_THROW(rows(*c, "SELECT * FROM GAPAVERAGE"));

    // Every statement must be refused with no_priv. The batch id 10 matters to none of them,
    // because the refusal is expected before any row is touched.
    const char *writes[] = {
        "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER) VALUES (CURRENT_DATE, 'X', 'Y')",
        "UPDATE CUSTID SET GAPTRIGGER = 1 WHERE ID = 1",
        "UPDATE POPPROCESSED SET COMMENTS = 'x'",
        "DELETE FROM POPIMPORTBATCH",
        "EXECUTE PROCEDURE POPPROCESSIMPORT",
        "EXECUTE PROCEDURE RECALCGAPS(10)",
        "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(10)",
        "EXECUTE PROCEDURE UPDATEMEMBERSIMPORT",
        "EXECUTE PROCEDURE RESETDATABASE(2)",
    };
    for (const char *sql : writes) {
        try {
            exec(*c, QString::fromLatin1(sql));
            ADD_FAILURE() << "a MANAGER could run: " << sql;
        } catch (const FbError &e) {
            EXPECT_TRUE(e.hasCode(tivra::data::isc::no_priv)) << sql << ": " << e.message().toStdString();
        }
    }
    // Saving his own changed password is recorded.
    EXPECT_NO_THROW(exec(*c, "INSERT INTO USERAUDIT (USER_NAME) VALUES (:U)", {{"U", managerUser}}));
    c->disconnect();
}

} // namespace
