#pragma once
// What one broadcast reads from the workstation's settings, taken once at its
// start. The ports and the certificate file are there for tests and unusual
// servers; the program leaves them at the standard values.
#include "followup/mail/MailConnection.h"

#include <QString>

namespace tivra::followup {

struct BroadcastSettings {
    bool detailedLog = false;
    QString dataFolder;
    QString exportFolder;
    QString smtpHost;
    QString smtpLogin;
    QString smtpPassword;
    int smtpPort = 25;
    int pop3Port = 110;
    QString caFile;
    MailTimeouts timeouts;
    bool testSend = false;
    QString testEmail;
    QString aName, aEmail, aTitle, aContact;
    QString ccName, ccEmail, cc2Name, cc2Email;

    static BroadcastSettings fromWorkstation();
};

} // namespace tivra::followup
