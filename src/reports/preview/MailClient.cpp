#include "reports/preview/MailClient.h"

#include "ui/AppException.h"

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

namespace {

// What the user reads: the opener's own output (its usage text, the whole
// mailto address) goes to the program's log.
bool noMailProgram(QString *error, const QString &details)
{
    ui::writeAppLog(QStringLiteral("e-mail program: ") + details);
    if (error)
        *error = XdgEmailClient::noMailProgramText();
    return false;
}

} // namespace

QString XdgEmailClient::noMailProgramText()
{
    return QStringLiteral("No e-mail program could be opened on this computer.");
}

bool XdgEmailClient::compose(const MailMessage &message, QString *error)
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty())
        return noMailProgram(error, QStringLiteral("%1 was not found").arg(m_program));
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments(message));
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return noMailProgram(error, QStringLiteral("%1 did not start").arg(program));
    }
    // xdg-email fails at once when no mail program is set up; a mail program
    // that stays in the foreground keeps it running, and is left to run.
    if (process->waitForFinished(3000)) {
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        const QString said = QString::fromLocal8Bit(process->readAll()).trimmed();
        const int code = process->exitCode();
        delete process;
        if (!ok)
            return noMailProgram(error, QStringLiteral("%1 ended with code %2: %3").arg(m_program).arg(code).arg(said));
        return true;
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
