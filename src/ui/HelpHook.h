#pragma once
// Help by context number for the windows that cannot reach the program's
// help window themselves (follow-up, reports, administration). They only
// ask; the program sets once where the pages are shown, and a test answers
// with a hook of its own. Without a hook a request shows nothing.
#include <functional>

class QAbstractButton;

namespace tivra::ui {

using HelpHook = std::function<void(int context)>;

// An empty hook: requests show nothing.
void setHelpHook(HelpHook hook);

// The page of a help context, through the hook.
void showHelp(int context);

// A window's Help button: each click asks for the window's context.
void connectHelpButton(QAbstractButton &button, int context);

} // namespace tivra::ui
