// The "User List" window offscreen on the test server: what it shows for
// the selected user, the role grid, and what closing it does.
#include "admin/users/TUserList2.h"
#include "admin/users/UserAdminService.h"
#include "app/users/MainAdminHost.h"
#include "data/fb/FbError.h"
#include "reports/LaunchReport.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"
#include "ui/TvexoGrid.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QDir>
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tivra;
using namespace tivra::admin;

namespace {

// Short helper for building QStrings from UTF-8 literals.
QString S(const char *text) { return QString::fromUtf8(text); }

class NoDialog : public UserEntryAsker
{
public:
    // Declines every prompt by returning nullopt, so any user-entry dialog the service raises is
    // cancelled and cannot block the offscreen run.
    std::optional<UserEntry> askUser(const QString &, const UserEntry &, bool) override { return std::nullopt; }
};

// Keeps the text of what would have been previewed.
class CapturingViewer : public reports::ReportViewer
{
public:
    // Registers itself as the report viewer for its whole lifetime and unregisters in the
    // destructor, so previews land here and never in a window.
    CapturingViewer() { reports::setReportViewer(this); }
    ~CapturingViewer() override { reports::setReportViewer(nullptr); }
    // Each preview appends the texts of all its pages as one list, and the settings at the same
    // index, so shown[i] and previewed[i] belong to the same report.
    void show(reports::RenderedReport report, const reports::PreviewSettings &settings, QWidget *) override
    {
        QStringList lines;
        for (const reports::RenderedPage &p : report.pages)
            lines << p.texts();
        shown.push_back(lines);
        previewed.push_back(settings);
    }
    std::vector<QStringList> shown;
    std::vector<reports::PreviewSettings> previewed;
};

data::SecurityService &sysdba()
{
    // One static service is shared by all tests; its connection settings are set again on every
    // call, so they always follow the current environment.
    static data::SecurityService svc;
    svc.setServerName(test::serverHost());
    svc.setUserName(S("SYSDBA"));
    svc.setPassword(test::sysdbaPassword());
    return svc;
}

class UserListWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TIVRA_REQUIRE_SERVER();
        // The window keeps its position in the settings file: a private one.
        settings::setSettingsFilePath(markers.filePath(S("TivraManager.ini")));
        // A per-process tag keeps login names apart between runs: pid 4321 gives "T4321W" and
        // users "0P0T4321WA" and "0P0T4321WB", and dropUsers removes only these.
        tag = QStringLiteral("T%1W").arg(QCoreApplication::applicationPid());
        dropUsers();
        for (const auto &[suffix, first, last] :
             {std::tuple{"A", "John", "Smith"}, std::tuple{"B", " ", " "}}) {
            data::SecurityUserChange c;
            c.userName = S("0P0") + tag + S(suffix);
            c.password = S("pw123456");
            c.firstName = S(first);
            c.lastName = S(last);
            c.middleName = S("w-") + S(suffix) + S("@club.test");
            sysdba().addUser(c);
        }
        db = std::make_unique<test::ServerTestDatabase>();
        db->exec(S("CREATE ROLE ENQUIRER"));
        db->exec(S("CREATE ROLE OPERATOR"));
        // Only A has an audit row, giving "Last Update: 05.03.18 09:07"; B has none and shows
        // "Never updated".
        db->exec(S("CREATE TABLE USERAUDIT (USER_NAME VARCHAR(128), RCDCREATE TIMESTAMP)"));
        db->exec(S("INSERT INTO USERAUDIT VALUES ('0P0") + tag + S("A', '2018-03-05 09:07:00')"));
        // Only A holds OPERATOR; ENQUIRER is held by nobody, and the role report test relies on
        // both.
        db->exec(S("GRANT OPERATOR TO \"0P0") + tag + S("A\""));
        // The service gets a statement on its own transaction for user updates; this is why
        // TearDown releases them after the service and before the database.
        userManagement = std::make_unique<data::Transaction>(db->connection());
        userUpdate = std::make_unique<data::Statement>(*userManagement);
        host.setMarkerFolder(markers.path());
        service = std::make_unique<UserAdminService>(host, asker, *userUpdate);
        window = std::make_unique<TUserList2>(*service);
    }
    void TearDown() override
    {
        // Members are released in the reverse order of building, window first and database last,
        // because each one is built from the one released after it.
        window.reset();
        service.reset();
        userUpdate.reset();
        userManagement.reset();
        db.reset();
        // Clears the settings path so nothing later writes into the removed temporary folder.
        settings::setSettingsFilePath(QString());
        // With no server configured the users were never added, so no connection is attempted.
        if (!test::serverHost().isEmpty())
            dropUsers();
    }
    void dropUsers()
    {
        try {
            // Errors from the security service are swallowed, so clean-up never fails a test.
            for (const auto &u : sysdba().displayUsers())
                if (u.userName.startsWith(S("0P0") + tag))
                    sysdba().deleteUser(u.userName);
        } catch (const data::FbError &) {
        }
    }
    // Gives the first top-level row whose first column equals the caption exactly, or -1.
    int rowOf(const QString &caption) const
    {
        for (int i = 0; i < window->UserList1->topLevelItemCount(); ++i)
            if (window->UserList1->topLevelItem(i)->text(0) == caption)
                return i;
        return -1;
    }

    QString tag;
    QTemporaryDir markers;
    std::unique_ptr<test::ServerTestDatabase> db;
    std::unique_ptr<data::Transaction> userManagement;
    std::unique_ptr<data::Statement> userUpdate;
    // The host is given default alert settings.
    app::MainAdminHost host{[] { return app::AlertSettings{}; }};
    NoDialog asker;
    test::ScriptedPresenter presenter;
    std::unique_ptr<UserAdminService> service;
    std::unique_ptr<TUserList2> window;
};

} // namespace

TEST_F(UserListWindowTest, ShowsTheSelectedUserAndHisRoles)
{
    window->setWindowTitle(S("User List"));
    // Database path, server, user and password, with the last field left empty.
    window->openWith({db->path(), test::serverHost(), S("SYSDBA"), test::sysdbaPassword(), {}});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->UserList1->headerItem()->text(0), "Users");
    EXPECT_EQ(window->UserList1->headerItem()->text(1), "Grp");
    // A caption is the login without "0P0", then " : ", then "Last, First", or the e-mail when the
    // names are blank.
    const int a = rowOf(tag + S("A : Smith, John"));
    const int b = rowOf(tag + S("B : w-B@club.test"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(window->UserList1->topLevelItem(a)->text(1), "0");
    EXPECT_NE(window->selectedLogin(), QString()) << "the first item is selected on opening";
    QApplication::processEvents();
    // Events are processed first so the column widths are laid out before they are compared with
    // the content hint.
    EXPECT_GE(window->UserList1->columnWidth(0),
              static_cast<const QAbstractItemView *>(window->UserList1)->sizeHintForColumn(0))
        << "the entries show whole";

    window->selectIndex(a);
    EXPECT_EQ(window->StaticText2->text(), tag + S("A"));
    EXPECT_EQ(window->StaticText3->text(), "John Smith");
    EXPECT_EQ(window->StaticText4->text(), "w-A@club.test");
    EXPECT_EQ(window->StaticText5->text(), "Last Update: 05.03.18 09:07");
    // With a database the role grid shows and Panel4 is hidden; the next test opens without one
    // and sees the reverse.
    EXPECT_FALSE(window->vexoGrid1->isHidden());
    EXPECT_TRUE(window->Panel4->isHidden());
    // When the environment variable names a folder, a picture of the window is saved there.
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        window->grab().save(QDir(dir).filePath(QStringLiteral("user-list.png")));
    QAbstractItemModel *roles = window->vexoGrid1->model();
    QStringList shown;
    for (int r = 0; r < roles->rowCount(); ++r)
        shown << roles->index(r, 0).data().toString() + S("=") + roles->index(r, 1).data().toString();
    EXPECT_TRUE(shown.contains("OPERATOR=Y")) << shown.join(' ').toStdString();
    EXPECT_TRUE(shown.contains("ENQUIRER=N")) << shown.join(' ').toStdString();

    window->selectIndex(b);
    EXPECT_EQ(window->StaticText5->text(), "Never updated");

    // Closing must write the position to the private ini file, hide the window, disconnect the
    // database and stop the security service.
    window->close();
    EXPECT_TRUE(QFile::exists(markers.filePath(S("TivraManager.ini")))) << "its position is kept";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(service->IB_Connection1.isConnected());
    EXPECT_FALSE(service->IBOSecurityService1.isActive());
}

TEST_F(UserListWindowTest, WithoutADatabaseThePanelShows)
{
    window->openWith({{}, test::serverHost(), S("SYSDBA"), test::sysdbaPassword(), {}});
    // If A's row is missing, std::max falls back to row 0 so the panel check still runs.
    window->selectIndex(std::max(0, rowOf(tag + S("A : Smith, John"))));
    EXPECT_TRUE(window->vexoGrid1->isHidden());
    EXPECT_FALSE(window->Panel4->isHidden());
    EXPECT_EQ(window->Panel4->text(), "No related database.");
    window->close();
}

TEST_F(UserListWindowTest, ReportsThisRoleAndAll)
{
    // Built first, so it is registered before any report is triggered.
    CapturingViewer viewer;
    // Last names differing only in case sort together, then by login name.
    for (const auto &[suffix, first, last] : {std::tuple{"D", "Jim", "smith"}, std::tuple{"C", "Ann", "adams"}}) {
        data::SecurityUserChange c;
        c.userName = S("0P0") + tag + S(suffix);
        c.password = S("pw123456");
        c.firstName = S(first);
        c.lastName = S(last);
        sysdba().addUser(c);
    }
    window->openWith({db->path(), test::serverHost(), S("SYSDBA"), test::sysdbaPassword(), {}});
    window->selectIndex(rowOf(tag + S("A : Smith, John")));
    ASSERT_TRUE(window->PrintthisRole1->isEnabled());
    ASSERT_TRUE(window->BitBtn1->isEnabled());
    const auto indexOf = [](const QStringList &lines, const QString &text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    };

    // Nobody holds ENQUIRER: the filter line and no user.
    QAbstractItemModel *roles = window->vexoGrid1->model();
    for (int r = 0; r < roles->rowCount(); ++r)
        if (roles->index(r, 0).data().toString() == "ENQUIRER")
            window->vexoGrid1->setCurrentIndex(roles->index(r, 0));
    ASSERT_EQ(window->currentRole(), "ENQUIRER");
    window->PrintthisRole1->trigger();
    ASSERT_EQ(viewer.shown.size(), 1u);
    const QStringList none = viewer.shown.back();
    EXPECT_GE(indexOf(none, S("Filtered on Role: ENQUIRER")), 0) << none.join('|').toStdString();
    EXPECT_LT(indexOf(none, tag), 0) << none.join('|').toStdString();

    // OPERATOR: only the user holding it, with his role line.
    for (int r = 0; r < roles->rowCount(); ++r)
        if (roles->index(r, 0).data().toString() == "OPERATOR")
            window->vexoGrid1->setCurrentIndex(roles->index(r, 0));
    window->PrintthisRole1->trigger();
    ASSERT_EQ(viewer.shown.size(), 2u);
    const QStringList held = viewer.shown.back();
    EXPECT_GE(indexOf(held, S("Filtered on Role: OPERATOR")), 0) << held.join('|').toStdString();
    const int a = indexOf(held, tag + S("A"));
    ASSERT_GE(a, 0) << held.join('|').toStdString();
    EXPECT_LT(indexOf(held, tag + S("B")), 0);
    // Searched from A's own line onward, so a result above 0 means OPERATOR appears below him.
    EXPECT_GT(indexOf(held.mid(a), S("OPERATOR")), 0) << "his role under him";

    // All users, no filter line, by last name (a blank one first) then login name.
    window->BitBtn1->click();
    ASSERT_EQ(viewer.shown.size(), 3u);
    const QStringList all = viewer.shown.back();
    EXPECT_LT(indexOf(all, S("Filtered on Role")), 0) << all.join('|').toStdString();
    std::vector<int> order;
    // Expected order: B (blank last name), C (adams), A (Smith), D (smith); a missing user would
    // give -1 and break the sorted order.
    for (const char *suffix : {"B", "C", "A", "D"})
        order.push_back(indexOf(all, tag + S(suffix)));
    EXPECT_GE(order.front(), 0) << all.join('|').toStdString();
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << all.join('|').toStdString();
    EXPECT_GE(indexOf(all, S("w-A@club.test")), 0);
    // A saved copy is titled after the report; the file name proposed is
    // still the last report's.
    for (const reports::PreviewSettings &previewed : viewer.previewed) {
        EXPECT_EQ(previewed.documentTitle, S("System Users and DB Roles"));
        EXPECT_EQ(previewed.reportName, settings::ReportName);
    }
    // The scripted presenter recorded no message box during any of the reports.
    EXPECT_EQ(presenter.shown.size(), 0u) << "no box on the way";
    window->close();
}
