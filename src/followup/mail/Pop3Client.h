#pragma once
// POP3 client used to open the mail account before SMTP: connect() logs in,
// disconnect() logs out. Standard port 110, STLS when the server offers it.
#include "followup/mail/MailConnection.h"
#include "followup/mail/MailError.h"

namespace tivra::followup {

class Pop3Client : public MailConnection {
public:
    static constexpr int DefaultPort = 110;

    Pop3Client();
    // Connects and logs in; raises MailError when either fails.
    void connect();
};

} // namespace tivra::followup
