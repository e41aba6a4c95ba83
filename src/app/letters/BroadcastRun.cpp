/*
 * Runs the e-mail broadcast on the store's connection, unless the store is read-only. Hooks drive
 * the main window's progress bar and wait cursor, and a graph maker works on the equipment
 * transaction.
 */
#include "app/letters/BroadcastRun.h"

#include "app/letters/TeeBlockLetterGraphs.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "followup/broadcast/BroadcastService.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>

namespace tivra::app {

bool broadcastAllowed(const data::TdmLocalStore &store)
{
    // Either the store's read-only mode or a role matching the read-only role (case-insensitive)
    // rules the broadcast out.
    return !store.readOnlyMode()
           && store.currentRole().compare(data::TdmLocalStore::readOnlyRole(), Qt::CaseInsensitive) != 0;
}

void runLetterBroadcast(TMain &window, data::TdmLocalStore &store, const std::function<void()> &save)
{
    runLetterBroadcast(window, store, save, followup::BroadcastSettings::fromWorkstation());
}

void runLetterBroadcast(TMain &window, data::TdmLocalStore &store, const std::function<void()> &save,
                        const followup::BroadcastSettings &settings)
{
    if (!broadcastAllowed(store))
        return;
    // The QPointer lets the hooks skip the bar once it has been deleted; the cursor is still set
    // and restored.
    QPointer<QProgressBar> bar = window.ProgressBar1;
    followup::BroadcastHooks hooks;
    hooks.save = save;
    hooks.busy = [bar](bool busy) {
        if (busy) {
            if (bar) {
                bar->setRange(0, 100);
                bar->setValue(0);
                bar->show();
            }
            // Override cursors stack, so each busy(true) needs its busy(false) to bring back the
            // previous cursor.
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            if (bar)
                bar->hide();
            QApplication::restoreOverrideCursor();
        }
    };
    hooks.progress = [bar](int percent) {
        if (bar) {
            bar->setValue(percent);
            bar->repaint();  // the broadcast holds the event loop
        }
    };
    TeeBlockLetterGraphs graphs(store.IB_TransactionEquipment);
    followup::BroadcastService service(store.IB_Connection1, settings, graphs,
                                       hooks);
    service.run();
}

} // namespace tivra::app
