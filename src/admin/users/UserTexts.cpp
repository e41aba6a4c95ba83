/*
 * Looks up the user manager's fixed English texts by numeric id in a table that is built once. The
 * ids are sparse. Callers join several texts with names and servers, so the leading and trailing
 * blanks in the texts are part of the output: IDS(39) + name + IDS(40) + server gives "User
 * deleted: X, from server: Y". Some entries hold HTML tags such as <b> because the alert bodies
 * they go into are HTML.
 */
#include "admin/users/UserTexts.h"

#include <QHash>

namespace tivra::admin {

QString IDS(int id)
{
    // A function-local static is built on the first call, and from C++11 on its initialisation
    // runs only once, even when the first calls come from several threads at the same time.
    static const QHash<int, QString> texts = {
        {0, QStringLiteral("Modify user")},
        {1, QStringLiteral("Dear ")},
        {2, QStringLiteral("Certain user details for UserName:")},
        {3, QStringLiteral("has been updated for you on server: ")},
        {4, QStringLiteral("Your password has been reset to")},
        {6, QStringLiteral("Please logon as soon as practical and <b>change this temporary password</b> to "
                           "something you prefer.")},
        {7, QStringLiteral("Until you have done this, it will considered a security risk to the system.")},
        {8, QStringLiteral("Your password has not changed.")},
        {9, QStringLiteral("Updated Details for: ")},
        {10, QStringLiteral(", Password set to: ")},
        {11, QStringLiteral("; to server: ")},
        {13, QStringLiteral("; on server: ")},
        {27, QStringLiteral("Multiple Operation")},
        {28, QStringLiteral("OK")},
        {29, QStringLiteral("Cancel")},
        {30, QStringLiteral("There are multiple records selected.")},
        {31, QStringLiteral("Delete multiple users?")},
        {37, QStringLiteral("Confirm delete User: ")},
        {38, QStringLiteral("... continue?")},
        {39, QStringLiteral("User deleted: ")},
        {40, QStringLiteral(", from server: ")},
        {46, QStringLiteral("Revoked role: ")},
        {47, QStringLiteral(", from user: ")},
        {48, QStringLiteral(", on server: ")},
        {49, QStringLiteral("Add user")},
        {50, QStringLiteral("Confirm modify existing user?")},
        {51, QStringLiteral("Confirm add new user?")},
        {53, QStringLiteral("UserName")},
        {54, QStringLiteral("has been created for you on server: ")},
        {55, QStringLiteral("The temporary password for this username is")},
        {65, QStringLiteral("User admininstration error! ")},
        {92, QStringLiteral("Granted role: ")},
        {93, QStringLiteral(", to user: ")},
        {143, QStringLiteral("Added User: ")},
        {144, QStringLiteral(" to ")},
        {220, QStringLiteral("Purge unused Grants")},
        {223, QStringLiteral("This action will purge the database:")},
        {224, QStringLiteral("of privileges which no longer match the user list on server:")},
        {225, QStringLiteral("Click OK to continue......")},
        {226, QStringLiteral("************* Begin Purging Roles *************")},
        {237, QStringLiteral("************* End Purging Roles *************")},
        {238, QStringLiteral("Grants Purged")},
        {240, QStringLiteral("There were")},
        {241, QStringLiteral(" unused grants purged from:")},
        {242, QStringLiteral("All actions were logged for file.")},
        {251, QStringLiteral("Continue?")},
        {256, QStringLiteral("Reset password operation will be applied to all ")},
        {257, QStringLiteral("selected users across all servers.")},
    };
    // QHash::value returns an empty QString for an id that has no entry, such as 5 or 12. A wrong
    // id therefore shows as missing text rather than failing.
    return texts.value(id);
}

} // namespace tivra::admin
