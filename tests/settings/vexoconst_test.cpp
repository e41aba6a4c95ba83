/*
 * Tests the settings module: defaults on first start, stored INI values and their corrections,
 * saving with owner-only permissions, section names in any case, which mail account applies when
 * start-up switches and a crash-report section are present, and per-caption window positions with
 * screen clamping and the short date format. The SettingsTest fixture puts the settings file and
 * the user profile folder inside a fresh temporary directory for each test and clears the path
 * override afterwards. Its helpers write raw INI text and read raw stored values through
 * QSettings, apart from the module's own parsing. The settings are globals, so each test calls
 * LoadSettings before checking them.
 */
#include "settings/vexoConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tivra::settings;

namespace {

// Each test gets its own temporary directory holding both the fake home folder and the settings
// file, so tests never see each other's files or the real profile.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary directory could not be made, the paths below would not point into it,
        // so the test stops here.
        ASSERT_TRUE(m_dir.isValid());
        // LoadSettings places the import, export and data folders under UserProfileFolder, so
        // pointing it here keeps the created folders inside the temporary directory.
        UserProfileFolder = m_dir.filePath("home");
        QDir().mkpath(UserProfileFolder);
        // The config folders do not exist yet; tests that only load see a missing file, and
        // writeRaw creates the folders when a file is needed.
        setSettingsFilePath(m_dir.filePath("config/vexo/TivraManager.ini"));
    }
    // Clears the override before m_dir deletes the folder, so nothing later uses a path that no
    // longer exists.
    void TearDown() override { setSettingsFilePath(QString()); }

    // Writes INI text verbatim and replaces any earlier file, so tests can store values, malformed
    // ones included, without going through SaveSettings.
    void writeRaw(const QByteArray &text)
    {
        // QFile::open fails when the parent folder is missing, so the folders are created first.
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Reads what was saved through QSettings rather than the module, and returns an empty string
    // for a missing key.
    QString rawValue(const QString &section, const QString &key)
    {
        QSettings s(settingsFilePath(), QSettings::IniFormat);
        return s.value(section + "/" + key).toString();
    }

    QTemporaryDir m_dir;
};

// With no settings file at all, every value takes its default and the three data folders are
// created under the profile's "My Documents/Tivra".
TEST_F(SettingsTest, FirstStartReadsDefaultsAndCreatesFolders)
{
    LoadSettings();

    EXPECT_TRUE(Embedded);
    EXPECT_EQ(DBTarget, "localhost");
    EXPECT_EQ(DBUser, "SYSDBA");
    EXPECT_EQ(DBRole, "OPERATOR");
    EXPECT_EQ(DBPath, "");
    EXPECT_EQ(RptTitle, "Report Title (Prefs)");
    EXPECT_EQ(RptSubTitle, "Report Sub-Title (Prefs)");
    EXPECT_EQ(TrendCycle, 360);
    EXPECT_EQ(DaysExpansion, 30);
    EXPECT_EQ(EventPanelWidth, 300);
    EXPECT_EQ(EPort, 25);
    EXPECT_EQ(Eureka, 2);
    EXPECT_FALSE(EurekaReports);
    EXPECT_FALSE(EmailAlerts);
    EXPECT_FALSE(TestSend);
    EXPECT_EQ(SMTPPWord, "qRtp.X#Z_mdH");
    EXPECT_EQ(CrashReportSMTPPWord, "qRtp.X#Z_mdH");
    EXPECT_EQ(OwnerUser, "VEXOCREATOR");
    EXPECT_EQ(OwnerPassword, "murfel");
    EXPECT_TRUE(MailCAFile.isEmpty());
    EXPECT_EQ(ImportFolder, UserProfileFolder + "/My Documents/Tivra/ImportData");
    EXPECT_EQ(ExportFolder, UserProfileFolder + "/My Documents/Tivra/ExportData");
    EXPECT_EQ(DataFolder, UserProfileFolder + "/My Documents/Tivra/Documents");
    // Each missing subfolder is named in the failure message.
    for (const char *sub : {"ImportData", "ExportData", "Documents"})
        EXPECT_TRUE(QDir(UserProfileFolder + "/My Documents/Tivra/" + sub).exists()) << sub;
    EXPECT_TRUE(AppFolder.endsWith('/'));
}

// When the Tivra folder already exists, LoadSettings creates no subfolders in it: ImportData stays
// absent.
TEST_F(SettingsTest, ExistingTivraFolderGetsNoSubfolders)
{
    QDir().mkpath(UserProfileFolder + "/My Documents/Tivra");
    LoadSettings();
    EXPECT_FALSE(QDir(UserProfileFolder + "/My Documents/Tivra/ImportData").exists());
}

// Only the group and other read and write bits must be clear; the owner bits are not checked.
// Booleans are stored as the text "0" or "1".
TEST_F(SettingsTest, SavedFileHoldsTextOnlyAndIsOwnerOnly)
{
    LoadSettings();
    DBPath = "/data/tivra.fdb";
    AContact = "Club Office, Green Lane\nPhone 123";
    SaveSettings();

    const QFileInfo info(settingsFilePath());
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(rawValue("vexoServer", "Embedded"), "1");
    EXPECT_EQ(rawValue("vexoServer", "UseSMTPAuthentication"), SMTPLogin.isEmpty() ? "0" : "1");
    EXPECT_EQ(rawValue("Desktop", "TrendCycle"), "360");
    EXPECT_EQ(rawValue("Desktop", "EPort"), "25");
    EXPECT_EQ(rawValue("client", "EventPanelWidth"), "300");
    EXPECT_EQ(rawValue("CrashReport", "SMTPPWord"), "qRtp.X#Z_mdH");
    // Embedded and PromptForTBSimulation must land in the same section; the next check requires
    // exactly one group whose name matches vexoserver in any case.
    EXPECT_EQ(rawValue("vexoServer", "PromptForTBSimulation"), "0"); // one section, either spelling
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(s.childGroups().filter("vexoserver", Qt::CaseInsensitive).size(), 1);

    // The globals are cleared before reloading, so the values checked next can only come from the
    // file; the contact's embedded newline must survive the round trip.
    AContact.clear();
    DBPath.clear();
    LoadSettings();
    EXPECT_EQ(DBPath, "/data/tivra.fdb");
    EXPECT_EQ(AContact, "Club Office, Green Lane\nPhone 123");
}

TEST_F(SettingsTest, StoredValuesAndCorrections)
{
    writeRaw("[Desktop]\nEPort=587\nTrendCycle=abc\nRptTitle=\nTestSend=2\n"
             "[client]\nEventPanelWidth=0\nEureka=1\n"
             "[vexoServer]\nEmbedded=0\nDetailedSMTPLog=x\n");
    LoadSettings();
    // EPort=587 in the file still loads as 25.
    EXPECT_EQ(EPort, 25);
    EXPECT_EQ(TrendCycle, 360);      // malformed number reads the default
    EXPECT_EQ(RptTitle, "");         // present but empty stays empty
    EXPECT_TRUE(TestSend);           // any number but 0 is true
    // A width of 0 becomes 300, but the reload at the end keeps a stored 1, so only zero is
    // replaced.
    EXPECT_EQ(EventPanelWidth, 300); // 0 is read as 300
    EXPECT_EQ(Eureka, 1);
    EXPECT_FALSE(Embedded);
    EXPECT_FALSE(DetailedSMTPLog);   // not a number: default

    // SaveSettings writes the loaded values, not the raw file text: TestSend=2 is stored as "1"
    // and TrendCycle=abc as "360".
    SaveSettings();
    EXPECT_EQ(rawValue("Desktop", "EPort"), "25");
    EXPECT_EQ(rawValue("Desktop", "TestSend"), "1");
    EXPECT_EQ(rawValue("Desktop", "TrendCycle"), "360");

    writeRaw("[client]\nEventPanelWidth=1\n");
    LoadSettings();
    EXPECT_EQ(EventPanelWidth, 1);
}

// The settings path is moved under a plain file, so the save cannot create its folder;
// SaveSettings must throw std::runtime_error.
TEST_F(SettingsTest, WriteErrorsReachTheCaller)
{
    LoadSettings();
    QFile blocker(m_dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setSettingsFilePath(m_dir.filePath("blocker/TivraManager.ini")); // parent is a file
    EXPECT_THROW(SaveSettings(), std::runtime_error);
}

// Lower-case section and key names are read. After a save, each section and the dbrole key still
// appear exactly once, so the save does not add a second spelling.
TEST_F(SettingsTest, SectionNamesIgnoreCase)
{
    writeRaw("[vexoserver]\nDBTarget=dbhost\nPromptForTBSimulation=1\ndbrole=SUPERVISOR\n"
             "[DESKTOP]\nDaysExpansion=12\n");
    LoadSettings();
    EXPECT_EQ(DBTarget, "dbhost");
    EXPECT_EQ(DBRole, "SUPERVISOR");
    EXPECT_TRUE(PromptForTBSimulation);
    EXPECT_EQ(DaysExpansion, 12);

    SaveSettings();
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    const QStringList groups = s.childGroups();
    EXPECT_EQ(groups.filter("vexoserver", Qt::CaseInsensitive).size(), 1) << groups.join(",").toStdString();
    EXPECT_EQ(groups.filter("desktop", Qt::CaseInsensitive).size(), 1);
    s.beginGroup(groups.filter("vexoserver", Qt::CaseInsensitive).first());
    EXPECT_EQ(s.childKeys().filter("dbrole", Qt::CaseInsensitive).size(), 1);
}

TEST_F(SettingsTest, ClubMailAccountKeptAndCrashReportsUseTheirOwnWhenSet)
{
    struct Case
    {
        const char *name;
        QByteArray crashSection; // the "CrashReport" section as saved
        MailSwitches run;        // the start-up switches
        MailAccount crash;       // the crash reporter's account
        MailAccount mail;        // the program's mail account for the run
    };
    const QByteArray ownAccount = "[CrashReport]\nSMTPHost=reports.example\nSMTPLogin=support@example\n";
    // Cases: the crash section gives a host and a login but no password, so the crash account
    // keeps the default password; an empty crash host falls back to the club's account; switches
    // replace host, login and password in both accounts; an empty login switch empties both logins
    // but leaves hosts and passwords alone.
    const Case cases[] = {
        {"crash reports on their own account", ownAccount, {},
         {"reports.example", "support@example", "qRtp.X#Z_mdH"}, {"smtp.club", "club@club", "secret"}},
        {"no crash-report host: the club's account", "[CrashReport]\nSMTPHost=\n", {},
         {"smtp.club", "club@club", "secret"}, {"smtp.club", "club@club", "secret"}},
        {"switches override both for the run", ownAccount, {QString("relay.test"), QString("u"), QString("p")},
         {"relay.test", "u", "p"}, {"relay.test", "u", "p"}},
        {"an empty login switch empties both logins", ownAccount, {std::nullopt, QString(""), std::nullopt},
         {"reports.example", "", "qRtp.X#Z_mdH"}, {"smtp.club", "", "secret"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw("[vexoServer]\nSMTPHost=smtp.club\nSMTPLogin=club@club\nSMTPPWord=secret\nDetailedSMTPLog=1\n"
                 + c.crashSection);
        // The previous case's switches are cleared so they cannot affect what LoadSettings reads.
        RunMailSwitches = {};
        LoadSettings();
        // What start-up does with the switches.
        RunMailSwitches = c.run;
        // Copies the switches into the globals as start-up does; crashReportAccount then sees both
        // the switches and the stored crash section.
        if (c.run.host)
            SMTPHost = *c.run.host;
        if (c.run.login)
            SMTPLogin = *c.run.login;
        if (c.run.password)
            SMTPPWord = *c.run.password;
        const MailAccount crash = crashReportAccount();
        EXPECT_EQ(crash.host, c.crash.host);
        EXPECT_EQ(crash.login, c.crash.login);
        EXPECT_EQ(crash.password, c.crash.password);
        EXPECT_EQ(SMTPHost, c.mail.host);
        EXPECT_EQ(SMTPLogin, c.mail.login);
        EXPECT_EQ(SMTPPWord, c.mail.password);

        // Saving (after the login, at close) keeps the club's account.
        SaveSettings();
        // After saving with switches in force, the reload still gives the club's stored account,
        // so switch values are not written over it.
        RunMailSwitches = {};
        LoadSettings();
        EXPECT_EQ(SMTPHost, "smtp.club");
        EXPECT_EQ(SMTPLogin, "club@club");
        EXPECT_EQ(SMTPPWord, "secret");
    }

    // An account changed during the run (the preferences) is saved.
    RunMailSwitches = {QString("relay.test"), std::nullopt, std::nullopt};
    // With only a host switch set, a host changed to something other than the switch value is
    // saved and read back.
    SMTPHost = "smtp.newclub";
    SaveSettings();
    RunMailSwitches = {};
    LoadSettings();
    EXPECT_EQ(SMTPHost, "smtp.newclub");
}

// Against a 1920x1080 screen, a rect placed beyond an edge is moved back: x 3000 with width 400
// gives 1920 - 400 = 1520, and y 2000 with height 300 gives 1080 - 300 = 780. Negative coordinates
// become 0. A top-left at or inside the edge, such as (1920, 1080), stays unchanged, and the size
// is never altered.
TEST(FormPosition, ClampKeepsWindowsReachable)
{
    const QSize screen(1920, 1080);
    struct Case { QRect in; QPoint out; };
    const Case cases[] = {
        {QRect(3000, 100, 400, 300), QPoint(1520, 100)},  // right edge at the screen's
        {QRect(-50, 100, 400, 300), QPoint(0, 100)},
        {QRect(100, -20, 400, 300), QPoint(100, 0)},
        {QRect(100, 2000, 400, 300), QPoint(100, 780)},
        {QRect(1800, 900, 400, 300), QPoint(1800, 900)},  // partly off: unchanged
        {QRect(1920, 1080, 400, 300), QPoint(1920, 1080)}, // at the edge is not beyond
        {QRect(-5, -5, 400, 300), QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        const QRect r = clampFormPosition(c.in, screen);
        EXPECT_EQ(r.topLeft(), c.out) << c.in.x() << "," << c.in.y();
        EXPECT_EQ(r.size(), c.in.size());
    }
}

// Positions are keyed by window title: a widget with the same title takes both position and size,
// and a title with nothing stored is left alone. storedFormPosition clamps: (3000, -50) at 300x200
// becomes (1620, 0).
TEST_F(SettingsTest, FormPositionKeptPerCaption)
{
    QWidget a;
    a.setWindowTitle("Tee Block Chart");
    a.move(120, 80);
    a.resize(500, 350);
    SaveFormPosition(&a);

    QWidget b;
    b.setWindowTitle("Tee Block Chart");
    b.resize(200, 100);
    LoadFormPosition(&b);
    EXPECT_EQ(b.pos(), QPoint(120, 80));
    EXPECT_EQ(b.size(), QSize(500, 350));

    QWidget c;
    c.setWindowTitle("Other");
    c.move(10, 20);
    c.resize(200, 100);
    LoadFormPosition(&c); // nothing stored: stays
    EXPECT_EQ(c.pos(), QPoint(10, 20));
    EXPECT_EQ(c.size(), QSize(200, 100));

    storeFormPosition("Far Away", QRect(3000, -50, 300, 200));
    const QRect r = storedFormPosition("Far Away", QRect(0, 0, 1, 1), QSize(1920, 1080));
    EXPECT_EQ(r, QRect(1620, 0, 300, 200));
}

// Dates are day.month.year with leading zeros and a four-digit year, and parsing reverses
// formatting.
TEST(ShortDate, DayFirstFourDigitYear)
{
    EXPECT_EQ(formatShortDate(QDate(2024, 3, 7)), "07.03.2024");
    EXPECT_EQ(parseShortDate("07.03.2024"), QDate(2024, 3, 7));
}

} // namespace

namespace {

// The [Mail] CAFile key is read on load and written back with its new value on save.
TEST_F(SettingsTest, MailCertificateFileIsKeptAcrossASave)
{
    writeRaw("[Mail]\nCAFile=/etc/tivra/club-ca.pem\n");
    LoadSettings();
    EXPECT_EQ(MailCAFile, "/etc/tivra/club-ca.pem");
    MailCAFile = "/srv/ca.pem";
    SaveSettings();
    EXPECT_EQ(rawValue("Mail", "CAFile"), "/srv/ca.pem");
}

} // namespace
