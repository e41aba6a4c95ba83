#pragma once
// Process-wide record of the SQL the layer sent to the engine, for a SQL
// monitor window. It keeps texts and parameter names only, never values,
// and masks password literals in the text.
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <mutex>

namespace tivra::data {

struct StatementLogEntry
{
    QDateTime when;
    qint64 durationMicros = 0;
    QString operation;  // "prepare", "execute", "open", "connect", "commit", ...
    QString sql;
    QStringList paramNames;
    QString error;      // the error's text when the operation failed
};

class StatementLog : public QObject
{
    Q_OBJECT
public:
    static StatementLog &instance();

    void setCapacity(int capacity);
    int capacity() const;
    void add(StatementLogEntry entry);
    QVector<StatementLogEntry> entries() const;
    void clear();

    // A literal after anything named like a password becomes '****':
    // PASSWORD 'x', SMTPPWORD = 'x', ("PASSWORD" = 'x') in a key error.
    static QString scrub(const QString &sql);

signals:
    void appended(const tivra::data::StatementLogEntry &entry);

private:
    StatementLog() = default;
    mutable std::mutex m_mutex;
    QVector<StatementLogEntry> m_ring;
    int m_next = 0;
    int m_capacity = 1000;
};

} // namespace tivra::data
