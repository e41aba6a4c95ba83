// The user and role manager on the test server: users added, edited,
// deleted and given new passwords through the security service, roles
// granted, revoked and purged in a private database, alerts read back from
// the loopback SMTP peer and every new password tried by logging in.
#include "admin/users/UserAdminService.h"
#include "app/users/MainAdminHost.h"
#include "data/fb/FbError.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

using namespace tivra;
using namespace tivra::admin;

namespace {

// S turns a UTF-8 C string into a QString, so names such as "JOSÉ" or "ŁUKASZ" in this source
// reach the service as those characters rather than as Latin-1 bytes.
QString S(const char *text) { return QString::fromUtf8(text); }

// Answers the user dialog: each answer edits what the dialog was filled with.
class ScriptedAsker : public UserEntryAsker
{
public:
    // Each call is logged first (caption, prefilled entry, existing flag) and then consumes one
    // queued answer. An empty queue or an empty optional returns nullopt, which models closing the
    // dialog. Otherwise the queued function gets the prefilled entry, and its result is what the
    // dialog returns, so fields it does not touch, such as a preset password, pass through.
    std::optional<UserEntry> askUser(const QString &caption, const UserEntry &initial, bool existing) override
    {
        captions << caption;
        initials.push_back(initial);
        locked.push_back(existing);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        if (!answer)
            return std::nullopt;
        return (*answer)(initial);
    }
    // Answers are consumed front first, one per askUser call; a nullopt entry stands for Cancel.
    std::deque<std::optional<std::function<UserEntry(UserEntry)>>> answers;
    QStringList captions;
    std::vector<UserEntry> initials;
    // The existing flag of each call: EditKeepsOrReplacesThePassword expects true when an existing
    // user is edited.
    std::vector<bool> locked;
};

// One function-local static service has its settings reapplied on every call and is logged in as
// SYSDBA on the test host. Tests use it to make, read and delete users without going through the
// service under test.
data::SecurityService &sysdbaService()
{
    static data::SecurityService svc;
    svc.setServerName(test::serverHost());
    svc.setUserName(S("SYSDBA"));
    svc.setPassword(test::sysdbaPassword());
    return svc;
}

class UserAdminDbTest : public ::testing::Test
{
protected:
    // The order matters. Users left under this tag are dropped before the fresh database is made.
    // The roles and USERAUDIT table exist before the service opens. The transaction and statement
    // are built before the service, which keeps a reference to the statement.
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        prefix = QStringLiteral("0P0");
        // The tag is T plus the process id, e.g. pid 4321 gives T4321 and logins like 0P0T4321ADD,
        // so test processes running at once do not clash.
        tag = QStringLiteral("T%1").arg(QCoreApplication::applicationPid());
        dropUsers();
        db = std::make_unique<test::ServerTestDatabase>();
        for (const char *sql : {"CREATE ROLE ENQUIRER", "CREATE ROLE OPERATOR", "CREATE ROLE MANAGER",
                                "CREATE TABLE USERAUDIT (USER_NAME VARCHAR(128), RCDCREATE TIMESTAMP)"})
            db->exec(S(sql));
        userManagement = std::make_unique<data::Transaction>(db->connection());
        userUpdate = std::make_unique<data::Statement>(*userManagement);
        // Alerts stay off unless a test calls useMailPeer;
        // AddWithoutAlertsShowsTheGeneratedPasswordOnce relies on this, since no password is then
        // preset.
        alerts.emailAlerts = false;
        // The lambda returns alerts by value each time it is called, so settings changed later by
        // useMailPeer are seen on the host's next read.
        host = std::make_unique<app::MainAdminHost>([this] { return alerts; });
        host->setMarkerFolder(markers.path());
        service = std::make_unique<UserAdminService>(*host, asker, *userUpdate);
        // The fifth field is left empty here; AnAdministratorWithoutSecurityRightsPurgesNothing
        // passes RDB$ADMIN in that place.
        service->open({db->path(), test::serverHost(), S("SYSDBA"), test::sysdbaPassword(), {}});
    }
    // Objects are released in reverse dependency order: the service before the statement and
    // transaction it uses, and these before the database whose connection they share. Users are
    // dropped only when a server host is set, as otherwise there is no server to ask.
    void TearDown() override
    {
        service.reset();
        userUpdate.reset();
        userManagement.reset();
        db.reset();
        if (!test::serverHost().isEmpty())
            dropUsers();
    }
    // Every server user whose name starts with 0P0 plus this process tag is deleted. Any FbError
    // is swallowed, so cleanup never fails setup or teardown.
    void dropUsers()
    {
        try {
            for (const auto &u : sysdbaService().displayUsers())
                if (u.userName.startsWith(QStringLiteral("0P0") + tag))
                    sysdbaService().deleteUser(u.userName);
        } catch (const data::FbError &) {
        }
    }
    // Alerts are pointed at the loopback SMTP peer on its STARTTLS port, with login and CA file.
    // Since the host reads alerts through the lambda, calling this after SetUp takes effect.
    void useMailPeer()
    {
        const auto peers = test::mailPeers();
        alerts.emailAlerts = true;
        alerts.smtpHost = peers.host;
        alerts.smtpPort = peers.smtpStartTlsPort;
        alerts.useAuthentication = true;
        alerts.smtpLogin = peers.user;
        alerts.smtpPassword = peers.password;
        alerts.caFile = peers.caFile;
        alerts.senderName = S("useralerts");
        alerts.senderDomain = S("club.test");
    }
    // For example, suffix ED with tag T4321 gives 0P0T4321ED; the service shows and returns the
    // name without the 0P0 prefix.
    QString login(const QString &suffix) const { return prefix + tag + suffix; }
    // A user made directly, outside the window.
    void makeUser(const QString &suffix, const QString &password = S("start123"), const QString &email = {})
    {
        // The email goes into the middle name field, the same field
        // AddMailsTheNewUserAPasswordThatLogsIn reads the service's address back from. The last
        // name is the suffix, which the report sort test depends on.
        data::SecurityUserChange c;
        c.userName = login(suffix);
        c.password = password;
        c.firstName = S("First");
        c.lastName = suffix;
        c.middleName = email;
        sysdbaService().addUser(c);
    }
    // A fresh connection to the test database counts as a login only if connect succeeds. Any
    // FbError, a wrong password included, gives false, and a successful connection is closed at
    // once.
    bool logsIn(const QString &user, const QString &password)
    {
        data::Connection c;
        db->configure(c);
        c.setUserName(user);
        c.setPassword(password);
        try {
            c.connect();
            c.disconnect();
            return true;
        } catch (const data::FbError &) {
            return false;
        }
    }
    // Roles are kept in the order of service->roles, so tests comparing lists depend on that
    // order.
    QStringList heldRoles(const QString &user)
    {
        QStringList held;
        for (const RoleRow &r : service->roles(user))
            if (r.held)
                held << r.role;
        return held;
    }
    // This counts membership rows (privilege M) for the user and role in its own transaction.
    // Committing after the read keeps nothing open. A count of 1 after a repeated grant shows no
    // duplicate row was written.
    int privilegeRows(const QString &user, const QString &role)
    {
        data::Transaction t(db->connection());
        data::Statement q(t, S("SELECT COUNT(*) N FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U "
                               "AND RDB$RELATION_NAME = :R AND RDB$PRIVILEGE = 'M'"));
        q.setParam(S("U"), user);
        q.setParam(S("R"), role);
        const int n = q.selectOne()->integer(S("N"));
        t.commit();
        return n;
    }
    // The texts of all boxes the presenter has shown, in the order shown.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : presenter.shown)
            texts << b.text();
        return texts;
    }

    // The prefix, 0P0, comes before the tag in every login this fixture makes.
    QString prefix;
    QString tag;
    QTemporaryDir markers;
    std::unique_ptr<test::ServerTestDatabase> db;
    std::unique_ptr<data::Transaction> userManagement;
    std::unique_ptr<data::Statement> userUpdate;
    app::AlertSettings alerts;
    std::unique_ptr<app::MainAdminHost> host;
    ScriptedAsker asker;
    test::ScriptedPresenter presenter;
    // Declared last, so it is also destroyed first, before the statement and host it refers to.
    std::unique_ptr<UserAdminService> service;
};

// The entry is taken by value and only the four name fields are replaced, so a preset password
// from the dialog survives into the answer.
UserEntry withName(UserEntry e, const QString &name, const QString &first, const QString &last, const QString &email)
{
    e.userName = name;
    e.firstName = first;
    e.lastName = last;
    e.email = email;
    return e;
}

} // namespace

TEST_F(UserAdminDbTest, AddMailsTheNewUserAPasswordThatLogsIn)
{
    TIVRA_REQUIRE_MAIL();
    useMailPeer();
    const QString shortName = tag + S("ADD");
    const QString address = S("add-") + tag + S("@club.test");
    // The answer keeps the preset password, so the generated one is the password the user gets.
    asker.answers.push_back([&](UserEntry e) { return withName(e, shortName, S("John"), S("Smith"), address); });
    presenter.answer(ui::mrOk);
    ASSERT_EQ(service->AddUser(), shortName);
    EXPECT_EQ(asker.captions, QStringList{"Add user"});
    // The preset is 8 characters long; the mailed password matched below has 8 hex digits and must
    // equal it.
    EXPECT_EQ(asker.initials[0].password.size(), 8) << "alerts can be sent: a generated password is preset";
    EXPECT_EQ(boxTexts(), QStringList{"Confirm add new user?"});

    const auto stored = sysdbaService().displayUser(login(S("ADD")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->middleName, address);
    EXPECT_EQ(stored->firstName, "John");
    EXPECT_TRUE(service->captions().contains(shortName + S(" : Smith, John")));
    EXPECT_EQ(heldRoles(login(S("ADD"))), QStringList{"ENQUIRER"});

    // The message addressed to the new user is read back from the peer and its body is searched
    // for the password.
    const auto mail = test::parseMime(test::receivedMessage(address.toLatin1()));
    const QRegularExpressionMatch m =
        QRegularExpression(S("temporary password for this username is <b>([0-9a-f]{8})</b>"))
            .match(QString::fromLatin1(mail.body));
    ASSERT_TRUE(m.hasMatch()) << mail.body.constData();
    EXPECT_EQ(m.captured(1), asker.initials[0].password);
    EXPECT_TRUE(logsIn(login(S("ADD")), m.captured(1)));

    // Again under the same name: the user is re-entered, the untyped preset
    // does not replace his password, nothing is mailed, ENQUIRER is granted again.
    service->RevokeRole(S("ENQUIRER"), login(S("ADD")));
    // Committing the revocation first means the later ENQUIRER check can only pass if the second
    // add grants the role again.
    service->IB_Transaction1.commit();
    asker.answers.push_back([&](UserEntry e) { return withName(e, shortName, S("Johnny"), S("Smith"), address); });
    presenter.answer(ui::mrOk);
    ASSERT_EQ(service->AddUser(), shortName);
    EXPECT_EQ(boxTexts().last(), "Confirm modify existing user?");
    EXPECT_TRUE(logsIn(login(S("ADD")), m.captured(1)));
    EXPECT_EQ(sysdbaService().displayUser(login(S("ADD")))->firstName, "Johnny");
    EXPECT_EQ(heldRoles(login(S("ADD"))), QStringList{"ENQUIRER"});
    // An empty result means no message for the re-entered user arrived.
    EXPECT_EQ(test::receivedMessage("Johnny", 1500), QByteArray());
}

TEST_F(UserAdminDbTest, AddWithoutAlertsShowsTheGeneratedPasswordOnce)
{
    asker.answers.push_back([&](UserEntry e) { return withName(e, tag + S("NOMAIL"), {}, {}, {}); });
    presenter.answer(ui::mrOk);
    // Two OKs are queued: one for the add confirmation and one for the box that shows the
    // password.
    presenter.answer(ui::mrOk);
    ASSERT_TRUE(service->AddUser());
    EXPECT_TRUE(asker.initials[0].password.isEmpty()) << "no alert: nothing preset";
    ASSERT_EQ(presenter.shown.size(), 2u);
    const QString shown = presenter.shown[1].lines.value(1);
    ASSERT_TRUE(shown.startsWith("The new password is: ")) << boxTexts().join(" | ").toStdString();
    // mid(21) skips "The new password is: ", which is 21 characters long, leaving only the
    // password.
    EXPECT_TRUE(logsIn(login(S("NOMAIL")), shown.mid(21)));
}

TEST_F(UserAdminDbTest, AddRefusesBadInputAndLeavesNothingHalfDone)
{
    // Too long for 31 characters with the prefix: refused before the server is asked.
    asker.answers.push_back([&](UserEntry e) { return withName(e, tag + QString(30, QLatin1Char('X')), {}, {}, {}); });
    // With tag T4321 the login would be 3 + 5 + 30 = 38 characters.
    EXPECT_THROW(service->AddUser(), UserAdminError);
    // Closing the confirmation: nothing written.
    asker.answers.push_back([&](UserEntry e) {
        e = withName(e, tag + S("CLOSED"), {}, {}, {});
        e.password = S("pw123456");
        return e;
    });
    // No presenter answer is queued, so the confirmation is not accepted and AddUser returns a
    // false result.
    EXPECT_FALSE(service->AddUser());
    EXPECT_FALSE(sysdbaService().displayUser(login(S("CLOSED"))));
    // Without the minimum role in the database the new user is taken back.
    db->exec(S("DROP ROLE ENQUIRER"));
    asker.answers.push_back([&](UserEntry e) {
        e = withName(e, tag + S("NOROLE"), {}, {}, {});
        e.password = S("pw123456");
        return e;
    });
    presenter.answer(ui::mrOk);
    try {
        service->AddUser();
        FAIL() << "the grant cannot succeed";
    } catch (const UserAdminError &e) {
        EXPECT_TRUE(e.message().startsWith("User admininstration error! ")) << e.message().toStdString();
    }
    // The failed grant must not leave the new server user behind.
    EXPECT_FALSE(sysdbaService().displayUser(login(S("NOROLE"))));
}

// The login is the prefix and the name, as typed: the server's user
// management keeps quotes and accented letters, but cuts a name at a blank,
// cannot give a role to a name outside ISO 8859-1 and holds 31 bytes.
TEST_F(UserAdminDbTest, AddTakesTheNameAsTypedOrRefusesItBeforeAnythingIsMade)
{
    // The tag is padded with X to the given length. With tag T4321, padded(28) is T4321 plus 23 X,
    // and with the 3-character prefix the login is 31 characters; padded(29) gives 32.
    const auto padded = [&](int length) { return tag + QString(length - tag.size(), QLatin1Char('X')); };
    // For the last case, 14 É plus tag T4321 and prefix is only 22 characters. But each É takes
    // two bytes in UTF-8, so the login is 36 bytes, over 31, and the refusal wording is the same
    // as for 29 characters.
    const struct
    {
        const char *what;
        QString name;
        const char *refusal; // nullptr: added
    } cases[] = {
        {"a single quote", tag + S("O'BRIEN"), nullptr},
        {"a double quote", tag + S("O\"BRIEN"), nullptr},
        {"an accented letter", tag + S("JOSÉ"), nullptr},
        {"28 characters", padded(28), nullptr},
        {"a blank inside", tag + S("MARY JANE"), "User name can't contain spaces!"},
        {"a letter outside ISO 8859-1", tag + S("ŁUKASZ"), "only Western European (ISO 8859-1)"},
        {"29 characters", padded(29), "can't be longer than 28 characters"},
        {"accented letters over 31 bytes", tag + QString(14, QChar(0xC9)), "can't be longer than 28 characters"},
    };
    // These are the logins accepted so far. Their grants stay in the database after the server
    // user is deleted, and they are the only grantees allowed under the prefix.
    QStringList added;
    for (const auto &c : cases) {
        // The presenter is reset per case, so the empty-shown check only sees this case's boxes;
        // one OK is queued for the confirmation.
        presenter.shown.clear();
        presenter.answers.clear();
        presenter.answer(ui::mrOk);
        asker.answers.push_back([&](UserEntry e) {
            e = withName(e, c.name, S("Mary"), S("Jane"), {});
            e.password = S("pw123456");
            return e;
        });
        const QString typedLogin = prefix + c.name;
        if (!c.refusal) {
            // AddUser returns the name without the prefix, exactly as typed, quotes and accents
            // included.
            ASSERT_EQ(service->AddUser(), c.name) << c.what;
            const auto stored = sysdbaService().displayUser(typedLogin);
            ASSERT_TRUE(stored) << c.what;
            EXPECT_EQ(stored->userName, typedLogin) << c.what;
            EXPECT_EQ(heldRoles(typedLogin), QStringList{"ENQUIRER"}) << c.what;
            EXPECT_TRUE(logsIn(typedLogin, S("pw123456"))) << c.what;
            EXPECT_GE(service->indexStartingWith(c.name + S(" : Jane, Mary")), 0) << c.what;
            // Each accepted user is deleted at once, so a later refused case finds no server user
            // under the prefix and tag.
            sysdbaService().deleteUser(typedLogin);
            added << typedLogin;
            continue;
        }
        try {
            service->AddUser();
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UserAdminError &e) {
            EXPECT_TRUE(e.message().startsWith(S("User admininstration error! "))) << c.what;
            EXPECT_TRUE(e.message().contains(S(c.refusal))) << c.what << ": " << e.message().toStdString();
        }
        // A refusal comes before the confirmation box, so nothing was asked and nothing reached
        // the server.
        EXPECT_TRUE(presenter.shown.empty()) << c.what << ": refused before the server is asked";
        QStringList made;
        for (const auto &u : sysdbaService().displayUsers())
            if (u.userName.startsWith(prefix + tag))
                made << u.userName;
        EXPECT_TRUE(made.isEmpty()) << c.what << ": " << made.join(S(", ")).toStdString();
        // The added names keep their grants; nothing else was granted.
        data::Transaction t(db->connection());
        // TRIM strips the padding of the system column, so grantee names compare equal to the
        // logins in added.
        data::Statement q(t, S("SELECT TRIM(RDB$USER) GRANTEE FROM RDB$USER_PRIVILEGES "
                               "WHERE RDB$USER STARTING WITH :P"));
        q.setParam(S("P"), prefix + tag);
        for (q.open(); !q.eof(); q.next()) {
            const QString grantee = q.row().text(S("GRANTEE"));
            EXPECT_TRUE(added.contains(grantee)) << c.what << ": " << grantee.toStdString();
        }
        q.close();
        t.commit();
    }
}

TEST_F(UserAdminDbTest, EditKeepsOrReplacesThePassword)
{
    makeUser(S("ED"), S("start123"), S("ed@club.test"));
    // Filling the list first matters: the user is deleted later without a refresh, and the edit
    // must then fail with a clear error.
    service->GetUsersList();
    asker.answers.push_back([](UserEntry e) {
        e.lastName = S("Edited");
        return e;
    });
    ASSERT_TRUE(service->EditUserDetails(login(S("ED"))));
    EXPECT_EQ(asker.captions.last(), "Modify user");
    // The edit dialog is opened with existing set, unlike the add dialog.
    EXPECT_TRUE(asker.locked.back());
    EXPECT_EQ(asker.initials.back().userName, tag + S("ED"));
    EXPECT_EQ(asker.initials.back().email, "ed@club.test");
    // An answer that leaves the password unchanged keeps the old one.
    EXPECT_TRUE(logsIn(login(S("ED")), S("start123")));
    EXPECT_EQ(sysdbaService().displayUser(login(S("ED")))->lastName, "Edited");

    asker.answers.push_back([](UserEntry e) {
        e.password = S("twelvechars1");
        return e;
    });
    ASSERT_TRUE(service->EditUserDetails(login(S("ED"))));
    EXPECT_TRUE(logsIn(login(S("ED")), S("twelvechars1")));
    // All twelve characters were set; a check with only the first eight must fail.
    EXPECT_FALSE(logsIn(login(S("ED")), S("twelvech")));

    // Gone since the list was filled: a clear error.
    sysdbaService().deleteUser(login(S("ED")));
    EXPECT_THROW(service->EditUserDetails(login(S("ED"))), UserAdminError);
}

TEST_F(UserAdminDbTest, DeleteTickedUsersAskingForEach)
{
    makeUser(S("DA"));
    makeUser(S("DB"));
    service->GetUsersList();
    // The three answers are OK to the multiple-selection box, Cancel for DA and Yes for DB, so
    // only DB is deleted.
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrCancel);
    presenter.answer(ui::mrYes);
    service->DeleteUsers({login(S("DA")), login(S("DB"))}, {});
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[0].caption, "Multiple Operation");
    EXPECT_EQ(presenter.shown[0].lines, (QStringList{"There are multiple records selected.", "Delete multiple users?"}));
    EXPECT_EQ(presenter.shown[1].text(), "Confirm delete User: " + login(S("DA")) + "... continue?");
    EXPECT_EQ(presenter.shown[2].text(), "Confirm delete User: " + login(S("DB")) + "... continue?");
    EXPECT_TRUE(sysdbaService().displayUser(login(S("DA"))));
    EXPECT_FALSE(sysdbaService().displayUser(login(S("DB"))));
    // A deleted user is also dropped from the service's list.
    EXPECT_EQ(service->indexStartingWith(tag + S("DB")), -1);
}

TEST_F(UserAdminDbTest, ResetMailsEightHexDigitsThatLogIn)
{
    TIVRA_REQUIRE_MAIL();
    useMailPeer();
    const QString address = S("reset-") + tag + S("@club.test");
    makeUser(S("RS"), S("start123"), address);
    service->GetUsersList();
    service->ResetPasswords({}, login(S("RS")));
    // With mail configured, a reset shows no box; the only channel is the mail checked next.
    EXPECT_TRUE(presenter.shown.empty()) << boxTexts().join(" | ").toStdString();
    const auto mail = test::parseMime(test::receivedMessage(address.toLatin1()));
    const QRegularExpressionMatch m = QRegularExpression(S("Your password has been reset to <b>([0-9a-f]{8})</b>"))
                                          .match(QString::fromLatin1(mail.body));
    ASSERT_TRUE(m.hasMatch()) << mail.body.constData();
    EXPECT_TRUE(logsIn(login(S("RS")), m.captured(1)));
    // After the reset the old password no longer works.
    EXPECT_FALSE(logsIn(login(S("RS")), S("start123")));
}

TEST_F(UserAdminDbTest, RolesGrantRevokeAndPurge)
{
    makeUser(S("RA"));
    makeUser(S("RB"));
    service->GetUsersList();
    const QString a = login(S("RA"));
    const QString b = login(S("RB"));
    service->GrantThisRole(S("ENQUIRER"), a);
    service->GrantThisRole(S("OPERATOR"), a);
    // The second OPERATOR grant must not add a row; privilegeRows checks this below.
    service->GrantThisRole(S("OPERATOR"), a);
    EXPECT_EQ(heldRoles(a), (QStringList{"ENQUIRER", "OPERATOR"}));
    EXPECT_EQ(privilegeRows(a, S("OPERATOR")), 1) << "a repeated grant runs once";
    QStringList all;
    for (const RoleRow &r : service->roles(a))
        all << r.role;
    EXPECT_TRUE(all.contains("MANAGER"));
    // service->roles lists every role in the database, held or not, in sorted order.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

    // Revoking ENQUIRER on its own is refused with a "Minimum Role required" box, and both roles
    // stay held.
    service->RevokeThisRole(S("ENQUIRER"), a);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Minimum Role required");
    EXPECT_EQ(heldRoles(a), (QStringList{"ENQUIRER", "OPERATOR"}));
    // RevokeAllRoles, unlike RevokeThisRole, removes ENQUIRER too.
    service->RevokeAllRoles(a);
    EXPECT_TRUE(heldRoles(a).isEmpty());

    // A role named with a blank and a quote is created, granted and revoked exactly.
    const QString odd = S("CLUB \"X\"");
    service->GrantThisRole(odd, a);
    EXPECT_EQ(privilegeRows(a, odd), 1);
    service->RevokeThisRole(odd, a);
    EXPECT_EQ(privilegeRows(a, odd), 0);

    // The purge: Cancel changes nothing; after a deletion the deleted user's grants go.
    service->GrantThisRole(S("OPERATOR"), a);
    service->GrantThisRole(S("OPERATOR"), b);
    service->GrantThisRole(S("MANAGER"), b);
    // Deleting b on the server and refreshing the list makes b's grants the unused ones the purge
    // looks for.
    sysdbaService().deleteUser(b);
    service->GetUsersList();
    presenter.shown.clear();
    presenter.answer(ui::mrCancel);
    // Cancel at the first box returns an empty result and revokes nothing.
    EXPECT_FALSE(service->PurgeUnusedRoles());
    EXPECT_EQ(privilegeRows(b, S("MANAGER")), 1);
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    const auto purged = service->PurgeUnusedRoles();
    ASSERT_TRUE(purged);
    // The count includes at least b's OPERATOR and MANAGER grants.
    EXPECT_GE(*purged, 2);
    EXPECT_EQ(privilegeRows(b, S("MANAGER")), 0);
    EXPECT_EQ(privilegeRows(b, S("OPERATOR")), 0);
    EXPECT_EQ(privilegeRows(a, S("OPERATOR")), 1) << "a listed user keeps his grants";
    EXPECT_EQ(presenter.shown.back().caption, "Grants Purged");
    // The last box reports the same count the call returned.
    EXPECT_EQ(presenter.shown.back().lines.value(1), QString::number(*purged) + " unused grants purged from:");
}

TEST_F(UserAdminDbTest, PurgeRevokesAnotherAdministratorsGrant)
{
    makeUser(S("ADM"), S("admin123"));
    makeUser(S("GONE"));
    // ADM gets the server admin role and RDB$ADMIN in the database, so the OPERATOR grant below is
    // made with ADM, not SYSDBA, as grantor.
    db->exec(S("ALTER USER \"") + login(S("ADM")) + S("\" GRANT ADMIN ROLE"));
    db->exec(S("GRANT RDB$ADMIN TO \"") + login(S("ADM")) + S("\""));
    {
        // The second administrator grants a role himself.
        data::Connection c;
        db->configure(c);
        c.setUserName(login(S("ADM")));
        c.setPassword(S("admin123"));
        c.setRole(S("RDB$ADMIN"));
        c.connect();
        data::Transaction t(c);
        data::Statement(t, S("GRANT OPERATOR TO \"") + login(S("GONE")) + S("\"")).execute();
        t.commit();
        c.disconnect();
    }
    sysdbaService().deleteUser(login(S("GONE")));
    service->GetUsersList();
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    // The purge runs through the SYSDBA service and must still revoke a grant made by another
    // grantor.
    ASSERT_TRUE(service->PurgeUnusedRoles());
    EXPECT_EQ(privilegeRows(login(S("GONE")), S("OPERATOR")), 0);
}

TEST_F(UserAdminDbTest, AnAdministratorWithoutSecurityRightsPurgesNothing)
{
    makeUser(S("DBA"), S("dba12345"));
    makeUser(S("GONE"));
    // DBA has RDB$ADMIN only in the database, without the server admin role the previous test
    // adds, so it cannot list server users.
    db->exec(S("GRANT RDB$ADMIN TO \"") + login(S("DBA")) + S("\""));
    db->exec(S("GRANT OPERATOR TO \"") + login(S("GONE")) + S("\""));
    // This service shares host, asker and statement with the fixture's service but logs in as DBA
    // with the RDB$ADMIN role.
    UserAdminService limited(*host, asker, *userUpdate);
    limited.open({db->path(), test::serverHost(), login(S("DBA")), S("dba12345"), S("RDB$ADMIN")});
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    EXPECT_FALSE(limited.PurgeUnusedRoles());
    EXPECT_EQ(privilegeRows(login(S("GONE")), S("OPERATOR")), 1);
    // Instead of purging, the service shows a box captioned "Purge unused Grants" and returns an
    // empty result, and GONE keeps its grant.
    EXPECT_EQ(presenter.shown.back().caption, "Purge unused Grants");
    limited.close();
}

TEST_F(UserAdminDbTest, ReportRowsFilterOnTheRoleAndSortByLastName)
{
    makeUser(S("RPB"));  // last name "RPB"
    makeUser(S("RPA"));
    service->GrantThisRole(S("OPERATOR"), login(S("RPB")));
    // With true, only holders of the given role are returned; dispUserName is the login without
    // the 0P0 prefix.
    const auto filtered = service->reportRows(true, S("OPERATOR"));
    ASSERT_EQ(filtered.size(), 1);
    EXPECT_EQ(filtered[0].userName, login(S("RPB")));
    EXPECT_EQ(filtered[0].dispUserName, tag + S("RPB"));
    EXPECT_TRUE(service->reportRows(true, S("MANAGER")).isEmpty()) << "a role nobody holds";
    QStringList ours;
    for (const ReportUserRow &r : service->reportRows(false, {}))
        if (r.userName.startsWith(prefix + tag))
            ours << r.lastName;
    // Unfiltered rows are sorted by last name, so RPA comes before RPB although RPB was made
    // first.
    EXPECT_EQ(ours, (QStringList{"RPA", "RPB"}));
}
