#include "reports/preview/MailClient.h"

#include <QProcess>
#include <QStandardPaths>

namespace tivra::reports {

QStringList XdgEmailClient::arguments(const MailMessage &message)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString &address : message.cc)
        args << QStringLiteral("--cc") << address;
    for (const QString &address : message.bcc)
        args << QStringLiteral("--bcc") << address;
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString &file : message.attachments)
        args << QStringLiteral("--attach") << file;
    args << message.to;
    return args;
}

bool XdgEmailClient::compose(const MailMessage &message, QString *error)
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("No e-mail program could be started: %1 was not found.").arg(m_program);
        return false;
    }
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments(message));
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    if (!process->waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("No e-mail program could be started: %1 did not start.").arg(program);
        delete process;
        return false;
    }
    // xdg-email fails at once when no mail program is set up; a mail program
    // that stays in the foreground keeps it running, and is left to run.
    if (process->waitForFinished(3000)) {
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        if (!ok && error) {
            const QString said = QString::fromLocal8Bit(process->readAll()).trimmed();
            *error = QStringLiteral("No e-mail program could be started (%1 ended with code %2)%3")
                         .arg(m_program)
                         .arg(process->exitCode())
                         .arg(said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said);
        }
        delete process;
        return ok;
    }
    // No parent: the mail program must not be killed when this program ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

namespace {
MailClient *g_mailClient = nullptr;
}

MailClient &mailClient()
{
    static XdgEmailClient xdgEmail;
    return g_mailClient ? *g_mailClient : xdgEmail;
}

void setMailClient(MailClient *client) { g_mailClient = client; }

} // namespace tivra::reports
