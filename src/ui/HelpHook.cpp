/*
 * Keeps one help hook in a function-local static; showHelp and help buttons forward their context
 * number to whichever hook setHelpHook installed last.
 */
#include "ui/HelpHook.h"

#include <QAbstractButton>

namespace tivra::ui {

namespace {
HelpHook &hook()
{
    static HelpHook h;
    return h;
}
} // namespace

void setHelpHook(HelpHook h) { hook() = std::move(h); }

void showHelp(int context)
{
    // An empty function tests false, so nothing runs.
    if (hook())
        hook()(context);
}

void connectHelpButton(QAbstractButton &button, int context)
{
    button.setEnabled(true);
    // The button is the connection's context, so the connection ends with it.
    QObject::connect(&button, &QAbstractButton::clicked, &button, [context] { showHelp(context); });
}

} // namespace tivra::ui
