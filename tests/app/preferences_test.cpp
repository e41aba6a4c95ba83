// The preferences dialog on the program's data store and a real club
// database: saving in its order (club row, folders, settings file), Cancel,
// the report titles offered from the settings, the arrows' limits, and the
// connection test that repairs a failed start-up.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/MainStatusBar.h"
#include "app/main/TMain.h"
#include "app/preferences/PreferencesBinding.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "app/links/SqlMonitor.h"
#include "data/schema/SchemaSetup.h"
#include "support/InstalledErrorHandler.h"
#include "support/MailPeers.h"
#include "support/ScriptedPresenter.h"
#include "support/Typing.h"
#include "support/TestEnv.h"
#include "ui/CrashReporter.h"
#include "ui/QtMessagePresenter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;
namespace st = tivra::settings;

namespace {

// Builds each literal from UTF-8 so the quotes, dashes, accented letters and emoji in the title
// cases reach Qt as the characters written, not as bytes of a local code page.
QString S(const char *text) { return QString::fromUtf8(text); }

// Each test gets its own temporary folder for the settings file and the import, export and data
// folders, plus a ClubDatabase and a local store connected and opened on it; dialogs and the main
// window are then built on that store.
class PreferencesTest : public ::testing::Test
{
protected:
    // The settings path is set first so that SaveSettings writes into the temporary folder. The
    // club row is updated before the store opens its datasets, so the dialog reads REPORTTITLE as
    // NULL and tee values 10, 12 and 2, as the opening test expects.
    void SetUp() override
    {
        st::setSettingsFilePath(m_dir.filePath(S("TivraManager.ini")));
        st::ServerSettingsOK = true;
        st::OwnerUser = S("VEXOCREATOR");
        st::OwnerPassword = S("murfel");
        st::ImportFolder = folder("import");
        st::ExportFolder = folder("export");
        st::DataFolder = folder("data");
        st::DBPath = db.path();
        // An empty DBTarget with Embedded set matches the local, server-less connection the store
        // makes on db.path().
        st::DBTarget.clear();
        st::Embedded = true;
        st::RptTitle = S("Royal Tivra Golf Club");
        st::RptSubTitle = S("Course Management");
        st::TrendCycle = 360;
        st::DaysExpansion = 30;
        st::SaveSettings();
        // REPORTTITLE is left NULL while RptTitle holds a title, the case where the dialog offers
        // the settings' title. REPORTSTITLE differs from RptSubTitle so the tests can tell which
        // one the dialog used.
        db.exec(S("UPDATE CUSTID SET REPORTTITLE = NULL, REPORTSTITLE = 'Pace of Play', TEEGAP = 10, "
                  "TEEGAPSTROKE = 12, TEESTARTS = 2, SIMULATEDTEEBLOCKS = 'N' WHERE ID = 1"));

        store = std::make_unique<data::TdmLocalStore>(env);
        // The connection is configured before ConnectMain, and OpenDatasets needs that connection
        // to be open.
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
    }
    // data() is null when no window was made or a test already deleted it, and deleting null does
    // nothing. The window goes before the store it was built on. The settings path is cleared so
    // later code does not write into the removed temporary folder.
    void TearDown() override
    {
        delete window.data();
        store.reset();
        st::setSettingsFilePath(QString());
    }

    // mkpath also succeeds when the folder already exists. The folders must exist, because the
    // save test expects no folder warning.
    QString folder(const char *name)
    {
        const QString path = m_dir.filePath(S(name));
        QDir().mkpath(path);
        return path;
    }
    // Returns an empty array when the file cannot be opened, so before-and-after comparisons still
    // run.
    QByteArray settingsFile() const
    {
        QFile file(st::settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads one column of the club row with ID 1; the column name is pasted into the SQL, so
    // callers pass only fixed column names.
    QVariant club(const char *column) const
    {
        return db.scalar(S("SELECT ") + S(column) + S(" FROM CUSTID WHERE ID = 1"));
    }
    // Empty hooks give a dialog tied to no main window. Connection tests that need status-bar and
    // action updates pass preferencesHooks(*window) instead.
    std::unique_ptr<TPreferences> dialog()
    {
        return std::make_unique<TPreferences>(*store, PreferencesService::Hooks{});
    }
    // ASSERT_NE in a void helper returns only from this helper, not from the calling test, which
    // carries on.
    void makeWindow()
    {
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        window->show();
    }

    // Members are destroyed in reverse order, so the window pointer and the store go before env,
    // and the temporary folder is removed last.
    QTemporaryDir m_dir;
    ClubDatabase db{17};
    // Tests read the message boxes it records through shown and queue replies for later boxes with
    // answer.
    test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
};

// Answers every login prompt with one account and counts the prompts.
class ScriptedLogin : public data::LoginPrompt
{
public:
    // Each prompt is recorded, and the same stored answer is returned every time; the server test
    // counts the recorded requests to see how many log-ins were asked for.
    std::optional<data::LoginAnswer> ask(const data::LoginRequest &request) override
    {
        requests.push_back(request);
        return answer;
    }
    data::LoginAnswer answer;
    std::vector<data::LoginRequest> requests;
};

// Keeps the last options that configure received, so a test can read what saving the dialog set
// up; reported errors are ignored.
class RecordingReporter : public ui::CrashReporter
{
public:
    void configure(const ui::CrashReportOptions &o) override { options_ = o; }
    ui::CrashReportOptions options() const override { return options_; }
    void processError(const QString &) override {}
    ui::CrashReportOptions options_;
};

} // namespace

// Checks that the dialog opens on its first tab and fills its fields from the settings and from
// the club row written in SetUp.
TEST_F(PreferencesTest, OpeningShowsTheSettingsAndTheClubRow)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "Tivra Preferences");
    EXPECT_EQ(d->TabbedPrefs->count(), 6);
    // The doubled ampersand is the stored title; it shows as a single "&" rather than marking a
    // shortcut key.
    EXPECT_EQ(d->TabbedPrefs->tabText(0), "Paths && Settings");
    EXPECT_EQ(d->TabbedPrefs->currentIndex(), 0);
    EXPECT_EQ(d->ExportDir->text(), st::ExportFolder);
    // IB_Edit4, IB_Edit5 and IB_Edit6 show TEEGAP, TEEGAPSTROKE and TEESTARTS (10, 12, 2), and the
    // unchecked box matches SIMULATEDTEEBLOCKS 'N'.
    EXPECT_EQ(d->IB_Edit4->value(), 10);
    EXPECT_EQ(d->IB_Edit5->value(), 12);
    EXPECT_EQ(d->IB_Edit6->value(), 2);
    EXPECT_EQ(d->IB_DateTimePicker1->displayFormat(), "HH:mm");
    EXPECT_FALSE(d->IB_CheckBox1->isChecked());
    // The store connects as SYSDBA, which is shown without change.
    EXPECT_EQ(d->LabelUserName->text(), "Username: SYSDBA");
    EXPECT_TRUE(d->GolfLinkPrefix->text().startsWith(S("GolfLink Prefix: ")));
    EXPECT_EQ(d->DBVersion->text(), "DB Version: 12");
}

// A label shows "&&" as one "&" only when it names a buddy; without one the
// doubled sign would show as it is written.
TEST_F(PreferencesTest, EveryAmpersandInALabelShowsAsOne)
{
    auto d = dialog();
    int labelsWithAmpersands = 0;
    // Rich-text labels are skipped because they do not treat "&" as a shortcut marker, and labels
    // without an ampersand have nothing to check.
    for (const QLabel *label : d->findChildren<QLabel *>()) {
        if (label->textFormat() == Qt::RichText || !label->text().contains(u'&'))
            continue;
        ++labelsWithAmpersands;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // Requiring at least one such label keeps the loop from passing while checking nothing.
    EXPECT_GE(labelsWithAmpersands, 1);
}

TEST_F(PreferencesTest, ShownUserNameDropsThePrefixExceptForSysdba)
{
    struct Case
    {
        const char *login, *shown;
    } cases[] = {{"SYSDBA", "SYSDBA"}, {"0P0JSMITH", "JSMITH"}, {"0P0SYSDBA", "SYSDBA"}};
    // A name with the leading prefix loses it, including a prefixed SYSDBA, and a bare SYSDBA
    // stays as it is.
    for (const Case &c : cases)
        EXPECT_EQ(PreferencesService::shownUserName(S(c.login)), S(c.shown)) << c.login;
}

TEST_F(PreferencesTest, AnEmptyReportTitleIsOfferedAndStoredOnlyBySave)
{
    {
        // The first dialog lives in its own block, so it is destroyed before the row is read and a
        // second dialog is opened.
        auto d = dialog();
        EXPECT_EQ(d->IB_Edit7->text(), "Royal Tivra Golf Club") << "offered from the settings";
        EXPECT_EQ(d->IB_Edit8->text(), "Pace of Play") << "the stored sub-title stays";
        d->CancelBtn->click();
    }
    // The title was offered in the box, but after Cancel the column is still NULL.
    EXPECT_TRUE(club("REPORTTITLE").isNull()) << "Cancel keeps the row as it was";
    auto d = dialog();
    // Saving stores the offered title in the empty column.
    d->OKBtnClick();
    EXPECT_EQ(club("REPORTTITLE").toString(), "Royal Tivra Golf Club");
    // The settings' "Course Management" gives way to the sub-title stored in the row.
    EXPECT_EQ(st::RptSubTitle, "Pace of Play") << "the settings take the stored titles";
}

TEST_F(PreferencesTest, SaveAndCloseStoresTheRowAndTheSettingsFile)
{
    auto d = dialog();
    d->IB_Edit4->setValue(7);
    d->IB_Edit6->setValue(4);
    d->IB_Edit7->setText(S("Tivra Links"));
    // setText does not emit textEdited, since Qt sends that signal only for user edits, so it is
    // emitted by hand to run whatever the dialog attaches to typing in the title.
    emit d->IB_Edit7->textEdited(d->IB_Edit7->text());
    d->IB_CheckBox1->setChecked(true);
    d->IB_DateTimePicker2->setTime(QTime(4, 25));
    d->Edit1->setText(S("Jo Marshal"));
    d->MemoContactDetails->setPlainText(S("Pro shop\nPhone 555 0100"));
    d->EditExpansionDays->setValue(45);
    d->EditTrendCycle->setValue(180);
    d->EditSMTPHost->setText(S("mail.example.org"));
    d->EditSMTPUserID->setText(S("club"));
    // The first Eureka option reloads as Eureka 0, and the TB-simulation box as
    // PromptForTBSimulation.
    d->EurekaEmailOptions[0]->setChecked(true);
    d->cbPromptTBSimulation->setChecked(true);
    d->OKBtn->click();

    EXPECT_EQ(d->result(), QDialog::Accepted);
    // No warning is shown because SetUp created every folder.
    EXPECT_TRUE(presenter.shown.empty()) << "every folder exists";
    EXPECT_EQ(club("TEEGAP").toInt(), 7);
    EXPECT_EQ(club("TEESTARTS").toInt(), 4);
    EXPECT_EQ(club("REPORTTITLE").toString(), "Tivra Links");
    EXPECT_EQ(club("SIMULATEDTEEBLOCKS").toString(), "Y");
    // STROKELIMIT takes the time from the second time picker, 4:25.
    EXPECT_EQ(club("STROKELIMIT").toTime(), QTime(4, 25));
    EXPECT_EQ(st::RptTitle, "Tivra Links");
    EXPECT_EQ(st::SimulatedTeeBlocks, "Y");
    EXPECT_TRUE(st::UseSMTPAuthentication);

    // What the next start reads.
    st::AName.clear();
    st::AContact.clear();
    st::DaysExpansion = 0;
    st::TrendCycle = 0;
    // The in-memory values were cleared first, so these checks pass only if the file itself holds
    // them.
    st::LoadSettings();
    EXPECT_EQ(st::AName, "Jo Marshal");
    EXPECT_EQ(st::AContact, "Pro shop\nPhone 555 0100");
    EXPECT_EQ(st::DaysExpansion, 45);
    EXPECT_EQ(st::TrendCycle, 180);
    EXPECT_EQ(st::Eureka, 0);
    EXPECT_TRUE(st::PromptForTBSimulation);
    EXPECT_EQ(st::SMTPLogin, "club");
}

// An export folder that does not exist gives one warning, yet the path is still written to the
// settings file.
TEST_F(PreferencesTest, AMissingExportFolderIsWarnedOnceAndStillSaved)
{
    const QString missing = m_dir.filePath(S("no-such-folder"));
    auto d = dialog();
    d->ExportDir->setText(missing);
    d->OKBtnClick();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text(), "Export Directory incorrectly set - please check again.");
    st::ExportFolder.clear();
    st::LoadSettings();
    // Both sides are normalised so that a trailing or doubled separator does not fail the
    // comparison.
    EXPECT_EQ(QDir::cleanPath(st::ExportFolder), QDir::cleanPath(missing));
}

// Changes made in the dialog and then cancelled must reach neither the club row, the settings file
// nor the in-memory settings.
TEST_F(PreferencesTest, CancelLeavesTheRowAndTheSettingsFileAlone)
{
    const QByteArray before = settingsFile();
    auto d = dialog();
    d->IB_Edit4->setValue(3);
    d->ExportDir->setText(S("/elsewhere"));
    d->CancelBtn->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Committing the store's transaction first means that any change the dialog left pending would
    // now show in the read through db; TEEGAP still at 10 shows there was none.
    store->IB_TransactionEquipment.commit();
    EXPECT_EQ(club("TEEGAP").toInt(), 10);
    EXPECT_EQ(settingsFile(), before);
    EXPECT_NE(st::ExportFolder, "/elsewhere");
}

// Limits: tee gap 1 to 14, TEEGAPSTROKE 1 to 20, TEESTARTS 1 to 4, expansion days 0 to 150.
// Stepping past either end leaves the value at that end, so the boxes do not wrap.
TEST_F(PreferencesTest, TheArrowsStopAtTheirLimits)
{
    auto d = dialog();
    struct Case
    {
        QSpinBox *box;
        int min, max;
    } cases[] = {{d->IB_Edit4, 1, 14}, {d->IB_Edit5, 1, 20}, {d->IB_Edit6, 1, 4}, {d->EditExpansionDays, 0, 150}};
    // Each box is set to its limit first, so a single step tests the bound.
    for (const Case &c : cases) {
        c.box->setValue(c.max);
        c.box->stepUp();
        EXPECT_EQ(c.box->value(), c.max);
        c.box->setValue(c.min);
        c.box->stepDown();
        EXPECT_EQ(c.box->value(), c.min);
    }
}

TEST_F(PreferencesTest, EmbeddedConnectionTestRepairsAFailedStartUp)
{
    // The start-up login failed: no connection, no data, no cell drawing.
    store->CloseDatasets();
    // With the store disconnected, ServerSettingsOK false and DBPath pointing nowhere, the window
    // starts as it does after a failed start-up log-in.
    store->DisconnectMain();
    st::ServerSettingsOK = false;
    st::DBPath = S("/nowhere/club.fdb");
    st::SaveSettings();
    makeWindow();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].lines.value(0), "Server settings incorrect - disengaging startup process");
    // After such a start, the Groups list has no cell drawing attached; the repair must attach it.
    EXPECT_FALSE(window->cellDrawingAttached(RegisterList::Groups));
    presenter.shown.clear();

    // preferencesHooks ties the dialog to the window, so a successful test can update the window's
    // status bar, commands and lists.
    auto d = std::make_unique<TPreferences>(*store, preferencesHooks(*window), window);
    d->ComboBoxDBList->setText(db.path());
    d->cbEmbedded->setChecked(true);
    // Replies are used in order: Yes to the "Connection Test Procedure" question, then Ok to the
    // success box.
    presenter.answer(ui::mrYes);
    presenter.answer(ui::mrOk);
    d->BitBtn1Click();

    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].caption, "Connection Test Procedure");
    EXPECT_EQ(presenter.shown[1].caption, "Connection Test Success");
    EXPECT_EQ(presenter.shown[1].lines.last(), "Please logon again.");
    EXPECT_TRUE(st::ServerSettingsOK);
    // A successful test leaves the store connected as SYSDBA with its datasets open again.
    EXPECT_TRUE(store->IB_Connection1.isConnected());
    EXPECT_EQ(store->IB_Connection1.userName(), "SYSDBA");
    EXPECT_TRUE(store->IB_QEquipment.isOpen());
    EXPECT_EQ(window->StatusBar->panelText(1), "D: Embedded");
    // On an embedded connection the user-list and edit-login commands stay disabled and restore is
    // enabled; the server test expects restore to be disabled.
    EXPECT_FALSE(window->commands().action(S("acnUserList"))->isEnabled());
    EXPECT_FALSE(window->commands().action(S("acnEditLogin"))->isEnabled());
    EXPECT_TRUE(window->commands().action(S("acnRestoreBackup"))->isEnabled());
    for (RegisterList list : {RegisterList::Competitions, RegisterList::Groups, RegisterList::Players,
                              RegisterList::ExpansionRates})
        EXPECT_TRUE(window->cellDrawingAttached(list));
    // Clearing before reloading means the path must come from the file, written when the
    // connection succeeded.
    st::DBPath.clear();
    st::LoadSettings();
    EXPECT_EQ(st::DBPath, db.path()) << "the tested path is saved with the connection";
    EXPECT_FALSE(d->DatabaseVersion->text().isEmpty()) << "the server facts follow";
    EXPECT_EQ(d->ConnectionCount->text().toInt() >= 1, true);
    EXPECT_TRUE(d->CurrentMemory->text().endsWith(S(" Kb")));
    // The dialog is destroyed here, while the window it was given still exists, before TearDown
    // deletes the window.
    d.reset();
}

TEST_F(PreferencesTest, AWrongPathIsAConnectionTestErrorAndKeepsTheSavedConnection)
{
    makeWindow();
    auto d = std::make_unique<TPreferences>(*store, preferencesHooks(*window), window);
    d->ComboBoxDBList->setText(m_dir.filePath(S("missing.fdb")));
    d->cbEmbedded->setChecked(true);
    presenter.answer(ui::mrYes);
    presenter.answer(ui::mrOk);
    // A path with no database makes BitBtn1Click throw after showing its error box.
    EXPECT_ANY_THROW(d->BitBtn1Click());
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].caption, "Connection Test Error");
    EXPECT_EQ(presenter.shown[1].type, ui::mtError);
    // ServerSettingsOK stays false; the saved DBPath is still the fixture's, so only a successful
    // test writes the tested path.
    EXPECT_FALSE(st::ServerSettingsOK);
    st::DBPath.clear();
    st::LoadSettings();
    EXPECT_EQ(st::DBPath, db.path());
    d.reset();
}

// Any reply other than Yes to the first question ends the test after that single box and leaves
// the existing connection untouched.
TEST_F(PreferencesTest, AnswersOtherThanYesEndTheTest)
{
    auto d = dialog();
    presenter.answer(ui::mrCancel);
    d->BitBtn1Click();
    EXPECT_EQ(presenter.shown.size(), 1u);
    EXPECT_TRUE(store->IB_Connection1.isConnected());
}

TEST_F(PreferencesTest, PreferencesCommandOpensTheDialog)
{
    makeWindow();
    installPreferences(*window, store.get(), [](TPreferences &d) {
        // Queuing the reject lets it run once the dialog's event loop is running, which closes the
        // dialog so that trigger returns.
        QMetaObject::invokeMethod(&d, [&d] { d.reject(); }, Qt::QueuedConnection);
    });
    window->commands().trigger(S("acnPreferences"));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST(FormatKb, ThousandsWithoutDecimals)
{
    // The C locale fixes the digit grouping; only the " Kb" suffix and that 999 starts with "0"
    // are checked, not the exact digits.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(formatKb(12345678).endsWith(S(" Kb")));
    EXPECT_TRUE(formatKb(999).startsWith(S("0")));
}

TEST_F(PreferencesTest, SavingConfiguresTheCrashReporterWithTheRightAccount)
{
    RecordingReporter reporter;
    // The recording reporter is installed before saving and removed at the end, before it goes out
    // of scope; EXPECT failures do not return early, so the removal always runs.
    ui::setCrashReporter(&reporter);
    st::CrashReportSMTPHost.clear();
    auto d = dialog();
    d->EditSMTPHost->setText(S("smtp.club.example"));
    d->EditSMTPUserID->setText(S("club"));
    d->EditSMTPPWord->setText(S("s3cret"));
    // The second option gives the mail-client sender, and asking before a report turns on the
    // exception dialog.
    d->EurekaEmailOptions[1]->setChecked(true);
    d->cbAskBeforeReport->setChecked(true);
    d->OKBtnClick();
    // With CrashReportSMTPHost empty, the reporter gets the club's SMTP account from the dialog,
    // on port 465 with SSL.
    EXPECT_EQ(reporter.options_.smtpHost, "smtp.club.example") << "without an own account, the club's";
    EXPECT_EQ(reporter.options_.smtpPort, 465);
    EXPECT_TRUE(reporter.options_.ssl);
    EXPECT_EQ(reporter.options_.smtpLogin, "club");
    EXPECT_EQ(reporter.options_.sender, ui::CrashReportSender::MailClient);
    EXPECT_TRUE(reporter.options_.exceptionDialog);

    // Once the reporter has its own host and login, saving uses those instead of the club's
    // account.
    st::CrashReportSMTPHost = S("reports.maker.example");
    st::CrashReportSMTPLogin = S("reports");
    auto again = dialog();
    again->OKBtnClick();
    EXPECT_EQ(reporter.options_.smtpHost, "reports.maker.example") << "the reporter's own account when set";
    EXPECT_EQ(reporter.options_.smtpLogin, "reports");
    // These are global settings, so they are cleared again to keep them out of later tests.
    st::CrashReportSMTPHost.clear();
    st::CrashReportSMTPLogin.clear();
    ui::setCrashReporter(nullptr);
}

// Test Send as the user runs it: the account typed into the dialog, the
// button pressed. A POP3 log-in the server refuses is the test's result:
// its own box, never the program's error handling, and the dialog stays.
TEST_F(PreferencesTest, TestSendWithARefusedPop3LogInShowsItsFailureBoxAndTheDialogStays)
{
    TIVRA_REQUIRE_MAIL();
    const test::MailPeers peers = test::mailPeers();
    // The handler's rule and action counts are checked afterwards, to show the mail failure never
    // reached the program's error handling.
    test::InstalledErrorHandler errors(m_dir.filePath(S("TivraManager.log")));

    auto d = dialog();
    // The hook points the POP3 and SMTP ports and the CA file at the test mail peers before the
    // test send connects.
    d->setTestSendAdjust([&peers](TestSendSetup &s) {
        s.pop3Port = peers.pop3Port;
        s.smtpPort = peers.smtpTlsPort;
        s.caFile = peers.caFile;
    });
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    // The tab is found by its title, and the button is checked as visible only once that page is
    // shown.
    for (int i = 0; i < d->TabbedPrefs->count(); ++i)
        if (d->TabbedPrefs->tabText(i) == S("Error Reporting"))
            d->TabbedPrefs->setCurrentIndex(i);
    ASSERT_TRUE(d->SpeedButton12->isVisible());
    const struct
    {
        QLineEdit *box;
        QString typed;
    } account[] = {{d->EditSMTPHost, peers.host}, {d->EditSMTPUserID, peers.user}, {d->EditSMTPPWord, S("not-it")}};
    // Focus, select-all and key clicks replace each field's text as typing would; the wrong
    // password makes the POP3 log-in fail.
    for (const auto &a : account) {
        a.box->setFocus();
        a.box->selectAll();
        QTest::keyClicks(a.box, a.typed);
    }
    QTest::mouseClick(d->SpeedButton12, Qt::LeftButton);

    ASSERT_EQ(presenter.shown.size(), 1u) << presenter.shown[0].caption.toStdString();
    const ui::MessageRequest &box = presenter.shown[0];
    EXPECT_EQ(box.caption, "SMTP Email Test Failure");
    EXPECT_EQ(box.type, ui::mtError);
    EXPECT_EQ(box.lines.mid(0, 2),
              (QStringList{S("Server settings appear incorrect..."), S("Test email has failed with message:")}));
    EXPECT_TRUE(box.lines.value(2).startsWith(S("POP3"))) << box.text().toStdString();
    // A rule of zero and no ended actions show the error handler took no part; the streamed text
    // is printed only when that check fails.
    EXPECT_EQ(errors.handler.lastRule(), 0) << "the program's error handling took the failure";
    EXPECT_EQ(errors.actions.ends, 0);
    EXPECT_TRUE(d->isVisible());
    // The log is expected to start with the POP step on 110 and never reach the SMTP connection
    // after the refused log-in.
    EXPECT_EQ(d->testLog().value(0), "Connecting POP:110");
    EXPECT_FALSE(d->testLog().contains(S("Connecting SMTP:465"))) << d->testLog().join('\n').toStdString();

    // Screenshots of the failure box and the dialog are taken only when TIVRA_SCREENSHOTS names a
    // folder.
    if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty()) {
        ui::ConfigurableDialogForm form(box);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.grab().save(QDir(shots).filePath(S("test-send-pop3-failure.png")));
        form.close();
        d->TabbedPrefs->setCurrentIndex(d->TabbedPrefs->count() - 1);
        QApplication::processEvents();
        d->grab().save(QDir(shots).filePath(S("test-send-pop3-test-log.png")));
    }
}

TEST_F(PreferencesTest, TheSqlMonitorListsStatementsRunAfterItOpened)
{
    // This statement runs before the monitor opens and must not appear in its list.
    db.scalar(S("SELECT 'before' FROM RDB$DATABASE"));
    QWidget owner;
    SqlMonitor &monitor = showSqlMonitor(&owner);
    // The log is cleared so only statements run from here on can match.
    monitor.Log->clear();
    store->IB_Cursor1.setSql(S("SELECT GOLFLINK FROM CUSTID WHERE ID = :ID"));
    store->IB_Cursor1.setParam(S("ID"), 1);
    store->IB_Cursor1.selectOne();
    // Pending events are processed before the lines are read, so entries delivered through the
    // event loop are included.
    QCoreApplication::processEvents();
    const QString text = monitor.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(S("SELECT GOLFLINK FROM CUSTID WHERE ID = :ID"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("[ID]")));
    EXPECT_FALSE(text.contains(S("'before'")));
}

TEST_F(PreferencesTest, ServerConnectionTestAsksTwiceAndSavesTheTestedServerAndPath)
{
    TIVRA_REQUIRE_SERVER();
    // A UUID fragment gives each run its own database file on the shared server.
    const QString path = QDir(test::serverScratchDir()).filePath(
        S("prefs-") + QUuid::createUuid().toString(QUuid::Id128).left(10) + S(".fdb"));
    data::NewDatabaseSpec spec;
    spec.path = path;
    spec.server = test::serverHost();
    spec.user = S("SYSDBA");
    spec.password = test::sysdbaPassword();
    spec.clubId = 17;
    data::createNewDatabase(spec);
    st::OwnerUser = S("SYSDBA");
    st::OwnerPassword = test::sysdbaPassword();
    // The owner account and role are set to the ones the created database and the scripted log-in
    // use.
    st::DBRole = S("OPERATOR");

    // The store is disconnected and ServerSettingsOK cleared, so the window starts as after a
    // failed log-in, as in the embedded test.
    store->CloseDatasets();
    store->DisconnectMain();
    st::ServerSettingsOK = false;
    makeWindow();
    presenter.shown.clear();

    ScriptedLogin login;
    login.answer = {S("SYSDBA"), test::sysdbaPassword(), S("OPERATOR")};
    auto d = std::make_unique<TPreferences>(*store, preferencesHooks(*window), window);
    // The scripted prompt answers both log-ins: the test's own, then the store's when it
    // reconnects.
    d->setLoginPrompt(&login);
    d->cbEmbedded->setChecked(false);
    d->ServerName->setCurrentText(test::serverHost());
    d->ComboBoxDBList->setText(path);
    presenter.answer(ui::mrYes);
    presenter.answer(ui::mrOk);
    d->BitBtn1Click();

    EXPECT_EQ(login.requests.size(), 2u) << "the test's login, then the store's own";
    ASSERT_GE(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].caption, "Connection Test Success");
    EXPECT_TRUE(st::ServerSettingsOK);
    EXPECT_TRUE(store->IB_Connection1.isConnected());
    EXPECT_EQ(window->StatusBar->panelText(1), S("D:") + test::serverHost());
    // Restore is enabled only for an embedded connection, so it stays off here.
    EXPECT_FALSE(window->commands().action(S("acnRestoreBackup"))->isEnabled()) << "restore is for embedded only";
    st::DBPath.clear();
    st::DBTarget.clear();
    st::LoadSettings();
    EXPECT_EQ(st::DBPath, path);
    EXPECT_EQ(st::DBTarget, test::serverHost());
    EXPECT_FALSE(st::Embedded);

    // The dialog, the window and the store's connection are closed before the drop, because the
    // store still holds an attachment to this database and dropping a Firebird database needs
    // every other attachment gone.
    d.reset();
    delete window.data();
    store->CloseDatasets();
    store->DisconnectMain();
    data::Connection drop;
    drop.setProtocol(data::Connection::Protocol::TcpIp);
    drop.setServer(test::serverHost());
    drop.setDatabasePath(path);
    drop.setUserName(S("SYSDBA"));
    drop.setPassword(test::sysdbaPassword());
    drop.connect();
    drop.dropDatabase();
}

// A club title box takes what its column holds (VARCHAR(100), Windows
// text), as a user types it: past 100 characters keys are not taken, a
// character Windows text lacks is refused with one box naming it and the
// field, and everything else typed is saved as typed.
TEST_F(PreferencesTest, ClubTitlesTakeWhatTheirColumnsHoldAsTyped)
{
    // Cases: exactly 100 characters are kept, a 101st key is not taken, typographic signs and
    // accents found in Windows text are saved, while "Ł" and an emoji are refused, each with one
    // warning naming the character and the field.
    const QString hundred(100, QLatin1Char('T'));
    const struct
    {
        const char *what;
        bool subTitle;
        QString typed;
        QString saved;
        const char *refusedLine; // nullptr: no box
    } cases[] = {
        {"a title of 100 characters is saved", false, hundred, hundred, nullptr},
        {"a 101st character is not taken", false, hundred + QLatin1Char('X'), hundred, nullptr},
        {"typographic quotes, dashes and the euro are saved", true, S("O’Brien’s “Links” – €5 …"),
         S("O’Brien’s “Links” – €5 …"), nullptr},
        {"an accented letter is saved", true, S("Club de Golf de Genève"), S("Club de Golf de Genève"), nullptr},
        {"a letter Windows text lacks is not taken", true, S("Łukasz Cup"), S("ukasz Cup"),
         "The character 'Ł' (U+0141) cannot be stored in Report Sub-Title."},
        {"an emoji is not taken, whole", false, S("Open \U0001F600day"), S("Open day"),
         "The character '\U0001F600' (U+1F600) cannot be stored in Report Title."},
    };
    for (const auto &c : cases) {
        // Each case resets the row and the settings to "Before", so a saved value can only have
        // come from this case's save.
        db.exec(S("UPDATE CUSTID SET REPORTTITLE = 'Before', REPORTSTITLE = 'Before Sub' WHERE ID = 1"));
        st::RptTitle = S("Before");
        st::RptSubTitle = S("Before Sub");
        presenter.shown.clear();
        auto d = dialog();
        d->show();
        // The case picks the box and its column together, so each title is checked against its own
        // column.
        QLineEdit *edit = c.subTitle ? d->IB_Edit8 : d->IB_Edit7;
        const char *column = c.subTitle ? "REPORTSTITLE" : "REPORTTITLE";
        edit->setFocus();
        edit->selectAll();
        // Typing key by key runs the per-key refusal; the emoji's two UTF-16 halves are refused
        // together, leaving "Open day".
        test::typeText(edit, c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text(), c.saved) << c.what;
        if (c.refusedLine) {
            ASSERT_EQ(presenter.shown.size(), 1u) << c.what;
            EXPECT_EQ(presenter.shown[0].caption, "Character Not Stored") << c.what;
            EXPECT_EQ(presenter.shown[0].lines.value(0), S(c.refusedLine)) << c.what;
            EXPECT_EQ(presenter.shown[0].type, ui::mtWarning) << c.what;
        } else {
            EXPECT_TRUE(presenter.shown.empty()) << c.what;
        }
        // Cleared so that the checks after Save see only boxes raised by saving.
        presenter.shown.clear();
        d->OKBtn->click();
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.what;
        EXPECT_TRUE(presenter.shown.empty()) << c.what;
        EXPECT_EQ(club(column).toString(), c.saved) << c.what;
        EXPECT_EQ(c.subTitle ? st::RptSubTitle : st::RptTitle, c.saved) << c.what;
    }
}

// A key refused in a title leaves nothing for the connection test to
// refuse: it goes on with the title as typed without that key.
TEST_F(PreferencesTest, TheConnectionTestGoesOnAfterARefusedKey)
{
    // A title with refused keys is followed by a connection test, which must go on with the text
    // that remains.
    auto d = dialog();
    d->show();
    d->IB_Edit7->setFocus();
    d->IB_Edit7->selectAll();
    test::typeText(d->IB_Edit7, S("Łódź – O’Brien"));
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Character Not Stored");
    // "Ł" and "ź" are refused, while "ó", the dash and the quote are kept, leaving "ód – O’Brien".
    EXPECT_EQ(d->IB_Edit7->text(), S("ód – O’Brien"));
    presenter.shown.clear();
    d->ComboBoxDBList->setText(db.path());
    d->cbEmbedded->setChecked(true);
    presenter.answer(ui::mrYes);
    presenter.answer(ui::mrOk);
    // The test must run to its success box without throwing.
    EXPECT_NO_THROW(d->BitBtn1Click());
    ASSERT_GE(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].caption, "Connection Test Procedure");
    EXPECT_EQ(presenter.shown[1].caption, "Connection Test Success");
    EXPECT_TRUE(store->IB_Connection1.isConnected());
}

// "Save && Close" on a dialog nobody changed keeps every setting and the
// club row as they were.
TEST_F(PreferencesTest, SavingUnchangedKeepsEverySettingAsItWas)
{
    // Every setting gets a value that differs from an empty or default one, so a save that reset
    // any of them would show.
    st::TestSend = true;
    st::TestEmail = S("test.account@club.test");
    st::CCName = S("Club Captain");
    st::CCEmail = S("captain@club.test");
    st::CC2Name = S("Match Secretary");
    st::CC2Email = S("matches@club.test");
    st::AName = S("Jo Marshal");
    st::AEmail = S("jo@club.test");
    st::ATitle = S("Course Marshal");
    st::AContact = S("Pro shop\nPhone 555 0100");
    st::PromptForTBSimulation = true;
    st::DaysExpansion = 45;
    st::TrendCycle = 180;
    st::SMTPHost = S("mail.club.test");
    st::SMTPLogin = S("club");
    st::UseSMTPAuthentication = true;
    st::SMTPPWord = S("s3cret");
    st::Eureka = 1;
    st::EurekaReports = true;
    st::DetailedSMTPLog = true;
    st::RptTitle = S("Royal Tivra Golf Club");
    st::RptSubTitle = S("Pace of Play");
    st::SimulatedTeeBlocks = S("Y");
    st::SaveSettings();
    // A limit with seconds and a tee gap typed beyond the arrows' 14 as well.
    db.exec(S("UPDATE CUSTID SET REPORTTITLE = 'Royal Tivra Golf Club', PARLIMIT = '04:15:30', "
              "STROKELIMIT = '04:40:00', DAYSCYCLE = 90, GAPADJUST = 5, GAPTRIGGER = 14, TEEGAP = 20, "
              "SIMULATEDTEEBLOCKS = 'Y' WHERE ID = 1"));
    // PARLIMIT has seconds and TEEGAP is 20, above the box's maximum of 14; an unchanged dialog
    // must neither clamp it nor drop the seconds.
    const QByteArray fileBefore = settingsFile();
    const char *const columns[] = {"CUSTID", "GOLFLINK", "GAPADJUST", "GAPTRIGGER", "STROKELIMIT", "PARLIMIT",
                                   "DAYSCYCLE", "BRATIO", "TEEGAP", "TEEGAPSTROKE", "TEESTARTS", "REPORTTITLE",
                                   "REPORTSTITLE", "SIMULATEDTEEBLOCKS", "DBVERSION"};
    std::vector<QVariant> rowBefore;
    for (const char *column : columns)
        rowBefore.push_back(club(column));

    // Lambdas read each global when called, so the same list serves for the values before saving,
    // after saving and after reloading.
    const std::vector<std::pair<const char *, std::function<QVariant()>>> settings{
        {"ImportFolder", [] { return QVariant(st::ImportFolder); }},
        {"DataFolder", [] { return QVariant(st::DataFolder); }},
        {"ExportFolder", [] { return QVariant(st::ExportFolder); }},
        {"TestEmail", [] { return QVariant(st::TestEmail); }},
        {"TestSend", [] { return QVariant(st::TestSend); }},
        {"PromptForTBSimulation", [] { return QVariant(st::PromptForTBSimulation); }},
        {"DaysExpansion", [] { return QVariant(st::DaysExpansion); }},
        {"TrendCycle", [] { return QVariant(st::TrendCycle); }},
        {"AName", [] { return QVariant(st::AName); }},
        {"AEmail", [] { return QVariant(st::AEmail); }},
        {"ATitle", [] { return QVariant(st::ATitle); }},
        {"AContact", [] { return QVariant(st::AContact); }},
        {"CCName", [] { return QVariant(st::CCName); }},
        {"CCEmail", [] { return QVariant(st::CCEmail); }},
        {"CC2Name", [] { return QVariant(st::CC2Name); }},
        {"CC2Email", [] { return QVariant(st::CC2Email); }},
        {"DBPath", [] { return QVariant(st::DBPath); }},
        {"DBTarget", [] { return QVariant(st::DBTarget); }},
        {"Embedded", [] { return QVariant(st::Embedded); }},
        {"SMTPHost", [] { return QVariant(st::SMTPHost); }},
        {"SMTPLogin", [] { return QVariant(st::SMTPLogin); }},
        {"SMTPPWord", [] { return QVariant(st::SMTPPWord); }},
        {"UseSMTPAuthentication", [] { return QVariant(st::UseSMTPAuthentication); }},
        {"Eureka", [] { return QVariant(st::Eureka); }},
        {"EurekaReports", [] { return QVariant(st::EurekaReports); }},
        {"DetailedSMTPLog", [] { return QVariant(st::DetailedSMTPLog); }},
        {"RptTitle", [] { return QVariant(st::RptTitle); }},
        {"RptSubTitle", [] { return QVariant(st::RptSubTitle); }},
        {"SimulatedTeeBlocks", [] { return QVariant(st::SimulatedTeeBlocks); }},
    };
    std::vector<QVariant> before;
    for (const auto &s : settings)
        before.push_back(s.second());

    // The dialog is opened after the settings and the row are set up, so it reads these values.
    auto d = dialog();
    d->OKBtn->click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(presenter.shown.empty());
    // Values are compared as text, which also prints readably when a check fails.
    const auto text = [](const QVariant &v) { return v.toString().toStdString(); };
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(text(settings[i].second()), text(before[i])) << settings[i].first << " as the program holds it";
    // Reloading checks the file the next start reads, not just the values left in memory.
    st::LoadSettings();
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(text(settings[i].second()), text(before[i])) << settings[i].first << " as the next start reads it";
    // The file must match byte for byte.
    EXPECT_EQ(settingsFile().toStdString(), fileBefore.toStdString());
    // QVariant equality compares value and type, so a column re-saved in another form also fails.
    for (std::size_t i = 0; i < std::size(columns); ++i)
        EXPECT_TRUE(club(columns[i]) == rowBefore[i])
            << columns[i] << ": " << text(club(columns[i])) << ", was " << text(rowBefore[i]);
}

// In the program's face the dialog shows its six tab titles side by side,
// without scroll arrows, and every label of every page whole.
TEST_F(PreferencesTest, AllSixTabsAndEveryLabelShowWhole)
{
    // The dialog is shown and exposed so that sizes and layout hold real values.
    auto d = dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QTabBar *bar = d->TabbedPrefs->tabBar();
    ASSERT_EQ(bar->count(), 6);
    // A bar whose size hint fits its width needs no scrolling.
    EXPECT_LE(bar->sizeHint().width(), bar->width()) << "the tab titles need more room than the bar has";
    // QTabBar's scroll arrows are tool-button children, and none may be visible.
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        EXPECT_FALSE(arrow->isVisible()) << "scroll arrows shown";
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        EXPECT_GE(tab.left(), 0) << i;
        EXPECT_LE(tab.right(), bar->width()) << bar->tabText(i).toStdString();
        QString shown = bar->tabText(i);
        // The doubled ampersand draws as one sign, so the title is measured as drawn.
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(shown)) << shown.toStdString();
    }
    // Each page is made current in turn, and events are processed so its labels are laid out
    // before they are measured.
    for (int i = 0; i < d->TabbedPrefs->count(); ++i) {
        d->TabbedPrefs->setCurrentIndex(i);
        QApplication::processEvents();
        if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
            d->grab().save(QDir(dir).filePath(QStringLiteral("preferences-%1.png").arg(i)));
        for (const QLabel *label : d->TabbedPrefs->widget(i)->findChildren<QLabel *>()) {
            // Hidden, empty and word-wrapping labels are skipped; a wrapping label may break its
            // text over lines rather than need its full single-line width.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->minimumSizeHint().width())
                << "tab " << i << ": \"" << label->text().toStdString() << "\" cut";
        }
    }
}
