// The user dialog offscreen: what Execute returns for each way the operator
// fills and closes the form, the boxes it shows, and how entries read back.
#include "admin/users/TIB_UserDialog.h"
#include "admin/users/UserEntryRules.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/ScriptedShowings.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace tivra::admin;

namespace {

// One showing of the form: what the operator types (null: leave as is) and
// whether he presses OK.
struct Round
{
    const char *password = nullptr;
    const char *confirm = nullptr;
    const char *email = nullptr;
    bool ok = true;
};

// One row of ExecuteOutcomes: the alert setting in force, the form's showings in order, what
// Execute must return and the error boxes expected, in order.
struct ExecuteCase
{
    // Printed with every failed expectation and also handed to scriptedShowings.
    const char *name;
    bool alerts;
    std::vector<Round> rounds;
    bool result;
    std::vector<const char *> messages;
};

// Sets the global EmailAlerts for one case and restores the previous value on scope exit, so
// neither later cases nor later tests inherit it.
class AlertsSwitch
{
public:
    explicit AlertsSwitch(bool on) : m_old(tivra::settings::EmailAlerts) { tivra::settings::EmailAlerts = on; }
    ~AlertsSwitch() { tivra::settings::EmailAlerts = m_old; }

private:
    bool m_old;
};

} // namespace

TEST(UserDialog, ExecuteOutcomes)
{
    // Each Round is one showing of the form, and a round after a refused one shows the operator's
    // correction. For example, the differing-confirmation case types abcdefgh and abcdefgX, gets
    // one box, changes only the confirmation on the second showing, and Execute returns true. In
    // the alerts case the third e-mail text passes because an address sits inside other words.
    const std::vector<ExecuteCase> cases = {
        {"valid entries with OK are accepted", true, {{"abc12345", "abc12345", "jo@club.test"}}, true, {}},
        {"an empty password is accepted (no change)", true, {{"", "", "jo@club.test"}}, true, {}},
        {"a blank inside the password ends as cancelled", false, {{"ab cd", "ab cd", ""}}, false,
         {"User password can't contain spaces!"}},
        {"a trailing blank ends as cancelled", false, {{"abcd ", "abcd ", ""}}, false,
         {"User password can't contain spaces!"}},
        {"a differing confirmation asks again, corrected it passes", false,
         {{"abcdefgh", "abcdefgX", ""}, {nullptr, "abcdefgh", nullptr}}, true, {"Error password confirmation!"}},
        {"no e-mail while alerts are on asks until one is given", true,
         {{"", "", ""}, {nullptr, nullptr, "not an address"}, {nullptr, nullptr, "mail me at jo@club.test please"}},
         true, {"Users must have a valid email address!", "Users must have a valid email address!"}},
        {"a domain without a dot part is refused", true, {{"", "", "jo@club"}, {.ok = false}}, false,
         {"Users must have a valid email address!"}},
        {"alerts off accept any e-mail text", false, {{"", "", ""}}, true, {}},
        {"cancel after a failed check returns false", false, {{"a", "b", ""}, {.ok = false}}, false,
         {"Error password confirmation!"}},
        {"cancel at once returns false whatever was entered", true, {{"a b", "c", "", false}}, false, {}},
    };
    // Each case gets a fresh presenter, whose shown list collects the boxes the dialog raises, and
    // a fresh dialog, so counts never mix between cases.
    for (const ExecuteCase &c : cases) {
        AlertsSwitch alerts(c.alerts);
        tivra::test::ScriptedPresenter presenter;
        TIB_UserDialog dlg;
        dlg.setUserName(QStringLiteral("JSMITH"));
        int shown = 0;
        // For showing n (counted from 1) the script fills the form from rounds[n-1] and answers
        // Accepted or Rejected as that round says; shown receives the number of showings.
        dlg.setShower(tivra::test::scriptedShowings<TIBUserForm>(
            c.name, int(c.rounds.size()),
            [&](TIBUserForm &f, int showing) {
                EXPECT_EQ(f.Edit1->text(), "JSMITH") << c.name << ": entries survive a repeated showing";
                const Round &r = c.rounds.at(std::size_t(showing - 1));
                if (r.password)
                    f.Edit2->setText(QString::fromLatin1(r.password));
                if (r.confirm)
                    f.Edit3->setText(QString::fromLatin1(r.confirm));
                if (r.email)
                    f.Edit6->setText(QString::fromLatin1(r.email));
                return r.ok ? QDialog::Accepted : QDialog::Rejected;
            },
            &shown));
        EXPECT_EQ(dlg.Execute(), c.result) << c.name;
        // The form must be shown exactly as often as scripted; one more showing would make
        // rounds.at throw.
        EXPECT_EQ(shown, int(c.rounds.size())) << c.name;
        ASSERT_EQ(presenter.shown.size(), c.messages.size()) << c.name;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(presenter.shown[i].text(), c.messages[i]) << c.name;
            // Every box these cases expect is an error box.
            EXPECT_EQ(presenter.shown[i].type, tivra::ui::mtError) << c.name;
        }
    }
}

// A new user's name must reach the server's user management as typed: the
// login is the prefix "0P0" and the name, at most 31 bytes in UTF-8.
TEST(UserDialog, NewUserNamesTheServerCannotTakeAreAskedAgain)
{
    // 28 is the 31 bytes of the login minus the three bytes of the prefix "0P0".
    const QString tooLong = QStringLiteral("User name can't be longer than 28 characters (an accented letter counts "
                                           "as two)!");
    const struct
    {
        const char *name;
        QString typed;
        const char *message; // nullptr: accepted at once
    } cases[] = {
        {"a blank inside is refused", QStringLiteral("mary jane"), "User name can't contain spaces!"},
        {"a leading blank is refused", QStringLiteral(" MARY"), "User name can't contain spaces!"},
        {"an empty name is refused", QString(), "User name can't be empty!"},
        {"a character outside ISO 8859-1 is refused", QStringLiteral("\u0141UKASZ"),
         "User name can't contain \"\u0141\": only Western European (ISO 8859-1) characters are allowed!"},
        {"a control character is refused", QStringLiteral("AB\u0001C"),
         "User name can't contain U+0001: only Western European (ISO 8859-1) characters are allowed!"},
        {"28 characters fill the login", QString(28, QLatin1Char('X')), nullptr},
        {"29 characters are one too many", QString(29, QLatin1Char('X')), nullptr},
        {"14 accented letters fill the login", QString(14, QChar(0xC9)), nullptr},
        {"15 accented letters are too many", QString(15, QChar(0xC9)), nullptr},
        {"a single quote is taken as typed", QStringLiteral("O'BRIEN"), nullptr},
        {"a double quote is taken as typed", QStringLiteral("O\"BRIEN"), nullptr},
        {"an accented letter is taken as typed", QStringLiteral("JOS\u00C9"), nullptr},
    };
    for (const auto &c : cases) {
        // Length is judged on UTF-8 bytes against 28: 29 X's are 29 bytes and are refused, 14 É's
        // are 28 bytes and pass, 15 É's are 30 bytes and are refused.
        const bool refusedByLength = c.typed.toUtf8().size() > 28;
        const QString expected = c.message ? QString::fromUtf8(c.message) : refusedByLength ? tooLong : QString();
        tivra::test::ScriptedPresenter presenter;
        TIB_UserDialog dlg;
        // An editable name field, as for a new user, is what makes the dialog check the name.
        dlg.SetUNameEdit(false);
        int shown = 0;
        // Names accepted at once are given one showing; refused ones get a second showing that
        // types a valid name.
        dlg.setShower(tivra::test::scriptedShowings<TIBUserForm>(
            c.name, expected.isEmpty() ? 1 : 2,
            [&](TIBUserForm &f, int showing) {
                if (showing == 1) {
                    f.Edit1->setText(c.typed);
                    return QDialog::Accepted;
                }
                // The refused name is shown again, upper-cased, so the operator can correct it.
                EXPECT_EQ(f.Edit1->text(), c.typed.toUpper()) << c.name << ": the name survives for correcting";
                f.Edit1->setText(QStringLiteral("MARYJANE"));
                return QDialog::Accepted;
            },
            &shown));
        EXPECT_TRUE(dlg.Execute()) << c.name;
        if (expected.isEmpty()) {
            EXPECT_EQ(shown, 1) << c.name;
            EXPECT_TRUE(presenter.shown.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(shown, 2) << c.name << ": shown again";
        // The corrected name, not the refused one, is what the dialog reads back.
        EXPECT_EQ(dlg.UserName(), "MARYJANE") << c.name;
        ASSERT_EQ(presenter.shown.size(), 1u) << c.name;
        EXPECT_EQ(presenter.shown[0].text(), expected) << c.name;
        EXPECT_EQ(presenter.shown[0].type, tivra::ui::mtError) << c.name;
    }
}

TEST(UserDialog, ALockedNameAndAnotherPrefixFollowTheirOwnRule)
{
    tivra::test::ScriptedPresenter presenter;
    // A locked name field makes the dialog accept SYSDBA at its single showing with no box.
    TIB_UserDialog locked;
    locked.setUserName(QStringLiteral("SYSDBA"));
    locked.SetUNameEdit(true);
    const auto acceptOnce = [](const char *what) {
        return tivra::test::scriptedShowings<TIBUserForm>(what, 1,
                                                          [](TIBUserForm &, int) { return int(QDialog::Accepted); });
    };
    locked.setShower(acceptOnce("a locked name"));
    EXPECT_TRUE(locked.Execute()) << "an existing user's name is not checked again";

    TIB_UserDialog unprefixed;
    // With an empty prefix all 31 bytes belong to the name: 31 X's pass, while checkUserName
    // refuses 32 as TooLong.
    unprefixed.setLoginPrefix(QString());
    unprefixed.setUserName(QString(31, QLatin1Char('X')));
    unprefixed.setShower(acceptOnce("a name without a prefix"));
    EXPECT_TRUE(unprefixed.Execute()) << "without a prefix the name has all 31 bytes";
    // One presenter serves both dialogs, so an empty list means neither raised a box.
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(checkUserName(QString(32, QLatin1Char('X')), QString()), UserNameCheck::TooLong);
}

// Leading blanks are dropped and trailing ones kept ("  John " reads "John "); an empty field
// reads as one blank, and blanks alone read as empty.
TEST(UserDialog, ReadingRule)
{
    const struct { const char *typed; const char *read; } cases[] = {
        {"", " "}, {"  John ", "John "}, {"   ", ""}, {"Smith", "Smith"},
    };
    for (const auto &c : cases) {
        TIB_UserDialog dlg;
        dlg.setFirstName(QString::fromLatin1(c.typed));
        dlg.setLastName(QString::fromLatin1(c.typed));
        dlg.setEmail(QString::fromLatin1(c.typed));
        EXPECT_EQ(dlg.FirstName(), c.read) << '"' << c.typed << '"';
        EXPECT_EQ(dlg.LastName(), c.read) << '"' << c.typed << '"';
        EXPECT_EQ(dlg.Email(), c.read) << '"' << c.typed << '"';
    }
}

// Real key clicks on the shown form make the field limits apply: "jsmith" reads back as "JSMITH",
// Edit4 keeps 32 of the 40 characters typed, and a group of 1500 is cut to 999.
TEST(UserDialog, FieldLimitsAndLocks)
{
    TIB_UserDialog dlg;
    dlg.form()->show();
    QTest::keyClicks(dlg.form()->Edit1, QStringLiteral("jsmith"));
    EXPECT_EQ(dlg.UserName(), "JSMITH");
    QTest::keyClicks(dlg.form()->Edit4, QString(40, QLatin1Char('x')));
    EXPECT_EQ(dlg.form()->Edit4->text().size(), 32);
    dlg.setGroup(1500);
    EXPECT_EQ(dlg.Group(), 999);
    // setPassword also fills the confirmation field Edit3, but a later edit of Edit3 leaves
    // Password() at the value set, and setting it leaves PswCheckFlag false.
    dlg.setPassword(QStringLiteral("secret"));
    EXPECT_EQ(dlg.form()->Edit3->text(), "secret");
    EXPECT_EQ(dlg.form()->Edit2->echoMode(), QLineEdit::Password);
    dlg.form()->Edit3->setText(QStringLiteral("other"));
    EXPECT_EQ(dlg.Password(), "secret");
    EXPECT_FALSE(dlg.PswCheckFlag);
    // A locked name field is both read-only and disabled; unlocking enables it again.
    dlg.SetUNameEdit(true);
    EXPECT_TRUE(dlg.form()->Edit1->isReadOnly());
    EXPECT_FALSE(dlg.form()->Edit1->isEnabled());
    dlg.SetUNameEdit(false);
    EXPECT_TRUE(dlg.form()->Edit1->isEnabled());
}

// With several addresses the last one wins; a domain without a dot, or no text at all, gives an
// empty string.
TEST(UserDialog, ExtractEmailTakesTheLastMatch)
{
    EXPECT_EQ(ExtractEmail(QStringLiteral("a@b.c and x.y@club.test.au")), "x.y@club.test.au");
    EXPECT_EQ(ExtractEmail(QStringLiteral("nobody@home")), "");
    EXPECT_EQ(ExtractEmail(QString()), "");
}
