/*
 * Shows the logged-in user's own security record in the user dialog and writes back what the user
 * confirms, through the data store. installEditLogin binds this to the main window's
 * "acnEditLogin" command. Once settings::OwnPasswordChanged is set, the command only shows a
 * message. The names kept in settings are updated after every run of the dialog, whether it was
 * confirmed or cancelled.
 */
#include "app/users/EditLoginBinding.h"

#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

namespace tivra::app {

namespace {

const QString kLoginPrefix = QStringLiteral("0P0");
const QString kSysdba = QStringLiteral("SYSDBA");

// The comparison ignores case, so "sysdba" also counts.
bool isSysdba(const QString &userName) { return userName.compare(kSysdba, Qt::CaseInsensitive) == 0; }

} // namespace

QString ownLogonShownName(const QString &userName)
{
    // Every other name loses its first three characters, whether or not they are the prefix, and
    // keeps at most 32 after them: "0P0JSMITH" shows as "JSMITH".
    return isSysdba(userName) ? userName : userName.mid(kLoginPrefix.size(), 32);
}

void EditLogonDetails(data::TdmLocalStore &store, const QString &userName, QWidget *owner,
                      const admin::TIB_UserDialog::Shower &shower)
{
    const data::UserInfo info = store.GetUserInfo(userName);
    QString shownName, password;
    // The dialog's e-mail field is filled from the stored middle name and goes back into that slot
    // of AlterUser.
    QString firstName = info.firstName, email = info.middleName, lastName = info.lastName;
    bool confirmed = false;
    {
        // The dialog lives in its own block, so it is destroyed before the store is written. Its
        // values are copied out first.
        admin::TIB_UserDialog dlg(owner);
        if (shower)
            dlg.setShower(shower);
        dlg.setCaption(QStringLiteral("Edit My logon details"));
        dlg.setUserName(ownLogonShownName(userName));
        dlg.setFirstName(firstName);
        dlg.setEmail(email);
        dlg.setLastName(lastName);
        dlg.SetUNameEdit(true);
        confirmed = dlg.Execute();
        if (confirmed) {
            shownName = dlg.UserName();
            password = dlg.Password();
            firstName = dlg.FirstName();
            email = dlg.Email();
            lastName = dlg.LastName();
        }
    }
    if (confirmed) {
        // The whole password: the server keeps more than eight characters,
        // and a shortened one would not be the password the user typed.
        const QString securityName = isSysdba(shownName) ? shownName : kLoginPrefix + shownName;
        store.AlterUser(securityName, password.trimmed(), QString(), firstName, email, lastName);
    }
    // On cancel these still hold the stored names, so the settings then take the stored values.
    settings::UserFirstName = firstName;
    settings::UserLastName = lastName;
}

void installEditLogin(TMain &window, data::TdmLocalStore &store, admin::TIB_UserDialog::Shower shower)
{
    TMain *owner = &window;
    // The store is captured by reference, so it must outlive the window's command handler.
    window.commands().setHandler(QStringLiteral("acnEditLogin"), [owner, &store, shower] {
        if (settings::OwnPasswordChanged) {
            ui::ExecuteMessageDlg(QStringLiteral("Password Changed"), {QStringLiteral("Ok")}, ui::mbOK,
                                  ui::mtInformation,
                                  {QStringLiteral("You have already changed your password during this session."),
                                   QStringLiteral("You must exit and re-login to change it again.")});
            return;
        }
        EditLogonDetails(store, store.IB_Connection1.userName(), owner, shower);
    });
}

} // namespace tivra::app
