#pragma once
// Runs Firebird's own backup program as a separate process and waits for it
// by polling it every 500 ms. Arguments go as a list (no shell); the
// password goes to the child through ISC_PASSWORD, never on its command line
// where any user of the machine could read it.
#include <QString>
#include <QStringList>

#include <functional>

namespace tivra::data {

class GbakRunner
{
public:
    struct Result
    {
        bool started = false;
        bool crashed = false;
        bool stopped = false;  // ended by the poll handler
        int exitCode = -1;
        QString errorText;     // why it did not start or did not end normally
        QStringList output;    // its stdout and stderr, line by line
        bool succeeded() const { return started && !crashed && !stopped && exitCode == 0; }
    };
    // Called at each poll with the output lines that came since the last
    // one; returning false ends the program.
    using PollHandler = std::function<bool(const QStringList &newLines)>;

    GbakRunner();

    // The gbak of the given folder when there is one, else the one on PATH;
    // empty when there is none.
    static QString findProgram(const QString &programFolder = {});
    void setProgram(const QString &program) { m_program = program; }
    const QString &program() const { return m_program; }
    void setPollInterval(int ms) { m_pollInterval = ms; }
    int pollInterval() const { return m_pollInterval; }

    // -b -v server:path backupFile -user user (the database alone when no
    // server is given).
    static QStringList backupArguments(const QString &server, const QString &databasePath,
                                       const QString &backupFile, const QString &user);

    Result backup(const QString &server, const QString &databasePath, const QString &backupFile,
                  const QString &user, const QString &password, const PollHandler &onPoll = {});
    // Any gbak command line; user and password reach it through ISC_USER and
    // ISC_PASSWORD.
    Result run(const QStringList &arguments, const QString &user, const QString &password,
               const PollHandler &onPoll = {});

private:
    QString m_program;
    int m_pollInterval = 500;
};

} // namespace tivra::data
