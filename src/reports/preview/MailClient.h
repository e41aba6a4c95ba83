#pragma once
// Handing a message with attachments to the user's own mail program, which
// opens its compose window; the user addresses and sends it there.
#include <QString>
#include <QStringList>

namespace tivra::reports {

struct MailMessage {
    QString subject;
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QStringList attachments; // full paths
};

class MailClient {
public:
    virtual ~MailClient() = default;
    // False with a reason the user can read when no mail program could be started.
    virtual bool compose(const MailMessage &message, QString *error) = 0;
};

// The desktop's mail program through xdg-email (started directly, no shell).
class XdgEmailClient : public MailClient {
public:
    explicit XdgEmailClient(QString program = QStringLiteral("xdg-email")) : m_program(std::move(program)) {}
    bool compose(const MailMessage &message, QString *error) override;
    static QStringList arguments(const MailMessage &message);
    // The one line the user is shown when no mail program can take the message.
    static QString noMailProgramText();

private:
    QString m_program;
};

// The mail program every preview hands reports to unless given another;
// by default xdg-email.
MailClient &mailClient();
// nullptr restores xdg-email.
void setMailClient(MailClient *client);

} // namespace tivra::reports
