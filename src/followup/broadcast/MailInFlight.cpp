#include "followup/broadcast/MailInFlight.h"

#include "followup/mail/SmtpClient.h"

#include <QElapsedTimer>

namespace tivra::followup {

MailInFlight::MailInFlight(SmtpClient& smtp) : m_thread([this, &smtp] { work(smtp); }) {}

MailInFlight::~MailInFlight()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gate == Gate::Held)
            m_gate = Gate::Abandon;
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MailInFlight::start(QString envelopeSender, QStringList recipients, QByteArray data)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_mail = Mail{std::move(envelopeSender), std::move(recipients), std::move(data)};
        m_busy = true;
        m_gate = Gate::Held;
    }
    m_changed.notify_all();
}

void MailInFlight::release(bool deliver)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gate != Gate::Held)
            return;
        m_gate = deliver ? Gate::Deliver : Gate::Abandon;
    }
    m_changed.notify_all();
}

MailInFlight::Outcome MailInFlight::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    return m_outcome;
}

void MailInFlight::work(SmtpClient& smtp)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_mail || m_quit; });
        if (m_quit)
            return;
        const Mail mail = std::move(*m_mail);
        m_mail.reset();
        lock.unlock();
        const Outcome outcome = send(smtp, mail);
        lock.lock();
        m_outcome = outcome;
        m_busy = false;
        m_changed.notify_all();
    }
}

MailInFlight::Outcome MailInFlight::send(SmtpClient& smtp, const Mail& mail)
{
    Outcome o;
    QElapsedTimer clock;
    clock.start();
    const auto waitForRelease = [&] {
        QElapsedTimer held;
        held.start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_gate != Gate::Held; });
        o.heldNs = held.nsecsElapsed();
        return m_gate == Gate::Deliver;
    };
    try {
        smtp.sendRaw(mail.sender, mail.recipients, mail.data, waitForRelease);
        o.accepted = true;
    } catch (const std::exception& e) {
        o.error = QString::fromUtf8(e.what());
    } catch (...) {
        o.error = QStringLiteral("The mail could not be sent");
    }
    o.sendingNs = clock.nsecsElapsed() - o.heldNs;
    return o;
}

} // namespace tivra::followup
