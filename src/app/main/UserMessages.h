#pragma once
// The messages the main window sends its active child window. They are
// synchronous calls: the sender goes on after the child's handler returned,
// so Save's UM_SAVE has finished the child's save before Save returns.
#include "app/main/PendingEdits.h"

#include <vector>

class QWidget;

namespace tivra::app {

enum UserMessage : int {
    UM_INSERT = 1024 + 0,    // reserved; the main window sends none
    UM_DELETE = 1024 + 3,
    UM_BROADCAST = 1024 + 4,
    UM_SAVE = 1024 + 31,
    UM_CANCEL = 1024 + 64,
    UM_TACTIVE = 1024 + 65,  // reserved; the main window sends none
};

// Implemented by a child window of the main window (in practice the
// system administration window). A message it does not handle does nothing.
class ChildWindow
{
public:
    virtual ~ChildWindow() = default;
    virtual QWidget *widget() = 0;
    virtual void OnUmDelete() {}
    virtual void OnUmBroadcast() {}
    virtual void OnUmSave() {}
    virtual void OnUmCancel() {}
    // The window's lists whose typing waits to be written, for the end of
    // the program; its UM_SAVE commits what they wrote.
    virtual std::vector<PendingEdits> pendingEdits() = 0;
};

// Delivers a message to a child window's handler.
void sendUserMessage(ChildWindow &child, UserMessage message);

} // namespace tivra::app
