#pragma once
// The database login window: user name, password and a role list, with the
// server's error of the previous attempt shown above the fields.
#include "data/fb/LoginPrompt.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tivra::ui {

class LoginDialog : public QDialog, public data::LoginPrompt
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    // Shows the window modally, filled from the request.
    std::optional<data::LoginAnswer> ask(const data::LoginRequest &request) override;

    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QComboBox *roleCombo() const { return m_role; }
    QLabel *errorLabel() const { return m_error; }

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_role;
    QLabel *m_error;
};

} // namespace tivra::ui
