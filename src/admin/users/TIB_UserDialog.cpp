/*
 * Builds the modal logon-details form and the wrapper that owns it. TIB_UserDialog maps each
 * property onto one edit of TIBUserForm and deletes the form when destroyed. Execute shows the
 * form through a replaceable shower, checks the user name against the login prefix and the entries
 * against the rules, and shows the form again with the typed values kept until they pass, the
 * operator cancels, or the password holds a blank.
 */
#include "admin/users/TIB_UserDialog.h"

#include "admin/users/UserEntryRules.h"
#include "data/fb/UserPrefix.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

namespace tivra::admin {

namespace {

// Every letter is shown and stored in upper case as it is typed.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases the text in place and never rejects it, so typing changes only letter case.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLineEdit *edit(QWidget *parent, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    // Every edit from this helper takes at most 32 characters.
    e->setMaxLength(32);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

// Children of a bold group box keep the normal weight.
void plainFont(QWidget *w)
{
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

} // namespace

TIBUserForm::TIBUserForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add User"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(433, 266);

    auto *required = group(QStringLiteral("Required Information"), this);
    auto *requiredForm = new QFormLayout(required);
    Edit1 = edit(required);
    Edit1->setValidator(new UpperCaseValidator(Edit1));
    Edit2 = edit(required, true);
    Edit3 = edit(required, true);
    requiredForm->addRow(QStringLiteral("User name:"), Edit1);
    requiredForm->addRow(QStringLiteral("Password:"), Edit2);
    requiredForm->addRow(QStringLiteral("Confirm:"), Edit3);

    auto *additional = group(QStringLiteral("Additonal Information"), this);
    auto *additionalForm = new QFormLayout(additional);
    Edit4 = edit(additional);
    Edit5 = edit(additional);
    Edit6 = edit(additional);
    SpinEdit1 = new QSpinBox(additional);
    SpinEdit1->setRange(0, 999);
    SpinEdit1->setValue(0);
    additionalForm->addRow(QStringLiteral("First name:"), Edit4);
    additionalForm->addRow(QStringLiteral("Last Name:"), Edit5);
    additionalForm->addRow(QStringLiteral("Email:"), Edit6);
    additionalForm->addRow(QStringLiteral("Group ID:"), SpinEdit1);
    // findChildren searches all descendants, so labels, edits and the spin box each get normal
    // weight under the bold group titles.
    for (QWidget *w : required->findChildren<QWidget *>())
        plainFont(w);
    for (QWidget *w : additional->findChildren<QWidget *>())
        plainFont(w);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(required);
    layout->addWidget(additional);
    layout->addLayout(buttons);
    Edit1->setFocus();
}

TIB_UserDialog::TIB_UserDialog(QWidget *owner)
    : fDlg(new TIBUserForm(owner)),
      m_shower([](TIBUserForm &f) { return f.exec(); }),
      m_loginPrefix(data::defaultUserPrefix)
{
}

TIB_UserDialog::~TIB_UserDialog() { delete fDlg; }

QString TIB_UserDialog::Caption() const { return fDlg->windowTitle(); }
void TIB_UserDialog::setCaption(const QString &caption) { fDlg->setWindowTitle(caption); }
QString TIB_UserDialog::UserName() const { return fDlg->Edit1->text(); }
// Upper-cased here as well, so loaded names look like typed ones.
void TIB_UserDialog::setUserName(const QString &name) { fDlg->Edit1->setText(name.toUpper()); }

QString TIB_UserDialog::Password()
{
    // Records whether the password matches its confirmation, as a side effect of reading it.
    PswCheckFlag = fDlg->Edit2->text() == fDlg->Edit3->text();
    return fDlg->Edit2->text();
}

void TIB_UserDialog::setPassword(const QString &password)
{
    fDlg->Edit2->setText(password);
    fDlg->Edit3->setText(password);
}

QString TIB_UserDialog::FirstName() const { return readNameField(fDlg->Edit4->text()); }
void TIB_UserDialog::setFirstName(const QString &name) { fDlg->Edit4->setText(name); }
QString TIB_UserDialog::LastName() const { return readNameField(fDlg->Edit5->text()); }
void TIB_UserDialog::setLastName(const QString &name) { fDlg->Edit5->setText(name); }
QString TIB_UserDialog::Email() const { return readNameField(fDlg->Edit6->text()); }
void TIB_UserDialog::setEmail(const QString &email) { fDlg->Edit6->setText(email); }
int TIB_UserDialog::Group() const { return fDlg->SpinEdit1->value(); }
void TIB_UserDialog::setGroup(int group) { fDlg->SpinEdit1->setValue(group); }

void TIB_UserDialog::SetUNameEdit(bool UEdit)
{
    QLineEdit *e = fDlg->Edit1;
    // Read-only also tells Execute to skip the user-name check. The grey text marks the locked
    // state.
    e->setReadOnly(UEdit);
    e->setEnabled(!UEdit);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, UEdit ? QColor(128, 128, 128) : QColor(Qt::black));
    e->setPalette(p);
}

void TIB_UserDialog::SetPWordEdit(bool PEdit)
{
    // False leaves the password edits reachable only by clicking, not by Tab.
    const Qt::FocusPolicy policy = PEdit ? Qt::StrongFocus : Qt::ClickFocus;
    fDlg->Edit2->setFocusPolicy(policy);
    fDlg->Edit3->setFocusPolicy(policy);
}

bool TIB_UserDialog::Execute()
{
    for (;;) {
        // Both flags are worked out before the cancel test, so they describe the last shown
        // entries even when the result is false. emailFlag holds when alerts are off or an address
        // can be extracted.
        const bool ok = m_shower(*fDlg) == QDialog::Accepted;
        const QString password = fDlg->Edit2->text();
        PswCheckFlag = password == fDlg->Edit3->text() && !password.contains(QLatin1Char(' '));
        emailFlag = !settings::EmailAlerts || !ExtractEmail(fDlg->Edit6->text()).isEmpty();
        if (!ok)
            return false;
        // A locked name belongs to an existing user and is not checked again. A rejected new name
        // shows its message and reopens the form.
        if (!fDlg->Edit1->isReadOnly()) {
            const QString name = fDlg->Edit1->text();
            const UserNameCheck nameCheck = checkUserName(name, m_loginPrefix);
            if (nameCheck != UserNameCheck::Accepted) {
                ui::MessageDlg(userNameMessage(nameCheck, name, m_loginPrefix), ui::mtError, ui::mbOK);
                continue;
            }
        }
        const UserEntryCheck check =
            checkUserEntries(password, fDlg->Edit3->text(), fDlg->Edit6->text(), settings::EmailAlerts);
        if (check == UserEntryCheck::Accepted)
            return true;
        ui::MessageDlg(userEntryMessage(check), ui::mtError, ui::mbOK);
        // A blank in the password ends the dialog as cancelled after the message; any other failed
        // check reopens the form.
        if (check == UserEntryCheck::PasswordHasBlank)
            return false;
    }
}

} // namespace tivra::admin
