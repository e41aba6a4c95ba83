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
    // Connects and logs in; raises MailError when either fails, its message
    // naming the log-in, the server and the cause (the server's reply when
    // it gave one).
    void connect();
};

} // namespace tivra::followup
