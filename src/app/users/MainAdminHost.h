#pragma once
// The main program's side of the user manager: the activity marker in the
// working folder, the run's password maker and the alert e-mail with the
// workstation's mail settings.
#include "admin/users/AdminHost.h"
#include "app/users/UserAlerts.h"

#include <functional>

namespace tivra::app {

class MainAdminHost : public admin::AdminHost
{
public:
    // `settings` is asked at each alert; by default the workstation's.
    explicit MainAdminHost(std::function<AlertSettings()> settings = alertSettingsFromWorkstation,
                           RandomSource random = systemRandomSource());

    void HandleError(const QString &ErrorMsg, int Error) override;
    QString CreatePassword(int PasswordLength) override;
    bool EmailAlertUser(const QString &userEmail, const QString &FirstName, const QString &LastName,
                        const QString &UserName, const QString &mBody) override;
    bool emailAlertsOn() const override;
    bool alertsCanBeSent() const override;

    // Where the marker goes; empty: the current folder.
    void setMarkerFolder(const QString &folder) { m_markerFolder = folder; }

private:
    std::function<AlertSettings()> m_settings;
    PasswordMaker m_passwords;
    QString m_markerFolder;
};

} // namespace tivra::app
