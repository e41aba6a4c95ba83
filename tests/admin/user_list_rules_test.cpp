// Captions, filter and alert bodies of the user manager.
#include "admin/users/UserListRules.h"
#include "admin/users/UserTexts.h"

#include <gtest/gtest.h>

using namespace tivra::admin;
using tivra::data::SecurityUser;

// loginUsers keeps only the logins with the prefix and returns them sorted (BARE, BLANK, FIRST,
// JSMITH, LAST), so SYSDBA and OTHERUSER drop out. Captions show the name after the prefix,
// followed by names or the e-mail as the cases show. For example, 0P0LAST gives "LAST : Jones, "
// and 0P0BARE, with only a blank e-mail, gives plain "BARE".
TEST(UserListRules, CaptionsAndFilter)
{
    const QVector<SecurityUser> all = {
        {QStringLiteral("SYSDBA"), QStringLiteral("Sys"), {}, QStringLiteral("Admin")},
        {QStringLiteral("0P0JSMITH"), QStringLiteral("John"), QStringLiteral("jo@club.test"), QStringLiteral("Smith")},
        {QStringLiteral("OTHERUSER"), QStringLiteral("Not"), {}, QStringLiteral("Listed")},
        {QStringLiteral("0P0BLANK"), QStringLiteral(" "), QStringLiteral("b@club.test"), QStringLiteral(" ")},
        {QStringLiteral("0P0LAST"), QStringLiteral(" "), {}, QStringLiteral("Jones")},
        {QStringLiteral("0P0BARE"), {}, QStringLiteral(" "), {}},
        {QStringLiteral("0P0FIRST"), QStringLiteral("Ann"), {}, QStringLiteral(" ")},
    };
    const QVector<TUserData> users = loginUsers(all, QStringLiteral("0P0"));
    QStringList captions;
    for (const TUserData &u : users)
        captions << userListCaption(u, QStringLiteral("0P0"));
    EXPECT_EQ(captions, (QStringList{"BARE", "BLANK : b@club.test", "FIRST : Ann", "JSMITH : Smith, John",
                                     "LAST : Jones, "}));
    // After sorting, index 3 is JSMITH, and its e-mail comes through unchanged.
    EXPECT_EQ(users[3].uEmail, "jo@club.test");
    // captionShortName returns the text before " : ", or the whole caption when there is none, as
    // for BARE.
    EXPECT_EQ(captionShortName(captions[3]), "JSMITH");
    EXPECT_EQ(captionShortName(captions[0]), "BARE");
}

TEST(UserListRules, AlertBodies)
{
    EXPECT_EQ(newUserBody("John", "Smith", "JSMITH", "db.club", "1a2b3c4d"),
              "Dear John Smith,<br>UserName: <b>JSMITH</b> has been created for you on server: db.club<br>"
              "The temporary password for this username is <b>1a2b3c4d</b>.</p><p>Please logon as soon as "
              "practical and <b>change this temporary password</b> to something you prefer.<br>Until you have "
              "done this, it will considered a security risk to the system.");
    // An empty password gives the "has not changed" sentence; any other is shown in bold and
    // followed by IDS(6) and IDS(7).
    EXPECT_EQ(detailsUpdatedBody("John", "Smith", "0P0JSMITH", "db.club", ""),
              "Dear John Smith,<br>Certain user details for UserName: <b>0P0JSMITH</b> has been updated for you "
              "on server: db.club<br>Your password has not changed.</p>");
    EXPECT_EQ(detailsUpdatedBody("John", "Smith", "0P0JSMITH", "db.club", "pw"),
              "Dear John Smith,<br>Certain user details for UserName: <b>0P0JSMITH</b> has been updated for you "
              "on server: db.club<br>Your password has been reset to <b>pw</b>.</p><p>"
                  + IDS(6) + "<br>" + IDS(7));
}

TEST(UserListRules, QuotedIdentifiers)
{
    // The identifier is wrapped in double quotes, and each double quote inside it is doubled.
    EXPECT_EQ(quotedIdentifier("OPERATOR"), "\"OPERATOR\"");
    EXPECT_EQ(quotedIdentifier("MY \"ROLE\""), "\"MY \"\"ROLE\"\"\"");
}

TEST(UserListRules, OnlySysdbaOrRdbAdminManageUsers)
{
    // The name is compared without regard to case, and the role RDB$ADMIN grants the right for any
    // name.
    EXPECT_TRUE(mayManageUsers("SYSDBA", ""));
    EXPECT_TRUE(mayManageUsers("sysdba", "OPERATOR"));
    EXPECT_TRUE(mayManageUsers("0P0JSMITH", "RDB$ADMIN"));
    EXPECT_FALSE(mayManageUsers("0P0JSMITH", "SUPERVISOR"));
    EXPECT_FALSE(mayManageUsers("0P0JSMITH", ""));
}
