// Login through a prompt: the user-name prefix, failed attempts, cancel.
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "data/fb/Statement.h"
#include "data/fb/StatementLog.h"
#include "data/fb/Transaction.h"
#include "data/fb/UserPrefix.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QUuid>
#include <deque>
#include <gtest/gtest.h>

using namespace tivra::data;

// Each case maps the typed name through addUserPrefix to the stored login, then maps that login
// through stripUserPrefix to the name shown; the table covers trimming, upper-casing, SYSDBA and
// PUBLIC without a prefix, no second prefix, and an empty name staying empty.
TEST(UserPrefix, AddedExceptForSysdbaAndPublicAndHiddenWhenShown)
{
    struct Case { QString typed; QString login; QString shown; };
    const Case cases[] = {
        {"smith", "0P0SMITH", "SMITH"},
        {" Jones ", "0P0JONES", "JONES"},
        {"SYSDBA", "SYSDBA", "SYSDBA"},
        {"sysdba", "SYSDBA", "SYSDBA"},
        {"Public", "PUBLIC", "PUBLIC"},
        {"0p0smith", "0P0SMITH", "SMITH"},  // never twice
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(addUserPrefix(c.typed), c.login) << c.typed.toStdString();
        EXPECT_EQ(stripUserPrefix(c.login), c.shown) << c.typed.toStdString();
    }
    // A login without the prefix is shown unchanged.
    EXPECT_EQ(stripUserPrefix("OTHER"), "OTHER");
    // With an empty prefix only the upper-casing is left.
    EXPECT_EQ(addUserPrefix("smith", ""), "SMITH");
}

namespace {

// Answers from a list; an empty entry cancels. Records what it was shown.
class ScriptedPrompt : public LoginPrompt
{
public:
    // Each ask takes the front answer; a std::nullopt entry, or an empty list, comes back as a
    // cancel.
    std::deque<std::optional<LoginAnswer>> answers;
    // Every request is kept in order, so tests can check the attempt number, error text and shown
    // user name of each question.
    std::vector<LoginRequest> seen;
    std::optional<LoginAnswer> ask(const LoginRequest &request) override
    {
        seen.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Passed to connectWithLogin; the tests expect them to reach the LoginRequest unchanged.
const QStringList roles{"OPERATOR", "SUPERVISOR", "RDB$ADMIN"};

} // namespace

class Login : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        db = std::make_unique<tivra::test::ServerTestDatabase>();
        // "lg" plus the first 8 hex digits of a random UUID gives each test a fresh user, and
        // login is that name with the prefix.
        typed = QStringLiteral("lg%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        login = addUserPrefix(typed);
        security.setProtocol(ServiceProtocol::TcpIp);
        security.setServerName(tivra::test::serverHost());
        security.setUserName("SYSDBA");
        security.setPassword(tivra::test::sysdbaPassword());
        SecurityUserChange u;
        u.userName = login;
        u.password = password;
        // The user is created through the service manager as SYSDBA, with the fixture's password,
        // before any test logs in.
        security.addUser(u);
        db->exec("CREATE ROLE OPERATOR");
        db->exec(QStringLiteral("GRANT OPERATOR TO \"%1\"").arg(login));
    }
    void TearDown() override
    {
        // db is null when SetUp returned before creating it, and then there is no user to delete.
        if (!db)
            return;
        // A failure while deleting is swallowed, so it cannot hide the test's own result.
        try {
            security.deleteUser(login);
        } catch (const FbError &) {
        }
    }
    std::unique_ptr<Connection> target()
    {
        auto c = db->newConnection();
        c->setConnectTimeout(10);
        return c;
    }

    std::unique_ptr<tivra::test::ServerTestDatabase> db;
    SecurityService security;
    QString typed, login;
    const QString password = QStringLiteral("pw4Test");
};

TEST_F(Login, PrefixedUserLogsInWithRole)
{
    auto c = target();
    // The connection starts out with the prefixed login; the prompt must still see it without the
    // prefix.
    c->setUserName(login);  // shown without the prefix
    ScriptedPrompt prompt;
    // The answer gives the name without its prefix and the role in lower case; the checks below
    // expect the stored login to carry the prefix and the role to be "OPERATOR".
    prompt.answers.push_back(LoginAnswer{typed, password, "operator"});
    EXPECT_EQ(c->connectWithLogin(prompt, 3, roles), LoginResult::Connected);
    ASSERT_EQ(prompt.seen.size(), 1u);
    // The question shows the stored name upper-cased without its prefix, for example "lgabcd1234"
    // shown as "LGABCD1234".
    EXPECT_EQ(prompt.seen[0].userName, typed.toUpper());
    EXPECT_EQ(prompt.seen[0].roles, roles);
    EXPECT_TRUE(prompt.seen[0].errorText.isEmpty());
    EXPECT_EQ(c->userName(), login);
    Transaction tx(*c);
    Statement who(tx, "SELECT CURRENT_USER AS U, CURRENT_ROLE AS R FROM RDB$DATABASE");
    const auto row = who.selectOne();
    EXPECT_EQ(row->text("U").trimmed(), login);
    EXPECT_EQ(row->text("R").trimmed(), "OPERATOR");
    tx.commit();
    c->disconnect();

    // No entry of the shared statement log, neither its SQL nor its error, may contain the
    // password text.
    for (const StatementLogEntry &e : StatementLog::instance().entries()) {
        EXPECT_FALSE(e.sql.contains(password)) << e.sql.toStdString();
        EXPECT_FALSE(e.error.contains(password));
    }
}

TEST_F(Login, WrongPasswordsShowServerErrorThenFailOrCancel)
{
    {
        // Three wrong passwords use up three attempts.
        auto c = target();
        ScriptedPrompt prompt;
        for (int i = 0; i < 3; ++i)
            prompt.answers.push_back(LoginAnswer{typed, "wrong", ""});
        try {
            // Once every allowed attempt has failed, connectWithLogin throws instead of returning
            // a result.
            c->connectWithLogin(prompt, 3, roles);
            FAIL() << "expected Login failed";
        } catch (const FbError &e) {
            EXPECT_TRUE(e.message().startsWith("Login failed")) << e.what();
            EXPECT_TRUE(e.message().contains("ISC ERROR CODE:335544472")) << e.what();
        }
        ASSERT_EQ(prompt.seen.size(), 3u);
        // The first question carries no error; each later one carries the server's text from the
        // previous failure and a 1-based attempt number.
        EXPECT_TRUE(prompt.seen[0].errorText.isEmpty());
        for (int i = 1; i < 3; ++i) {
            EXPECT_TRUE(prompt.seen[i].errorText.contains("user name and password are not defined"))
                << prompt.seen[i].errorText.toStdString();
            EXPECT_EQ(prompt.seen[i].attempt, i + 1);
            EXPECT_EQ(prompt.seen[i].userName, typed.toUpper());  // the prefix stays hidden
        }
        EXPECT_FALSE(c->isConnected());
    }
    {
        // Three wrong passwords, then cancel at the fourth question.
        auto c = target();
        ScriptedPrompt prompt;
        for (int i = 0; i < 3; ++i)
            prompt.answers.push_back(LoginAnswer{typed, "wrong", ""});
        // With a limit of 5, the fourth question gets nullopt, which returns Cancelled after four
        // questions rather than throwing.
        prompt.answers.push_back(std::nullopt);
        EXPECT_EQ(c->connectWithLogin(prompt, 5, roles), LoginResult::Cancelled);
        EXPECT_EQ(prompt.seen.size(), 4u);
        EXPECT_FALSE(c->isConnected());
    }
    {
        // A wrong password first, the right one second.
        auto c = target();
        ScriptedPrompt prompt;
        prompt.answers.push_back(LoginAnswer{typed, "wrong", ""});
        prompt.answers.push_back(LoginAnswer{typed, password, ""});
        // A wrong answer followed by the right one connects, still within the limit of 3.
        EXPECT_EQ(c->connectWithLogin(prompt, 3, roles), LoginResult::Connected);
        EXPECT_TRUE(c->isConnected());
    }
}
