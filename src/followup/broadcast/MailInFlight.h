#pragma once
// The broadcast's mails sent on a thread of their own, one at a time over one
// SMTP session, so that the database work for the letters around each mail
// runs while the SMTP exchange waits on the server.
//
// The promise: a mail's last byte is held back until release(). A server
// cannot accept a message before its end, so the letter before this one is
// marked (or its failure known) before this one can be delivered, and a mark
// that fails can still stop it: release(false) abandons the mail unsent.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tivra::followup {

class SmtpClient;

class MailInFlight {
public:
    // Until destroyed, smtp belongs to this object's thread.
    explicit MailInFlight(SmtpClient& smtp);
    // Abandons a mail not released yet, waits for it and ends the thread.
    ~MailInFlight();
    MailInFlight(const MailInFlight&) = delete;
    MailInFlight& operator=(const MailInFlight&) = delete;

    // Starts sending a mail; the one before must have been waited for.
    void start(QString envelopeSender, QStringList recipients, QByteArray data);
    // true lets the mail end; false abandons it. Only the first call counts.
    void release(bool deliver);

    struct Outcome {
        bool accepted = false;
        QString error;         // why not, as the transport says it
        qint64 sendingNs = 0;  // start to the server's answer, without the time held
        qint64 heldNs = 0;     // how long the last byte waited for release()
    };
    // Waits for the server's answer. Call release() first.
    Outcome wait();

private:
    struct Mail {
        QString sender;
        QStringList recipients;
        QByteArray data;
    };
    enum class Gate { Held, Deliver, Abandon };

    void work(SmtpClient& smtp);
    Outcome send(SmtpClient& smtp, const Mail& mail);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Mail> m_mail;  // to be sent
    bool m_busy = false;         // a mail started and not finished
    Gate m_gate = Gate::Held;
    Outcome m_outcome;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace tivra::followup
