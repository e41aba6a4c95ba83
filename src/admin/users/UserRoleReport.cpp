#include "admin/users/UserRoleReport.h"

#include "admin/users/UserAdminService.h"
#include "data/fb/Transaction.h"
#include "reports/LaunchReport.h"
#include "reports/forms/TrptUserList.h"
#include "settings/vexoConst.h"

namespace tivra::admin {

bool PrintUserRoleReport(UserAdminService &service, bool filter, const QString &role, QWidget *parent)
{
    reports::TrptUserList form;
    QList<reports::UserListRow> users;
    for (const ReportUserRow &r : service.reportRows(filter, role))
        users.append({r.userName, r.dispUserName, r.firstName, r.lastName, r.email});
    form.setUsers(std::move(users));
    if (filter)
        form.setRoleFilter(role);

    // The roles and update ages are read on a transaction of the report's
    // own; the window's transaction is left as it is.
    data::Transaction reportTransaction(service.IB_Connection1, data::Transaction::Isolation::ReadCommitted, true);
    reports::LaunchValues values;
    // This report names no file or subject of its own: the last ones stay.
    // Its document is titled after the report all the same.
    values.reportName = settings::ReportName;
    values.reportSubject = settings::ReportSubject;
    values.documentTitle = form.report.title;
    const bool shown = reports::LaunchReport(form, values, reportTransaction, parent);
    if (reportTransaction.isActive())
        reportTransaction.commit();
    return shown;
}

} // namespace tivra::admin
