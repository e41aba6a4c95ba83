#pragma once
// The program's database users with the roles granted to each, sorted by
// last name, and the days since each user's details were last saved. The
// caller lists the users; a role filter is only named on the page.
#include "reports/forms/ReportForm.h"

namespace tivra::reports {

struct UserListRow {
    QString userName; // login name
    QString dispUserName;
    QString firstName;
    QString lastName;
    QString email;
};

class TrptUserList : public ReportForm {
public:
    TrptUserList();
    // The rows of kbmMemTableUserList: each text cut to 32 characters, sorted
    // on last name then login name without regard to case.
    void setUsers(QList<UserListRow> users);
    // Prints "Filtered on Role: " + role in the notes.
    void setRoleFilter(const QString &role);
    void open(data::Transaction &transaction) override;

    static QString rolesStatement(); // IBOQuery1, parameter UserName
    static QString ageStatement();   // IBOQuery2, parameter UserName

private:
    QList<UserListRow> m_users;
    data::Transaction *m_transaction = nullptr;
    ListRowSource m_roles;
};

} // namespace tivra::reports
