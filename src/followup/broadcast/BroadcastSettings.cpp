#include "followup/broadcast/BroadcastSettings.h"

#include "settings/vexoConst.h"

namespace tivra::followup {

BroadcastSettings BroadcastSettings::fromWorkstation()
{
    namespace s = tivra::settings;
    BroadcastSettings b;
    b.detailedLog = s::DetailedSMTPLog;
    b.dataFolder = s::DataFolder;
    b.exportFolder = s::ExportFolder;
    b.smtpHost = s::SMTPHost;
    b.smtpLogin = s::SMTPLogin;
    b.smtpPassword = s::SMTPPWord;
    // A club server with its own certificate is trusted through the same file as every other mail.
    b.caFile = s::MailCAFile;
    b.testSend = s::TestSend;
    b.testEmail = s::TestEmail;
    b.aName = s::AName;
    b.aEmail = s::AEmail;
    b.aTitle = s::ATitle;
    b.aContact = s::AContact;
    b.ccName = s::CCName;
    b.ccEmail = s::CCEmail;
    b.cc2Name = s::CC2Name;
    b.cc2Email = s::CC2Email;
    return b;
}

} // namespace tivra::followup
