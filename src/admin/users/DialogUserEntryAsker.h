#pragma once
// Asks for logon details with the user dialog.
#include "admin/users/AdminHost.h"

#include <QString>

class QWidget;

namespace tivra::admin {

class DialogUserEntryAsker : public UserEntryAsker
{
public:
    explicit DialogUserEntryAsker(QWidget *owner = nullptr) : m_owner(owner) {}
    // The dialog opens over this window.
    void setOwner(QWidget *owner) { m_owner = owner; }
    // The prefix the user manager puts in front of the name.
    void setLoginPrefix(const QString &prefix) { m_loginPrefix = prefix; }
    std::optional<UserEntry> askUser(const QString &caption, const UserEntry &initial, bool existing) override;

private:
    QWidget *m_owner;
    QString m_loginPrefix;
};

} // namespace tivra::admin
