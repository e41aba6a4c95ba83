/*
 * Builds a modal dialog from a MessageRequest at run time and returns the modal result of the
 * button that ended it. The constructor sets a bold font first, and layOut then measures
 * everything against it: one push button per DialogButton, a word-wrapped message label, a
 * 32-pixel style icon when the type has one, and a fixed window size centred against the primary
 * screen's size. Buttons with result mrNone leave the box open, plain Escape ends it only when the
 * request gives an escape result, and the window's close button ends it with mrCancel. present
 * builds the form over the active window and runs its event loop.
 */
#include "ui/QtMessagePresenter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace tivra::ui {

namespace {

// Sets *has to false only for mtCustom, and the pixmap returned then goes unused.
QStyle::StandardPixmap iconOf(MsgDlgType type, bool *has)
{
    *has = true;
    switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case mtCustom: break;
    }
    *has = false;
    return QStyle::SP_MessageBoxInformation;
}

// Strips mnemonic markers so a caption is measured as it is drawn; a doubled ampersand is parked
// as \x01 first so it survives as one literal ampersand, e.g. "&Yes" gives "Yes" and "A&&B" gives
// "A&B".
QString withoutMnemonics(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

} // namespace

ConfigurableDialogForm::ConfigurableDialogForm(const MessageRequest &request, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      m_escapeResult(request.escapeResult)
{
    setObjectName(QStringLiteral("ConfigurableDialog"));
    setWindowTitle(request.caption);
    // The bold font has to be in place before layOut, which takes every width and height from
    // font().
    QFont f = font();
    f.setBold(true);
    setFont(f);
    layOut(request);
}

void ConfigurableDialogForm::layOut(const MessageRequest &request)
{
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // cx is the average width of the 52 letters; the sizes below are in quarters of cx across and
    // eighths of cy down, e.g. with cx 6 a button is at least 42*6/4 = 63 pixels wide.
    const int cx = fm.horizontalAdvance(letters) / 52;
    const int cy = fm.height();
    const int hMargin = 9 * cx / 4;
    const int vMargin = 6 * cy / 8;
    const int hSpacing = 8 * cx / 4;
    const int vSpacing = 6 * cy / 8;
    const int buttonHeight = 14 * cy / 8;
    const int buttonSpacing = 4 * cx / 4;
    const int minButtonWidth = 42 * cx / 4;
    const int minMessageWidth = 80 * cx / 4;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    // A request value of 0 means half the screen width, e.g. 960 on a screen 1920 pixels wide.
    const int maxMessageWidth = request.maxMessageWidth > 0 ? request.maxMessageWidth : screenSize.width() / 2;

    // Buttons
    QVector<int> widths;
    int buttonsWidth = 0;
    for (const DialogButton &b : request.buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(QStringLiteral("Button%1").arg(m_buttons.size()));
        button->setAutoDefault(true);
        // The caption's drawn width plus 15 pixels, raised to minButtonWidth, e.g. "OK" measuring
        // 14 pixels still gets 63 when cx is 6.
        const int w = std::max(fm.horizontalAdvance(withoutMnemonics(b.caption)) + 15, minButtonWidth);
        widths << w;
        buttonsWidth += w;
        const int result = b.modalResult;
        // A button whose result is mrNone only emits clicked, so the box stays open.
        connect(button, &QPushButton::clicked, this, [this, result] {
            if (result != mrNone)
                done(result);
        });
        m_buttons << button;
    }
    // n buttons have n-1 gaps, e.g. three buttons 63 wide with spacing 6 need 201.
    if (!m_buttons.isEmpty())
        buttonsWidth += (int(m_buttons.size()) - 1) * buttonSpacing;

    // Message
    const QString text = request.text();
    // A zero-height rectangle lets the wrapped lines decide the height; the measured width can be
    // narrower than the limit and is then raised to minMessageWidth.
    const QRect measured = fm.boundingRect(QRect(0, 0, maxMessageWidth, 0),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const int messageWidth = std::max(measured.width(), minMessageWidth);
    const int messageHeight = measured.height();

    bool hasIcon = false;
    const QStyle::StandardPixmap pixmap = iconOf(request.type, &hasIcon);
    const int textLeft = hasIcon ? hMargin + 32 + hSpacing : hMargin;

    const int clientWidth = std::max(buttonsWidth, messageWidth) + textLeft + hMargin;
    // The icon's 32 pixels count only when they are taller than message, gap and button row
    // together; both margins are added after that.
    const int clientHeight = std::max(messageHeight + buttonHeight + vSpacing, hasIcon ? 32 : 0) + 2 * vMargin;
    setFixedSize(clientWidth, clientHeight);
    move(screenSize.width() / 2 - width() / 2, screenSize.height() / 2 - height() / 2);

    if (hasIcon) {
        m_icon = new QLabel(this);
        m_icon->setObjectName(QStringLiteral("Image"));
        m_icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
        m_icon->setGeometry(hMargin, vMargin, 32, 32);
    }
    m_message = new QLabel(text, this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setGeometry(textLeft, vMargin, messageWidth, messageHeight);
    if (layoutDirection() == Qt::RightToLeft)
        m_message->setGeometry(clientWidth - textLeft - messageWidth, vMargin, messageWidth, messageHeight);

    // Right-aligned row of buttons
    const int top = messageHeight + vMargin + vSpacing;
    int right = clientWidth - hMargin;
    // Walks from the last button leftwards, so the row ends at the right margin while keeping the
    // request's left-to-right order.
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i) {
        m_buttons[i]->setGeometry(right - widths[i], top, widths[i], buttonHeight);
        right -= widths[i] + buttonSpacing;
    }

    // The message dialog focuses its first button; the standard boxes their
    // OK (else Yes) button.
    QPushButton *focus = m_buttons.isEmpty() ? nullptr : m_buttons.first();
    // When the focus still rests on the first button after the OK search, the first Yes button
    // takes it if there is one.
    if (request.kind != BoxKind::Message) {
        for (int i = 0; i < request.buttons.size(); ++i)
            if (request.buttons[i].modalResult == mrOk) { focus = m_buttons[i]; break; }
        if (focus == m_buttons.value(0))
            for (int i = 0; i < request.buttons.size(); ++i)
                if (request.buttons[i].modalResult == mrYes) { focus = m_buttons[i]; break; }
    }
    // An explicit defaultResult overrides both choices; if no button carries it, the earlier
    // choice stands.
    if (request.defaultResult != mrNone)
        for (int i = 0; i < request.buttons.size(); ++i)
            if (request.buttons[i].modalResult == request.defaultResult) { focus = m_buttons[i]; break; }
    if (focus) {
        focus->setDefault(true);
        focus->setFocus();
    }
}

// The window's close button ends the box with Cancel's result.
void ConfigurableDialogForm::reject() { done(mrCancel); }

void ConfigurableDialogForm::keyPressEvent(QKeyEvent *event)
{
    // Accepting Escape even when the escape result is mrNone keeps QDialog from handling it, which
    // would call reject and end the box with mrCancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_escapeResult != mrNone)
            done(m_escapeResult);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int QtMessagePresenter::present(const MessageRequest &request)
{
    // exec blocks in a local event loop and returns the value given to done.
    ConfigurableDialogForm form(request, QApplication::activeWindow());
    return form.exec();
}

} // namespace tivra::ui
