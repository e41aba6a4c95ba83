#pragma once
// Traffic log of the mail clients: one text file per caller, appended to
// while active. Passwords and the AUTH exchange never reach it (the clients
// mask them before writing). Lines from clients on different threads never
// mix.
#include <QString>
#include <mutex>

namespace tivra::followup {

class MailTrafficLog {
public:
    MailTrafficLog() = default;
    explicit MailTrafficLog(const QString& fileName) : m_fileName(fileName) {}

    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active && !m_fileName.isEmpty(); }

    // One line: time, client ("SMTP", "POP3"), direction ('>' sent,
    // '<' received, '*' note) and the text. Write failures are ignored: a log
    // must never break a send.
    void write(const QString& client, char direction, const QString& text);

private:
    QString m_fileName;
    bool m_active = false;
    std::mutex m_writing;
};

} // namespace tivra::followup
