#pragma once
// The users-and-roles report: the server's login users (with the filter,
// only those holding the role), each with the roles granted to him, laid
// out and previewed.
#include <QString>

class QWidget;

namespace tivra::admin {

class UserAdminService;

// True when the report was shown.
bool PrintUserRoleReport(UserAdminService &service, bool filter, const QString &role, QWidget *parent = nullptr);

} // namespace tivra::admin
