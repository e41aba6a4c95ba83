/*
 * Lays out the login form in code. Through ask, it fills the form from a LoginRequest, runs it
 * modally and returns what was typed. The widgets are public and reused between calls, so ask
 * resets the password, the role list and the error line every time.
 */
#include "app/LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tivra::app {

TLoginDialog::TLoginDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("Database Login"));
    UserName = new QLineEdit(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Role = new QComboBox(this);
    // The role box is editable, so a role missing from the request's list can still be typed.
    Role->setEditable(true);
    ErrorText = new QLabel(this);
    ErrorText->setWordWrap(true);
    ErrorText->setStyleSheet(QStringLiteral("color: darkred;"));
    ErrorText->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User Name"), UserName);
    form->addRow(QStringLiteral("Password"), Password);
    form->addRow(QStringLiteral("Role"), Role);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ErrorText);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::optional<data::LoginAnswer> TLoginDialog::ask(const data::LoginRequest &request)
{
    UserName->setText(request.userName);
    Password->clear();
    // The list is cleared before it is refilled, so roles do not pile up over repeated attempts.
    Role->clear();
    Role->addItems(request.roles);
    Role->setCurrentText(request.role);
    ErrorText->setText(request.errorText);
    ErrorText->setVisible(!request.errorText.isEmpty());
    // The count is shown only when more than one attempt is allowed, as in "(2 of 3)".
    if (request.attempts > 1)
        setWindowTitle(QStringLiteral("Database Login (%1 of %2)").arg(request.attempt).arg(request.attempts));
    // When the user name is known, typing starts in the password field.
    if (request.userName.isEmpty())
        UserName->setFocus();
    else
        Password->setFocus();
    // Cancel, Escape or closing the window gives no answer.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    data::LoginAnswer answer;
    answer.userName = UserName->text();
    answer.password = Password->text();
    answer.role = Role->currentText();
    return answer;
}

} // namespace tivra::app
