#pragma once
// The e-mail that carries a compressed backup to the support mailbox: an
// HTML note with its plain-text alternative and the ".zip" attached, sent
// straight over SMTP (never redirected to a test address). Every backup
// builds a message of its own, so no attachment of an earlier one travels again.
#include "followup/mail/MailMessage.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tivra::app {

struct BackupMailSettings
{
    QString host;
    int port = 25;
    QString login;      // empty: no authentication
    QString password;
    followup::MailAddress sender;   // the club's letter contact (AName, AEmail)
    followup::MailAddress support;  // where backups go; empty address: no mail
    QString reportSubTitle;         // RptSubTitle
    QString title;                  // ATitle
    QString contact;                // AContact, line breaks kept
};

// The HTML text, one line per entry.
QStringList backupMailBody(const BackupMailSettings &settings);

// The whole message; the attachment only when the file exists.
followup::MailMessage backupMailMessage(const BackupMailSettings &settings, const QString &compressedFile);

enum class BackupMailOutcome {
    Sent,
    NotSent,    // the failure box was shown
    NoMailbox,  // no support mailbox set: nothing tried
};

// Connects, sends and disconnects. A connection error shows "Error
// connecting to SMTP server: " and the send is still tried; a failed send
// shows the "SMTP Email Failure" box. `hourglass` turns the busy pointer on
// for the work and off for the boxes.
BackupMailOutcome sendBackupMail(const BackupMailSettings &settings, const QString &compressedFile,
                                 const std::function<void(bool)> &hourglass = {});

} // namespace tivra::app
