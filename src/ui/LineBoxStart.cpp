#include "ui/LineBoxStart.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace tivra::ui {

namespace {

// Puts the caret of the box it watches back to the start when the user
// leaves the box. A menu or another window taking the focus for a moment
// leaves the caret where the user was typing.
class StartOnLeaving : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                static_cast<QLineEdit *>(watched)->setCursorPosition(0);
        }
        return false;
    }
};

} // namespace

void showStartWhenNotEditing(QLineEdit &box)
{
    box.installEventFilter(new StartOnLeaving(&box));
    // Setting a text, even the one the box holds, puts the caret after it;
    // while the user is in the box, the caret stays where the keys go.
    QObject::connect(&box, &QLineEdit::cursorPositionChanged, &box, [&box](int, int now) {
        if (now != 0 && !box.hasFocus())
            box.setCursorPosition(0);
    });
}

} // namespace tivra::ui
