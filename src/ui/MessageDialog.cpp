/*
 * Turns message box calls into a MessageRequest and hands it to the current presenter, an
 * installed one or else a static Qt one. Buttons always follow standardButtonOrder, and captions
 * are matched to them by position in that order. The TabcMessageDialog path takes the caller's
 * captions and leaves Escape without a result; ShowMessage and MessageDlg make their own captions
 * and let Escape choose Cancel, No or OK.
 */
#include "ui/MessageDialog.h"

#include "ui/QtMessagePresenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <stdexcept>

namespace tivra::ui {

// This order sets both the order in which buttons are shown and which caption each button gets.
const QVector<MsgDlgBtn> &standardButtonOrder()
{
    static const QVector<MsgDlgBtn> order{mbYes,   mbNo,     mbOK,  mbCancel,  mbAbort,    mbRetry,
                                          mbIgnore, mbAll,   mbNoToAll, mbYesToAll, mbHelp, mbClose};
    return order;
}

int modalResultOf(MsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help has no modal result of its own and maps to mrNone.
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
    }
    // Reached only for a value outside the enumeration.
    return mrNone;
}

QString standardButtonCaption(MsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("&Yes");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("&Abort");
    case mbRetry: return QStringLiteral("&Retry");
    case mbIgnore: return QStringLiteral("&Ignore");
    case mbAll: return QStringLiteral("&All");
    case mbNoToAll: return QStringLiteral("N&o to All");
    case mbYesToAll: return QStringLiteral("Yes to &All");
    case mbHelp: return QStringLiteral("&Help");
    case mbClose: return QStringLiteral("&Close");
    }
    return {};
}

QString standardCaption(MsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    // A custom box is titled with the application's display name, or its plain name when that is
    // empty.
    case mtCustom: break;
    }
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// Example: mbCancel|mbOK with captions {"Fine", "Stop"} gives OK "Fine" and Cancel "Stop", since
// OK comes first in the order. Extra captions are ignored, and too few throw out_of_range naming
// the first index without a caption.
QVector<DialogButton> resolveButtons(MsgDlgButtons buttons, const QStringList &captions)
{
    QVector<DialogButton> result;
    for (MsgDlgBtn b : standardButtonOrder()) {
        if (!buttons.testFlag(b))
            continue;
        const qsizetype index = result.size();
        if (index >= captions.size())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        result.append(DialogButton{captions.at(index), modalResultOf(b)});
    }
    return result;
}

namespace {
MessagePresenter *g_presenter = nullptr;

// CRLF is replaced first so it counts as one line break, then any lone CR; a trailing break leaves
// an empty last line.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
} // namespace

MessagePresenter &messagePresenter()
{
    // An installed presenter wins; setMessagePresenter(nullptr) falls back to the Qt presenter.
    if (g_presenter)
        return *g_presenter;
    static QtMessagePresenter qtPresenter;
    return qtPresenter;
}

void setMessagePresenter(MessagePresenter *presenter) { g_presenter = presenter; }

int TabcMessageDialog::Execute()
{
    MessageRequest request;
    request.kind = BoxKind::Message;
    // Raises before anything is shown when captions are missing.
    request.buttons = resolveButtons(Buttons, ButtonCaptions);
    request.caption = Caption.isEmpty() ? standardCaption(DlgType) : Caption;
    request.type = DlgType;
    request.lines = Message;
    request.escapeResult = mrNone; // no cancel button: Escape does nothing
    request.maxMessageWidth = MaxMessageWidth;
    return messagePresenter().present(request);
}

TabcMessageDialog &abcMessageDlg()
{
    // One shared instance: ExecuteMessageDlg overwrites five of its fields on each call, and
    // MaxMessageWidth keeps whatever value was set last.
    static TabcMessageDialog instance;
    return instance;
}

int ExecuteMessageDlg(const QString &caption, const QStringList &buttonCaptions, MsgDlgButtons buttons,
                      MsgDlgType type, const QStringList &lines)
{
    TabcMessageDialog &dlg = abcMessageDlg();
    dlg.Caption = caption;
    dlg.ButtonCaptions = buttonCaptions;
    dlg.Buttons = buttons;
    dlg.DlgType = type;
    dlg.Message = lines;
    return dlg.Execute();
}

namespace {
MessageRequest standardRequest(BoxKind kind, const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = standardCaption(type);
    request.type = type;
    request.lines = splitLines(text);
    // Captions are built in the same order and for the same flags, so resolveButtons never runs
    // short of captions here.
    QStringList captions;
    for (MsgDlgBtn b : standardButtonOrder())
        if (buttons.testFlag(b))
            captions << standardButtonCaption(b);
    request.buttons = resolveButtons(buttons, captions);
    // Escape prefers Cancel, then No, then OK; with none of these the request keeps its default
    // escape result.
    if (buttons.testFlag(mbCancel))
        request.escapeResult = mrCancel;
    else if (buttons.testFlag(mbNo))
        request.escapeResult = mrNo;
    else if (buttons.testFlag(mbOK))
        request.escapeResult = mrOk;
    return request;
}
} // namespace

void ShowMessage(const QString &text)
{
    // Has a single OK button and ignores the result; the custom type titles it with the
    // application's name.
    messagePresenter().present(standardRequest(BoxKind::Standard, text, mtCustom, mbOK));
}

int MessageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    // Every call is a Confirmation box whatever the type; the type sets only the caption and the
    // request's type.
    return messagePresenter().present(standardRequest(BoxKind::Confirmation, text, type, buttons));
}

} // namespace tivra::ui
