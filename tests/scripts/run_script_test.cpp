// The start command: it names the embedded database only the first time,
// when the settings name none, so the next start opens the database the
// program chose last - a restored one included - and not the first one again.
//
// The command runs from a copy of the scripts folder whose install and build
// steps do nothing; the program it starts is a stand-in that records its
// arguments; the database it makes is made by the real tool.
#include "settings/vexoConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace st = tivra::settings;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

void writeExecutable(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class RunScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString scripts = dir.filePath(S("tree/scripts"));
        QDir().mkpath(scripts);
        ASSERT_TRUE(QFile::copy(S(TIVRA_SOURCE_DIR "/scripts/run.sh"), scripts + S("/run.sh")));
        writeExecutable(scripts + S("/deps.sh"), "exit 0\n");
        writeExecutable(scripts + S("/build.sh"), "exit 0\n");
        writeExecutable(build + S("/src/app/TivraManager"),
                        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TIVRA_ARGS_FILE\"\n");
        QDir().mkpath(build + S("/src/data"));
        ASSERT_TRUE(QFile::link(S(TIVRA_CREATEDB), build + S("/src/data/tivra-createdb")));
        // A home folder with a name outside ASCII, as the README promises.
        QDir().mkpath(home);
    }
    void TearDown() override { st::setSettingsFilePath(QString()); }

    QString settingsFile() const { return home + S("/.config/vexo/TivraManager.ini"); }
    QString defaultDatabase() const { return home + S("/My Documents/Tivra/Documents/TivraManager.fdb"); }

    // The settings as the program saves them, naming `path`.
    void saveSettingsNaming(const QString &path)
    {
        st::setSettingsFilePath(settingsFile());
        st::UserProfileFolder = home;
        st::LoadSettings();
        st::DBPath = path;
        st::SaveSettings();
        st::setSettingsFilePath(QString());
    }

    // The program's arguments from one run of the command.
    QStringList run(const QStringList &extra = {})
    {
        const QString argsFile = dir.filePath(S("args"));
        QFile::remove(argsFile);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("HOME"), home);
        env.remove(S("XDG_CONFIG_HOME"));
        env.insert(S("TIVRA_BUILD_DIR"), build);
        env.insert(S("TIVRA_ARGS_FILE"), argsFile);
        env.insert(S("QT_QPA_PLATFORM"), S("offscreen"));
        p.setProcessEnvironment(env);
        p.start(S("bash"), QStringList{dir.filePath(S("tree/scripts/run.sh"))} + extra);
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QFile f(argsFile);
        if (!f.open(QIODevice::ReadOnly))
            return {S("(the program was not started)")};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString build = dir.filePath(S("build"));
    QString home = dir.filePath(S("home/josé"));
};

TEST_F(RunScript, NamesTheDatabaseOnlyWhenTheSettingsNameNone)
{
    enum Settings { None, Empty, Restored, Default, Quoted };
    struct Case
    {
        const char *name;
        Settings settings;
        bool defaultThere;       // the default database exists before the run
        bool named;              // "/db=" and the default database after "/em=1"
        bool defaultAfter;       // the default database exists after the run
        const char *homeFolder = "home/josé";
    };
    const Case cases[] = {
        {"first start", None, false, true, true},
        {"settings without a database", Empty, false, true, true},
        {"after a restore", Restored, true, false, true},
        {"after a restore, the first database gone", Restored, false, false, false},
        {"the default database named and gone", Default, false, false, true},
        {"a name the settings file quotes", Quoted, false, false, false},
        // The settings file quotes or escapes the default database's name: read back
        // as the name it is, the database is made again and not named.
        {"the default database named and gone, in a home with a comma", Default, false, false, true,
         "home/Peña, Pepe"},
        {"the default database named and gone, in a home with double quotes", Default, false, false, true,
         "home/Pepe \"el Grande\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        home = dir.filePath(S(c.homeFolder));
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        if (c.defaultThere) {
            QDir().mkpath(QFileInfo(defaultDatabase()).absolutePath());
            QFile f(defaultDatabase());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the first database");
        }
        switch (c.settings) {
        case None: break;
        case Empty: saveSettingsNaming(QString()); break;
        case Restored: saveSettingsNaming(home + S("/My Documents/Tivra/Documents/17Tivra2018-2-22-9-5-3.fdb")); break;
        case Default: saveSettingsNaming(defaultDatabase()); break;
        case Quoted: saveSettingsNaming(home + S("/Łódź, \"old\" club.fdb")); break;
        }
        const QStringList named{S("/db=") + defaultDatabase()};
        EXPECT_EQ(run(), QStringList{S("/em=1")} + (c.named ? named : QStringList()));
        EXPECT_EQ(QFileInfo::exists(defaultDatabase()), c.defaultAfter);
        if (c.defaultThere)
            EXPECT_EQ(QFileInfo(defaultDatabase()).size(), qint64(sizeof("the first database") - 1))
                << "never made again over an existing file";
    }
}

// The start builds what it starts, the program and the database tool; the
// full build, tests and benchmarks too, is the test command's. The real
// build step, on a project of stand-in targets.
TEST_F(RunScript, BuildsOnlyTheProgramAndTheDatabaseTool)
{
    const QString tree = dir.filePath(S("tree"));
    QFile::remove(tree + S("/scripts/build.sh"));
    ASSERT_TRUE(QFile::copy(S(TIVRA_SOURCE_DIR "/scripts/build.sh"), tree + S("/scripts/build.sh")));
    const QStringList targets{S("TivraManager"), S("tivra-createdb"), S("app_main_window_test"),
                              S("tivra-processing-bench")};
    {
        QFile project(tree + S("/CMakeLists.txt"));
        ASSERT_TRUE(project.open(QIODevice::WriteOnly));
        project.write("cmake_minimum_required(VERSION 3.25)\nproject(StandIns NONE)\n"
                      "foreach(t " + targets.join(QLatin1Char(' ')).toUtf8() + ")\n"
                      "  add_custom_target(${t} ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built-${t})\n"
                      "endforeach()\n");
    }
    // The targets built so far, as one line.
    const auto built = [&] {
        QStringList out;
        for (const QString &t : targets)
            if (QFileInfo::exists(build + S("/built-") + t))
                out << t;
        return out.join(QLatin1Char(' ')).toStdString();
    };

    EXPECT_EQ(run(), (QStringList{S("/em=1"), S("/db=") + defaultDatabase()}));
    EXPECT_EQ(built(), "TivraManager tivra-createdb");

    // The build step alone, as the test command runs it: every target.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("TIVRA_BUILD_DIR"), build);
    p.setProcessEnvironment(env);
    p.start(S("bash"), {tree + S("/scripts/build.sh")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(built(), targets.join(QLatin1Char(' ')).toStdString());
}

TEST_F(RunScript, TheUsersOwnSwitchesFollow)
{
    EXPECT_EQ(run({S("/u=SYSDBA"), S("/r=OPERATOR")}),
              (QStringList{S("/em=1"), S("/db=") + defaultDatabase(), S("/u=SYSDBA"), S("/r=OPERATOR")}));
    // The database the first run made is a real one: the tool reports it made.
    EXPECT_GT(QFileInfo(defaultDatabase()).size(), 8192);
}

} // namespace
