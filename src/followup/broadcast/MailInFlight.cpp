/*
 * Sends queued mails, in order, on one worker thread over a shared SmtpClient, while the calling
 * thread queues, releases and waits. The deque of mails and m_quit are shared under m_mutex, and
 * one condition variable is signalled on every change. sendRaw calls back before the last byte,
 * and the worker blocks there until release sets that mail's gate.
 */
#include "followup/broadcast/MailInFlight.h"

#include "followup/mail/SmtpClient.h"

#include <QElapsedTimer>

namespace tivra::followup {

// The thread starts here; m_thread is declared last, so the mutex, condition variable and deque
// already exist when work runs.
MailInFlight::MailInFlight(SmtpClient& smtp) : m_thread([this, &smtp] { work(smtp); }) {}

MailInFlight::~MailInFlight()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A worker blocked on a held gate wakes and abandons that mail, so the join below does not
        // wait on a release that will never come.
        for (const auto& mail : m_mails)
            if (mail->gate == Gate::Held)
                mail->gate = Gate::Abandon;
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MailInFlight::queue(QString envelopeSender, QStringList recipients, QByteArray data)
{
    auto mail = std::make_unique<Mail>();
    mail->sender = std::move(envelopeSender);
    mail->recipients = std::move(recipients);
    mail->data = std::move(data);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_mails.push_back(std::move(mail));
    }
    m_changed.notify_all();
}

void MailInFlight::release(bool deliver)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& mail : m_mails) {
            if (mail->gate == Gate::Held) {
                mail->gate = deliver ? Gate::Deliver : Gate::Abandon;
                break;
            }
        }
    }
    m_changed.notify_all();
}

MailInFlight::Outcome MailInFlight::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With nothing queued, a default Outcome is returned: not accepted and no error.
    if (m_mails.empty())
        return {};
    m_changed.wait(lock, [this] { return m_mails.front()->done; });
    const Outcome outcome = m_mails.front()->outcome;
    // The worker no longer touches a mail after setting done, so it can be freed here.
    m_mails.pop_front();
    return outcome;
}

MailInFlight::Mail* MailInFlight::nextToSend()
{
    for (const auto& mail : m_mails)
        if (!mail->started)
            return mail.get();
    return nullptr;
}

void MailInFlight::work(SmtpClient& smtp)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Quitting wins over mails still waiting, which are then dropped.
        m_changed.wait(lock, [this] { return m_quit || nextToSend(); });
        if (m_quit)
            return;
        Mail& mail = *nextToSend();
        mail.started = true;
        // Unlocked while sending, so queue, release and wait can run, and the gate wait below can
        // take the lock.
        lock.unlock();
        send(smtp, mail);
        lock.lock();
        mail.done = true;
        m_changed.notify_all();
    }
}

void MailInFlight::send(SmtpClient& smtp, Mail& mail)
{
    Outcome o;
    QElapsedTimer clock;
    clock.start();
    const auto waitForRelease = [&] {
        QElapsedTimer held;
        held.start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return mail.gate != Gate::Held; });
        o.heldNs = held.nsecsElapsed();
        return mail.gate == Gate::Deliver;
    };
    try {
        smtp.sendRaw(mail.sender, mail.recipients, mail.data, waitForRelease);
        o.accepted = true;
    } catch (const std::exception& e) {
        o.error = QString::fromUtf8(e.what());
    } catch (...) {
        o.error = QStringLiteral("The mail could not be sent");
    }
    // Holding time is left out: 300 ms in all with 120 ms held gives 180 ms of sending.
    o.sendingNs = clock.nsecsElapsed() - o.heldNs;
    const std::lock_guard<std::mutex> lock(m_mutex);
    mail.outcome = o;
}

} // namespace tivra::followup
