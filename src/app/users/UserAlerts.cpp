/*
 * Holds the main program's services for the user manager. The first is a per-day empty marker file
 * that records activity. The second is a password generator: it digests a running counter with
 * random text through MD5 and keeps a slice of the hex digest. The third builds and sends the HTML
 * alert e-mail over SMTP. Every path of EmailAlertUser calls the marker callback, so even a
 * skipped or failed alert leaves the day's marker behind.
 */
#include "app/users/UserAlerts.h"

#include "followup/mail/MailError.h"
#include "followup/mail/SmtpClient.h"
#include "settings/vexoConst.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace tivra::app {

QString MarkerFileName(const QDate &day)
{
    return QStringLiteral("%1-%2-%3-").arg(day.year()).arg(day.month()).arg(day.day());
}

// Neither the message nor the code is used. Only the day picks the file.
void HandleError(const QString &, int, const QDate &day, const QString &folder)
{
    const QString dir = folder.isEmpty() ? QDir::currentPath() : folder;
    const QString path = QDir(dir).filePath(MarkerFileName(day));
    // An existing marker is not opened again.
    if (QFile::exists(path))
        return;
    QFile file(path);
    // A file that cannot be opened is ignored without any report.
    if (file.open(QIODevice::WriteOnly))
        file.close();
}

QChar PasswordChar(int value)
{
    // Offsets are from character codes: 48 is '0', so 10 gives 10+55 = 65 'A' and 36 gives 36+61 =
    // 97 'a'. The value is not range-checked.
    if (value < 10)
        return QChar(value + 48);
    if (value < 36)
        return QChar(value + 55);
    return QChar(value + 61);
}

RandomSource systemRandomSource()
{
    return [](int bound) { return int(QRandomGenerator::system()->bounded(bound)); };
}

QString passwordSeedText(int length, const RandomSource &random)
{
    QString text;
    text.reserve(length);
    for (int pos = 1; pos <= length; ++pos)
        text += PasswordChar(pos % 2 == 1 ? random(9) : random(62));
    return text;
}

QString passwordFromDigest(int counter, const QString &seed, int length)
{
    // The counter goes in front of the seed as decimal text. toHex gives 32 lower-case hexadecimal
    // digits.
    const QByteArray digest =
        QCryptographicHash::hash((QString::number(counter) + seed).toLatin1(), QCryptographicHash::Md5).toHex();
    // The clamp keeps the start index 31-length at zero or above. Length 8 takes mid(23, 8), which
    // is indexes 23 to 30. The final digit at index 31 is never used. A negative length gives an
    // empty string.
    length = qBound(0, length, 31);
    return QString::fromLatin1(digest.mid(31 - length, length));
}

QString PasswordMaker::CreatePassword(int PasswordLength)
{
    // The counter is raised before use, so the first password of the run digests 1.
    ++m_counter;
    return passwordFromDigest(m_counter, passwordSeedText(PasswordLength, m_random), PasswordLength);
}

AlertSettings alertSettingsFromWorkstation()
{
    using namespace settings;
    // The fallback is assigned to the global setting itself, so later reads see it too.
    if (EmailFromAddress.isEmpty())
        EmailFromAddress = AlertSenderDomain;
    // smtpPort is not set here and keeps its default of 25.
    AlertSettings s;
    s.smtpHost = SMTPHost;
    s.smtpLogin = SMTPLogin;
    s.smtpPassword = SMTPPWord;
    s.useAuthentication = UseSMTPAuthentication;
    s.emailAlerts = EmailAlerts;
    s.senderName = AlertSenderName;
    s.senderDomain = EmailFromAddress;
    s.logoSource = AlertLogoSource;
    s.tileImage = AlertTileImage;
    s.caFile = MailCAFile;
    return s;
}

QStringList alertBodyLines(const AlertSettings &s, const QString &mBody, const QDateTime &sentAt)
{
    // The short date format plus 24-hour time.
    const QString sent = settings::formatShortDate(sentAt.date()) + QLatin1Char(' ')
                         + sentAt.time().toString(QStringLiteral("HH:mm:ss"));
    // The settings' values and mBody are inserted as they are, so mBody may carry its own HTML
    // markup.
    return {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"),
        QStringLiteral("<title>Ostrel Emailer</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<table width=\"100%\" cellspacing=0 cellpadding=3 border=0>"),
        QStringLiteral("<TR>"),
        QStringLiteral("<TD width=32 background=") + s.tileImage + QStringLiteral(">"),
        QStringLiteral("<img alt=\"vexo\" src=\"") + s.logoSource + QStringLiteral("\"></TD>"),
        QStringLiteral("<TD background=") + s.tileImage
            + QStringLiteral("><font face=\"Tahoma\" size=\"2\"><b>vexo Ostrel User Alerts</b></font><br>"
                             "<font face=\"Tahoma\" size=\"1\">This email has been server generated, please do "
                             "not reply.</font></TD>"),
        QStringLiteral("</TR></table>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\">") + sent
            + QStringLiteral(": Email sent from vexo Ostrel Utility at <b>") + s.senderName
            + QStringLiteral("</b> via SMTPHost: <b>") + s.smtpHost + QStringLiteral("</b></font></p>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\">") + mBody
            + QStringLiteral("</font></p><p><font face=\"Tahoma\" size=\"1\">"),
        QStringLiteral("This email has been sent by the vexo Ostrel Utility."),
        QStringLiteral("<br><b>Note</b>: Please contact your Firebird Administrator if you consider this email "
                       "to be sent in error or if it contains material errors."),
        QStringLiteral("</font></p></body>"),
        QStringLiteral("</html>"),
    };
}

AlertOutcome EmailAlertUser(const AlertSettings &s, const QString &userEmail, const QString &FirstName,
                            const QString &LastName, const QString &UserName, const QString &mBody,
                            const std::function<void()> &marker)
{
    Q_UNUSED(UserName);
    // If either sender part is blank, the check below returns before this address is used.
    const QString senderAddress = s.senderName + QLatin1Char('@') + s.senderDomain;
    // A message from "@domain" or to nobody would bounce or be refused; the
    // marker alone records the attempt.
    if (userEmail.trimmed().isEmpty() || s.senderName.trimmed().isEmpty() || s.senderDomain.trimmed().isEmpty()) {
        marker();
        return AlertOutcome::NoAddress;
    }
    followup::SmtpClient smtp;
    // The login and password are handed over only when authentication is on.
    smtp.setHost(s.smtpHost.isEmpty() ? QStringLiteral("localhost") : s.smtpHost);
    smtp.setPort(s.smtpPort);
    if (!s.caFile.isEmpty())
        smtp.setCaFile(s.caFile);
    if (s.useAuthentication) {
        smtp.setUsername(s.smtpLogin);
        smtp.setPassword(s.smtpPassword);
    }
    bool failed = false;
    // A failed connect does not return. The message is still built and the send attempted, and the
    // marker runs here and again at the end.
    try {
        smtp.connect();
    } catch (const std::exception &) {
        failed = true;
        marker();
    }

    followup::MailMessage m;
    const followup::MailAddress sender{s.senderName, senderAddress};
    m.from = sender;
    m.sender = sender;
    m.replyTo = {sender};
    const bool named = !FirstName.isEmpty() || !LastName.isEmpty();
    // The display name is "First Last" when either name is given, so a last name alone gets a
    // leading space. Otherwise the address serves as the name.
    m.recipients = {{named ? FirstName + QLatin1Char(' ') + LastName : userEmail, userEmail}};
    m.subject = QStringLiteral("vexo Ostrel User Alert");
    m.contentType = QStringLiteral("text/html");
    m.body = alertBodyLines(s, mBody, QDateTime::currentDateTime());

    // With alerts off, the connect has still happened, and AlertsOff is returned even after a
    // failed connect.
    AlertOutcome outcome = AlertOutcome::AlertsOff;
    if (s.emailAlerts) {
        try {
            smtp.send(m);
            // A send that succeeds after a failed connect still reports Failed.
            outcome = failed ? AlertOutcome::Failed : AlertOutcome::Sent;
        } catch (const std::exception &) {
            outcome = AlertOutcome::Failed;
        }
    }
    marker();
    // disconnect runs on every path that got past the address check.
    smtp.disconnect();
    return outcome;
}

} // namespace tivra::app
