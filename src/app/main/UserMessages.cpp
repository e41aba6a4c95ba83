/*
 * Routes a user message to the matching handler of the child window; UM_INSERT and UM_TACTIVE are
 * accepted and do nothing.
 */
#include "app/main/UserMessages.h"

namespace tivra::app {

void sendUserMessage(ChildWindow &child, UserMessage message)
{
    switch (message) {
    case UM_DELETE: child.OnUmDelete(); break;
    case UM_BROADCAST: child.OnUmBroadcast(); break;
    case UM_SAVE: child.OnUmSave(); break;
    case UM_CANCEL: child.OnUmCancel(); break;
    case UM_INSERT:
    case UM_TACTIVE: break;
    }
}

} // namespace tivra::app
