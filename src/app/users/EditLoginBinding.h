#pragma once
// Puts the logged-in user's own logon details behind the main window's
// "Edit Login": names, e-mail and password in the user dialog, written to
// the security database by the data store. A password changed once in a run
// cannot be changed again before the program is restarted.
#include "admin/users/TIB_UserDialog.h"

#include <QString>

class QWidget;

namespace tivra::data { class TdmLocalStore; }

namespace tivra::app {

class TMain;

// The name the user dialog shows for a security user: without the login
// prefix, except for SYSDBA.
QString ownLogonShownName(const QString &userName);

// Edits the own logon details of the security user userName. The dialog opens
// over owner and is shown by shower (modally when empty).
void EditLogonDetails(data::TdmLocalStore &store, const QString &userName, QWidget *owner = nullptr,
                      const admin::TIB_UserDialog::Shower &shower = {});

void installEditLogin(TMain &window, data::TdmLocalStore &store, admin::TIB_UserDialog::Shower shower = {});

} // namespace tivra::app
