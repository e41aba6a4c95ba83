/*
 * Builds and runs the preferences' test send. fromSettings gathers a TestSendSetup from the
 * "TestMail" group of the settings file and from program-wide settings, and leaves the account,
 * ports and the user and computer names to the caller. testMessageHtml renders the HTML line by
 * line, and testMessage wraps it in a multipart message with a plain-text alternative and an
 * inline logo. runTestSend first logs in by POP3 and then sends by SMTP, passing each client's
 * status text to the caller's log callback. Both clients share one traffic log, which runTestSend
 * switches off before it returns.
 */
#include "app/preferences/TestSend.h"

#include "followup/mail/MailError.h"
#include "followup/mail/Pop3Client.h"
#include "followup/mail/SmtpClient.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"
#include "ui/Utils.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

namespace tivra::app {

namespace st = settings;

namespace {
const QString kLogo = QStringLiteral("TivraLogo.gif");
// The Content-ID that the HTML's img tag refers to; testMessage gives the logo attachment this
// same id so that clients can show the logo inline.
const QString kLogoId = QStringLiteral("tivralogo");

// The mail layer's own text for its errors, else the exception's.
QString messageOf(const std::exception &e)
{
    // For any exception that is not a MailError the cast yields null, so the standard what() text
    // is used instead.
    const auto *mail = dynamic_cast<const followup::MailError *>(&e);
    return mail ? mail->message() : QString::fromLocal8Bit(e.what());
}

void showFailure(const QString &message)
{
    // POP3 and SMTP failures both end in this one box, with the error text as its last line.
    ui::ExecuteMessageDlg(QStringLiteral("SMTP Email Test Failure"), {QStringLiteral("OK")}, ui::mbOK, ui::mtError,
                          {QStringLiteral("Server settings appear incorrect..."),
                           QStringLiteral("Test email has failed with message:"), message});
}
} // namespace

TestSendSetup TestSendSetup::fromSettings()
{
    TestSendSetup s;
    // Keys missing from the INI group fall back to the defaults given below.
    QSettings file(st::settingsFilePath(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("TestMail"));
    const QString domain = st::defaultMailDomain();
    s.sender.name = file.value(QStringLiteral("SenderName"), QStringLiteral("TivraManager")).toString();
    // With no default mail domain, the default address is empty rather than a bare
    // "tivramanager@"; a SenderAddress key in the file overrides either.
    s.sender.address =
        file.value(QStringLiteral("SenderAddress"),
                   domain.isEmpty() ? QString() : QStringLiteral("tivramanager@") + domain)
            .toString();
    s.recipientName = file.value(QStringLiteral("RecipientName"), QStringLiteral("TivraManager Test")).toString();
    file.endGroup();
    s.testEmail = st::TestEmail;
    s.reportSubTitle = st::RptSubTitle;
    s.aName = st::AName;
    s.aTitle = st::ATitle;
    s.aContact = st::AContact;
    s.logoFile = st::AppFolder + kLogo;
    s.caFile = st::MailCAFile;
    return s;
}

QStringList testMessageHtml(const TestSendSetup &s)
{
    // A default-constructed QLocale follows the application's default locale, so the stamp reads
    // as a short date followed by a long time.
    const QLocale locale;
    const QString when = locale.toString(s.now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(s.now.time(), QLocale::LongFormat);
    QString contact = s.aContact;
    // CRLF must be replaced before lone LF, or "a\r\nb" would become "a\r<br>b" instead of
    // "a<br>b".
    contact.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    contact.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">"),
        QStringLiteral("<html><head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"),
        QStringLiteral("<title>TivraManager Emailer</title>"),
        QStringLiteral("</head><body>"),
        QStringLiteral("<table width=\"100%\" cellspacing=0 cellpadding=3 border=0><tr>"),
        QStringLiteral("<td width=32><img src=\"cid:%1\" border=0></td>").arg(kLogoId),
        QStringLiteral("<td><font face=\"Tahoma\" size=\"2\"><b>TivraManager</b></font><br>"
                       "<font face=\"Tahoma\" size=\"1\">This email has been server generated, please do not "
                       "reply.</font></td>"),
        QStringLiteral("</tr></table>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\">") + when +
            QStringLiteral(": Test email from <b>TivraManager</b>"),
        QStringLiteral("Preferences by <b>") + s.userName.toHtmlEscaped() + QStringLiteral(": ") +
            s.computerName.toHtmlEscaped() + QStringLiteral("</b> via SMTPHost: <b>") + s.host.toHtmlEscaped() +
            QStringLiteral("</b></font></p>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"1\">This email has been sent by"),
        QStringLiteral("TivraManager Preferences to test email connections. "),
        QStringLiteral("</font>"),
        QStringLiteral("</table>"),
        QStringLiteral("<p><font face=\"Tahoma\" size=\"2\">For and on behalf of the ") + s.reportSubTitle +
            QStringLiteral(",</p>"),
        QStringLiteral("<p><b>") + s.aName + QStringLiteral("</b><br>"),
        QStringLiteral("<b>") + s.aTitle + QStringLiteral("</b><br>"),
        contact,
        QStringLiteral("</font></body>"),
        QStringLiteral("</html>"),
    };
}

followup::MailMessage testMessage(const TestSendSetup &s)
{
    followup::MailMessage m;
    m.sender = s.sender;
    m.from = s.sender;
    m.replyTo = {s.sender};
    m.recipients = {followup::MailAddress{s.recipientName, s.testEmail}};
    m.subject = QStringLiteral("TivraManager Test Message");
    m.charSet = QStringLiteral("iso-8859-1");
    m.body = {QStringLiteral("If all you see is this text, then your email client is not capable of HTML email.")};
    m.contentType = QStringLiteral("multipart/related; type=\"multipart/alternative\"");
    // The lines are joined with CRLF, and this one HTML string feeds both text parts.
    const QString html = testMessageHtml(s).join(QStringLiteral("\r\n"));
    // addText returns the index of the new part, which is then passed as the parent of the plain
    // and HTML parts, so both nest inside multipart/alternative under the related container.
    const int alternative = m.addText(QStringLiteral("multipart/alternative"));
    // The plain alternative is derived from the same HTML, so both alternatives carry the same
    // text.
    m.addText(QStringLiteral("text/plain"), ui::HtmlToText(html), alternative);
    m.addText(QStringLiteral("text/html"), html, alternative);
    // A missing logo file only drops the attachment; the message is still built and sent.
    if (!s.logoFile.isEmpty() && QFile::exists(s.logoFile))
        m.addAttachment(s.logoFile, QStringLiteral("image/gif"), kLogoId, kLogo, kLogo);
    return m;
}

void runTestSend(const TestSendSetup &s, const std::function<void(const QString &)> &log)
{
    // The log stays inactive unless logTraffic is set, but both clients are still handed it.
    followup::MailTrafficLog traffic;
    if (s.logTraffic) {
        // For example, a data folder "C:/Data" gives "C:/Data/TivraSMTPLogTest.txt".
        traffic.setFileName(QDir(s.dataFolder).filePath(QStringLiteral("TivraSMTPLogTest.txt")));
        traffic.setActive(true);
    }

    // Whatever stops the log-in - the server's refusal, a certificate no
    // trusted authority signed (TLS is taken whenever the server offers it),
    // a server that does not answer - is the test's result, not a fault of
    // the program: it ends in the test's own box, and nothing is sent.
    log(QStringLiteral("Connecting POP:110"));
    try {
        // The POP3 step is a log-in probe only: it connects and disconnects and fetches nothing.
        // The client is scoped inside the try, so it is gone before SMTP starts.
        followup::Pop3Client pop;
        pop.setHost(s.host);
        pop.setPort(s.pop3Port);
        pop.setUsername(s.login);
        pop.setPassword(s.password);
        if (!s.caFile.isEmpty())
            pop.setCaFile(s.caFile);
        pop.setTimeouts(s.timeouts);
        pop.setTrafficLog(&traffic);
        pop.setStatusHandler([&log](const QString &text) { log(QStringLiteral("POP: ") + text); });
        pop.connect();
        pop.disconnect();
    } catch (const std::exception &e) {
        showFailure(messageOf(e));
        // The traffic log is closed here because this early return skips the shutdown at the end.
        traffic.setActive(false);
        return;
    }
    log(QStringLiteral("Connected successfully POP:110"));

    log(QStringLiteral("Connecting SMTP:465"));
    followup::SmtpClient smtp;
    smtp.setHost(s.host);
    smtp.setPort(s.smtpPort);
    // With implicit TLS the session is encrypted from the moment of connecting, not upgraded
    // later.
    smtp.setImplicitTls(true);
    smtp.setTimeouts(s.timeouts);
    smtp.setUsername(s.login); // empty: no authentication
    // An empty login also clears the password, so the client gets neither.
    smtp.setPassword(s.login.isEmpty() ? QString() : s.password);
    if (!s.caFile.isEmpty())
        smtp.setCaFile(s.caFile);
    smtp.setTrafficLog(&traffic);
    smtp.setStatusHandler([&log](const QString &text) { log(QStringLiteral("SMTP: ") + text); });
    // Each recipient the server refuses is written to the test log with its reply code and text.
    smtp.setFailedRecipientHandler([&log](const QString &address, int code, const QString &text) {
        log(QStringLiteral("Address: ") + address + QStringLiteral("; ") + QStringLiteral("Code:") +
            QString::number(code) + QStringLiteral("; Text:") + text);
    });
    // Only MailError is caught here; its text is shown and control falls through to the send.
    try {
        smtp.connect();
    } catch (const followup::MailError &e) {
        ui::ShowMessage(e.message());
    }

    try {
        // The message is built inside the try, so an exception raised while building it also
        // reaches the failure box.
        smtp.send(testMessage(s));
        ui::ExecuteMessageDlg(QStringLiteral("SMTP Email Test Success"), {QStringLiteral("OK")}, ui::mbOK,
                              ui::mtInformation,
                              {QStringLiteral("Server settings appear correct..."),
                               QStringLiteral("Test email has been sent by"),
                               s.userName + QStringLiteral(": ") + s.computerName + QStringLiteral("\nvia ") + s.host});
    } catch (const std::exception &e) {
        showFailure(messageOf(e));
    }
    // Disconnect and log shutdown run whether the send succeeded or failed.
    smtp.disconnect();
    traffic.setActive(false);
}

} // namespace tivra::app
