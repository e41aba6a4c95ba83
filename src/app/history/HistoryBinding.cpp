/*
 * Registers a factory with the main window that builds a player history form for a master list.
 * The factory wires the form's service to the store's statement and transactions, and to the
 * window's save, URL opening and tee block refresh. The store overload only gathers the four
 * parts.
 */
#include "app/history/HistoryBinding.h"

#include "app/main/TMain.h"
#include "data/model/Dataset.h"
#include "data/store/LocalStore.h"
#include "followup/history/TfrmHistory.h"
#include "ui/AppException.h"

namespace tivra::app {

void installHistory(TMain &window, data::TdmLocalStore &store)
{
    installHistory(window, HistoryStoreParts{store.IB_Cursor1, store.IB_TransactionDefault,
                                             store.IB_TransactionEquipment, store.IB_TransactionReport});
}

void installHistory(TMain &window, const HistoryStoreParts &parts)
{
    TMain *main = &window;
    // parts is copied into the lambda, but its members are references. The store's statement and
    // transactions must therefore outlive every call of the factory, as must the window captured
    // by pointer.
    window.setHistoryFactory([main, parts](QWidget *owner, QAbstractItemModel *master,
                                            const QString &linkColumn) -> QWidget * {
        auto *list = qobject_cast<data::Dataset *>(master);
        // A master that is not a data::Dataset gets no history form.
        if (!list)
            return nullptr;
        const MainDataStore *data = main->dataStore();
        // Read-only is decided on each call from the main window's current data store. With no
        // data store it is false.
        const bool readOnly = data && data->sqlRole().trimmed().compare(data::TdmLocalStore::readOnlyRole(),
                                                                        Qt::CaseInsensitive) == 0;
        followup::TfrmHistory *form = nullptr;
        ui::guarded([&] {
            auto service = std::make_unique<followup::PlayerHistoryService>(parts.cursor, parts.defaultTransaction,
                                                                            readOnly);
            service->setMaster(list, linkColumn);
            service->setSave([main] { main->acnSaveExecute(); });
            service->setUrlOpener([main](const QUrl &url) { return main->openUrl(url); });
            followup::HistoryHost host;
            host.equipment = &parts.equipment;
            host.report = &parts.report;
            host.refreshTeeBlock = [main] { main->RefreshTeeBlock(); };
            form = new followup::TfrmHistory(std::move(service), std::move(host), owner);
            form->OpenData();
        });
        return form;
    });
}

} // namespace tivra::app
