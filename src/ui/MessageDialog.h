#pragma once
// The system's message box. Every box of the program - the shared message
// dialog abcMessageDlg, the standard message box and the standard
// confirmation - is shown through one MessagePresenter, so tests answer
// boxes without a window.
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tivra::ui {

enum MsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum MsgDlgBtn : unsigned {
    mbYes = 0x001,
    mbNo = 0x002,
    mbOK = 0x004,
    mbCancel = 0x008,
    mbAbort = 0x010,
    mbRetry = 0x020,
    mbIgnore = 0x040,
    mbAll = 0x080,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbClose = 0x800,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

// Modal results.
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// The standard order buttons appear in, left to right.
const QVector<MsgDlgBtn> &standardButtonOrder();
int modalResultOf(MsgDlgBtn button);
// Caption the standard boxes give a button ("OK", "Cancel", "&Yes", ...).
QString standardButtonCaption(MsgDlgBtn button);
// "Warning", "Error", "Information", "Confirm"; the application title for mtCustom.
QString standardCaption(MsgDlgType type);

struct DialogButton
{
    QString caption;
    int modalResult = mrNone; // mrNone: the button does not close the box
    bool operator==(const DialogButton &) const = default;
};

// Pairs the present buttons, in the standard order, with the captions: the
// k-th present button takes the k-th caption; surplus captions are ignored.
// Too few captions throw std::out_of_range ("List index out of bounds (k)").
QVector<DialogButton> resolveButtons(MsgDlgButtons buttons, const QStringList &captions);

enum class BoxKind {
    Message,      // the shared message dialog abcMessageDlg
    Standard,     // the standard message box (one OK button)
    Confirmation, // the standard confirmation / message dialog with standard captions
};

struct MessageRequest
{
    BoxKind kind = BoxKind::Message;
    QString caption; // the caption shown (never empty)
    MsgDlgType type = mtWarning;
    QStringList lines;
    QVector<DialogButton> buttons;
    // Result of the Escape key; mrNone: Escape does nothing.
    int escapeResult = mrNone;
    // Result of the button that has the focus at first (Enter presses it);
    // mrNone: the box kind's usual one.
    int defaultResult = mrNone;
    int maxMessageWidth = 0; // 0: half the screen width

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // Shows the box modally and returns the modal result of the button
    // pressed; closing the window returns mrCancel.
    virtual int present(const MessageRequest &request) = 0;
};

// The presenter every box goes through; by default the Qt one.
MessagePresenter &messagePresenter();
// nullptr restores the Qt presenter.
void setMessagePresenter(MessagePresenter *presenter);

// The shared message dialog. The instance keeps the values of the previous
// call, so every caller sets all of them before Execute.
class TabcMessageDialog
{
public:
    QString Caption;
    QStringList Message;
    QStringList ButtonCaptions;
    MsgDlgButtons Buttons = mbOK;
    MsgDlgType DlgType = mtWarning;
    int MaxMessageWidth = 0;

    // Returns the modal result of the button pressed, whatever its caption.
    int Execute();
};

TabcMessageDialog &abcMessageDlg();

// Sets every property of the shared dialog and executes it.
int ExecuteMessageDlg(const QString &caption, const QStringList &buttonCaptions, MsgDlgButtons buttons,
                      MsgDlgType type, const QStringList &lines);

// The standard message box: application title, the text, one OK button.
void ShowMessage(const QString &text);
// The standard message dialog with standard captions (mtConfirmation: the
// standard confirmation). Escape presses Cancel, else No, else OK.
int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons);

} // namespace tivra::ui
