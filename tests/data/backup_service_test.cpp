// Backup and restore through the service manager, on the test server and on
// the embedded engine, with the verbose log handed over line by line.
#include "data/fb/BackupService.h"
#include "data/fb/FbError.h"
#include "data/fb/RestoreService.h"
#include "support/RawFirebird.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tivra::data;
using tivra::test::RawTarget;

namespace {

// One table with one row, id 17 "Royal Brae", which the restore checks read back.
const QStringList sampleSchema{
    QStringLiteral("CREATE TABLE COURSE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))"),
    QStringLiteral("INSERT INTO COURSE (ID, NAME) VALUES (17, 'Royal Brae')"),
};

// The match ignores case.
bool anyLineContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// Collects the log and checks that every call brings exactly one line.
struct LogSink
{
    QStringList lines;
    bool multiLine = false;
    // The callback captures this, so the sink must outlive any run that uses it; a line containing
    // a newline sets multiLine.
    std::function<void(const QString &)> handler()
    {
        return [this](const QString &line) {
            if (line.contains(QLatin1Char('\n')))
                multiLine = true;
            lines.append(line);
        };
    }
};

// Where files live: the server's scratch folder for TCP/IP, a folder of the
// test process for the embedded engine.
struct Site
{
    ServiceProtocol protocol;
    QString folder;
    QString prefix;  // "host:" for the server

    RawTarget target(const QString &path) const
    {
        // The embedded engine gets an empty password; the server gets the SYSDBA password.
        return {prefix + path, QStringLiteral("SYSDBA"), protocol == ServiceProtocol::TcpIp ? tivra::test::sysdbaPassword() : QString()};
    }
    void setUp(ServiceConnection &svc) const
    {
        svc.setProtocol(protocol);
        svc.setServerName(tivra::test::serverHost());
        svc.setUserName(QStringLiteral("SYSDBA"));
        svc.setPassword(protocol == ServiceProtocol::TcpIp ? tivra::test::sysdbaPassword() : QString());
    }
};

class BackupRestoreTest : public ::testing::TestWithParam<ServiceProtocol>
{
protected:
    void SetUp() override
    {
        // The server case puts files in the server's scratch folder and prefixes "host:" only on
        // raw targets; the services get the plain path together with a server name.
        if (GetParam() == ServiceProtocol::TcpIp) {
            TIVRA_REQUIRE_SERVER();
            site = {ServiceProtocol::TcpIp, tivra::test::serverScratchDir(), tivra::test::serverHost() + ':'};
        } else {
            ASSERT_TRUE(localDir.isValid());
            site = {ServiceProtocol::Local, localDir.path(), QString()};
        }
        // The pid together with a counter keeps names unique: pid 4321 in its third test gives
        // "/svc-4321-3-".
        const QString stem = QStringLiteral("/svc-%1-%2-").arg(QCoreApplication::applicationPid()).arg(++counter);
        source = site.folder + stem + QStringLiteral("source.fdb");
        // Not plain ASCII: names and paths travel as UTF-8.
        backup = site.folder + stem + QString::fromUtf8("Sicherung-ü.fbk");
        restored = site.folder + stem + QStringLiteral("restored.fdb");
        tivra::test::rawCreateDatabase(site.target(source), sampleSchema);
    }
    void TearDown() override
    {
        // If SetUp stopped before the names were set, there is nothing to drop.
        if (source.isEmpty())
            return;
        tivra::test::rawDropDatabase(site.target(source));
        tivra::test::rawDropDatabase(site.target(restored));
        QFile::remove(backup);  // a file of the server user: only removable as root
    }

    void makeBackup()
    {
        BackupService bak;
        site.setUp(bak);
        bak.setDatabaseName(source);
        bak.setBackupFiles({backup});
        bak.run();
    }

    static inline int counter = 0;
    QTemporaryDir localDir;
    Site site;
    QString source, backup, restored;
};

TEST_P(BackupRestoreTest, BackupAndRestoreHandEachLogLineOverAsItComes)
{
    BackupService bak;
    site.setUp(bak);
    bak.setDatabaseName(source);
    bak.setBackupFiles({backup});
    LogSink backupLog;
    // run with a handler returns the number of lines handed over, which must equal the number the
    // sink received.
    const int backupLines = bak.run(backupLog.handler());
    EXPECT_GT(backupLines, 0);
    EXPECT_EQ(backupLines, backupLog.lines.size());
    EXPECT_FALSE(backupLog.multiLine);
    EXPECT_TRUE(anyLineContains(backupLog.lines, QStringLiteral("gbak:")));
    EXPECT_TRUE(anyLineContains(backupLog.lines, QStringLiteral("writing data for table COURSE")));
    EXPECT_TRUE(bak.atEnd());
    EXPECT_GT(QFileInfo(backup).size(), 0);

    RestoreService res;
    site.setUp(res);
    res.setBackupFiles({backup});
    res.setDatabaseNames({restored});
    // The page size set here is read back at the end through MON$PAGE_SIZE as "8192".
    res.setPageSize(8192);
    // The pull form: one line per call, as a window between its events would read it.
    res.start();
    QStringList restoreLog;
    QString line;
    // readLine returns false once the log is exhausted, and atEnd must then be true.
    while (res.readLine(line))
        restoreLog.append(line);
    EXPECT_TRUE(res.atEnd());
    EXPECT_GT(restoreLog.size(), 0);
    EXPECT_TRUE(anyLineContains(restoreLog, QStringLiteral("restoring data for table COURSE")));
    EXPECT_TRUE(anyLineContains(restoreLog, QStringLiteral("finishing, closing, and going home")));

    EXPECT_EQ(tivra::test::rawQueryText(site.target(restored), QStringLiteral("SELECT NAME FROM COURSE WHERE ID = 17")),
              "Royal Brae");
    EXPECT_EQ(tivra::test::rawQueryText(site.target(restored),
                                        QStringLiteral("SELECT CAST(MON$PAGE_SIZE AS VARCHAR(10)) FROM MON$DATABASE")),
              "8192");
}

TEST_P(BackupRestoreTest, RestoreRefusesAnExistingDatabaseUnlessToldToReplaceIt)
{
    makeBackup();
    tivra::test::rawCreateDatabase(site.target(restored),
                                   {QStringLiteral("CREATE TABLE OTHER (X INTEGER)")});

    RestoreService res;
    site.setUp(res);
    res.setBackupFiles({backup});
    res.setDatabaseNames({restored});
    try {
        // Without replace, restoring onto an existing database throws, and the OTHER table is
        // still there afterwards.
        res.run();
        FAIL() << "an existing database was overwritten";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("already exists"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("ISC ERROR CODE:")));
    }
    EXPECT_EQ(tivra::test::rawQueryText(site.target(restored),
                                        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OTHER'")),
              "1");

    // The same service object runs again once the failure is read.
    res.setReplace(true);
    LogSink log;
    EXPECT_GT(res.run(log.handler()), 0);
    EXPECT_EQ(tivra::test::rawQueryText(site.target(restored), QStringLiteral("SELECT NAME FROM COURSE")), "Royal Brae");
    EXPECT_EQ(tivra::test::rawQueryText(site.target(restored),
                                        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OTHER'")),
              "0");
}

TEST_P(BackupRestoreTest, ALogLeftUnreadDoesNotBlockTheNextAction)
{
    BackupService bak;
    site.setUp(bak);
    bak.setDatabaseName(source);
    bak.setBackupFiles({backup});
    bak.start();
    QString first;
    // Only the first line is read and the rest of the log is left pending before the next run.
    ASSERT_TRUE(bak.readLine(first));
    EXPECT_FALSE(bak.atEnd());

    bak.setBackupFiles({backup + QStringLiteral(".again")});
    LogSink log;
    EXPECT_GT(bak.run(log.handler()), 0);
    EXPECT_TRUE(anyLineContains(log.lines, QStringLiteral("writing data for table COURSE")));
    // The extra backup file is removed here because TearDown removes only the first one.
    QFile::remove(backup + QStringLiteral(".again"));
}

TEST_P(BackupRestoreTest, BackupOfAMissingDatabaseRaisesAfterTheLinesSoFar)
{
    BackupService bak;
    site.setUp(bak);
    bak.setDatabaseName(site.folder + QStringLiteral("/no-such-database.fdb"));
    bak.setBackupFiles({backup});
    LogSink log;
    try {
        bak.run(log.handler());
        FAIL() << "a missing database was backed up";
    } catch (const FbError &e) {
        // The error carries a nonzero code, and the server text names the missing file.
        EXPECT_NE(e.errorCode(), 0);
        EXPECT_TRUE(e.serverText().contains(QStringLiteral("no-such-database.fdb"))) << e.what();
    }
}

// A failure is reported while the server may still be winding the action
// down; the same service object must take the next action at once.
TEST_P(BackupRestoreTest, TheNextActionFollowsAFailedOneAtOnce)
{
    BackupService bak;
    site.setUp(bak);
    bak.setBackupFiles({backup});
    // Five rounds alternate a failing backup with a good one on the same object; any throw from
    // the good one fails the round.
    for (int round = 0; round < 5; ++round) {
        bak.setDatabaseName(site.folder + QStringLiteral("/no-such-database.fdb"));
        EXPECT_THROW(bak.run(), FbError);
        bak.setDatabaseName(source);
        try {
            EXPECT_GT(bak.run(), 0);
        } catch (const FbError &e) {
            FAIL() << "after the failed backup in round " << round << ": " << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, BackupRestoreTest,
                         ::testing::Values(ServiceProtocol::TcpIp, ServiceProtocol::Local),
                         [](const auto &info) {
                             // Names the instances "Server" and "Embedded" in the test output.
                             return info.param == ServiceProtocol::TcpIp ? std::string("Server") : std::string("Embedded");
                         });

TEST(BackupServiceSetup, RefusesToStartWithoutDatabaseOrFile)
{
    BackupService bak;
    bak.setProtocol(ServiceProtocol::Local);
    // Starting a backup with no database or file throws; a restore with a backup file but no
    // database names also throws and leaves the service inactive.
    EXPECT_THROW(bak.start(), FbError);
    RestoreService res;
    res.setProtocol(ServiceProtocol::Local);
    res.setBackupFiles({QStringLiteral("/tmp/x.fbk")});
    EXPECT_THROW(res.start(), FbError);
    EXPECT_FALSE(res.isActive());
}

} // namespace
