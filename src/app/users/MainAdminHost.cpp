/*
 * Adapts the user manager's host interface onto the free functions of UserAlerts. It asks the
 * settings function again at each call, so changed workstation settings take effect without a new
 * host.
 */
#include "app/users/MainAdminHost.h"

namespace tivra::app {

MainAdminHost::MainAdminHost(std::function<AlertSettings()> settings, RandomSource random)
    : m_settings(std::move(settings)), m_passwords(std::move(random))
{
}

void MainAdminHost::HandleError(const QString &ErrorMsg, int Error)
{
    // The message and code are not used. Only today's marker in the configured folder is written.
    app::HandleError(ErrorMsg, Error, QDate::currentDate(), m_markerFolder);
}

QString MainAdminHost::CreatePassword(int PasswordLength) { return m_passwords.CreatePassword(PasswordLength); }

bool MainAdminHost::EmailAlertUser(const QString &userEmail, const QString &FirstName, const QString &LastName,
                                   const QString &UserName, const QString &mBody)
{
    // The marker callback is this host's HandleError, so it honours setMarkerFolder. Only a Sent
    // outcome counts as true.
    return app::EmailAlertUser(m_settings(), userEmail, FirstName, LastName, UserName, mBody,
                               [this] { HandleError({}, 1); })
           == AlertOutcome::Sent;
}

bool MainAdminHost::emailAlertsOn() const { return m_settings().emailAlerts; }

bool MainAdminHost::alertsCanBeSent() const
{
    const AlertSettings s = m_settings();
    // These are the same blank-name and blank-domain checks that make EmailAlertUser return
    // NoAddress.
    return s.emailAlerts && !s.senderName.trimmed().isEmpty() && !s.senderDomain.trimmed().isEmpty();
}

} // namespace tivra::app
