/*
 * Builds and sends the backup e-mail. backupMailBody fills an HTML page from the settings.
 * backupMailMessage places a plain-text copy and the HTML as alternatives inside the related
 * message and attaches the compressed file. sendBackupMail drives one SmtpClient through connect,
 * send and disconnect, showing a box for each failure with the busy pointer off.
 */
#include "app/backup/BackupMail.h"

#include "followup/mail/MailError.h"
#include "followup/mail/SmtpClient.h"
#include "ui/MessageDialog.h"
#include "ui/Utils.h"

#include <QFileInfo>

namespace tivra::app {

using followup::MailMessage;

QStringList backupMailBody(const BackupMailSettings &s)
{
    QString contact = s.contact;
    // CRLF is replaced first, so "A\r\nB" becomes "A<br>B" with one break, not two; lone CR and LF
    // follow.
    contact.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    contact.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    contact.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "),
        QStringLiteral("charset=iso-8859-1\">"),
        QStringLiteral("<title>TivraManager Emailer</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<font face=\"Tahoma\" size=\"2\">Backup of database attached.....</font>"),
        QStringLiteral("<br>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\">For and on behalf of the ") + s.reportSubTitle
            + QStringLiteral(",</font></p>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\"><b>") + s.sender.name + QStringLiteral("</b><br>"),
        QStringLiteral("<b>") + s.title + QStringLiteral("</b><br>"),
        contact,
        QStringLiteral("</font></p>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
}

MailMessage backupMailMessage(const BackupMailSettings &s, const QString &compressedFile)
{
    MailMessage m;
    m.sender = s.sender;
    m.from = s.sender;
    m.replyTo = {s.sender};
    m.recipients = {s.support};
    m.subject = QStringLiteral("Tivra Database Backup");
    m.contentType = QStringLiteral("multipart/related; type=\"multipart/alternative\"");
    m.body = {QStringLiteral("If all you see is this text, then your email client is not capable of  HTML email.")};
    const QString html = backupMailBody(s).join(QLatin1Char('\n'));
    // addText returns the index of the alternative part; both texts are added under that index, so
    // they nest inside it. The plain text is derived from the HTML.
    const int alternative = m.addText(QStringLiteral("multipart/alternative"));
    m.addText(QStringLiteral("text/plain"), ui::HtmlToText(html), alternative);
    m.addText(QStringLiteral("text/html"), html, alternative);
    const QFileInfo zip(compressedFile);
    // Without an existing file, the message goes out without an attachment.
    if (zip.isFile())
        m.addAttachment(zip.absoluteFilePath(), QStringLiteral("application/x-zip-compressed"), QString(),
                        zip.fileName(), zip.fileName());
    return m;
}

BackupMailOutcome sendBackupMail(const BackupMailSettings &s, const QString &compressedFile,
                                 const std::function<void(bool)> &hourglass)
{
    // With no support mailbox, the function returns before any connection is tried or the pointer
    // changes.
    if (s.support.isEmpty())
        return BackupMailOutcome::NoMailbox;
    // Wraps the hourglass callback so that an empty one is simply skipped.
    const auto busy = [&hourglass](bool on) {
        if (hourglass)
            hourglass(on);
    };
    busy(true);
    followup::SmtpClient smtp;
    smtp.setHost(s.host);
    smtp.setPort(s.port);
    // Credentials are set only with a login; an empty login sends without authentication.
    if (!s.login.isEmpty()) {
        smtp.setUsername(s.login);
        smtp.setPassword(s.password);
    }
    try {
        // A connection failure only shows its message, with the pointer off during the box, and
        // the send below is still tried.
        smtp.connect();
    } catch (const followup::MailError &e) {
        busy(false);
        ui::ShowMessage(e.message());
        busy(true);
    }
    BackupMailOutcome outcome = BackupMailOutcome::Sent;
    try {
        smtp.send(backupMailMessage(s, compressedFile));
    } catch (const std::exception &e) {
        // Any std::exception is caught; a MailError supplies its own message, any other exception
        // its what() text.
        const auto *mail = dynamic_cast<const followup::MailError *>(&e);
        busy(false);
        ui::ExecuteMessageDlg(QStringLiteral("SMTP Email Failure"), {QStringLiteral("OK")}, ui::mbOK, ui::mtError,
                              {QStringLiteral("Server settings appear incorrect..."),
                               QStringLiteral("Test email has failed with message:"),
                               mail ? mail->message() : QString::fromLocal8Bit(e.what())});
        outcome = BackupMailOutcome::NotSent;
    }
    // Disconnect and the pointer's release run on both the sent and failed paths.
    smtp.disconnect();
    busy(false);
    return outcome;
}

} // namespace tivra::app
