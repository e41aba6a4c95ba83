/*
 * Fills the user dialog from the given entry, shows it, and reads the entries back, or gives
 * nothing on cancel.
 */
#include "admin/users/DialogUserEntryAsker.h"

#include "admin/users/TIB_UserDialog.h"

namespace tivra::admin {

std::optional<UserEntry> DialogUserEntryAsker::askUser(const QString &caption, const UserEntry &initial,
                                                       bool existing)
{
    TIB_UserDialog dlg(m_owner);
    dlg.setCaption(caption);
    dlg.setUserName(initial.userName);
    dlg.setFirstName(initial.firstName);
    dlg.setEmail(initial.email);
    dlg.setLastName(initial.lastName);
    dlg.setGroup(initial.group);
    dlg.setPassword(initial.password);
    // Locks the name field for an existing user. The prefix is passed on only when one was set;
    // otherwise the dialog keeps its default.
    dlg.SetUNameEdit(existing);
    if (!m_loginPrefix.isNull())
        dlg.setLoginPrefix(m_loginPrefix);
    // The password edits can always be reached with Tab.
    dlg.SetPWordEdit(true);
    if (!dlg.Execute())
        return std::nullopt;
    UserEntry entry;
    entry.userName = dlg.UserName();
    entry.password = dlg.Password();
    entry.firstName = dlg.FirstName();
    entry.lastName = dlg.LastName();
    entry.email = dlg.Email();
    entry.group = dlg.Group();
    return entry;
}

} // namespace tivra::admin
