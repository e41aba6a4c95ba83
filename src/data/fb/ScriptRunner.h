#pragma once
// Runs an SQL script statement after statement in one transaction. It
// understands SET TERM, SET SQL DIALECT, SET NAMES, SET AUTODDL ON/OFF
// (commit after each DDL statement), COMMIT; and ROLLBACK;, comments and
// PSQL bodies. Work committed before a failure stays; the rest is rolled back.
#include "data/fb/FbError.h"

#include <QString>
#include <functional>

namespace tivra::data {

class Transaction;

// A failed script statement: where it was and what it said.
class ScriptError : public FbError
{
public:
    ScriptError(const FbError &cause, int line, QString statement);
    int line() const { return m_line; }
    const QString &statement() const { return m_statement; }

private:
    int m_line;
    QString m_statement;
};

class ScriptRunner
{
public:
    explicit ScriptRunner(Transaction &transaction) : m_transaction(transaction) {}

    // AUTODDL state at the start of each run; isql starts with it on.
    void setAutoDdl(bool on) { m_autoDdlDefault = on; }
    // Commit the transaction after the last statement (default on).
    void setCommitAtEnd(bool on) { m_commitAtEnd = on; }
    // Called before each SQL statement with its line and text.
    void setProgress(std::function<void(int line, const QString &statement)> progress)
    {
        m_progress = std::move(progress);
    }

    // Throws ScriptError for a failing statement, FbError for a script it
    // cannot read.
    void run(const QString &script);
    // SQL statements executed by the last run.
    int executed() const { return m_executed; }

private:
    Transaction &m_transaction;
    bool m_autoDdlDefault = true;
    bool m_commitAtEnd = true;
    int m_executed = 0;
    std::function<void(int, const QString &)> m_progress;
};

} // namespace tivra::data
