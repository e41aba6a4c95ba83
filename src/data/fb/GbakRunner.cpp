/*
 * Starts gbak with QProcess and blocks the caller until it ends, waiting in slices of the poll
 * interval. Credentials reach the child only through its environment. Output from stdout and
 * stderr is collected into whole lines with takeLines and handed to the poll handler. The handler
 * can stop the run, and Result records whether it started, crashed, was stopped, or what its exit
 * code was. backup() only builds the argument list and forwards it to run().
 */
#include "data/fb/GbakRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace tivra::data {

namespace {

// Splits what arrived into whole lines; a partial last line waits in pending.
QStringList takeLines(QByteArray &pending, bool flush)
{
    // Example: pending "ab\r\ncd" gives ["ab"] and leaves "cd" in pending; with flush set it gives
    // ["ab", "cd"] and empties pending.
    QStringList lines;
    int start = 0;
    for (int i = 0; i < pending.size(); ++i) {
        if (pending[i] == '\n') {
            QByteArray line = pending.mid(start, i - start);
            // A CRLF line ending loses its '\r' as well, so Windows output gives the same lines as
            // Unix output.
            if (line.endsWith('\r'))
                line.chop(1);
            lines.append(QString::fromLocal8Bit(line));
            start = i + 1;
        }
    }
    // Only the bytes that made whole lines are dropped, so a line split across two reads is joined
    // on the next call.
    pending.remove(0, start);
    if (flush && !pending.isEmpty()) {
        lines.append(QString::fromLocal8Bit(pending));
        pending.clear();
    }
    return lines;
}

} // namespace

GbakRunner::GbakRunner() : m_program(findProgram()) {}

QString GbakRunner::findProgram(const QString &programFolder)
{
    if (!programFolder.isEmpty()) {
        // A gbak in the given folder is used only when it is a file the user may execute;
        // otherwise the search falls through to PATH.
        const QFileInfo local(QDir(programFolder).filePath(QStringLiteral("gbak")));
        if (local.isFile() && local.isExecutable())
            return local.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QStringList GbakRunner::backupArguments(const QString &server, const QString &databasePath,
                                        const QString &backupFile, const QString &user)
{
    // Example: server "host" and path "/db/a.fdb" give "host:/db/a.fdb"; an empty server leaves
    // the path alone, so gbak opens the file directly.
    const QString database = server.isEmpty() ? databasePath : server + QLatin1Char(':') + databasePath;
    QStringList args{QStringLiteral("-b"), QStringLiteral("-v"), database, backupFile};
    if (!user.isEmpty())
        args << QStringLiteral("-user") << user;
    return args;
}

GbakRunner::Result GbakRunner::backup(const QString &server, const QString &databasePath,
                                      const QString &backupFile, const QString &user,
                                      const QString &password, const PollHandler &onPoll)
{
    return run(backupArguments(server, databasePath, backupFile, user), user, password, onPoll);
}

GbakRunner::Result GbakRunner::run(const QStringList &arguments, const QString &user,
                                   const QString &password, const PollHandler &onPoll)
{
    Result result;
    if (m_program.isEmpty()) {
        result.errorText = QStringLiteral("gbak was not found");
        return result;
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any ISC_USER or ISC_PASSWORD inherited from the parent is removed first, so an empty user or
    // password sends nothing rather than the parent's value.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), user);
    if (!password.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
    process.setProcessEnvironment(env);
    // Merged channels put stderr into the same stream, so one readAll collects both, in the order
    // gbak wrote them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(m_program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // gbak never gets input from this side, and closing the write channel means it sees end of
    // input at once.
    process.closeWriteChannel();

    QByteArray pending;
    // Waiting in slices of the poll interval: the wait ends early when the
    // program ends, so a quick backup is not held up.
    while (!process.waitForFinished(m_pollInterval)) {
        // waitForFinished also returns false when the process had already ended, and this check
        // keeps that case from looping forever.
        if (process.state() == QProcess::NotRunning)
            break;
        pending += process.readAll();
        const QStringList lines = takeLines(pending, false);
        result.output += lines;
        if (onPoll && !onPoll(lines)) {
            // After kill the wait is unbounded, so the process has fully ended before its exit
            // status is read.
            process.kill();
            process.waitForFinished(-1);
            result.stopped = true;
            break;
        }
    }
    // Reads whatever arrived after the last poll and flushes a final line that has no newline.
    pending += process.readAll();
    const QStringList lines = takeLines(pending, true);
    result.output += lines;
    if (onPoll && !result.stopped && !lines.isEmpty())
        onPoll(lines);

    if (process.exitStatus() == QProcess::CrashExit) {
        // A kill by the poll handler also reports CrashExit; that case is marked stopped, not
        // crashed. exitCode stays -1 on any CrashExit, so succeeded() is false.
        result.crashed = !result.stopped;
        if (result.crashed)
            result.errorText = process.errorString();
    } else {
        result.exitCode = process.exitCode();
    }
    if (result.stopped)
        result.errorText = QStringLiteral("gbak was stopped");
    return result;
}

} // namespace tivra::data
