/*
 * Appends one line per call to the log file, reopening it each time under a mutex so that writers
 * on different threads never interleave their lines.
 */
#include "followup/mail/MailTrafficLog.h"

#include <QDateTime>
#include <QFile>

namespace tivra::followup {

void MailTrafficLog::write(const QString& client, char direction, const QString& text)
{
    if (!isActive())
        return;
    const std::lock_guard<std::mutex> lock(m_writing);
    QFile f(m_fileName);
    // A file that cannot be opened drops the line without any report.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                         + QLatin1Char(' ') + client + QLatin1Char(' ') + QLatin1Char(direction)
                         + QLatin1Char(' ') + text + QLatin1Char('\n');
    f.write(line.toUtf8());
}

} // namespace tivra::followup
