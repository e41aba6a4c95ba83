// The test command's peers: its own Firebird instance beside any other server
// of the machine, reused on a second run, and everything it started stopped
// through the PIDs it recorded, never by a process name.
#include "support/RawFirebird.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <unistd.h>

using tivra::test::RawTarget;

namespace {

// The real test-services script from the source tree, run under bash by each call below.
const QString kScript = QStringLiteral(TIVRA_SOURCE_DIR "/scripts/test-services.sh");

// One script run's result: the exit code stays -1 unless Qt reports a normal exit, so a crashed
// script fails the exit-code assertions instead of looking successful.
struct ScriptRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Each call points the script at `state` through the environment and waits up to three minutes, so
// a second call with the same folder finds what the first one started.
ScriptRun runScript(const QString &state, const QString &password, const QStringList &args = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TIVRA_TEST_STATE"), state);
    env.insert(QStringLiteral("TIVRA_TEST_FB_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{kScript} + args);
    p.waitForFinished(180000);
    ScriptRun run;
    if (p.exitStatus() == QProcess::NormalExit)
        run.exitCode = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

QString exported(const QString &env, const QString &name)
{
    const QRegularExpression line(QStringLiteral("^export %1=(.*)$").arg(name), QRegularExpression::MultilineOption);
    return line.match(env).captured(1);
}

// The PID a state file records ("PID START"), 0 when there is none.
qint64 recordedPid(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Only the first space-separated field counts: "4211 98765" gives 4211. Text that is not a
    // number also yields 0 through toLongLong.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).trimmed().toLongLong();
}

// Signal 0 only probes whether the process exists. The pid > 0 guard matters, because kill with 0
// would address the caller's own process group and always succeed.
bool running(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// Processes that look like Firebird servers and mail peers of someone else:
// named "firebird" and "fbguard", or with a command line like the peers of
// another state folder.
class Bystanders
{
public:
    explicit Bystanders(const QString &folder)
    {
        for (const QString &name : {QStringLiteral("firebird"), QStringLiteral("fbguard")}) {
            const QString program = QDir(folder).filePath(name);
            // A copy of sleep under the server's name, so anything that stops processes by name
            // would hit it; the folder is fresh, so the copy does not meet an existing file.
            QFile::copy(QStringLiteral("/bin/sleep"), program);
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            start(name, program, {QStringLiteral("300")});
        }
        const QString sleeper = QStringLiteral("import time; time.sleep(300)");
        // Python only sleeps; the trailing argument puts another checkout's mail server path into
        // its command line.
        start(QStringLiteral("smtp peer"), QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"), sleeper, QStringLiteral("/home/other/tivra/scripts/mail_test_server.py")});
        start(QStringLiteral("pop3 peer"), QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"), sleeper, QStringLiteral("dovecot -c /tmp/other/mail/dovecot/dovecot.conf")});
    }
    ~Bystanders()
    {
        // Killed and reaped here, so no decoy outlives the test even when an assertion failed.
        for (auto &[name, p] : m_processes) {
            p->kill();
            p->waitForFinished();
        }
    }
    // The names of those no longer running.
    QStringList gone() const
    {
        QStringList out;
        for (const auto &[name, p] : m_processes) {
            if (p->state() != QProcess::Running)
                out << name;
        }
        return out;
    }

private:
    void start(const QString &name, const QString &program, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted()) << name.toStdString();
        m_processes.emplace_back(name, std::move(p));
    }
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> m_processes;
};

// The suite's own server (another state folder) still knows its password.
void expectSuiteServerAnswers()
{
    if (tivra::test::serverHost().isEmpty())
        return;
    const RawTarget target{tivra::test::serverHost() + QLatin1Char(':') + tivra::test::serverScratchDir() +
                               QStringLiteral("/bystander-%1.fdb").arg(QCoreApplication::applicationPid()),
                           QStringLiteral("SYSDBA"), tivra::test::sysdbaPassword()};
    EXPECT_NO_THROW(tivra::test::rawCreateDatabase(target));
    tivra::test::rawDropDatabase(target);
}

TEST(TestServices, OwnFirebirdBesideOthersReusedAndStoppedByItsRecordedPids)
{
    // Skipped rather than failed, since starting Firebird and dovecot needs root and the installed
    // servers.
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable() ||
        !QFileInfo(QStringLiteral("/usr/sbin/dovecot")).isExecutable())
        GTEST_SKIP() << "the test command runs as root with the test packages installed (scripts/deps.sh --test)";
    QTemporaryDir state;  // mode 0700: the server's user must still reach its files
    QTemporaryDir programs;
    ASSERT_TRUE(state.isValid() && programs.isValid());
    Bystanders bystanders(programs.path());
    // The apostrophe tests the script's shell quoting, and the PID keeps parallel runs apart.
    const QString password = QStringLiteral("Own'Pass-%1").arg(QCoreApplication::applicationPid());
    struct StopAtEnd
    {
        QString state, password;
        // The stop runs even when an ASSERT returns early. Declared after `bystanders`, it is
        // destroyed first, so the stop happens while the decoys still run.
        ~StopAtEnd() { runScript(state, password, {QStringLiteral("--stop")}); }
    } stopAtEnd{state.path(), password};

    const ScriptRun first = runScript(state.path(), password);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString host = exported(first.out, QStringLiteral("TIVRA_TEST_FB_HOST"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1/[0-9]+$")).match(host).hasMatch())
        << host.toStdString();
    // The script must not take the default port, which another server on the machine may hold, nor
    // the suite's own server.
    EXPECT_NE(host, QStringLiteral("127.0.0.1/3050"));
    EXPECT_NE(host, tivra::test::serverHost());
    // The exported password must be shell-escaped, so sourcing the output gives back the original.
    EXPECT_EQ(exported(first.out, QStringLiteral("TIVRA_TEST_FB_PASSWORD")),
              QStringLiteral("Own\\'Pass-%1").arg(QCoreApplication::applicationPid()));
    const QString scratch = exported(first.out, QStringLiteral("TIVRA_TEST_FB_SCRATCH"));
    EXPECT_TRUE(scratch.startsWith(state.path())) << scratch.toStdString();

    const RawTarget own{host + QLatin1Char(':') + scratch + QStringLiteral("/own.fdb"), QStringLiteral("SYSDBA"),
                        password};
    // Creating a table proves the own server accepts this password and can write in the scratch
    // folder.
    EXPECT_NO_THROW(tivra::test::rawCreateDatabase(own, {QStringLiteral("CREATE TABLE T (NAME VARCHAR(10))")}));
    tivra::test::rawDropDatabase(own);
    // Starting the services must leave every decoy running.
    EXPECT_TRUE(bystanders.gone().isEmpty()) << bystanders.gone().join(' ').toStdString();
    expectSuiteServerAnswers();

    const QStringList records{QStringLiteral("firebird/server.pid"), QStringLiteral("mail/smtp.pid"),
                              QStringLiteral("mail/pop3.pid")};
    QList<qint64> pids;
    for (const QString &record : records) {
        pids << recordedPid(QDir(state.path()).filePath(record));
        EXPECT_TRUE(running(pids.back())) << record.toStdString();
    }

    // A second start with the same state folder must reuse the services: identical output and
    // unchanged recorded PIDs.
    const ScriptRun again = runScript(state.path(), password);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, first.out);
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(recordedPid(QDir(state.path()).filePath(records[i])), pids[i]) << records[i].toStdString();

    const ScriptRun stop = runScript(state.path(), password, {QStringLiteral("--stop")});
    EXPECT_EQ(stop.exitCode, 0) << stop.err.toStdString();
    // Every recorded process is gone after --stop, while the decoys and the suite's server below
    // stay up, so the script stopped only what it recorded.
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_FALSE(running(pids[i])) << records[i].toStdString();
    EXPECT_TRUE(bystanders.gone().isEmpty()) << bystanders.gone().join(' ').toStdString();
    expectSuiteServerAnswers();
}

} // namespace
