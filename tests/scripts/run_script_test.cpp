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
    const QString restored = home + S("/My Documents/Tivra/Documents/17Tivra2018-2-22-9-5-3.fdb");
    enum Settings { None, Empty, Restored, Default, Quoted };
    struct Case
    {
        const char *name;
        Settings settings;
        bool defaultThere;       // the default database exists before the run
        QStringList arguments;   // after "/em=1"
        bool defaultAfter;       // the default database exists after the run
    };
    const QString named = S("/db=") + defaultDatabase();
    const Case cases[] = {
        {"first start", None, false, {named}, true},
        {"settings without a database", Empty, false, {named}, true},
        {"after a restore", Restored, true, {}, true},
        {"after a restore, the first database gone", Restored, false, {}, false},
        {"the default database named and gone", Default, false, {}, true},
        {"a name the settings file quotes", Quoted, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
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
        case Restored: saveSettingsNaming(restored); break;
        case Default: saveSettingsNaming(defaultDatabase()); break;
        case Quoted: saveSettingsNaming(home + S("/Łódź, \"old\" club.fdb")); break;
        }
        EXPECT_EQ(run(), QStringList{S("/em=1")} + c.arguments);
        EXPECT_EQ(QFileInfo::exists(defaultDatabase()), c.defaultAfter);
        if (c.defaultThere)
            EXPECT_EQ(QFileInfo(defaultDatabase()).size(), qint64(sizeof("the first database") - 1))
                << "never made again over an existing file";
    }
}

TEST_F(RunScript, TheUsersOwnSwitchesFollow)
{
    EXPECT_EQ(run({S("/u=SYSDBA"), S("/r=OPERATOR")}),
              (QStringList{S("/em=1"), S("/db=") + defaultDatabase(), S("/u=SYSDBA"), S("/r=OPERATOR")}));
    // The database the first run made is a real one: the tool reports it made.
    EXPECT_GT(QFileInfo(defaultDatabase()).size(), 8192);
}

} // namespace
