#pragma once
// "Test Send" of the preferences: a POP3 log-in, then an HTML test message
// over SMTP with implicit TLS to the saved test address, each step written
// to the test log. What the mail servers answer is the test's result, shown
// in its own boxes and never raised: a POP3 failure (a refused log-in, a
// certificate the system does not trust, a server that does not answer)
// ends it in the failure box with nothing sent; an SMTP connect failure is
// shown and the send is still tried, so its own error is reported as well.
// Each send builds its message anew.
#include "followup/mail/MailConnection.h"
#include "followup/mail/MailMessage.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace tivra::app {

struct TestSendSetup
{
    // The dialog's current account.
    QString host, login, password;
    // Traffic log "TivraSMTPLogTest.txt" in the data folder when ticked.
    bool logTraffic = false;
    QString dataFolder;
    int pop3Port = 110;
    int smtpPort = 465;
    QString caFile; // empty: the program-wide one
    followup::MailTimeouts timeouts; // of both clients
    // The message: the installation's fixed sender and recipient name, the
    // saved test address; who sends from where.
    followup::MailAddress sender;
    QString recipientName;
    QString testEmail;
    QString userName, computerName;
    QString reportSubTitle, aName, aTitle, aContact;
    QString logoFile; // sent as image/gif when the file exists
    QDateTime now = QDateTime::currentDateTime();

    // The installation's values (section "TestMail" of the settings file)
    // with the settings of the run.
    static TestSendSetup fromSettings();
};

// The message's HTML, line by line.
QStringList testMessageHtml(const TestSendSetup &setup);
followup::MailMessage testMessage(const TestSendSetup &setup);

// Runs the test; log receives each test-log line.
void runTestSend(const TestSendSetup &setup, const std::function<void(const QString &)> &log);

} // namespace tivra::app
