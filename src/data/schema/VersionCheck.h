#pragma once
// Brings the schema of a database to the current version, one confirmed
// step after the other, on a separate connection as the database owner.
// A database at the current version whose repair level is below the
// program's then gets the repair script, without a box: it mends the
// installed objects and leaves DBVERSION as it is. Looking for it costs a
// few small queries, so it is done at every check. What a repair did to the
// club's stored figures, and what it left alone, comes back as lines for
// the program's log.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tivra::data {

class Connection;
class UpgradePrompter;

class VersionCheck
{
public:
    enum class Outcome {
        Done,              // current now (or already); the caller reopens the main connection
        ConnectionFailed,  // no owner connection: the program ends
        Refused,           // a step was refused: start-up is aborted, the program ends
        Failed,            // a step failed: start-up is aborted, the program ends
    };

    // The owner login comes from the workstation settings.
    VersionCheck(UpgradePrompter &prompter, QString ownerUser, QString ownerPassword);
    ~VersionCheck();
    VersionCheck(const VersionCheck &) = delete;
    VersionCheck &operator=(const VersionCheck &) = delete;

    // Leaves the main connection disconnected.
    Outcome run(Connection &main);

    // Steps run to their end by the last run, in order.
    const QList<int> &stepsRun() const { return m_stepsRun; }
    // The last run ran the repair script to its end.
    bool repaired() const { return m_repaired; }
    // Lines a repair left for the log and no check has passed on yet: what
    // a rework of stored figures did, then each competition it left as it
    // was, and why. Each line comes once.
    const QStringList &repairNotes() const { return m_repairNotes; }
    // Engine text of the last failure, for the log and for tests.
    const QString &lastError() const { return m_lastError; }

    static QString stepCaption(int step);
    // The three lines of a step's box.
    static QStringList stepLines(int step);
    // DBVERSION on which step 3 .. 12 runs.
    static int versionBeforeStep(int step);

private:
    bool offerStep(int step);
    bool runUpgradeScript(int step);
    bool repairIfOutdated();
    bool runScript(const QString &script, const QString &what);
    int readCount(const QString &sql);
    void collectRepairNotes();

    UpgradePrompter &m_prompter;
    QString m_ownerUser;
    QString m_ownerPassword;
    std::unique_ptr<Connection> m_version;
    QList<int> m_stepsRun;
    bool m_repaired = false;
    QStringList m_repairNotes;
    QString m_lastError;
    Outcome m_outcome = Outcome::Done;
};

} // namespace tivra::data
