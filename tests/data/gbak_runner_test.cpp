// The external backup program: how it is found, started and waited for.
#include "data/fb/GbakRunner.h"
#include "support/RawFirebird.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tivra::data;

namespace {

// A stand-in for gbak in a program folder of its own.
QString writeFakeGbak(const QTemporaryDir &dir, const QByteArray &body)
{
    // The function writes an executable shell script named gbak into dir and returns its path. It
    // returns an empty string if the file cannot be opened.
    const QString path = dir.filePath(QStringLiteral("gbak"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Only the owner may read, write and run the script, and without the execute bit it could not
    // be started.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(GbakRunner, BuildsTheBackupCommandLineWithoutThePassword)
{
    // The password never appears among the arguments. Host and path are joined with a colon, and
    // the user follows -user.
    EXPECT_EQ(GbakRunner::backupArguments(QStringLiteral("club-server"), QStringLiteral("/data/tivra.fdb"),
                                          QStringLiteral("/export/17Tivra2018-2-22-9-5-3.fbk"),
                                          QStringLiteral("vexocreator")),
              (QStringList{"-b", "-v", "club-server:/data/tivra.fdb", "/export/17Tivra2018-2-22-9-5-3.fbk", "-user",
                           "vexocreator"}));
    EXPECT_EQ(GbakRunner::backupArguments({}, QStringLiteral("/data/tivra.fdb"), QStringLiteral("/e/b.fbk"), {}),
              (QStringList{"-b", "-v", "/data/tivra.fdb", "/e/b.fbk"}));
}

TEST(GbakRunner, PrefersTheProgramFolderAndPassesArgumentsAndPasswordApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script echoes each argument on its own line, then the user and password it finds in
    // ISC_USER and ISC_PASSWORD, and exits 3.
    const QString fake = writeFakeGbak(dir, "for a in \"$@\"; do echo \"arg=$a\"; done\n"
                                            "echo \"user=$ISC_USER\"\necho \"password=$ISC_PASSWORD\"\nexit 3\n");
    EXPECT_EQ(GbakRunner::findProgram(dir.path()), fake);
    // A folder without gbak falls back to the same result as a search with no folder given.
    EXPECT_EQ(GbakRunner::findProgram(dir.filePath(QStringLiteral("missing"))), GbakRunner::findProgram());

    GbakRunner runner;
    runner.setProgram(fake);
    // A shell would split the first and run the second.
    const GbakRunner::Result r =
        runner.run({QStringLiteral("/export/with blank.fbk"), QStringLiteral("x; touch hacked")},
                   QStringLiteral("vexocreator"), QStringLiteral("s3cret"));
    EXPECT_TRUE(r.started);
    // Exit code 3 comes through unchanged, and succeeded() is false for it.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.succeeded());
    // Each argument arrives whole. User and password arrive through the environment, since the
    // argument list carries neither.
    EXPECT_EQ(r.output, (QStringList{"arg=/export/with blank.fbk", "arg=x; touch hacked", "user=vexocreator",
                                     "password=s3cret"}));
    // No file named hacked appears in the working folder, so the second argument reached the
    // program as text and was never run as a command.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("hacked")));
}

TEST(GbakRunner, PollsWhileTheProgramRunsAndCanStopIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GbakRunner runner;
    runner.setProgram(writeFakeGbak(dir, "echo first\nsleep 1.3\necho last\n"));
    int polls = 0;
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    // The callback is given the lines read since the last poll and returns true to keep waiting.
    GbakRunner::Result r = runner.run({}, {}, {}, [&](const QStringList &lines) {
        ++polls;
        seen += lines;
        return true;
    });
    EXPECT_TRUE(r.succeeded());
    // The 1.3-second sleep between the two echoes forces at least two polls and a run of at least
    // 1300 ms.
    EXPECT_GE(polls, 2);
    EXPECT_GE(clock.elapsed(), 1300);
    EXPECT_EQ(seen, (QStringList{"first", "last"}));
    EXPECT_EQ(r.output, seen);

    runner.setProgram(writeFakeGbak(dir, "sleep 30\n"));
    clock.restart();
    // Returning false stops the program, so the 30-second script must end within 5 seconds with
    // stopped set.
    r = runner.run({}, {}, {}, [](const QStringList &) { return false; });
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.succeeded());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(GbakRunner, AProgramThatCannotStartSaysWhy)
{
    GbakRunner runner;
    runner.setProgram(QStringLiteral("/nonexistent/gbak"));
    const GbakRunner::Result r = runner.run({QStringLiteral("-z")}, {}, {});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(GbakRunner, BacksUpAServerDatabaseWithDebiansGbak)
{
    TIVRA_REQUIRE_SERVER();
    GbakRunner runner;
    ASSERT_FALSE(runner.program().isEmpty()) << "gbak is part of firebird3.0-utils";

    // The process id in the name keeps concurrent runs from sharing one scratch database.
    const QString db = tivra::test::serverScratchDir() + QStringLiteral("/gbak-%1.fdb").arg(QCoreApplication::applicationPid());
    const tivra::test::RawTarget target{tivra::test::serverHost() + ':' + db, QStringLiteral("SYSDBA"),
                                        tivra::test::sysdbaPassword()};
    // Any database left under this name is dropped first, so creation starts from nothing.
    tivra::test::rawDropDatabase(target);
    tivra::test::rawCreateDatabase(target, {QStringLiteral("CREATE TABLE COURSE (ID INTEGER)"),
                                            QStringLiteral("INSERT INTO COURSE VALUES (1)")});
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The backup file is written by gbak itself, on this side of the wire.
    const QString fbk = out.filePath(QStringLiteral("17Tivra2018-2-22-9-5-3.fbk"));

    GbakRunner::Result r = runner.backup(tivra::test::serverHost(), db, fbk, QStringLiteral("SYSDBA"),
                                         tivra::test::sysdbaPassword());
    EXPECT_TRUE(r.succeeded()) << r.output.join('\n').toStdString();
    EXPECT_GT(QFileInfo(fbk).size(), 0);
    // The verbose listing must name the one table created above.
    EXPECT_TRUE(r.output.join('\n').contains(QStringLiteral("writing data for table COURSE")));

    // The process id makes this wrong password a string unlikely to turn up in the output by
    // chance.
    const QString wrong = QStringLiteral("NotThe%1Password").arg(QCoreApplication::applicationPid());
    r = runner.backup(tivra::test::serverHost(), db, out.filePath(QStringLiteral("second.fbk")), QStringLiteral("SYSDBA"),
                      wrong);
    EXPECT_TRUE(r.started);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.output.join('\n').contains(QStringLiteral("user name and password are not defined")))
        << r.output.join('\n').toStdString();
    // The wrong password must not show in gbak's output, since it is passed outside the arguments.
    EXPECT_FALSE(r.output.join('\n').contains(wrong));
    tivra::test::rawDropDatabase(target);
}

} // namespace
