/*
 * Builds the main window on the data store. The store's connection, transactions and queries are
 * gathered into a DatasetMainData owned by the factory. The TMain window is made on that data and
 * linked to the store, and then each command module is installed on the window. connectErrorStatus
 * sends the error handler's status texts to the window's status bar.
 */
#include "app/history/HistoryBinding.h"
#include "app/ProgramMainWindow.h"

#include "app/admin/SystemAdminBinding.h"
#include "app/backup/BackupBinding.h"
#include "app/charts/ChartsBinding.h"
#include "app/letters/LetterEditBinding.h"
#include "app/main/MainStatusBar.h"
#include "app/links/HelpLinksBinding.h"
#include "app/main/TMain.h"
#include "app/preferences/PreferencesBinding.h"
#include "app/processing/ProcessingBinding.h"
#include "app/reports/ReportsBinding.h"
#include "app/review/ReviewBinding.h"
#include "app/users/EditLoginBinding.h"
#include "app/users/UserListBinding.h"
#include "ui/AppException.h"

#include <QPointer>

namespace tivra::app {

DatasetMainData::Parts TMainWindowFactory::partsOf(data::TdmLocalStore &store)
{
    DatasetMainData::Parts parts;
    parts.connection = &store.IB_Connection1;
    parts.defaultTransaction = &store.IB_TransactionDefault;
    parts.equipmentTransaction = &store.IB_TransactionEquipment;
    parts.competitions = &store.IB_QEquipment;
    parts.groups = &store.IB_QMaintEvents;
    parts.players = &store.IB_QPlayingGroup;
    parts.expansionRates = &store.IB_QExpansionRate;
    return parts;
}

QWidget *TMainWindowFactory::createMainWindow(data::TdmLocalStore &store)
{
    // The factory owns this data and the window gets only its pointer, so the factory must outlive
    // the window.
    m_data = std::make_unique<DatasetMainData>(partsOf(store));
    // The role in effect, as the server granted it; before a connection the one asked for.
    m_data->setRoleSource([&store] {
        // The lambda captures the store by reference, so the store must outlive the main data.
        return store.currentRole().isEmpty() ? store.IB_Connection1.role() : store.currentRole();
    });
    auto *window = new TMain(m_data.get());
    window->linkStore(store);
    // The window's command modules; each enables its own commands.
    ReviewService *review = installReview(*window);
    ProcessingCommands *processing = installProcessing(*window);
    ChartCommands *charts = installCharts(*window, store, processing, review);
    installReports(*window, store, charts);
    installBackup(*window, &store);
    installSystemAdmin(*window, store);
    installUserList(*window, store);
    installEditLogin(*window, store);
    installLetterEdit(*window, store);
    installPreferences(*window, &store);
    installHelpLinks(*window);
    installHistory(*window, store);
    return window;
}

void connectErrorStatus(QWidget *mainWindow, ui::DefaultAppErrorActions &actions)
{
    auto *main = qobject_cast<TMain *>(mainWindow);
    // Any other window type, or a TMain without a status bar, leaves the hook unset.
    if (!main || !main->StatusBar)
        return;
    // A QPointer is used so that the hook, which may outlive the window, writes nothing once the
    // bar is gone.
    QPointer<MainStatusBar> bar(main->StatusBar);
    actions.statusHook = [bar](const QString &text) {
        if (bar)
            bar->setPanelText(0, text);
    };
}

} // namespace tivra::app
