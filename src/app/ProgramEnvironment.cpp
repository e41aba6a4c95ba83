/*
 * Implements the store and version-check callbacks with the program's settings values, the shared
 * message dialog, the error handler and the crash reporter. Each method reads or sets a settings
 * value or passes its call on to one of these.
 */
#include "app/ProgramEnvironment.h"

#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/CrashReporter.h"
#include "ui/MessageDialog.h"

namespace tivra::app {

using namespace tivra::ui;

QString ProgramStoreEnvironment::dayFilter() const { return settings::DayFilter; }
bool ProgramStoreEnvironment::issuesOnly() const { return settings::IssuesOnly; }

void ProgramStoreEnvironment::showMessage(const QString &text) { ShowMessage(text); }

void ProgramStoreEnvironment::confirmationBox(const QString &caption, const QStringList &lines)
{
    // The box has only an OK button, and its result is not used.
    ExecuteMessageDlg(caption, {QStringLiteral("OK")}, mbOK, mtConfirmation, lines);
}

void ProgramStoreEnvironment::handleError(const data::FbError &error)
{
    ui::handleError(error);
}

void ProgramStoreEnvironment::reportFailure(const QString &message) { ProcessCrashReport(message); }

bool ProgramStoreEnvironment::crashReportsShown() const { return settings::EurekaReports; }

QString ProgramStoreEnvironment::supportName() const
{
    const QString address = settings::defaultSupportAddress();
    // An empty default support address falls back to a fixed name.
    return address.isEmpty() ? QStringLiteral("vexo support") : address;
}

void ProgramStoreEnvironment::ownPasswordChanged() { settings::OwnPasswordChanged = true; }

bool ProgramUpgradePrompter::confirmStep(const QString &caption, const QStringList &lines)
{
    // Only the Yes button counts as consent. Cancel or closing the box returns false.
    return ExecuteMessageDlg(caption, {QStringLiteral("Yes"), QStringLiteral("Cancel")}, mbYes | mbCancel, mtError,
                             lines)
           == mrYes;
}

void ProgramUpgradePrompter::showUpgradeError(const QString &caption, const QStringList &lines)
{
    ExecuteMessageDlg(caption, {QStringLiteral("Cancel")}, mbCancel, mtError, lines);
}

void ProgramUpgradePrompter::showConnectionFailure(const QStringList &lines)
{
    // The lines are joined into one message, one line each.
    ShowMessage(lines.join(QLatin1Char('\n')));
}

} // namespace tivra::app
