/*
 * Prints a user list from rows the caller hands in, not from a query. setUsers cuts and sorts the
 * rows. open then reads each user's age in days, builds an in-memory row source and keeps the
 * transaction. The roles sub-detail uses that transaction to fetch each user's granted roles as
 * the user's row prints. setRoleFilter only changes a note on the frame.
 */
#include "reports/forms/TrptUserList.h"

#include "reports/engine/TextMetrics.h"

#include <algorithm>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString TrptUserList::rolesStatement()
{
    // Lists the roles other than RDB$ADMIN that the user is a member of, with privilege 'M' on the
    // role; COUNTACTIVE is always the literal 'Y'.
    return S("SELECT R.RDB$ROLE_NAME, 'Y' COUNTACTIVE FROM RDB$ROLES R\n"
             "WHERE R.RDB$ROLE_NAME<>'RDB$ADMIN' AND EXISTS (SELECT 1 FROM rdb$user_privileges UP\n"
             "  WHERE UP.rdb$user=:UserName\n"
             "  AND UP.RDB$PRIVILEGE='M' AND UP.RDB$RELATION_NAME=R.RDB$ROLE_NAME)\n"
             "ORDER BY R.RDB$ROLE_NAME");
}

QString TrptUserList::ageStatement()
{
    // The MIN of the days since each audit row is the age of the newest row. With no audit rows
    // the aggregate still returns one row, holding null, which prints blank.
    return S("SELECT MIN(CAST(CURRENT_TIMESTAMP-RCDCREATE AS INTEGER)) AGEDAYS \n"
             "FROM USERAUDIT WHERE USER_NAME=:UserName");
}

TrptUserList::TrptUserList()
{
    buildFrame(S("System Users and DB Roles"),
               {S("Tivra Manager Users and DB Roles"),
                {S("Missing age denotes never updated"), S("Sorted by Last Name"), QString(), QString()},
                false, true});

    Band title(S("TitleBand1"), 7);
    title.add(ReportItem::rectangle(S("TitleBar"), {0, 0, 190, 6}, QColor(192, 192, 192)));
    // " / Roles Granted" reads on from "Users", without a gap between them.
    const double users = textSizeMm(S("Users"), reportFont(9, true)).width() + 0.2;
    title.add(heading(S("UsersCaption"), 1, users, S("Users")));
    title.add(heading(S("RolesCaption"), 1 + users, 40, S(" / Roles Granted"), false));
    title.add(heading(S("AgeCaption"), 150, 39, S("Days since last update"), false, Qt::AlignRight));
    report.titleBand = title;

    Band detail(S("DetailBand1"), 5);
    // Each of the four texts holds up to 32 characters: room for them at
    // the smaller sizes a long one prints in, the age's few digits at the end.
    detail.add(field(S("QRDBText1"), 1, 44, S("dispUserName"), {}, true));
    detail.add(field(S("QRDBText2"), 47, 38, S("FirstName")));
    detail.add(field(S("QRDBText3"), 87, 38, S("LastName")));
    detail.add(field(S("QRDBText4"), 127, 46, S("email")));
    detail.add(field(S("QRDBText5"), 175, 14, S("AGEDAYS"), {}, false, Qt::AlignRight));
    report.detail = detail;

    SubDetailBands roles;
    // The sub-detail reads m_roles, which the open callback below refills for each master row.
    roles.source = &m_roles;
    roles.open = [this](const Row &master) {
        // Before open has run there is no transaction, and m_roles keeps whatever rows it already
        // had.
        if (!m_transaction)
            return;
        auto rows = readRows(*m_transaction, rolesStatement(), {{S("UserName"), master.value(S("UserName"))}});
        QList<QVariantList> values;
        // When first() is false the user has no roles, and the list stays empty.
        if (rows->first()) {
            do
                values << QVariantList{rows->value(S("RDB$ROLE_NAME")).toString().trimmed(),
                                       rows->value(S("COUNTACTIVE"))};
            while (rows->next());
        }
        m_roles.setRows({S("RDB$ROLE_NAME"), S("COUNTACTIVE")}, values);
    };
    roles.band = Band(S("SubDetail1"), 4.5);
    ReportItem role = field(S("QRDBTextRole"), 8, 80, S("RDB$ROLE_NAME"));
    roles.band.add(role);
    // Because printIfEmpty is set, a user without roles still gets the sub-detail band.
    roles.printIfEmpty = true;
    report.subDetails << roles;
}

void TrptUserList::setUsers(QList<UserListRow> users)
{
    for (UserListRow &u : users)
        for (QString *text : {&u.userName, &u.dispUserName, &u.firstName, &u.lastName, &u.email})
            *text = text->left(32);
    // This is a stable sort. An equal last name, e.g. "smith" and "Smith", falls back to the login
    // name, and rows equal on both keep the caller's order.
    std::stable_sort(users.begin(), users.end(), [](const UserListRow &a, const UserListRow &b) {
        const int byLast = a.lastName.compare(b.lastName, Qt::CaseInsensitive);
        return byLast != 0 ? byLast < 0 : a.userName.compare(b.userName, Qt::CaseInsensitive) < 0;
    });
    m_users = std::move(users);
}

void TrptUserList::setRoleFilter(const QString &role)
{
    // If the frame has no such note, nothing changes.
    if (ReportItem *note = frameItem(S("QRLabel62"))) {
        note->text = S("Filtered on Role: ") + role;
        note->enabled = true;
    }
}

void TrptUserList::open(data::Transaction &transaction)
{
    // The pointer is kept for the roles callback, so the transaction must stay alive while the
    // report prints.
    m_transaction = &transaction;
    QList<QVariantList> values;
    for (const UserListRow &u : m_users) {
        // One age query runs per user, with the login name as setUsers cut it.
        auto age = readRows(transaction, ageStatement(), {{S("UserName"), u.userName}});
        values << QVariantList{u.userName, u.dispUserName, u.firstName, u.lastName, u.email,
                               age->first() ? age->value(S("AGEDAYS")) : QVariant()};
    }
    auto rows = std::make_unique<ListRowSource>(
        QStringList{S("UserName"), S("dispUserName"), S("FirstName"), S("LastName"), S("email"), S("AGEDAYS")},
        values);
    setMainRows(std::move(rows));
}

} // namespace tivra::reports
