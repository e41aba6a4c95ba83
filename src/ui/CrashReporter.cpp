/*
 * Keeps one process-wide crash reporter pointer, decides by substring which error messages reach
 * it, and builds its options from the settings. setCrashReporter must come before
 * ProcessCrashReport or ConfigureCrashReporter has any effect; both do nothing while the pointer
 * is null.
 */
#include "ui/CrashReporter.h"

#include "settings/vexoConst.h"

#include <QStringList>

namespace tivra::ui {

namespace {
CrashReporter *g_reporter = nullptr;
}

CrashReporter *crashReporter() { return g_reporter; }
void setCrashReporter(CrashReporter *reporter) { g_reporter = reporter; }

bool crashReportWanted(const QString &message)
{
    // Built once on first call; a message containing any one of these texts, with exact case, is
    // not reported.
    static const QStringList dropped{
        QStringLiteral("I/O error 32"),
        QStringLiteral("ISC ERROR CODE:335544329"),
        QStringLiteral("ISC ERROR CODE:335544352"),
        QStringLiteral("ISC ERROR CODE:335544472"),
        QStringLiteral("ISC ERROR CODE:335544721"),
        QStringLiteral("ISC ERROR CODE:335544336"),
        QStringLiteral("ISC ERROR CODE:335544345"),
        QStringLiteral("ISC ERROR CODE:335544569"),
        QStringLiteral("Cannot Edit current Row"),
        QStringLiteral("Cannot Insert a new Row"),
        QStringLiteral("is not a valid date and time"),
        QStringLiteral("is not a valid integer value"),
        QStringLiteral("Use escape key to abandon changes"),
        QStringLiteral("dataset is busy fetching data"),
        QStringLiteral("Dataset is currently fetching"),
        QStringLiteral("Login failed"),
        QStringLiteral("Value out of range"),
        QStringLiteral("Dataset is readonly"),
        QStringLiteral("Out of system resources"),
        QStringLiteral("is not a valid floating point value"),
        QStringLiteral("Abstract Error"),
    };
    for (const QString &text : dropped)
        if (message.contains(text, Qt::CaseSensitive))
            return false;
    // An empty message matches none of the texts and so is reported.
    return true;
}

void ProcessCrashReport(const QString &message)
{
    if (g_reporter && crashReportWanted(message))
        g_reporter->processError(message);
}

CrashReportOptions crashReportOptionsFromSettings(CrashReportOptions options)
{
    using namespace tivra::settings;
    const MailAccount account = crashReportAccount();
    options.smtpHost = account.host;
    // Port and SSL are fixed here, whatever the options passed in held.
    options.smtpPort = 465;
    options.ssl = true;
    options.smtpLogin = account.login;
    options.smtpPassword = account.password;
    // Only the values 0, 1 and 2 change the sender; any other value keeps the sender of the
    // options passed in.
    switch (Eureka) {
    case 0: options.sender = CrashReportSender::None; break;
    case 1: options.sender = CrashReportSender::MailClient; break;
    case 2: options.sender = CrashReportSender::Smtp; break;
    default: break;
    }
    // Both the reporter's exception dialog and its send dialog follow the same setting.
    options.exceptionDialog = EurekaReports;
    options.showFailureMessage = true;
    options.showSuccessMessage = false;
    options.showSendDialog = EurekaReports;
    return options;
}

void ConfigureCrashReporter()
{
    // The reporter's current options are passed in because the sender stays as it is when the
    // setting is outside 0 to 2.
    if (g_reporter)
        g_reporter->configure(crashReportOptionsFromSettings(g_reporter->options()));
}

} // namespace tivra::ui
