// Backup Database and Restore Backup on the real engines: the services on the
// embedded engine, gbak against the test server, the mail copy to the
// loopback SMTP peer, and damaged backups that must leave everything as it was.
#include "app/backup/BackupNames.h"
#include "app/backup/BackupRestoreService.h"
#include "app/backup/TdlgVerbose.h"
#include "data/fb/BackupService.h"
#include "data/fb/Connection.h"
#include "data/fb/GbakRunner.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "followup/mail/MailConnection.h"
#include "settings/vexoConst.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/RawFirebird.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"
#include "ui/QtMessagePresenter.h"
#include "ui/Utils.h"
#include "StoreTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cerrno>
#include <functional>
#include <csignal>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace tivra::app;
namespace st = tivra::settings;
using tivra::test::store::ClubDatabase;

namespace {

// Exercises the backup and restore service directly, with its outside effects (clock, gbak lookup,
// settings save, status text, event pumping, database site, mail settings, database switch)
// injected through its Environment so each can be recorded or steered. Backups of a real club
// database run on the embedded engine, or on a test server over gbak or its service, and tests
// inspect the zlib-compressed file, the progress window's lines and the log file. Disk trouble is
// produced with a lowered file-size limit or a small tmpfs filled at chosen progress lines. kWhen
// is the clock's starting time behind every file name's time stamp.
const QDateTime kWhen(QDate(2018, 2, 22), QTime(9, 5, 3));

QString S(const char *text) { return QString::fromUtf8(text); }

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed ASSERT inside this void helper returns only from the helper, not from the calling
    // test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bytes through CompressStream or DecompressStream.
QByteArray zlibPass(const QByteArray &bytes, void (*pass)(QIODevice &, QIODevice &))
{
    // The output buffer is opened read-write and its whole data returned, whatever position the
    // pass leaves it at.
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    pass(in, out);
    return out.data();
}
QByteArray inflate(const QByteArray &zlib) { return zlibPass(zlib, tivra::ui::DecompressStream); }
QByteArray deflate(const QByteArray &raw) { return zlibPass(raw, tivra::ui::CompressStream); }

// One value of a database file, read on the embedded engine.
QVariant scalarOf(const QString &path, const QString &sql)
{
    // A separate connection with no password set, opened and closed on each call, so it reads the
    // file on disk apart from the test's open connection; an invalid QVariant means no row came
    // back.
    tivra::data::Connection c;
    c.setProtocol(tivra::data::Connection::Protocol::Local);
    c.setDatabasePath(path);
    c.setUserName(S("SYSDBA"));
    c.connect();
    QVariant v;
    {
        tivra::data::Transaction tx(c);
        tivra::data::Statement s(tx, sql);
        if (const auto row = s.selectOne())
            v = row->value(0);
        tx.commit();
    }
    c.disconnect();
    return v;
}

// The process's file-size limit lowered for a while: a write beyond it fails
// as on a full disk ("File too large"), without a mount or a privilege.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending
        // the process; the previous handler is kept for the destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        // Only the soft limit is lowered; set() reports whether that worked, and the test asserts
        // it before relying on the failure.
        m_set = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// A small file system of its own (tmpfs) at a folder of the test, as a club's
// small or nearly full export disk; where mounting is not permitted the test
// that needs it is skipped.
class SmallDisk
{
public:
    SmallDisk(const QString &at, qint64 bytes) : m_at(QFile::encodeName(at))
    {
        QDir().mkpath(at);
        m_options = "size=" + QByteArray::number(bytes);
        // The size option caps the tmpfs at the given bytes; mounting needs privileges, and on
        // failure the system's reason is kept for the skip message.
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, m_options.constData()) == 0;
        if (!m_mounted)
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        // MNT_DETACH unmounts lazily, so files still open inside do not block the destructor.
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    const QString &why() const { return m_why; }
    bool setReadOnly(bool readOnly)
    {
        // MS_REMOUNT changes the flags of the existing mount with the same size option, so
        // switching to read-only keeps the files already written.
        const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", m_at.constData(), "tmpfs", flags, m_options.constData()) == 0;
    }
    // Fills the disk with one file until only `room` bytes are left (none:
    // full); the file's path.
    QString fill(qint64 room = 0)
    {
        const QString path = QFile::decodeName(m_at) + QStringLiteral("/filler");
        struct statvfs disk{};
        QFile f(path);
        // On a failed statvfs or open the path is still returned, with nothing written.
        if (::statvfs(m_at.constData(), &disk) != 0 || !f.open(QIODevice::Append | QIODevice::Unbuffered))
            return path;
        // A room of 0 means no target: pages are written until a write fails, leaving the disk
        // full. Otherwise the target is free space minus room: with 100000 bytes free and room
        // 4096, 95904 bytes are written.
        qint64 left = room == 0 ? std::numeric_limits<qint64>::max()
                                : qint64(disk.f_bavail) * qint64(disk.f_frsize) - room;
        const QByteArray page(4096, 'f');
        while (left > 0) {
            // Unbuffered append sends each page straight to the file, so a short or failed write
            // shows at once and ends the loop.
            const qint64 written = f.write(page.constData(), qMin<qint64>(left, page.size()));
            if (written <= 0)
                break;
            left -= written;
        }
        return path;
    }

private:
    QByteArray m_at, m_options;
    bool m_mounted = false;
    QString m_why;
};

// Records each request's folder, filter and extension and returns whatever answer holds; an empty
// answer stands for a cancelled choice.
class ScriptedFiles : public FileChooser
{
public:
    QString chooseOpenFile(const QString &startFolder, const QString &filter, const QString &defaultExt) override
    {
        asked << QStringList{startFolder, filter, defaultExt};
        return answer;
    }
    QString answer;
    QList<QStringList> asked;
};

// Settings in a folder of the test; export and data folders beside them;
// the club database open on the embedded engine as the program holds it.
class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Global settings point into the test folder; DBPath is cleared so tests can tell whether
        // a restore stored its file there.
        st::setSettingsFilePath(dir.filePath(S("TivraManager.ini")));
        exportFolder = dir.filePath(S("Export Data"));  // a blank, as the default folder has
        dataFolder = dir.filePath(S("Documents"));
        QDir().mkpath(exportFolder);
        QDir().mkpath(dataFolder);
        st::ExportFolder = exportFolder;
        st::DataFolder = dataFolder;
        st::CustomerId = 17;
        st::OwnerUser = S("VEXOCREATOR");
        st::OwnerPassword = S("murfel");
        st::DBPath.clear();

        // A known title that tests read back from restored copies.
        db.exec(S("UPDATE CUSTID SET REPORTTITLE = 'Royal Brae' WHERE ID = 1"));
        db.configure(open);
        // The club database is held open as the program holds it, so restores and failures must
        // leave this connection working.
        open.connect();

        env.clock = [this] { return now; };
        // No gbak is found: with the embedded site below, every backup takes the services route.
        env.findGbak = [] { return QString(); };
        env.save = [this] { ++saves; };
        env.status = [this](const QString &text) {
            statuses << text;
            // The .fbk is removed once compressed, so its bytes are captured when the "Backup
            // complete" status arrives; tests compare the inflated zip with them.
            if (text == S("Backup complete") && QFile::exists(expectedFbk()))
                fbkBeforeCompression = fileBytes(expectedFbk());
        };
        env.processEvents = [this] { ++eventRounds; };
        // Not over TCP/IP, no host, and the club database's path: the embedded engine's site.
        env.site = [this] { return DatabaseSite{false, QString(), db.path()}; };
        env.mail = [this] { return mail; };
        env.switchTo = [this](const QString &path) { switchedTo << path; };
    }
    void TearDown() override
    {
        if (open.isConnected())
            open.disconnect();
        st::setSettingsFilePath(QString());
    }

    // Depends on now and the customer id, so advancing now gives the next run new file names.
    QString expectedFbk() const { return backupFileNames(exportFolder, st::CustomerId, now).backup; }
    // A fresh service on each call, sharing this fixture's environment, progress window and file
    // chooser.
    BackupRestoreService service() { return BackupRestoreService(env, verbose, files); }
    // Empty while no progress window has been opened.
    QStringList memo() const { return verbose.dialog() ? verbose.dialog()->lines() : QStringList(); }
    QStringList dataFiles() const { return QDir(dataFolder).entryList(QDir::Files | QDir::Hidden); }
    QStringList captions() const
    {
        QStringList out;
        for (const auto &r : presenter.shown)
            out << r.caption;
        return out;
    }

    // A services backup of the club database (or of another one), compressed; its path.
    QString makeZip(const QString &name, const QString &database = {})
    {
        // The backup goes to a temporary .fbk beside the zip and is removed after deflating,
        // leaving only the zip.
        const QString fbk = dir.filePath(name + S(".fbk"));
        tivra::data::BackupService bak;
        bak.setProtocol(tivra::data::ServiceProtocol::Local);
        bak.setUserName(S("SYSDBA"));
        bak.setDatabaseName(database.isEmpty() ? db.path() : database);
        bak.setBackupFiles({fbk});
        bak.run();
        const QString zip = dir.filePath(name + S(".zip"));
        writeBytes(zip, deflate(fileBytes(fbk)));
        QFile::remove(fbk);
        return zip;
    }

    // What a backup of the club takes, written where there is room: the
    // sizes of its ".fbk", ".zip" and ".log" (none when it failed).
    struct BackupSizes
    {
        qint64 fbk = 0, zip = 0, log = 0;
    };
    BackupSizes roomyBackup()
    {
        // A run into the roomy export folder to learn real sizes; on failure it records the
        // failure and returns zeros, on which the callers' fbk size assertion stops.
        BackupRestoreService s = service();
        const auto roomy = s.backup();
        EXPECT_EQ(roomy.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
        if (roomy.outcome != BackupRestoreService::Outcome::Done)
            return {};
        return {fbkBeforeCompression.size(), QFileInfo(roomy.compressedFile).size(), QFileInfo(roomy.logFile).size()};
    }

    QTemporaryDir dir;
    QString exportFolder, dataFolder;
    ClubDatabase db{17};
    tivra::data::Connection open;
    tivra::test::ScriptedPresenter presenter;
    // One progress window shared by every service of a test, so its lines accumulate across runs.
    VerboseWindow verbose{nullptr};
    ScriptedFiles files;
    BackupMailSettings mail;
    BackupRestoreService::Environment env;
    // The injected clock's time; tests advance it to get distinct file names.
    QDateTime now = kWhen;
    QStringList statuses, switchedTo;
    QByteArray fbkBeforeCompression;
    int saves = 0, eventRounds = 0;
};

TEST(BackupNames, AreMadeFromTheClubTheTimeStampAndTheFolders)
{
    // Fields are not zero-padded: month 2 and hour 9 stay "2" and "9", not "02" and "09".
    EXPECT_EQ(BackupTimeStamp(kWhen), "2018-2-22-9-5-3");
    EXPECT_EQ(BackupTimeStamp(QDateTime(QDate(2019, 12, 31), QTime(23, 59, 59))), "2019-12-31-23-59-59");
    struct Case { const char *folder; };
    // With or without a trailing slash, the folder is joined to the names with a single slash.
    for (const Case c : {Case{"/home/club/Export Data"}, Case{"/home/club/Export Data/"}}) {
        SCOPED_TRACE(c.folder);
        const BackupFileNames b = backupFileNames(S(c.folder), 17, kWhen);
        // The backup and zip put the customer id before the product word; the log name has no id.
        EXPECT_EQ(b.backup, "/home/club/Export Data/17Tivra2018-2-22-9-5-3.fbk");
        EXPECT_EQ(b.compressed, "/home/club/Export Data/17Tivra2018-2-22-9-5-3.zip");
        EXPECT_EQ(b.log, "/home/club/Export Data/Tivra2018-2-22-9-5-3.log");
        // Restore names come from the zip's base name placed in the data folder; the restore log
        // has a fixed name in the export folder.
        const RestoreFileNames r = restoreFileNames(S("/data/"), S(c.folder), S("/mail/17Tivra2018-2-22-9-5-3.zip"));
        EXPECT_EQ(r.inflated, "/data/17Tivra2018-2-22-9-5-3.fbk");
        EXPECT_EQ(r.restored, "/data/17Tivra2018-2-22-9-5-3.fdb");
        EXPECT_EQ(r.log, "/home/club/Export Data/TivraRestore.log");
        // Only the last suffix is replaced, so inner dots stay in the name.
        const RestoreFileNames dotted = restoreFileNames(S("/data"), S(c.folder), S("/mail/club.2018.zip"));
        EXPECT_EQ(dotted.inflated, "/data/club.2018.fbk");
        EXPECT_EQ(dotted.restored, "/data/club.2018.fdb");
    }
}

TEST(BackupRoute, GbakOnlyOverTcpIpWhenThereIsOne)
{
    struct Case { bool tcpIp; const char *gbak; BackupRoute route; };
    const Case cases[] = {
        {false, "", BackupRoute::Services},
        {false, "/opt/tivra/gbak", BackupRoute::Services},  // the embedded engine always uses the services
        {true, "", BackupRoute::Services},                  // the server's own service
        {true, "/usr/bin/gbak", BackupRoute::Gbak},
    };
    // Only a TCP/IP site with a gbak path takes the gbak route; each other combination uses the
    // services.
    for (const Case &c : cases)
        EXPECT_EQ(chooseBackupRoute(DatabaseSite{c.tcpIp, S("club-server"), S("/db/club.fdb")}, S(c.gbak)), c.route)
            << c.tcpIp << ' ' << c.gbak;
}

TEST_F(BackupTest, EmbeddedBackupIsCompressedAndRestoredTwiceIntoTheDataFolder)
{
    BackupRestoreService s = service();
    const auto backup = s.backup();
    ASSERT_EQ(backup.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(backup.route, BackupRoute::Services);
    EXPECT_EQ(saves, 1);
    // The service pumps events while the log comes in, counted through the processEvents hook.
    EXPECT_GT(eventRounds, 3) << "events are let through between the lines";
    EXPECT_EQ(backup.mail, BackupMailOutcome::NoMailbox);
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();

    // The ".fbk" is gone, the ".zip" a zlib stream of exactly its bytes.
    EXPECT_FALSE(QFile::exists(backup.backupFile));
    EXPECT_EQ(backup.compressedFile, exportFolder + S("/17Tivra2018-2-22-9-5-3.zip"));
    const QByteArray zip = fileBytes(backup.compressedFile);
    ASSERT_GE(zip.size(), 2);
    EXPECT_EQ(quint8(zip[0]), 0x78);
    // A zlib header's first two bytes, read as a big-endian number, divide by 31: for example 0x78
    // 0x9C gives 30876, which is 31 × 996.
    EXPECT_EQ(((quint8(zip[0]) << 8) | quint8(zip[1])) % 31, 0) << "zlib header check bits";
    ASSERT_FALSE(fbkBeforeCompression.isEmpty());
    // Inflating the zip must give exactly the .fbk bytes captured at "Backup complete".
    EXPECT_EQ(inflate(zip), fbkBeforeCompression);

    // The progress window and its log.
    ASSERT_NE(verbose.dialog(), nullptr);
    EXPECT_EQ(verbose.dialog()->windowTitle(), "Backup Database");
    EXPECT_EQ(verbose.dialog()->size(), QSize(526, 280));
    const QStringList lines = memo();
    EXPECT_TRUE(lines.join('\n').contains(S("writing data for table CUSTID"))) << lines.join('\n').toStdString();
    const qsizetype complete = lines.indexOf(S("Backup complete..."));
    ASSERT_GT(complete, 0);
    // The line before "Backup complete..." names the .fbk, and the three after it are the compress
    // and mail steps; with no mailbox the zip stays in the export folder.
    EXPECT_EQ(lines[complete - 1], S("Backup file - ") + backup.backupFile);
    EXPECT_EQ(lines.mid(complete + 1),
              (QStringList{"Compressing backup....", "Emailing backup....please wait",
                           "No support mailbox set....backup not emailed, it stays in the export folder"}));
    const QStringList logLines = QString::fromLatin1(fileBytes(exportFolder + S("/Tivra2018-2-22-9-5-3.log")))
                                     .split('\n', Qt::SkipEmptyParts);
    // The log file holds the lines up to and including "Backup complete..."; the later lines exist
    // only in the window for this run.
    EXPECT_EQ(logLines, lines.mid(0, complete + 1));
    EXPECT_TRUE(statuses.contains(S("Backup complete")));

    // Restore: through the data folder, the club row read from the new file.
    files.answer = backup.compressedFile;
    // Cancelling the switch prompt: the restore still succeeds and stores the restored path in
    // DBPath, but the switch hook is not called.
    presenter.answer(tivra::ui::mrCancel);  // not switched
    auto restored = s.restore();
    ASSERT_EQ(restored.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    ASSERT_EQ(files.asked.size(), 1);
    // The chooser starts in the export folder with the zip filter and default extension.
    EXPECT_EQ(files.asked[0], (QStringList{exportFolder, "Backup File|*.zip", "zip"}));
    const QString fdb = dataFolder + S("/17Tivra2018-2-22-9-5-3.fdb");
    EXPECT_EQ(restored.restored, fdb);
    EXPECT_EQ(dataFiles(), QStringList{"17Tivra2018-2-22-9-5-3.fdb"});
    // Read through a separate embedded connection, the restored copy holds the source's club id
    // and title.
    EXPECT_EQ(scalarOf(fdb, S("SELECT CUSTID FROM CUSTID WHERE ID = 1")).toInt(), 17);
    EXPECT_EQ(scalarOf(fdb, S("SELECT REPORTTITLE FROM CUSTID WHERE ID = 1")).toString(), "Royal Brae");
    EXPECT_EQ(st::DBPath, fdb);
    EXPECT_TRUE(switchedTo.isEmpty());
    ASSERT_EQ(captions(), QStringList{"Switch to restored Database"});
    EXPECT_EQ(presenter.shown[0].text(), "Do you wish to open the restored database?");
    EXPECT_TRUE(statuses.contains(S("Restore complete")));
    EXPECT_TRUE(memo().contains(S("Restore file - ") + fdb));
    EXPECT_EQ(memo().last(), "You may close this window...");
    EXPECT_EQ(verbose.dialog()->windowTitle(), "Backup Database") << "an open window keeps its caption";
    const QString restoreLog = QString::fromLatin1(fileBytes(exportFolder + S("/TivraRestore.log")));
    EXPECT_TRUE(restoreLog.contains(S("Restore complete...")));

    // A second restore replaces the copy restored first, which is not open.
    tivra::test::rawExecute({fdb, S("SYSDBA"), QString()}, {S("UPDATE CUSTID SET REPORTTITLE = 'changed' WHERE ID = 1")});
    // This time the switch prompt is accepted, so the switch hook receives the restored path.
    presenter.answer(tivra::ui::mrOk);
    restored = s.restore();
    ASSERT_EQ(restored.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_TRUE(restored.switched);
    EXPECT_EQ(switchedTo, QStringList{fdb});
    EXPECT_EQ(dataFiles(), QStringList{"17Tivra2018-2-22-9-5-3.fdb"});
    EXPECT_EQ(scalarOf(fdb, S("SELECT REPORTTITLE FROM CUSTID WHERE ID = 1")).toString(), "Royal Brae");
}

// A club names its folders as it likes: the backup log names them as they
// are, in the system's own text, never with '?' for a character.
TEST_F(BackupTest, TheLogNamesAFolderOfAnyNameAsItIs)
{
    // A folder name with curly apostrophes and letters outside Latin-1.
    exportFolder = dir.filePath(S("O’Brien’s Łódź backups"));
    QDir().mkpath(exportFolder);
    st::ExportFolder = exportFolder;
    BackupRestoreService s = service();
    const auto backup = s.backup();
    ASSERT_EQ(backup.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    // Decoded with the local 8-bit codec, the system's own text, not with Latin-1 as the other log
    // checks are.
    const QStringList log = QString::fromLocal8Bit(fileBytes(backup.logFile)).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(log.contains(S("Backup file - ") + backup.backupFile)) << log.join('\n').toStdString();
    // The log's lines match the window's first lines one for one.
    EXPECT_EQ(log, memo().mid(0, log.size()));
}

TEST_F(BackupTest, DamagedBackupsAndTheOpenDatabaseAreRefusedAndLeaveNothingBehind)
{
    // A good club backup is made once and reused as bytes by several cases.
    const QByteArray good = fileBytes(makeZip(S("source")));
    ASSERT_GT(good.size(), 100);
    // Whole, valid backups that restore without complaint, of databases that
    // are no club's: one without the club tables, one whose settings row is gone.
    tivra::test::TestDatabase stranger(S("stranger.fdb"));
    // A valid database with an unrelated table and none of the club's.
    stranger.exec(S("CREATE TABLE INVOICES (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(9,2))"));
    stranger.connection().disconnect();
    const QByteArray notAClub = fileBytes(makeZip(S("stranger"), stranger.path()));
    ClubDatabase emptied(17);
    emptied.exec(S("DELETE FROM CUSTID"));
    const QByteArray noClubRow = fileBytes(makeZip(S("emptied"), emptied.path()));

    // Fresh restores into the empty data folder; OpenDatabase aims the restore at the open club
    // file; HeldCopy puts a locked older file where the restore would land.
    enum Target { Fresh, OpenDatabase, HeldCopy };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Target target;
        const char *caption;
    };
    // The first three are not whole zlib streams (an archive header, half a stream, nothing), so
    // inflating fails; the next three inflate, but the restore itself fails.
    const Case cases[] = {
        {"not a zlib stream", QByteArray("PK\3\4 this is a real zip archive header"), Fresh, "Backup Damaged"},
        {"cut short", good.left(good.size() / 2), Fresh, "Backup Damaged"},
        {"empty", QByteArray(), Fresh, "Backup Damaged"},
        {"not a backup", deflate(QByteArray(70000, 'x')), Fresh, "Restore Failed"},
        {"a backup of a database that is not a club's", notAClub, Fresh, "Restore Failed"},
        {"a backup of a club database without its settings row", noClubRow, Fresh, "Restore Failed"},
        // The open database lives in its own folder as "club.fdb": a backup
        // named "club.zip" restored into that folder would land on it.
        {"the open database", good, OpenDatabase, "Database already exists"},
        {"a copy another program holds", good, HeldCopy, "Database already exists"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        // With the data folder set to the open database's folder, club.zip would restore to
        // club.fdb, the open file.
        st::DataFolder = c.target == OpenDatabase ? db.folder() : dataFolder;
        const QString zip = dir.filePath(c.target == OpenDatabase ? S("club.zip") : S("17Tivra2018-2-22-9-5-3.zip"));
        writeBytes(zip, c.bytes);
        files.answer = zip;
        const QString held = dataFolder + S("/17Tivra2018-2-22-9-5-3.fdb");
        int fd = -1;
        if (c.target == HeldCopy) {
            writeBytes(held, "an older restored copy");
            // A shared non-blocking flock stands for another program holding the older copy; it is
            // released right after the restore, before the checks.
            fd = ::open(QFile::encodeName(held).constData(), O_RDWR);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
        }
        BackupRestoreService s = service();
        const auto r = s.restore();
        if (fd >= 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
        // Each case fails with exactly one box, no switch and an empty DBPath.
        EXPECT_EQ(r.outcome, BackupRestoreService::Outcome::Failed);
        ASSERT_EQ(captions(), QStringList{S(c.caption)});
        if (c.target == Fresh)
            EXPECT_TRUE(presenter.shown[0].lines.contains(zip)) << presenter.shown[0].text().toStdString();
        EXPECT_TRUE(switchedTo.isEmpty());
        EXPECT_EQ(st::DBPath, QString());
        if (c.target == HeldCopy) {
            EXPECT_EQ(dataFiles(), QStringList{"17Tivra2018-2-22-9-5-3.fdb"});
            // The held copy keeps its bytes and is then removed, so the next check sees an empty
            // data folder.
            EXPECT_EQ(fileBytes(held), "an older restored copy");
            QFile::remove(held);
        }
        // No inflated .fbk or partial .fdb is left in the data folder, nor beside the open
        // database.
        EXPECT_EQ(dataFiles(), QStringList());
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"club.fdb"});

        // The open database: the same file, the same rows, still answering.
        EXPECT_EQ(open.databasePath(), db.path());
        // The test's open connection still reads the club row unchanged after each case.
        tivra::data::Transaction tx(open);
        tivra::data::Statement q(tx, S("SELECT CUSTID, REPORTTITLE FROM CUSTID WHERE ID = 1"));
        const auto row = q.selectOne();
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->value(0).toInt(), 17);
        EXPECT_EQ(row->value(1).toString(), "Royal Brae");
        tx.commit();
        // Each case writes its own zip; removing it keeps the next case's folder clean.
        QFile::remove(zip);
    }
}

TEST_F(BackupTest, AnInflatedBackupLeftInTheDataFolderIsRestoredAsItIs)
{
    // Named like a real backup, so the inflated name below is the one the restore looks for.
    const QString zip = makeZip(S("17Tivra2018-2-22-9-5-3"));
    const QString inflated = dataFolder + S("/17Tivra2018-2-22-9-5-3.fbk");
    writeBytes(inflated, inflate(fileBytes(zip)));
    // The zip is spoiled after the .fbk is placed, so the restore can succeed only by using the
    // existing .fbk.
    writeBytes(zip, "no longer a zlib stream");
    files.answer = zip;
    // Answers are taken in order: OK to use the existing backup, then Cancel to the switch prompt.
    presenter.answer(tivra::ui::mrOk);  // "Backup exists"
    presenter.answer(tivra::ui::mrCancel);
    BackupRestoreService s = service();
    const auto r = s.restore();
    ASSERT_EQ(r.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    ASSERT_EQ(captions(), (QStringList{"Backup exists", "Switch to restored Database"}));
    EXPECT_EQ(presenter.shown[0].lines, (QStringList{"Backup already exists, existing backup will be used.", inflated}));
    // The restore removes the .fbk it used once the .fdb exists.
    EXPECT_EQ(dataFiles(), QStringList{"17Tivra2018-2-22-9-5-3.fdb"}) << "the inflated backup is removed";
    EXPECT_EQ(scalarOf(r.restored, S("SELECT REPORTTITLE FROM CUSTID WHERE ID = 1")).toString(), "Royal Brae");
}

TEST_F(BackupTest, ABackupNamedWithInnerDotsRestoresUnderItsWholeName)
{
    // club.2018.zip must restore as club.2018.fdb.
    files.answer = makeZip(S("club.2018"));
    presenter.answer(tivra::ui::mrCancel);
    BackupRestoreService s = service();
    const auto r = s.restore();
    ASSERT_EQ(r.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(r.restored, dataFolder + S("/club.2018.fdb"));
    EXPECT_EQ(dataFiles(), QStringList{"club.2018.fdb"});
    EXPECT_EQ(st::DBPath, r.restored);
    EXPECT_EQ(scalarOf(r.restored, S("SELECT CUSTID FROM CUSTID WHERE ID = 1")).toInt(), 17);
}

// A ".zip" the disk cannot take whole: the box names it and the system's
// words, no part of it stays, and the backup it was made from is kept.
TEST(CompressBackup, AZipThatCannotBeWrittenWholeIsRemovedAndTheBackupKept)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(S("Export Data"));
    QDir().mkpath(folder);
    // The global export folder is changed for this test and put back at its end.
    const QString formerFolder = st::ExportFolder;
    st::ExportFolder = folder;
    tivra::test::ScriptedPresenter presenter;
    VerboseWindow verbose{nullptr};
    ScriptedFiles files;
    // A standalone service with a default environment; only CompressBackup is called.
    BackupRestoreService s({}, verbose, files);

    QRandomGenerator random(17);
    QByteArray fewBits(100000, Qt::Uninitialized);
    // About one byte in eight is 'b', a low-entropy stream that compresses into a small zip.
    for (char &c : fewBits)
        c = (random.generate() & 7) == 0 ? 'b' : 'a';
    QByteArray noise(300000, Qt::Uninitialized);
    // 300000 random bytes, filled as 75000 32-bit words, barely compress, so that zip spans
    // several writes.
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    struct Case
    {
        const char *name;
        QByteArray backup;
    };
    // A stream shorter than one write of the file layer, and one of several.
    const Case cases[] = {{"a short stream", fewBits}, {"a long stream", noise}};
    const QString fbk = folder + S("/17Tivra2018-2-22-9-5-3.fbk");
    const QString zip = folder + S("/17Tivra2018-2-22-9-5-3.zip");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 zipSize = deflate(c.backup).size();
        // Each zip exceeds 8192 bytes; the short one also stays under 16384, so its bytes may sit
        // in a single buffered write until the file is flushed.
        ASSERT_GT(zipSize, 8192);
        if (c.backup.size() == fewBits.size())
            ASSERT_LT(zipSize, 16384) << "one write, kept back by a buffered file";
        writeBytes(fbk, c.backup);
        presenter.shown.clear();
        bool compressed = true;
        {
            // The limit is half the zip's size, so writing the zip must fail with EFBIG; the limit
            // is lifted at the end of the inner scope, before any checks.
            const FileSizeLimit limit(rlim_t(zipSize / 2));
            ASSERT_TRUE(limit.set());
            // The zip path given points elsewhere, yet the box names the zip in the export folder,
            // built from the .fbk's name.
            compressed = s.CompressBackup(fbk, S("/elsewhere/17Tivra2018-2-22-9-5-3.zip"));
        }
        EXPECT_FALSE(compressed);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].caption, "Compression Failed");
        const QStringList lines = presenter.shown[0].lines;
        ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
        EXPECT_EQ(lines.mid(0, 2), (QStringList{"The backup could not be compressed:", zip}));
        EXPECT_TRUE(lines[2].contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << lines[2].toStdString();
        // Only the .fbk remains, byte for byte: the partial zip was removed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"17Tivra2018-2-22-9-5-3.fbk"});
        EXPECT_EQ(fileBytes(fbk), c.backup);
    }
    st::ExportFolder = formerFolder;
}

TEST_F(BackupTest, OnASmallExportDiskNothingIsTakenForABackupThatIsNotWhole)
{
    // Sizes from a run with room, used to size the small disk.
    const auto [fbkSize, zipSize, logSize] = roomyBackup();
    ASSERT_GT(fbkSize, 0);
    // Room for the backup and its log (the progress window keeps the first
    // run's lines: the next log holds both) and for most of the zip.
    ASSERT_GT(zipSize, 3 * 4096);
    // Room for the fbk, two logs and the zip plus 64 KiB of slack; the filler below takes most of
    // it.
    SmallDisk disk(dir.filePath(S("Small Disk")), fbkSize + 2 * logSize + zipSize + 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.why().toStdString();

    // Something else fills the disk while the backup is written: what is
    // left when compression starts holds all but the zip's last pages.
    QString filler;
    // The fixture's status hook is kept and called first, so fbkBeforeCompression is still
    // captured.
    const auto status = env.status;
    env.status = [&](const QString &text) {
        status(text);
        if (text == S("Backup complete"))
            filler = disk.fill(zipSize / 4096 * 4096 - 4096);
    };
    // Built before the export folder moves; the backup still lands on the small disk, so the
    // folder is read when each run starts.
    BackupRestoreService onSmallDisk = service();
    exportFolder = dir.filePath(S("Small Disk"));
    st::ExportFolder = exportFolder;
    // A second later, so the names differ from the roomy run's.
    now = now.addSecs(1);
    statuses.clear();
    fbkBeforeCompression.clear();
    // The shared progress window still holds the roomy run's lines; only lines after this index
    // belong to this run.
    const qsizetype linesBefore = memo().size();
    const auto full = onSmallDisk.backup();
    EXPECT_EQ(full.outcome, BackupRestoreService::Outcome::Failed);
    ASSERT_EQ(captions(), QStringList{"Compression Failed"});
    const QStringList lines = presenter.shown[0].lines;
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"The backup could not be compressed:", full.compressedFile}));
    EXPECT_TRUE(lines[2].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << lines[2].toStdString();

    // The ".fbk" whole, its log ending on the failure, no ".zip", no mail.
    const QString fbkName = QFileInfo(full.backupFile).fileName(), logName = QFileInfo(full.logFile).fileName();
    const QString fillerName = QFileInfo(filler).fileName();
    // Only the .fbk, its log and the filler remain: no partial zip.
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{fbkName, logName, fillerName}));
    ASSERT_FALSE(fbkBeforeCompression.isEmpty());
    EXPECT_EQ(fileBytes(full.backupFile), fbkBeforeCompression);
    const QString failure = S("Backup not compressed....it has not been emailed, the backup file stays in the export folder");
    EXPECT_EQ(memo().last(), failure);
    EXPECT_TRUE(memo().mid(linesBefore).contains(S("Backup complete...")));
    EXPECT_FALSE(memo().mid(linesBefore).contains(S("Emailing backup....please wait")));
    const QStringList logLines = QString::fromLatin1(fileBytes(full.logFile)).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(logLines.size(), 3);
    EXPECT_EQ(logLines.mid(logLines.size() - 3),
              (QStringList{"Backup complete...", "Compressing backup....", failure}));
    // Filtering with "." drops empty lines, matching the split that skips empty parts.
    EXPECT_EQ(logLines, memo().filter(QRegularExpression(S("."))))
        << "every line of the progress window, the service's included";
    EXPECT_TRUE(full.logWritten);
    EXPECT_EQ(full.mail, BackupMailOutcome::NotSent) << "no mail step";
    EXPECT_TRUE(statuses.contains(S("Backup complete")));
    EXPECT_FALSE(statuses.contains(S("Email sent")));
    EXPECT_EQ(statuses.last(), "Backup not compressed - not emailed");

    // A read-only export disk, then a full one: the backup itself cannot be
    // written, and no partial file is left to fill the disk further.
    struct Case
    {
        const char *name;
        std::function<bool()> make;
    };
    // Order matters: the full case first makes the disk writable again, then fills it completely.
    const Case cases[] = {
        {"read-only", [&] { return disk.setReadOnly(true); }},
        {"full", [&] { return disk.setReadOnly(false) && !disk.fill().isEmpty(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        presenter.shown.clear();
        now = now.addSecs(1);
        EXPECT_EQ(onSmallDisk.backup().outcome, BackupRestoreService::Outcome::Failed);
        EXPECT_EQ(captions(), QStringList{"Backup Failed"});
        // The file list is the same as after the compression failure: no partial .fbk and no new
        // log.
        EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{fbkName, logName, fillerName}));
    }
}

// The progress window, with a hook on each line added to it.
class WatchedLog : public VerboseLog
{
public:
    // Holds the wrapped log by reference, so that log must outlive the wrapper; each line reaches
    // the wrapped log before the hook sees it.
    WatchedLog(VerboseLog &to, std::function<void(const QString &)> onAdd) : m_to(to), m_onAdd(std::move(onAdd)) {}
    void open(const QString &caption) override { m_to.open(caption); }
    void add(const QString &line) override
    {
        m_to.add(line);
        m_onAdd(line);
    }
    QString writeLog(const QString &file) override { return m_to.writeLog(file); }
    void setRunning(bool running) override { m_to.setRunning(running); }

private:
    VerboseLog &m_to;
    std::function<void(const QString &)> m_onAdd;
};

TEST_F(BackupTest, ALogTheDiskCannotTakeIsNotLeftShortAndTheBoxSaysSo)
{
    const auto [fbkSize, zipSize, logSize] = roomyBackup();
    ASSERT_GT(fbkSize, 0);
    // The next log holds this run's lines too: twice what is left, and more
    // than the two lines of the failure.
    const qint64 room = 4096;
    ASSERT_GT(2 * logSize, 2 * room);
    ASSERT_GT(zipSize, room);
    const QString at = dir.filePath(S("Small Disk"));
    SmallDisk disk(at, fbkSize + 2 * logSize + zipSize + 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.why().toStdString();

    // Something else fills the disk once the backup is written, before its
    // log is saved.
    QString filler;
    WatchedLog watched(verbose, [&](const QString &line) {
        // Only the first "Backup complete..." fills the disk, since filler is set from then on.
        if (line == S("Backup complete...") && filler.isEmpty())
            filler = disk.fill(room);
    });
    // Built with the watched log in place of the fixture's progress window.
    BackupRestoreService onSmallDisk(env, watched, files);
    exportFolder = at;
    st::ExportFolder = exportFolder;
    now = now.addSecs(1);
    presenter.shown.clear();
    const auto full = onSmallDisk.backup();
    EXPECT_EQ(full.outcome, BackupRestoreService::Outcome::Failed);
    ASSERT_FALSE(filler.isEmpty());

    ASSERT_EQ(captions(), QStringList{"Compression Failed"});
    const QStringList lines = presenter.shown[0].lines;
    // The compression failure's lines plus a last line naming the log that could not be written.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"The backup could not be compressed:", full.compressedFile}));
    EXPECT_EQ(lines[3], S("The backup log could not be written: ") + full.logFile);
    EXPECT_FALSE(full.logWritten);

    // No log at all rather than one of the last two lines; the backup whole.
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QFileInfo(full.backupFile).fileName(), QFileInfo(filler).fileName()}));
    EXPECT_EQ(fileBytes(full.backupFile), fbkBeforeCompression);
    EXPECT_EQ(memo().last(),
              S("Backup not compressed....it has not been emailed, the backup file stays in the export folder"));
}

// The disk full part-way through the log at "Backup complete...", then room
// again for the compressed copy: no log is left short, the backup goes on
// with compression and mail, and at its end the log is saved whole with
// every line since - or, on a disk full again by then, the end says so.
TEST_F(BackupTest, ALogTheDiskDidNotTakeAtItsStepIsSavedWholeAtTheEndOrTheEndSaysSo)
{
    const auto [fbkSize, zipSize, logSize] = roomyBackup();
    ASSERT_GT(fbkSize, 0);
    const qint64 room = 4096;
    ASSERT_GT(logSize, room) << "the log must be written part-way";
    const QString at = dir.filePath(S("Small Disk"));
    // Room for the fbk, two zips and eight logs, so the disk fills only when the filler is
    // written.
    SmallDisk disk(at, fbkSize + 2 * zipSize + 8 * logSize + 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << disk.why().toStdString();
    exportFolder = at;
    st::ExportFolder = exportFolder;

    struct Case
    {
        const char *name;
        bool fullAgainAtTheEnd;
    };
    const Case cases[] = {
        {"room again at the end: the log is saved whole", false},
        {"full again at the end: the end says so", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        now = now.addSecs(1);
        // This run's log name, computed after now is advanced.
        const QString logFile = backupFileNames(exportFolder, st::CustomerId, now).log;
        QString filler;
        bool logLeftAtCompression = true;
        // Something else fills the disk as the log is saved and frees it
        // again before compression; in the second case it fills it again
        // while the backup is mailed.
        WatchedLog watched(verbose, [&](const QString &line) {
            if (line == S("Backup complete...")) {
                // Leaves 4096 bytes, less than the log, while the log is saved at this step.
                filler = disk.fill(room);
            } else if (line == S("Compressing backup....")) {
                // Records whether the short log was left on disk, then frees the disk for
                // compression.
                logLeftAtCompression = QFile::exists(logFile);
                QFile::remove(filler);
            } else if (line == S("Emailing backup....please wait") && c.fullAgainAtTheEnd) {
                // Appends to the same filler file, so the single remove at the end of the case
                // frees both fills.
                disk.fill(room);
            }
        });
        // A new service per case; the progress window and statuses carry over between cases.
        BackupRestoreService onSmallDisk(env, watched, files);
        presenter.shown.clear();
        fbkBeforeCompression.clear();
        const auto backup = onSmallDisk.backup();
        ASSERT_FALSE(filler.isEmpty());
        EXPECT_FALSE(logLeftAtCompression) << "a log written short is not kept";

        // The backup itself is done: compressed whole, the ".fbk" gone, the mail step run.
        EXPECT_EQ(backup.outcome, BackupRestoreService::Outcome::Done);
        EXPECT_EQ(backup.logFile, logFile);
        EXPECT_FALSE(QFile::exists(backup.backupFile));
        ASSERT_FALSE(fbkBeforeCompression.isEmpty());
        EXPECT_EQ(inflate(fileBytes(backup.compressedFile)), fbkBeforeCompression);
        EXPECT_EQ(backup.mail, BackupMailOutcome::NoMailbox);
        EXPECT_TRUE(memo().contains(S("No support mailbox set....backup not emailed, it stays in the export folder")));

        if (!c.fullAgainAtTheEnd) {
            EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();
            // With room again at the end, the log is saved with every line, including those after
            // the step where it first failed.
            EXPECT_TRUE(backup.logWritten);
            const QStringList logLines = QString::fromLatin1(fileBytes(logFile)).split('\n', Qt::SkipEmptyParts);
            EXPECT_EQ(logLines, memo().filter(QRegularExpression(S("."))))
                << "every line of the progress window, the mail step's included";
        } else {
            ASSERT_EQ(captions(), QStringList{"Backup Log Not Saved"});
            const QStringList lines = presenter.shown[0].lines;
            ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
            EXPECT_EQ(lines.mid(0, 2),
                      (QStringList{"The backup is complete, but its log could not be written:", logFile}));
            EXPECT_TRUE(lines[2].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << lines[2].toStdString();
            EXPECT_EQ(presenter.shown[0].type, tivra::ui::mtError);
            EXPECT_FALSE(backup.logWritten);
            EXPECT_FALSE(QFile::exists(logFile)) << "no log cut short";
            EXPECT_EQ(memo().last(), S("The backup log could not be written: ") + logFile);
            // Only when TIVRA_SCREENSHOTS names a folder are the box and the progress window
            // grabbed there as images.
            if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty()) {
                tivra::ui::ConfigurableDialogForm form(presenter.shown[0]);
                form.show();
                QCoreApplication::processEvents();
                form.grab().save(QDir(shots).filePath(S("backup-log-not-saved.png")));
                form.close();
                verbose.dialog()->grab().save(QDir(shots).filePath(S("backup-log-not-saved-window.png")));
            }
        }
        // Frees the disk for the next case.
        QFile::remove(filler);
    }
}

TEST_F(BackupTest, MissingFoldersEndTheCommandsAfterTheirBoxes)
{
    // No export folder: the services cannot write the backup.
    st::ExportFolder = dir.filePath(S("gone"));
    // One service for the whole test, reused across the missing-folder cases.
    BackupRestoreService s = service();
    EXPECT_EQ(s.backup().outcome, BackupRestoreService::Outcome::Failed);
    // The service is no longer running after the failure, so later commands can start.
    EXPECT_FALSE(s.running());
    ASSERT_EQ(captions(), QStringList{"Backup Failed"});
    EXPECT_EQ(presenter.shown[0].lines.mid(0, 2),
              (QStringList{"The backup could not be written:", dir.filePath(S("gone/17Tivra2018-2-22-9-5-3.fbk"))}));
    EXPECT_TRUE(memo().join('\n').contains(S("Backup failed - "))) << memo().join('\n').toStdString();
    EXPECT_FALSE(memo().contains(S("Compressing backup....")));

    // The backup written, then the export folder gone before compression.
    st::ExportFolder = exportFolder;
    // Names computed for the existing folder; the folder is then swapped for a missing one before
    // compressing.
    const QString fbk = expectedFbk();
    writeBytes(fbk, "backup bytes");
    presenter.shown.clear();
    st::ExportFolder = dir.filePath(S("gone"));
    // The export folder is checked first: its box is shown rather than anything about the zip path
    // given.
    EXPECT_FALSE(s.CompressBackup(fbk, S("/elsewhere/x.zip")));
    ASSERT_EQ(captions(), QStringList{"Directory Missing"});
    EXPECT_EQ(presenter.shown[0].lines,
              (QStringList{"Export Directory is invalid:", st::ExportFolder, "Please correct and try again."}));
    EXPECT_TRUE(QFile::exists(fbk)) << "the backup is kept";

    presenter.shown.clear();
    st::ExportFolder = exportFolder;
    // A missing .fbk gives its own box.
    EXPECT_FALSE(s.CompressBackup(dir.filePath(S("none.fbk")), S("x.zip")));
    ASSERT_EQ(captions(), QStringList{"Backup Missing"});
    EXPECT_EQ(presenter.shown[0].lines, (QStringList{"Backup is missing or path is invalid:", dir.filePath(S("none.fbk"))}));

    // No data folder: the restore stops after its box.
    presenter.shown.clear();
    // A valid zip, so only the missing data folder can stop the restore.
    files.answer = makeZip(S("17Tivra2018-2-22-9-5-3"));
    st::DataFolder = dir.filePath(S("no data"));
    const auto r = s.restore();
    EXPECT_EQ(r.outcome, BackupRestoreService::Outcome::Failed);
    ASSERT_EQ(captions(), QStringList{"Directory Missing"});
    EXPECT_EQ(presenter.shown[0].lines,
              (QStringList{"Data Directory is invalid:", st::DataFolder, "Please correct and try again."}));

    // Cancelling the file choice asks nothing further.
    presenter.shown.clear();
    files.answer.clear();
    // An empty chooser answer cancels the restore before any box.
    EXPECT_EQ(s.restore().outcome, BackupRestoreService::Outcome::Cancelled);
    EXPECT_TRUE(presenter.shown.empty());
}

// A club database of club 23 on the test server, owned by SYSDBA, which is
// then the settings' owner login.
struct ServerClub
{
    // The process id in the file name keeps concurrent runs apart on the shared server.
    QString path = tivra::test::serverScratchDir()
                   + S("/backup-%1-club.fdb").arg(QCoreApplication::applicationPid());
    tivra::test::RawTarget target{tivra::test::serverHost() + ':' + path, S("SYSDBA"), tivra::test::sysdbaPassword()};

    ServerClub()
    {
        // A file left by an earlier run is dropped before the club database is created.
        tivra::test::rawDropDatabase(target);
        tivra::data::NewDatabaseSpec spec;
        spec.path = path;
        spec.server = tivra::test::serverHost();
        spec.user = S("SYSDBA");
        spec.password = tivra::test::sysdbaPassword();
        spec.clubId = 23;
        tivra::data::createNewDatabase(spec);
        tivra::test::rawExecute(target, {S("UPDATE CUSTID SET REPORTTITLE = 'Server Club' WHERE ID = 1")});
        // The settings' owner becomes SYSDBA with the server's password and the customer id
        // becomes 23, so backups log in and name files for this club.
        st::OwnerUser = S("SYSDBA");
        st::OwnerPassword = tivra::test::sysdbaPassword();
        st::CustomerId = 23;
    }
    ~ServerClub() { tivra::test::rawDropDatabase(target); }
};

TEST_F(BackupTest, WithoutGbakTheServerWritesTheBackupIntoTheExportFolder)
{
    // Skipped without a test server.
    TIVRA_REQUIRE_SERVER();
    ServerClub club;
    env.site = [&club] { return DatabaseSite{true, tivra::test::serverHost(), club.path}; };
    // No gbak: even over TCP/IP the server's own backup service writes the file.
    env.findGbak = [] { return QString(); };

    // A folder the server's user may write to.
    QTemporaryDir shared(tivra::test::serverScratchDir() + S("/export-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
    exportFolder = shared.path();
    st::ExportFolder = exportFolder;
    BackupRestoreService s = service();
    const auto backup = s.backup();
    ASSERT_EQ(backup.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(backup.route, BackupRoute::Services);
    EXPECT_FALSE(QFile::exists(backup.backupFile));
    ASSERT_FALSE(fbkBeforeCompression.isEmpty());
    EXPECT_EQ(inflate(fileBytes(backup.compressedFile)), fbkBeforeCompression);
    EXPECT_TRUE(memo().join('\n').contains(S("writing data for table CUSTID")));

    // One the server cannot write: the box says who writes the file.
    presenter.shown.clear();
    now = now.addSecs(1);
    exportFolder = dir.filePath(S("Export Data"));
    st::ExportFolder = exportFolder;
    // Only the owner may now enter the test folder, so the server's user cannot write the Export
    // Data folder inside it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(s.backup().outcome, BackupRestoreService::Outcome::Failed);
    ASSERT_EQ(captions(), QStringList{"Backup Failed"});
    EXPECT_EQ(presenter.shown[0].lines.last(),
              "The database server writes this file: it must be able to write the export folder.");
    EXPECT_TRUE(presenter.shown[0].lines.contains(expectedFbk()));
    // Nothing is left in the folder the server could not write.
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files), QStringList());
}

TEST_F(BackupTest, ServerDatabaseIsBackedUpWithGbakAsTheOwnerAndRestoredOnTheEmbeddedEngine)
{
    TIVRA_REQUIRE_SERVER();
    // The test needs gbak installed locally.
    const QString gbak = tivra::data::GbakRunner::findProgram();
    ASSERT_FALSE(gbak.isEmpty()) << "gbak is part of firebird3.0-utils";
    ServerClub club;
    const QString path = club.path;
    const tivra::test::RawTarget &target = club.target;
    env.findGbak = [gbak] { return gbak; };
    env.site = [path] { return DatabaseSite{true, tivra::test::serverHost(), path}; };
    BackupRestoreService s = service();
    const auto backup = s.backup();
    ASSERT_EQ(backup.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(backup.route, BackupRoute::Gbak);
    // On the gbak route the statuses differ from the services route's, and no progress window
    // opens.
    EXPECT_EQ(statuses.last(), "Backup complete - no support mailbox, not emailed");
    EXPECT_TRUE(statuses.contains(S("Backup complete.. Emailing")));
    EXPECT_FALSE(QFile::exists(backup.backupFile));
    EXPECT_TRUE(QFile::exists(backup.compressedFile));
    EXPECT_EQ(verbose.dialog(), nullptr) << "gbak's route has no progress window";

    files.answer = backup.compressedFile;
    presenter.answer(tivra::ui::mrCancel);
    // The gbak backup is restored on the embedded engine.
    const auto restored = s.restore();
    ASSERT_EQ(restored.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(scalarOf(restored.restored, S("SELECT CUSTID FROM CUSTID WHERE ID = 1")).toInt(), 23);
    EXPECT_EQ(scalarOf(restored.restored, S("SELECT REPORTTITLE FROM CUSTID WHERE ID = 1")).toString(), "Server Club");
    // The restored copy has as many user procedures as the server's original.
    EXPECT_EQ(scalarOf(restored.restored, S("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0")),
              tivra::test::rawQueryText(target, S("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0")).toInt());

    // gbak refusing the owner: its two lines and its output, the export folder untouched.
    presenter.shown.clear();
    now = now.addSecs(1);
    // A wrong owner password makes gbak refuse the login.
    st::OwnerPassword = S("not-the-password");
    const QStringList before = QDir(exportFolder).entryList(QDir::Files);
    EXPECT_EQ(s.backup().outcome, BackupRestoreService::Outcome::Failed);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].kind, tivra::ui::BoxKind::Standard);
    // The box opens with the fixed two lines, followed by gbak's output, and never shows the
    // password.
    EXPECT_TRUE(presenter.shown[0].text().startsWith(
        S("Error backing up..\nincrease timeout to reveal error and try again.\n")))
        << presenter.shown[0].text().toStdString();
    EXPECT_FALSE(presenter.shown[0].text().contains(S("not-the-password")));
    // The refused run leaves the export folder's files as they were.
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files), before);
}

TEST_F(BackupTest, CompressedBackupIsMailedToTheSupportMailbox)
{
    // Skipped without the test mail peers.
    TIVRA_REQUIRE_MAIL();
    const auto peers = tivra::test::mailPeers();
    // A unique token in the support address lets receivedMessage find this run's message.
    const QString tok = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // With a login: STARTTLS and authentication; the certificate checked
    // against the program-wide authority file.
    tivra::followup::MailConnection::setDefaultCaFile(peers.caFile);
    mail.host = peers.host;
    mail.port = peers.smtpStartTlsPort;
    mail.login = peers.user;
    mail.password = peers.password;
    mail.sender = {S("Club Captain"), S("captain@club.test")};
    mail.support = {S("Tivra Support"), S("backup-") + tok + S("@support.test")};
    mail.reportSubTitle = S("Royal Brae Golf Club");
    mail.title = S("Captain");
    // The CRLF in the contact becomes <br> in the HTML part, as checked below.
    mail.contact = S("1 Links Road\r\nBrae");

    BackupRestoreService s = service();
    const auto first = s.backup();
    ASSERT_EQ(first.outcome, BackupRestoreService::Outcome::Done) << captions().join(" | ").toStdString();
    EXPECT_EQ(first.mail, BackupMailOutcome::Sent);
    EXPECT_EQ(memo().last(), "Email sent....you may close this window");
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(" | ").toStdString();

    QByteArray envelope;
    const QByteArray raw = tivra::test::receivedMessage(tok.toLatin1() + "@support.test", 5000, &envelope);
    ASSERT_FALSE(raw.isEmpty());
    // The SMTP peer's envelope log records the login used and the sender.
    EXPECT_TRUE(envelope.contains("AUTH:" + peers.user.toLatin1())) << envelope.constData();
    EXPECT_TRUE(envelope.contains("MAIL FROM:captain@club.test")) << envelope.constData();
    const tivra::test::MimeEntity m = tivra::test::parseMime(raw);
    EXPECT_EQ(tivra::test::decodeWords(m.header("subject")), "Tivra Database Backup");
    EXPECT_TRUE(m.header("reply-to").contains("captain@club.test"));
    EXPECT_TRUE(m.header("from").contains("Club Captain"));
    // multipart/related: an alternative of plain text and HTML first, then the zip attachment.
    EXPECT_EQ(m.mediaType, "multipart/related");
    EXPECT_EQ(m.param("type"), "multipart/alternative");
    EXPECT_TRUE(m.preamble.contains("not capable of  HTML email."));
    ASSERT_EQ(m.children.size(), 2);
    const auto &alternative = m.children[0];
    EXPECT_EQ(alternative.mediaType, "multipart/alternative");
    ASSERT_EQ(alternative.children.size(), 2);
    EXPECT_EQ(alternative.children[0].mediaType, "text/plain");
    EXPECT_TRUE(alternative.children[0].body.contains("Backup of database attached....."));
    EXPECT_EQ(alternative.children[1].mediaType, "text/html");
    const QByteArray html = alternative.children[1].body;
    EXPECT_TRUE(html.contains("For and on behalf of the Royal Brae Golf Club,"));
    EXPECT_TRUE(html.contains("1 Links Road<br>Brae"));
    EXPECT_TRUE(html.contains("<title>TivraManager Emailer</title>"));
    const auto &attachment = m.children[1];
    EXPECT_EQ(attachment.mediaType, "application/x-zip-compressed");
    // The attachment's body equals the zip on disk byte for byte.
    EXPECT_EQ(attachment.body, fileBytes(first.compressedFile));
    EXPECT_TRUE(attachment.header("content-disposition").contains("17Tivra2018-2-22-9-5-3.zip"));

    // Without a login: no authentication at all.
    mail.port = peers.smtpPlainPort;
    mail.login.clear();
    mail.password = S("ignored without a login");
    // The CA file is reset so the later sends start without it.
    tivra::followup::MailConnection::setDefaultCaFile(QString());

    // A second backup carries its own file only.
    const QString tok2 = QUuid::createUuid().toString(QUuid::WithoutBraces);
    mail.support.address = S("backup-") + tok2 + S("@support.test");
    // 61 seconds moves the stamp's time from 9-5-3 to 9-6-4, the name of the second attachment.
    now = now.addSecs(61);
    const auto second = s.backup();
    ASSERT_EQ(second.mail, BackupMailOutcome::Sent);
    const tivra::test::MimeEntity m2 =
        tivra::test::parseMime(tivra::test::receivedMessage(tok2.toLatin1() + "@support.test", 5000, &envelope));
    // An empty AUTH entry: no login was used.
    EXPECT_TRUE(envelope.contains("AUTH:\n")) << envelope.constData();
    ASSERT_EQ(m2.children.size(), 2);
    EXPECT_TRUE(m2.children[1].header("content-disposition").contains("17Tivra2018-2-22-9-6-4.zip"));
    EXPECT_EQ(m2.children[1].body, fileBytes(second.compressedFile));

    // A refused recipient: the failure box, no "Email sent", the ".zip" kept.
    mail.support.address = S("refused@club.test");
    // Another minute on, so the third backup gets new file names.
    now = now.addSecs(60);
    statuses.clear();
    const auto third = s.backup();
    EXPECT_EQ(third.mail, BackupMailOutcome::NotSent);
    ASSERT_EQ(captions(), QStringList{"SMTP Email Failure"});
    EXPECT_EQ(presenter.shown[0].lines.mid(0, 2),
              (QStringList{"Server settings appear incorrect...", "Test email has failed with message:"}));
    EXPECT_EQ(memo().last(), "Email not sent....the backup stays in the export folder");
    EXPECT_FALSE(statuses.contains(S("Email sent")));
    EXPECT_EQ(statuses.last(), "Email not sent");
    // The zip stays in the export folder after the failed mail.
    EXPECT_TRUE(QFile::exists(third.compressedFile));
}

} // namespace
