// The program itself, as a process: started on an embedded club database
// with its switches, it logs in, opens its main window, and on SIGTERM (a
// logout) closes through the window's own close and ends with exit code 0.
#include "StoreTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace tivra::test::store;

namespace {

QString settingsValue(const QString &file, const QString &key)
{
    if (!QFile::exists(file))
        return {};
    QSettings s(file, QSettings::IniFormat);
    return s.value(key).toString();
}

TEST(ProgramProcess, StartsOnAClubDatabaseAndEndsCleanlyOnSigterm)
{
    ClubDatabase db;
    db.exec("GRANT OPERATOR TO \"0P0SMITH\"");
    importCompetition(db, QDate::currentDate().addDays(-2), {
        {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
    });

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString settingsFile = home.filePath("config/vexo/TivraManager.ini");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TIVRA_PROGRAM), {"/em=1", "/db=" + db.path(), "/u=0p0smith", "/p=pw"});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The login is saved as soon as it is accepted; the window follows.
    QElapsedTimer clock;
    clock.start();
    while (settingsValue(settingsFile, "vexoServer/DBUser") != "0P0SMITH" && clock.elapsed() < 60000
           && program.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_EQ(settingsValue(settingsFile, "vexoServer/DBUser"), "0P0SMITH") << "the program did not log in";
    ASSERT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(program.processId()), SIGTERM);
    // A box would wait for an answer for ever.
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end on SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // The main window's own close ran: settings and window position saved.
    QSettings saved(settingsFile, QSettings::IniFormat);
    EXPECT_TRUE(saved.childGroups().contains("Forms")) << saved.childGroups().join(",").toStdString();
    QFile log(home.filePath("My Documents/Tivra/Documents/TivraManager.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("signal 15: closing")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("box not shown")) << logged.toStdString();

    // The engine let go of the file: it opens again.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM POPIMPORTBATCH").toInt(), 1);
}

} // namespace
