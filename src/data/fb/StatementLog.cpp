/*
 * Keeps the newest entries in a fixed-size ring guarded by one mutex, and announces each new entry
 * through a signal.
 */
#include "data/fb/StatementLog.h"

#include <QRegularExpression>

namespace tivra::data {

StatementLog &StatementLog::instance()
{
    static StatementLog *log = new StatementLog;
    return *log;
}

void StatementLog::setCapacity(int capacity)
{
    std::lock_guard lock(m_mutex);
    m_capacity = qMax(1, capacity);
    m_ring.clear();
    m_next = 0;
}

int StatementLog::capacity() const
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

void StatementLog::add(StatementLogEntry entry)
{
    entry.sql = scrub(entry.sql);
    entry.error = scrub(entry.error);
    {
        std::lock_guard lock(m_mutex);
        // Until full, entries append; after that m_next marks the oldest, which is overwritten.
        // With capacity 3, adding A, B, C, D leaves [D, B, C] with m_next 1, and entries() reads
        // B, C, D.
        if (m_ring.size() < m_capacity) {
            m_ring.append(entry);
        } else {
            m_ring[m_next] = entry;
            m_next = (m_next + 1) % m_capacity;
        }
    }
    // The signal fires after the lock is released, so a directly connected slot can call entries()
    // without deadlocking on the mutex.
    emit appended(entry);
}

QVector<StatementLogEntry> StatementLog::entries() const
{
    std::lock_guard lock(m_mutex);
    QVector<StatementLogEntry> out;
    out.reserve(m_ring.size());
    for (int i = 0; i < m_ring.size(); ++i)
        out.append(m_ring.at((m_next + i) % m_ring.size()));
    return out;
}

void StatementLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_ring.clear();
    m_next = 0;
}

QString StatementLog::scrub(const QString &sql)
{
    // Group 1 keeps the name part and only the quoted literal is replaced, doubled quotes
    // included: PASSWORD 'a''b' becomes PASSWORD '****'.
    static const QRegularExpression literal(
        QStringLiteral("(\\w*(?:PASSWORD|PASSWD|PWORD)\\w*\"?\\s*=?\\s*)'(?:[^']|'')*'"), QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(literal, QStringLiteral("\\1'****'"));
    return out;
}

} // namespace tivra::data
