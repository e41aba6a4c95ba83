#pragma once
// What the administration window needs of the main window it lives in:
// its Save, showing the import register again, the shared
// "Broadcast First Letter" command, the e-mail broadcast and how links are
// opened. The main window's installer implements it.
class QAction;
class QUrl;

namespace tivra::followup {

class SystemAdminHost
{
public:
    virtual ~SystemAdminHost() = default;
    // Save of the main window (its transactions, then this window's save).
    virtual void save() = 0;
    // Shows the import register in place of the window.
    virtual void showMainPanel() = 0;
    // The main window's "Broadcast First Letter" command; nullptr: none.
    virtual QAction *broadcastAction() = 0;
    // The e-mail broadcast of the waiting letters, with the main window's
    // progress bar and Save; does nothing where it is not offered. Raises
    // what the broadcast raises.
    virtual void broadcast() = 0;
    // Opens a link with the desktop's handler; its answer is not examined.
    virtual bool openUrl(const QUrl &url) = 0;
};

} // namespace tivra::followup
