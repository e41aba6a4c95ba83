#pragma once
// The broadcast's mails sent on a thread of their own, in turn over one SMTP
// session, so that the database work for the letters around each mail runs
// while the SMTP exchange waits on the server. A mail may be queued while the
// one before it is still on its way: it goes out the moment that one ends.
//
// The promise: a mail's last byte is held back until it is released. A
// server cannot accept a message before its end, so the letter before it is
// marked (or its failure known) before this one can be delivered, and a mark
// that fails can still stop it: release(false) abandons the mail unsent.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tivra::followup {

class SmtpClient;

class MailInFlight {
public:
    // Until destroyed, smtp belongs to this object's thread.
    explicit MailInFlight(SmtpClient& smtp);
    // Abandons the mails not released yet, waits for the one on its way and
    // ends the thread; mails not started are dropped.
    ~MailInFlight();
    MailInFlight(const MailInFlight&) = delete;
    MailInFlight& operator=(const MailInFlight&) = delete;

    // Queues a mail, held.
    void queue(QString envelopeSender, QStringList recipients, QByteArray data);
    // Lets the oldest held mail end (true) or abandons it (false).
    void release(bool deliver);

    struct Outcome {
        bool accepted = false;
        QString error;         // why not, as the transport says it
        qint64 sendingNs = 0;  // start to the server's answer, without the time held
        qint64 heldNs = 0;     // how long the last byte waited for its release
    };
    // Waits for the server's answer to the oldest mail not waited for.
    // Release that mail first.
    Outcome wait();

private:
    enum class Gate { Held, Deliver, Abandon };
    struct Mail {
        QString sender;
        QStringList recipients;
        QByteArray data;
        Gate gate = Gate::Held;
        bool started = false;
        bool done = false;
        Outcome outcome;
    };

    void work(SmtpClient& smtp);
    Mail* nextToSend();
    void send(SmtpClient& smtp, Mail& mail);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Mail>> m_mails;  // not waited for yet, oldest first
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace tivra::followup
