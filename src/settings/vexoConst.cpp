/*
 * Keeps the program's settings in an INI file read and written through QSettings, matching section
 * and value names without regard to case. LoadSettings fills the global settings variables from
 * the file, falling back to built-in or build-time defaults, and SaveSettings writes them back and
 * then commits the file with owner-only permissions. Each Store opens the file when it is built,
 * and changes reach the disk only through its commit(). Window positions are kept per window title
 * below "Forms" and are clamped to the screen when they are read. crashReportAccount chooses the
 * crash-report mail account and lets the RunMailSwitches values override each of its fields.
 */
#include "settings/vexoConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <stdexcept>

// The installation may name its own mail defaults at build time.
#ifndef TIVRA_MAKER_MAIL_DOMAIN
#define TIVRA_MAKER_MAIL_DOMAIN ""
#endif
#ifndef TIVRA_MAKER_MAIL_HOST
#define TIVRA_MAKER_MAIL_HOST ""
#endif
#ifndef TIVRA_MAKER_SUPPORT_ADDRESS
#define TIVRA_MAKER_SUPPORT_ADDRESS ""
#endif
#ifndef TIVRA_MAKER_TEST_ADDRESS
#define TIVRA_MAKER_TEST_ADDRESS ""
#endif
#ifndef TIVRA_HANDICAP_SITE
#define TIVRA_HANDICAP_SITE ""
#endif

namespace tivra::settings {

// Each default is the text of its build-time macro, fixed into the program when it is built.
QString defaultMailDomain() { return QStringLiteral(TIVRA_MAKER_MAIL_DOMAIN); }
QString defaultMailHost() { return QStringLiteral(TIVRA_MAKER_MAIL_HOST); }
QString defaultSupportAddress() { return QStringLiteral(TIVRA_MAKER_SUPPORT_ADDRESS); }
QString defaultTestAddress() { return QStringLiteral(TIVRA_MAKER_TEST_ADDRESS); }
QString defaultHandicapSite() { return QStringLiteral(TIVRA_HANDICAP_SITE); }
QString defaultCrashReportPassword() { return QStringLiteral("qRtp.X#Z_mdH"); }

// Both functions use the global ShortDateFormat, which LoadSettings and SaveSettings set, so their
// results depend on one of those having run.
QString formatShortDate(const QDate &date) { return date.toString(ShortDateFormat); }
// Whitespace around the text is trimmed first; text that does not match the format gives an
// invalid QDate.
QDate parseShortDate(const QString &text) { return QDate::fromString(text.trimmed(), ShortDateFormat); }

namespace {

// This name and kServerSmall reach the same section, because resolvePath matches whichever
// spelling the file already holds.
const QString kServer = QStringLiteral("vexoServer");
const QString kServerSmall = QStringLiteral("vexoserver");
const QString kDesktop = QStringLiteral("Desktop");
const QString kClient = QStringLiteral("client");
const QString kCrashReport = QStringLiteral("CrashReport");
const QString kVersionOwner = QStringLiteral("VersionOwner");
const QString kMail = QStringLiteral("Mail");
const QString kBackup = QStringLiteral("Backup");
const QString kForms = QStringLiteral("Forms");

// Empty means that defaultSettingsPath() is used; only setSettingsFilePath changes it.
QString g_settingsPath;

QString defaultSettingsPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/vexo/TivraManager.ini");
}

// A section below "Forms" may not contain the file's own separators.
QString formSection(const QString &caption)
{
    // A caption such as "Print/Setup" becomes "Print_Setup"; an empty caption becomes "_", so the
    // section is never "Forms" itself.
    QString s = caption;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s.isEmpty() ? QStringLiteral("_") : s;
}

// The registry did not care about the case of section and value names, and
// the program spells one section two ways ("vexoServer", "vexoserver"):
// every name is matched without regard to case against what the file holds.
class Store
{
public:
    // The file path is fixed at construction, so a later setSettingsFilePath affects only Stores
    // built after it.
    Store() : m_settings(settingsFilePath(), QSettings::IniFormat) {}

    std::optional<QString> read(const QStringList &sections, const QString &key)
    {
        // A missing key gives nullopt, so the callers' defaults apply; a key that is present but
        // empty gives an empty string, not the default.
        const QString path = resolvePath(sections);
        m_settings.beginGroup(path);
        const QString k = match(m_settings.childKeys(), key);
        std::optional<QString> result;
        if (!k.isEmpty()) {
            const QVariant v = m_settings.value(k);
            // An unquoted text with commas comes back as a list.
            if (v.typeId() == QMetaType::QStringList)
                result = v.toStringList().join(QLatin1Char(','));
            else
                result = v.toString();
        }
        m_settings.endGroup();
        return result;
    }

    void write(const QStringList &sections, const QString &key, const QString &text)
    {
        const QString path = resolvePath(sections);
        m_settings.beginGroup(path);
        // An existing key is rewritten under the spelling it already has, so no second key
        // differing only in case appears; a new key takes the caller's spelling.
        QString k = match(m_settings.childKeys(), key);
        m_settings.setValue(k.isEmpty() ? key : k, text);
        m_settings.endGroup();
    }

    QString text(const QStringList &sections, const QString &key, const QString &def)
    {
        return read(sections, key).value_or(def);
    }

    int integer(const QStringList &sections, const QString &key, int def)
    {
        const auto v = read(sections, key);
        if (!v)
            return def;
        bool ok = false;
        // Whitespace around the number is allowed; text that is not an integer, such as "abc" or
        // "", gives def.
        const int n = v->trimmed().toInt(&ok);
        return ok ? n : def;
    }

    bool boolean(const QStringList &sections, const QString &key, bool def)
    {
        const auto v = read(sections, key);
        if (!v)
            return def;
        bool ok = false;
        // Any nonzero integer, such as "2" or "-1", counts as true; a word such as "true" is not
        // an integer and gives def.
        const int n = v->trimmed().toInt(&ok);
        return ok ? n != 0 : def;
    }

    void writeText(const QStringList &s, const QString &k, const QString &v) { write(s, k, v); }
    void writeInt(const QStringList &s, const QString &k, int v) { write(s, k, QString::number(v)); }
    void writeBool(const QStringList &s, const QString &k, bool v)
    {
        write(s, k, v ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Writes the file out; it is readable by its owner only.
    void commit()
    {
        const QString path = settingsFilePath();
        const QFileInfo info(path);
        if (!info.dir().exists()) {
            // mkpath creates every missing level, but only the file's own folder is then
            // restricted to its owner.
            QDir().mkpath(info.absolutePath());
            QFile::setPermissions(info.absolutePath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Created owner-only before Qt writes it, so the saved copy keeps
        // those permissions and no readable copy ever exists.
        if (!info.exists()) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.close();
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_settings.sync();
        // Set again after sync so that the file ends up owner-only whatever sync did to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // A failed write surfaces as an exception, so SaveSettings and storeFormPosition throw
        // rather than return quietly.
        if (m_settings.status() != QSettings::NoError)
            throw std::runtime_error("Cannot write the settings file " + path.toStdString());
    }

private:
    // Returns the first entry equal to name ignoring case; an empty result means that no such
    // entry exists.
    static QString match(const QStringList &present, const QString &name)
    {
        for (const QString &p : present)
            if (p.compare(name, Qt::CaseInsensitive) == 0)
                return p;
        return {};
    }

    // Works level by level: for {"Forms","Main"} against a file holding "forms/MAIN" the result is
    // "forms/MAIN". A level that is not found keeps the caller's spelling, and the levels below it
    // then keep theirs too.
    QString resolvePath(const QStringList &sections)
    {
        QStringList resolved;
        for (const QString &section : sections) {
            m_settings.beginGroup(resolved.join(QLatin1Char('/')));
            const QString found = match(m_settings.childGroups(), section);
            m_settings.endGroup();
            resolved << (found.isEmpty() ? section : found);
        }
        return resolved.join(QLatin1Char('/'));
    }

    QSettings m_settings;
};

// Wraps one top-level section name as the path that Store expects.
QStringList sec(const QString &name) { return QStringList{name}; }

} // namespace

void setSettingsFilePath(const QString &path) { g_settingsPath = path; }

QString settingsFilePath()
{
    return g_settingsPath.isEmpty() ? defaultSettingsPath() : g_settingsPath;
}

void LoadSettings()
{
    // The trailing slash lets other code append file names directly.
    AppFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // A profile folder set before loading is kept; otherwise the home folder is used.
    if (UserProfileFolder.isEmpty())
        UserProfileFolder = QDir::homePath();

    // Default folders for a first start; failures are left to the
    // preferences dialog's folder checks.
    const QString tivra = UserProfileFolder + QStringLiteral("/My Documents/Tivra");
    // Subfolders are created only when the Tivra folder itself is missing; a Tivra folder that
    // exists without them is left as it is.
    if (!QDir(tivra).exists()) {
        QDir().mkpath(tivra);
        for (const char *sub : {"ImportData", "Documents", "ExportData"})
            QDir(tivra).mkdir(QString::fromLatin1(sub));
    }

    ShortDateFormat = QStringLiteral("dd.MM.yyyy");

    // This Store only reads, so nothing is committed and the file is not touched.
    Store st;
    EmailAlerts = st.boolean(sec(kServer), QStringLiteral("EmailAlerts"), false);
    EmailFromAddress = st.text(sec(kServer), QStringLiteral("EmailFromAddress"), defaultMailDomain());
    SMTPHost = st.text(sec(kServer), QStringLiteral("SMTPHost"), defaultMailHost());
    SMTPLogin = st.text(sec(kServer), QStringLiteral("SMTPLogin"), defaultSupportAddress());
    SMTPPWord = st.text(sec(kServer), QStringLiteral("SMTPPWord"), defaultCrashReportPassword());
    // Derived from the login rather than read from the file, although SaveSettings writes it.
    UseSMTPAuthentication = !SMTPLogin.isEmpty();
    DetailedSMTPLog = st.boolean(sec(kServer), QStringLiteral("DetailedSMTPLog"), false);
    PromptForTBSimulation = st.boolean(sec(kServerSmall), QStringLiteral("PromptForTBSimulation"), false);
    // The three folder defaults are the subfolders created above for a first start.
    ExportFolder = st.text(sec(kDesktop), QStringLiteral("ExportFolder"),
                           UserProfileFolder + QStringLiteral("/My Documents/Tivra/ExportData"));
    DataFolder = st.text(sec(kDesktop), QStringLiteral("DataFolder"),
                         UserProfileFolder + QStringLiteral("/My Documents/Tivra/Documents"));
    ImportFolder = st.text(sec(kDesktop), QStringLiteral("ImportFolder"),
                           UserProfileFolder + QStringLiteral("/My Documents/Tivra/ImportData"));
    DBTarget = st.text(sec(kServer), QStringLiteral("DBTarget"), QStringLiteral("localhost"));
    Embedded = st.boolean(sec(kServer), QStringLiteral("Embedded"), true);
    DBPath = st.text(sec(kServer), QStringLiteral("DBPath"), QString());
    DBUser = st.text(sec(kServer), QStringLiteral("DBUser"), QStringLiteral("SYSDBA"));
    DBRole = st.text(sec(kServer), QStringLiteral("DBRole"), QStringLiteral("OPERATOR"));
    AName = st.text(sec(kDesktop), QStringLiteral("AName"), QString());
    CCEmail = st.text(sec(kDesktop), QStringLiteral("CCEmail"), QString());
    CCName = st.text(sec(kDesktop), QStringLiteral("CCName"), QString());
    CC2Email = st.text(sec(kDesktop), QStringLiteral("CC2Email"), QString());
    CC2Name = st.text(sec(kDesktop), QStringLiteral("CC2Name"), QString());
    AEmail = st.text(sec(kDesktop), QStringLiteral("AEmail"), QString());
    ATitle = st.text(sec(kDesktop), QStringLiteral("ATitle"), QString());
    AContact = st.text(sec(kDesktop), QStringLiteral("AContact"), QString());
    RptTitle = st.text(sec(kDesktop), QStringLiteral("RptTitle"), QStringLiteral("Report Title (Prefs)"));
    RptSubTitle = st.text(sec(kDesktop), QStringLiteral("RptSubTitle"),
                          QStringLiteral("Report Sub-Title (Prefs)"));
    TrendCycle = st.integer(sec(kDesktop), QStringLiteral("TrendCycle"), 360);
    TestSend = st.boolean(sec(kDesktop), QStringLiteral("TestSend"), false);
    Eureka = st.integer(sec(kClient), QStringLiteral("Eureka"), 2);
    DaysExpansion = st.integer(sec(kDesktop), QStringLiteral("DaysExpansion"), 30);
    EurekaReports = st.boolean(sec(kClient), QStringLiteral("EurekaReports"), false);
    EventPanelWidth = st.integer(sec(kClient), QStringLiteral("EventPanelWidth"), 300);
    EPort = st.integer(sec(kDesktop), QStringLiteral("EPort"), 25);
    TestEmail = st.text(sec(kClient), QStringLiteral("TestEmail"), defaultTestAddress());

    CrashReportSMTPHost = st.text(sec(kCrashReport), QStringLiteral("SMTPHost"), defaultMailHost());
    CrashReportSMTPLogin = st.text(sec(kCrashReport), QStringLiteral("SMTPLogin"), defaultSupportAddress());
    CrashReportSMTPPWord = st.text(sec(kCrashReport), QStringLiteral("SMTPPWord"),
                                   defaultCrashReportPassword());
    MailCAFile = st.text(sec(kMail), QStringLiteral("CAFile"), QString());
    OwnerUser = st.text(sec(kVersionOwner), QStringLiteral("OwnerUser"), QStringLiteral("VEXOCREATOR"));
    OwnerPassword = st.text(sec(kVersionOwner), QStringLiteral("OwnerPassword"), QStringLiteral("murfel"));
    BackupMailbox = st.text(sec(kBackup), QStringLiteral("Mailbox"), defaultSupportAddress());
    BackupMailboxName = st.text(sec(kBackup), QStringLiteral("MailboxName"), QStringLiteral("TivraManager Support"));

    // A stored width of 0 counts as unset.
    if (EventPanelWidth == 0)
        EventPanelWidth = 300;
    EPort = 25;
}

void SaveSettings()
{
    ShortDateFormat = QStringLiteral("dd.MM.yyyy");

    // Every value is written each time except the three mail values that writeMail filters.
    Store st;
    st.writeBool(sec(kServer), QStringLiteral("EmailAlerts"), EmailAlerts);
    st.writeText(sec(kServer), QStringLiteral("EmailFromAddress"), EmailFromAddress);
    // A switch's value is for the run: the club's saved account stays.
    const auto writeMail = [&st](const QString &key, const QString &value, const std::optional<QString> &runValue) {
        // With no switch for this run the value is always written. If RunMailSwitches.host is "a"
        // and SMTPHost is still "a", the file keeps its stored host; if SMTPHost was changed to
        // "b", then "b" is saved.
        if (!runValue || *runValue != value)
            st.writeText(sec(kServer), key, value);
    };
    writeMail(QStringLiteral("SMTPHost"), SMTPHost, RunMailSwitches.host);
    writeMail(QStringLiteral("SMTPLogin"), SMTPLogin, RunMailSwitches.login);
    writeMail(QStringLiteral("SMTPPWord"), SMTPPWord, RunMailSwitches.password);
    st.writeBool(sec(kServer), QStringLiteral("UseSMTPAuthentication"), UseSMTPAuthentication);
    st.writeBool(sec(kServer), QStringLiteral("DetailedSMTPLog"), DetailedSMTPLog);
    st.writeBool(sec(kServerSmall), QStringLiteral("PromptForTBSimulation"), PromptForTBSimulation);
    st.writeText(sec(kServer), QStringLiteral("DBTarget"), DBTarget);
    st.writeBool(sec(kServer), QStringLiteral("Embedded"), Embedded);
    st.writeText(sec(kServer), QStringLiteral("DBPath"), DBPath);
    st.writeText(sec(kServer), QStringLiteral("DBUser"), DBUser);
    st.writeText(sec(kServer), QStringLiteral("DBRole"), DBRole);
    st.writeText(sec(kDesktop), QStringLiteral("ExportFolder"), ExportFolder);
    st.writeText(sec(kDesktop), QStringLiteral("ImportFolder"), ImportFolder);
    st.writeText(sec(kDesktop), QStringLiteral("DataFolder"), DataFolder);
    st.writeText(sec(kDesktop), QStringLiteral("CCName"), CCName);
    st.writeText(sec(kDesktop), QStringLiteral("CCEmail"), CCEmail);
    st.writeText(sec(kDesktop), QStringLiteral("CC2Name"), CC2Name);
    st.writeText(sec(kDesktop), QStringLiteral("CC2Email"), CC2Email);
    st.writeText(sec(kDesktop), QStringLiteral("AName"), AName);
    st.writeText(sec(kDesktop), QStringLiteral("AEmail"), AEmail);
    st.writeText(sec(kDesktop), QStringLiteral("ATitle"), ATitle);
    st.writeText(sec(kDesktop), QStringLiteral("AContact"), AContact);
    st.writeText(sec(kDesktop), QStringLiteral("RptTitle"), RptTitle);
    st.writeText(sec(kDesktop), QStringLiteral("RptSubTitle"), RptSubTitle);
    st.writeInt(sec(kDesktop), QStringLiteral("TrendCycle"), TrendCycle);
    st.writeBool(sec(kDesktop), QStringLiteral("TestSend"), TestSend);
    st.writeInt(sec(kClient), QStringLiteral("Eureka"), Eureka);
    st.writeBool(sec(kClient), QStringLiteral("EurekaReports"), EurekaReports);
    st.writeInt(sec(kDesktop), QStringLiteral("DaysExpansion"), DaysExpansion);
    st.writeInt(sec(kClient), QStringLiteral("EventPanelWidth"), EventPanelWidth);
    st.writeInt(sec(kDesktop), QStringLiteral("EPort"), EPort);
    st.writeText(sec(kClient), QStringLiteral("TestEmail"), TestEmail);

    st.writeText(sec(kCrashReport), QStringLiteral("SMTPHost"), CrashReportSMTPHost);
    st.writeText(sec(kCrashReport), QStringLiteral("SMTPLogin"), CrashReportSMTPLogin);
    st.writeText(sec(kCrashReport), QStringLiteral("SMTPPWord"), CrashReportSMTPPWord);
    st.writeText(sec(kMail), QStringLiteral("CAFile"), MailCAFile);
    st.writeText(sec(kVersionOwner), QStringLiteral("OwnerUser"), OwnerUser);
    st.writeText(sec(kVersionOwner), QStringLiteral("OwnerPassword"), OwnerPassword);
    st.writeText(sec(kBackup), QStringLiteral("Mailbox"), BackupMailbox);
    st.writeText(sec(kBackup), QStringLiteral("MailboxName"), BackupMailboxName);
    // This may throw if the file cannot be written; the globals have already been saved into the
    // Store by then.
    st.commit();
}

MailAccount crashReportAccount()
{
    // An empty crash-report host switches to the whole main account (host, login and password
    // together), not field by field.
    MailAccount a = CrashReportSMTPHost.isEmpty() ? MailAccount{SMTPHost, SMTPLogin, SMTPPWord}
                                                  : MailAccount{CrashReportSMTPHost, CrashReportSMTPLogin,
                                                                CrashReportSMTPPWord};
    // Each switch that is set replaces only its own field, whichever account was chosen above.
    if (RunMailSwitches.host)
        a.host = *RunMailSwitches.host;
    if (RunMailSwitches.login)
        a.login = *RunMailSwitches.login;
    if (RunMailSwitches.password)
        a.password = *RunMailSwitches.password;
    return a;
}

QRect clampFormPosition(const QRect &bounds, const QSize &screen)
{
    // Only the position moves, never the size. On a 1920x1080 screen, left -50 becomes 0, and left
    // 2000 with width 800 becomes 1120. A left between 0 and 1920 stays as it is even when the
    // right edge runs off the screen.
    QRect r = bounds;
    if (r.left() < 0)
        r.moveLeft(0);
    else if (r.left() > screen.width())
        r.moveLeft(screen.width() - r.width());
    if (r.top() < 0)
        r.moveTop(0);
    else if (r.top() > screen.height())
        r.moveTop(screen.height() - r.height());
    return r;
}

QRect storedFormPosition(const QString &caption, const QRect &current, const QSize &screen)
{
    // Each field that is missing or not an integer falls back to the matching part of the current
    // geometry.
    Store st;
    // The path is "Forms/<caption>", resolved case-insensitively like every other section.
    const QStringList s{kForms, formSection(caption)};
    const int left = st.integer(s, QStringLiteral("FormLeft"), current.left());
    const int top = st.integer(s, QStringLiteral("FormTop"), current.top());
    const int width = st.integer(s, QStringLiteral("FormWidth"), current.width());
    const int height = st.integer(s, QStringLiteral("FormHeight"), current.height());
    return clampFormPosition(QRect(left, top, width, height), screen);
}

void storeFormPosition(const QString &caption, const QRect &bounds)
{
    // Each call opens, writes and commits the file on its own, so it can throw just as
    // SaveSettings can.
    Store st;
    const QStringList s{kForms, formSection(caption)};
    st.writeInt(s, QStringLiteral("FormLeft"), bounds.left());
    st.writeInt(s, QStringLiteral("FormTop"), bounds.top());
    st.writeInt(s, QStringLiteral("FormWidth"), bounds.width());
    st.writeInt(s, QStringLiteral("FormHeight"), bounds.height());
    st.commit();
}

namespace {
QSize screenSizeOf(QWidget *form)
{
    QScreen *screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and to 1024x768 only when no screen is available at all.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}
} // namespace

// Left and top are the frame's position, width and height the client size:
// the pair Qt restores exactly with move() and resize().
void LoadFormPosition(QWidget *form)
{
    // The current geometry supplies the default for any stored value that is missing.
    const QRect current(form->pos(), form->size());
    const QRect r = storedFormPosition(form->windowTitle(), current, screenSizeOf(form));
    form->move(r.topLeft());
    form->resize(r.size());
}

void SaveFormPosition(QWidget *form)
{
    // Positions are keyed by window title, so windows with the same title share an entry, and a
    // window whose title changes no longer finds its stored position.
    storeFormPosition(form->windowTitle(), QRect(form->pos(), form->size()));
}

} // namespace tivra::settings
