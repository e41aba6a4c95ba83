#pragma once
// Errors of the mail transport. The message is the text callers show as is.
#include <QString>
#include <stdexcept>

namespace tivra::followup {

class MailError : public std::runtime_error {
public:
    explicit MailError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Raised by SmtpClient::connect(): "Error connecting to SMTP server: " + reason.
class SmtpConnectError : public MailError {
public:
    explicit SmtpConnectError(const QString& reason)
        : MailError(QStringLiteral("Error connecting to SMTP server: ") + reason), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace tivra::followup
