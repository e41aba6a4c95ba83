#pragma once
// What the application's error handling needs from the crash reporter, and
// the options the program sets on it.
#include <QString>

namespace tivra::ui {

enum class CrashReportSender {
    None,       // reports are not sent
    MailClient, // handed to the user's mail client
    Smtp,       // sent directly over SMTP
};

struct CrashReportOptions
{
    QString smtpHost;
    int smtpPort = 465;
    bool ssl = true; // implicit TLS
    QString smtpLogin;
    QString smtpPassword;
    CrashReportSender sender = CrashReportSender::Smtp;
    bool exceptionDialog = false;   // the reporter shows its own dialog
    bool showFailureMessage = true;
    bool showSuccessMessage = false;
    bool showSendDialog = false;
};

class CrashReporter
{
public:
    virtual ~CrashReporter() = default;
    virtual void configure(const CrashReportOptions &options) = 0;
    virtual CrashReportOptions options() const = 0;
    // Reports the error being handled (writes the report, shows its dialog
    // and sends it as configured). Called only for errors the filter
    // (crashReportWanted) lets through.
    virtual void processError(const QString &message) = 0;
};

// The reporter of the run; nullptr until one is installed.
CrashReporter *crashReporter();
void setCrashReporter(CrashReporter *reporter);

// The report filter: false for the errors that are never reported (known
// database, conversion and data-entry errors), matched case-sensitively.
bool crashReportWanted(const QString &message);

// Asks the reporter to process the error, unless the filter drops it or no
// reporter is installed.
void ProcessCrashReport(const QString &message);

// Sets the options from the settings: the crash-report mail account
// (settings::crashReportAccount, port 465 with SSL), the sender by Eureka (any value
// other than 0, 1, 2 keeps the sender of options) and the dialogs by
// EurekaReports. Used at start-up and when the preferences are saved.
CrashReportOptions crashReportOptionsFromSettings(CrashReportOptions options = {});
// Configures the installed reporter from the settings (nothing without one).
void ConfigureCrashReporter();

} // namespace tivra::ui
