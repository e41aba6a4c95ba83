#pragma once
// The login dialog of the main connection: user name (shown without the
// login prefix), password and role, and the server's error of the previous
// attempt.
#include "data/fb/LoginPrompt.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tivra::app {

class TLoginDialog : public QDialog, public data::LoginPrompt
{
    Q_OBJECT

public:
    explicit TLoginDialog(QWidget *parent = nullptr);

    std::optional<data::LoginAnswer> ask(const data::LoginRequest &request) override;

    QLineEdit *UserName = nullptr;
    QLineEdit *Password = nullptr;
    QComboBox *Role = nullptr;
    QLabel *ErrorText = nullptr;
};

} // namespace tivra::app
