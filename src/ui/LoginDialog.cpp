/*
 * A modal login form serving as the LoginPrompt: the constructor builds the widgets once, and each
 * ask refills them from the request and returns what was typed, or nothing when the dialog is not
 * accepted.
 */
#include "ui/LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tivra::ui {

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)), m_role(new QComboBox(this)),
      m_error(new QLabel(this))
{
    setWindowTitle(tr("Database Login"));
    setObjectName(QStringLiteral("LoginDialog"));
    m_user->setObjectName(QStringLiteral("userName"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_role->setObjectName(QStringLiteral("role"));
    // Editable, so a role missing from the offered list can still be typed.
    m_role->setEditable(true);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    // Stays hidden until a request carries error text.
    m_error->hide();

    auto *form = new QFormLayout;
    form->addRow(tr("User Name:"), m_user);
    form->addRow(tr("Password:"), m_password);
    form->addRow(tr("Role:"), m_role);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_error);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::optional<data::LoginAnswer> LoginDialog::ask(const data::LoginRequest &request)
{
    m_user->setText(request.userName);
    // The password and the role list are cleared on every call, so nothing from an earlier attempt
    // carries over before the request's roles are added again.
    m_password->clear();
    m_role->clear();
    m_role->addItems(request.roles);
    // On an editable box this shows the request's role even when it is not among the listed roles.
    m_role->setCurrentText(request.role);
    m_error->setText(request.errorText);
    m_error->setVisible(!request.errorText.isEmpty());
    // Focus goes to the user name when none is given, otherwise straight to the password.
    if (request.userName.isEmpty())
        m_user->setFocus();
    else
        m_password->setFocus();
    // Cancel, Escape or closing the window give nullopt.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return data::LoginAnswer{m_user->text(), m_password->text(), m_role->currentText()};
}

} // namespace tivra::ui
