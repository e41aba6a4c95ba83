#pragma once
// The logon details of one database user, collected and checked in a modal
// form: add and modify user in the user manager, and a user's own logon
// details. The caller fills the properties, calls Execute and reads them
// back; the work with the security database is the caller's.
#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QSpinBox;
class QPushButton;

namespace tivra::admin {

class TIBUserForm : public QDialog
{
    Q_OBJECT
public:
    explicit TIBUserForm(QWidget *parent = nullptr);

    QLineEdit *Edit1;  // user name, upper case
    QLineEdit *Edit2;  // password
    QLineEdit *Edit3;  // confirmation
    QLineEdit *Edit4;  // first name
    QLineEdit *Edit5;  // last name
    QLineEdit *Edit6;  // e-mail
    QSpinBox *SpinEdit1;
    QPushButton *Button1;
    QPushButton *Button2;
};

class TIB_UserDialog
{
public:
    explicit TIB_UserDialog(QWidget *owner = nullptr);
    ~TIB_UserDialog();
    TIB_UserDialog(const TIB_UserDialog &) = delete;
    TIB_UserDialog &operator=(const TIB_UserDialog &) = delete;

    QString Caption() const;
    void setCaption(const QString &caption);
    QString UserName() const;
    void setUserName(const QString &name);
    // As typed; reading it notes whether it equals the confirmation.
    QString Password();
    // Sets the password and its confirmation.
    void setPassword(const QString &password);
    // Read by the rule of readNameField.
    QString FirstName() const;
    void setFirstName(const QString &name);
    QString LastName() const;
    void setLastName(const QString &name);
    QString Email() const;
    void setEmail(const QString &email);
    int Group() const;
    void setGroup(int group);

    // True locks the user-name edit (an existing user).
    void SetUNameEdit(bool UEdit);
    // What the caller puts in front of the name to make the login; an
    // unlocked name must leave it room within the server's limit.
    void setLoginPrefix(const QString &prefix) { m_loginPrefix = prefix; }
    void SetPWordEdit(bool PEdit);

    // Shows the form until the entries pass or the operator cancels; true
    // when valid entries were confirmed with OK. Failed checks are shown as
    // error boxes; a blank in the password ends the dialog as cancelled. An
    // unlocked user name the server cannot take as typed is shown again.
    bool Execute();

    bool PswCheckFlag = true;
    bool emailFlag = true;

    TIBUserForm *form() const { return fDlg; }
    // How the form is shown; by default modally. Tests fill it in and answer.
    using Shower = std::function<int(TIBUserForm &)>;
    void setShower(Shower shower) { m_shower = std::move(shower); }

private:
    TIBUserForm *fDlg;
    Shower m_shower;
    QString m_loginPrefix;
};

} // namespace tivra::admin
