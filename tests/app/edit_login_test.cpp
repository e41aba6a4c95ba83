// "Edit Login" of the main window on the test server: the user dialog as a
// prefixed user and as SYSDBA, the whole new password in force, and the
// refusal of a second change in the same run.
#include "admin/users/UserEntryRules.h"
#include "app/ProgramEnvironment.h"
#include "app/main/TMain.h"
#include "app/users/EditLoginBinding.h"
#include "data/fb/FbError.h"
#include "data/fb/SecurityService.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
namespace st = tivra::settings;

namespace {

// Builds QStrings from UTF-8 literals.
QString S(const char *text) { return QString::fromUtf8(text); }

// What the dialog showed on one opening.
struct Seen
{
    QString caption, userName, firstName, lastName, email;
    // True only when the login box is both disabled and read-only.
    bool userNameLocked = false;
};

// Each test gets a settings file in its own temporary folder, a schema-upgraded server database
// reset by RESETDATABASE, and a fresh prefixed security user granted OPERATOR.
class EditLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        // The settings globals are reset because the tests read OwnPasswordChanged and the user
        // names afterwards to see what the dialog stored.
        st::setSettingsFilePath(m_dir.filePath(S("TivraManager.ini")));
        st::ServerSettingsOK = true;
        st::Embedded = false;
        st::OwnPasswordChanged = false;
        st::EurekaReports = false;
        st::EmailAlerts = false;
        st::UserFirstName.clear();
        st::UserLastName.clear();

        db = std::make_unique<test::ServerTestDatabase>();
        data::applySchema(db->connection(), data::UpgradeStepCount);
        db->exec(S("EXECUTE PROCEDURE RESETDATABASE(1)"));

        // The process id keeps concurrent runs on one server apart. With pid 4242, user is
        // 0P0EDIT4242 and the dialog is expected to show EDIT4242.
        shortName = S("EDIT") + QString::number(QCoreApplication::applicationPid());
        user = S("0P0") + shortName;
        // The first 12 characters of a UUID in Id128 form, which has no braces or dashes.
        password = QUuid::createUuid().toString(QUuid::Id128).left(12);
        security.setProtocol(data::ServiceProtocol::TcpIp);
        security.setServerName(test::serverHost());
        security.setUserName(S("SYSDBA"));
        security.setPassword(test::sysdbaPassword());
        // A user left from an earlier run with the same name is removed first, so addUser does not
        // meet a duplicate.
        if (security.displayUser(user))
            security.deleteUser(user);
        data::SecurityUserChange add;
        add.userName = user;
        add.password = password;
        add.firstName = S("Jane");
        // The e-mail goes in middleName; the dialog shows it in Edit6.
        add.middleName = S("jane@club.example");
        add.lastName = S("Doe");
        security.addUser(add);
        security.deactivate();
        // The grant lets openAs connect with the OPERATOR role.
        db->exec(QString(S("GRANT OPERATOR TO \"%1\"")).arg(user));
    }
    void TearDown() override
    {
        window.reset();
        store.reset();
        st::setSettingsFilePath(QString());
        // When SetUp stopped before db was made, nothing was created on the server. Deletion
        // errors are swallowed so that teardown still finishes.
        if (!db)
            return;
        try {
            security.deleteUser(user);
        } catch (...) {
        }
        security.deactivate();
    }

    // The main window over a data store logged in as login / pw.
    void openAs(const QString &login, const QString &pw, const QString &role)
    {
        store = std::make_unique<data::TdmLocalStore>(env);
        db->configure(store->IB_Connection1);
        store->IB_Connection1.setUserName(login);
        store->IB_Connection1.setPassword(pw);
        store->IB_Connection1.setRole(role);
        store->ConnectMain();
        window = std::make_unique<app::TMain>(nullptr, &presenter);
        // This replaces running the dialog. It records what the form shows and types the test's
        // password into both password boxes and the first name when they are set, then returns
        // Accepted or Rejected according to confirm.
        app::installEditLogin(*window, *store, [this](admin::TIBUserForm &f) {
            Seen s;
            s.caption = f.windowTitle();
            s.userName = f.Edit1->text();
            s.userNameLocked = !f.Edit1->isEnabled() && f.Edit1->isReadOnly();
            s.firstName = f.Edit4->text();
            s.lastName = f.Edit5->text();
            s.email = f.Edit6->text();
            seen.push_back(s);
            // A null string means "leave as shown"; an empty one would clear the boxes.
            if (!typedPassword.isNull()) {
                f.Edit2->setText(typedPassword);
                f.Edit3->setText(typedPassword);
            }
            if (!typedFirstName.isNull())
                f.Edit4->setText(typedFirstName);
            return confirm ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    void editLogin()
    {
        QAction *action = window->commands().action(S("acnEditLogin"));
        // An ASSERT failure here returns only from this helper, and the failure is still recorded
        // for the test.
        ASSERT_TRUE(action && action->isEnabled());
        window->commands().trigger(S("acnEditLogin"));
    }
    // A separate connection tries the login. A refused login raises FbError and gives false; any
    // other exception propagates.
    bool canLogIn(const QString &login, const QString &pw)
    {
        auto c = db->newConnection();
        c->setUserName(login);
        c->setPassword(pw);
        try {
            c->connect();
        } catch (const data::FbError &) {
            return false;
        }
        c->disconnect();
        return true;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::ServerTestDatabase> db;
    data::SecurityService security;
    QString shortName, user, password;
    test::ScriptedPresenter presenter;
    app::ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    std::unique_ptr<app::TMain> window;

    std::vector<Seen> seen;
    QString typedPassword, typedFirstName; // null: left as shown
    bool confirm = true;
};

} // namespace

TEST_F(EditLoginTest, PrefixedUserChangesHisWholePasswordOnce)
{
    openAs(user, password, S("OPERATOR"));
    typedPassword = S("Tee1Block2Go"); // 12 characters
    typedFirstName = S("Janet");
    editLogin();

    ASSERT_EQ(seen.size(), 1u);
    // The caption reads "Edit My logon details"; the login is shown without its 0P0 prefix and
    // locked against editing.
    EXPECT_EQ(seen[0].caption, "Edit My logon details");
    EXPECT_EQ(seen[0].userName, shortName) << "shown without the login prefix";
    EXPECT_TRUE(seen[0].userNameLocked);
    EXPECT_EQ(seen[0].firstName, "Jane");
    EXPECT_EQ(seen[0].email, "jane@club.example");
    EXPECT_EQ(seen[0].lastName, "Doe");

    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Password Changed");
    EXPECT_EQ(presenter.shown[0].type, ui::mtConfirmation);
    EXPECT_TRUE(st::OwnPasswordChanged);
    EXPECT_TRUE(canLogIn(user, S("Tee1Block2Go"))) << "all twelve characters count";
    EXPECT_FALSE(canLogIn(user, S("Tee1Bloc")));
    EXPECT_FALSE(canLogIn(user, password));
    EXPECT_EQ(store->GetUserInfo(user).firstName, "Janet");
    EXPECT_EQ(st::UserFirstName, "Janet");
    EXPECT_EQ(st::UserLastName, "Doe");

    // A second change in the same run is refused without the dialog.
    presenter.shown.clear();
    // OwnPasswordChanged is now true, so the action shows the information box instead of the
    // dialog, and seen stays at one entry.
    editLogin();
    EXPECT_EQ(seen.size(), 1u);
    ASSERT_EQ(presenter.shown.size(), 1u);
    const auto &box = presenter.shown[0];
    EXPECT_EQ(box.caption, "Password Changed");
    EXPECT_EQ(box.type, ui::mtInformation);
    ASSERT_EQ(box.buttons.size(), 1);
    EXPECT_EQ(box.buttons[0].caption, "Ok");
    EXPECT_EQ(box.lines, QStringList({S("You have already changed your password during this session."),
                                      S("You must exit and re-login to change it again.")}));
    EXPECT_TRUE(canLogIn(user, S("Tee1Block2Go")));
}

TEST_F(EditLoginTest, CancelledDialogChangesNothingButTakesTheNames)
{
    openAs(user, password, S("OPERATOR"));
    typedPassword = S("Ignored12345");
    typedFirstName = S("Ignored");
    // The dialog is rejected: no box, the old password still works, and the settings names are
    // those read from the security database, not the typed ones.
    confirm = false;
    editLogin();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(st::OwnPasswordChanged);
    EXPECT_TRUE(canLogIn(user, password));
    EXPECT_EQ(store->GetUserInfo(user).firstName, "Jane");
    EXPECT_EQ(st::UserFirstName, "Jane") << "the names the security database holds";
    EXPECT_EQ(st::UserLastName, "Doe");
}

TEST_F(EditLoginTest, SysdbaKeepsHisNameAndPassword)
{
    // SYSDBA's password is shared by every test: confirm without a new one.
    const data::UserInfo before = [&] {
        data::TdmLocalStore probe(env);
        db->configure(probe.IB_Connection1);
        probe.IB_Connection1.setUserName(S("SYSDBA"));
        probe.IB_Connection1.setPassword(test::sysdbaPassword());
        return probe.GetUserInfo(S("SYSDBA"));
    }();
    openAs(S("SYSDBA"), test::sysdbaPassword(), QString());
    // The password boxes are left empty, so confirming gives "Password not Changed" and
    // OwnPasswordChanged stays false.
    typedPassword = QString();
    editLogin();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].userName, "SYSDBA") << "SYSDBA has no login prefix to drop";
    EXPECT_TRUE(seen[0].userNameLocked);
    EXPECT_EQ(seen[0].firstName, before.firstName);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Password not Changed")
        << (presenter.shown[0].lines.isEmpty() ? QString() : presenter.shown[0].lines.join(S(" / "))).toStdString();
    EXPECT_FALSE(st::OwnPasswordChanged);
    EXPECT_TRUE(canLogIn(S("SYSDBA"), test::sysdbaPassword()));
    // Names as the dialog reads them back (an empty one as a blank).
    EXPECT_EQ(st::UserFirstName, admin::readNameField(before.firstName));
    EXPECT_EQ(st::UserLastName, admin::readNameField(before.lastName));
}

TEST(OwnLogonShownName, DropsThePrefixExceptForSysdba)
{
    // 0P0JSMITH is shown as JSMITH; SYSDBA and sysdba are shown unchanged.
    EXPECT_EQ(app::ownLogonShownName(S("0P0JSMITH")), "JSMITH");
    EXPECT_EQ(app::ownLogonShownName(S("SYSDBA")), "SYSDBA");
    EXPECT_EQ(app::ownLogonShownName(S("sysdba")), "sysdba");
}
