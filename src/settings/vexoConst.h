#pragma once
// Workstation settings: one set of global values for the whole run, loaded
// once at start-up and written back by SaveSettings. They live in a settings
// file of the current user (sections and keys as the registry had them); every
// value is stored as text.
#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace tivra::settings {

// --- Stored settings, in the order LoadSettings reads them -----------------
inline bool EmailAlerts = false;
inline QString EmailFromAddress;
inline QString SMTPHost;
inline QString SMTPLogin;
inline QString SMTPPWord;
inline bool UseSMTPAuthentication = false; // derived: SMTPLogin not empty
inline bool DetailedSMTPLog = false;
inline bool PromptForTBSimulation = false;
inline QString ExportFolder;
inline QString DataFolder;
inline QString ImportFolder;
inline QString DBTarget;
inline bool Embedded = true;
inline QString DBPath;
inline QString DBUser;
inline QString DBRole;
inline QString AName;
inline QString CCEmail;
inline QString CCName;
inline QString CC2Email;
inline QString CC2Name;
inline QString AEmail;
inline QString ATitle;
inline QString AContact;
inline QString RptTitle;
inline QString RptSubTitle;
inline int TrendCycle = 360;
inline bool TestSend = false;
inline int Eureka = 2;          // crash-report sender: 0 none, 1 mail client, 2 SMTP
inline int DaysExpansion = 30;
inline bool EurekaReports = false;
inline int EventPanelWidth = 300;
inline int EPort = 25;
inline QString TestEmail;

// The account crash reports are mailed with ("CrashReport" section); without
// a host the club's account above serves (crashReportAccount).
inline QString CrashReportSMTPHost;
inline QString CrashReportSMTPLogin;
inline QString CrashReportSMTPPWord;

// Certificate authorities the mail connections trust besides the system's
// own store (a PEM file); empty trusts the system's store alone.
inline QString MailCAFile;

// Database owner login used by the schema upgrade and the backup.
inline QString OwnerUser;
inline QString OwnerPassword;

// The mailbox every compressed backup is mailed to; an installation value.
// Empty: backups are kept in the export folder and not mailed.
inline QString BackupMailbox;
inline QString BackupMailboxName;

// --- Values of the run, never stored ---------------------------------------
// The mail account values of the start-up switches "/es=", "/us=", "/ps=":
// they replace SMTPHost, SMTPLogin, SMTPPWord and the crash-report account
// for this run, and SaveSettings leaves the club's saved account as it is
// while a value is still the switch's.
struct MailSwitches
{
    std::optional<QString> host;
    std::optional<QString> login;
    std::optional<QString> password;
};
inline MailSwitches RunMailSwitches;
inline QString AppFolder;          // program folder, with a trailing '/'
inline QString UserProfileFolder;  // the user's home; set before LoadSettings
inline bool StartupAborted = false;
inline bool ServerSettingsOK = false;
inline int EmbeddedSwitch = 0;
inline int CustomerId = 0;
inline int TeeStarts = 0;
inline QString SimulatedTeeBlocks;
inline QString DayFilter;
inline bool IssuesOnly = false;
inline bool OwnPasswordChanged = false;
inline QString ReportName;
inline QString ReportSubject;
inline QString UserFirstName;
inline QString UserLastName;
inline bool UserListByPrefix = false;
inline bool AdminUnprocessedOnly = false;
inline bool AdminFilterLetters = false;
inline bool AdminFilterDeleted = false;
inline bool AdminFilterLastImport = false;
inline int BroadcastLetterType = 0;

// Program-wide short date format ("dd.mm.yyyy"), in Qt's notation.
inline QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
QString formatShortDate(const QDate &date);
QDate parseShortDate(const QString &text);

// --- Defaults of the installation -------------------------------------------
// The maker's mail domain, host, support and test addresses; empty unless
// the installation sets them at build time.
QString defaultMailDomain();
QString defaultMailHost();
QString defaultSupportAddress();
QString defaultTestAddress();
// The national handicap service's site address (no trailing '/'), which
// the member pages are opened under; empty unless set at build time.
QString defaultHandicapSite();
// Password of the crash-report mail account.
QString defaultCrashReportPassword();

// --- The settings file -------------------------------------------------------
// Where the settings live; by default the user's configuration folder
// ("vexo/TivraManager.ini"). Tests point it elsewhere.
void setSettingsFilePath(const QString &path);
QString settingsFilePath();

void LoadSettings();
void SaveSettings();

struct MailAccount
{
    QString host;
    QString login;
    QString password;
};
// The account crash reports go out with: the "CrashReport" section's when it
// names a host, else the club's (SMTPHost, SMTPLogin, SMTPPWord); the run's
// mail switches override either.
MailAccount crashReportAccount();

// --- Window positions --------------------------------------------------------
// Keeps a window reachable: a left edge below 0 becomes 0, one beyond the
// screen width moves the window to the right edge; the same for the top.
QRect clampFormPosition(const QRect &bounds, const QSize &screen);
// Bounds stored for a caption (missing values from current), clamped to screen.
QRect storedFormPosition(const QString &caption, const QRect &current, const QSize &screen);
void storeFormPosition(const QString &caption, const QRect &bounds);

// Restores / stores a window's position under its current caption.
void LoadFormPosition(QWidget *form);
void SaveFormPosition(QWidget *form);

} // namespace tivra::settings
