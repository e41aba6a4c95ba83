// The login window answers the connection's questions.
#include "ui/LoginDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tivra;

TEST(LoginDialog, ShowsRequestAndReturnsTypedValues)
{
    ui::LoginDialog dlg;
    data::LoginRequest req;
    req.userName = "SMITH";
    req.role = "SUPERVISOR";
    req.roles = QStringList{"OPERATOR", "SUPERVISOR", "RDB$ADMIN"};
    req.errorText = "Your user name and password are not defined.";
    bool checked = false;
    // ask runs the dialog modally, so this zero-delay timer fires inside its event loop; it is the
    // only point where the open dialog can be inspected and then accepted.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.userEdit()->text(), "SMITH");
        EXPECT_EQ(dlg.roleCombo()->count(), 3);
        EXPECT_EQ(dlg.roleCombo()->currentText(), "SUPERVISOR");
        EXPECT_TRUE(dlg.errorLabel()->isVisible());
        EXPECT_EQ(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
        dlg.passwordEdit()->setText("secret");
        // Index 0 picks OPERATOR, which the answer must report instead of the role the request
        // named.
        dlg.roleCombo()->setCurrentIndex(0);
        checked = true;
        dlg.accept();
    });
    const auto answer = dlg.ask(req);
    ASSERT_TRUE(checked);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->userName, "SMITH");
    EXPECT_EQ(answer->password, "secret");
    EXPECT_EQ(answer->role, "OPERATOR");

    // A second ask on the same dialog must hide the earlier error text and clear the password
    // typed the first time.
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(dlg.errorLabel()->isVisible());
        EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty());
        dlg.reject();
    });
    // Rejecting the dialog makes ask return an empty answer.
    EXPECT_FALSE(dlg.ask(data::LoginRequest{}));
}
