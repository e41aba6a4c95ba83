#pragma once
// The command-line switches of the program ("/p=secret", "/em=1", ...).
// Switch names are matched without regard to case, values are kept as typed,
// and a later parameter overrides an earlier one.
#include "ui/CrashReporter.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tivra::app {

// Everything the switches can change: the settings they overwrite, the
// login parameters of the main connection and the crash-report options.
struct SwitchTarget
{
    // Main connection.
    QString password;
    bool loginPrompt = true;
    QString userPrefix;
    // Workstation settings.
    QString DBRole;
    QString DBTarget;
    QString DBPath;
    QString DBUser;
    QString SMTPHost;
    QString SMTPLogin;
    QString SMTPPWord;
    int Eureka = 2;
    int EmbeddedSwitch = 0;
    // The mail account values given by "/es=", "/us=", "/ps=" (they hold for
    // the run only; the saved account stays as it is).
    std::optional<QString> mailHost;
    std::optional<QString> mailLogin;
    std::optional<QString> mailPassword;
    // Crash reporter.
    ui::CrashReportOptions crashReport;
};

// "/em=" with anything but one digit after it.
class SwitchValueError : public std::runtime_error
{
public:
    explicit SwitchValueError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The prefix "/l=1" puts back in front of typed user names.
inline const QString switchUserPrefix = QStringLiteral("0P0");

// Applies the parameters (without the program name) in order. Parameters
// that are no switch are ignored. Throws SwitchValueError for an "/em="
// value that is not a digit; the switches before it have been applied.
void applyCommandLineSwitches(const QStringList &parameters, SwitchTarget &target);

} // namespace tivra::app
