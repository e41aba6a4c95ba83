/*
 * Binds the system administration window to the main window. installWindow finds the working
 * transaction of the window's group list and wraps the main window in a MainHost, which the admin
 * window calls for Save, the main panel, the broadcast command, links and the broadcast run. It
 * also registers a factory that builds each window on a new SystemAdminService. Each window that
 * is made is returned as an AdminChild, which passes the main window's delete, save, broadcast and
 * cancel messages to it and lists its pending member and letter edits. The store overload then
 * gives the host its store and settings and sets the broadcast command.
 */
#include "app/admin/SystemAdminBinding.h"

#include "app/letters/BroadcastRun.h"
#include "app/main/DatasetMainData.h"
#include "app/main/TMain.h"
#include "data/fb/Statement.h"
#include "data/model/Dataset.h"
#include "data/store/LocalStore.h"
#include "followup/admin/SystemAdminHost.h"
#include "followup/admin/TfrmSystemAdmin.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"

#include <QAction>
#include <QPointer>
#include <memory>

namespace tivra::app {

namespace {

// The main window as the administration window sees it; lives as long as
// the main window.
class MainHost : public QObject, public followup::SystemAdminHost
{
public:
    // The host is parented to the main window, so Qt deletes it with the window, and the factory's
    // raw pointer to it stays valid for the window's lifetime.
    MainHost(TMain &window, data::Transaction &work, data::Statement *cursor)
        : QObject(&window), m_window(window), m_work(work), m_cursor(cursor)
    {
        // Without a given cursor the host makes its own statement on the working transaction and
        // owns it, so cursor() never returns a null reference.
        if (!m_cursor) {
            m_ownCursor = std::make_unique<data::Statement>(work);
            m_cursor = m_ownCursor.get();
        }
    }
    void save() override { m_window.acnSaveExecute(); }
    void showMainPanel() override { m_window.ShowMainPanel(); }
    QAction *broadcastAction() override
    {
        return m_window.commands().action(QStringLiteral("acnBroadcastFirstLetter"));
    }
    bool openUrl(const QUrl &url) override { return m_window.openUrl(url); }
    void broadcast() override
    {
        // Until setBroadcast has given a store, the broadcast message does nothing; the overload
        // without a store leaves it that way.
        if (!m_store)
            return;
        // The settings are read again for every broadcast, from the given source or else from the
        // workstation.
        const followup::BroadcastSettings settings =
            m_settings ? m_settings() : followup::BroadcastSettings::fromWorkstation();
        // The main window's Save reaches this window too (UM_SAVE), which rereads its lists.
        runLetterBroadcast(m_window, *m_store, [this] { m_window.acnSaveExecute(); }, settings);
    }
    void setBroadcast(data::TdmLocalStore &store, BroadcastSettingsSource settings)
    {
        m_store = &store;
        m_settings = std::move(settings);
    }

    data::Transaction &work() { return m_work; }
    data::Statement &cursor() { return *m_cursor; }
    // The role is compared trimmed and without case, so " READONLY " matches "readonly"; a window
    // without a data store counts as not read-only.
    bool readOnlyRole() const
    {
        const MainDataStore *store = m_window.dataStore();
        return store
               && store->sqlRole().trimmed().compare(data::TdmLocalStore::readOnlyRole(), Qt::CaseInsensitive) == 0;
    }

private:
    TMain &m_window;
    data::Transaction &m_work;
    data::Statement *m_cursor;
    std::unique_ptr<data::Statement> m_ownCursor;
    data::TdmLocalStore *m_store = nullptr;
    BroadcastSettingsSource m_settings;
};

// The window as the main window's child: its messages go to the window.
class AdminChild : public QObject, public ChildWindow
{
public:
    explicit AdminChild(followup::TfrmSystemAdmin &form) : QObject(&form), m_form(form) {}
    QWidget *widget() override { return &m_form; }
    void OnUmDelete() override { m_form.deleteCurrentLetter(); }
    void OnUmSave() override { m_form.save(); }
    void OnUmBroadcast() override { m_form.broadcast(); }
    // Cancel Edits leaves the window's pending edits alone, all but the
    // typing on a member another workstation deleted, which has no other
    // way out.
    void OnUmCancel() override { m_form.cancelGoneMemberEdit(); }
    // Each entry gives the row's name, a commit that first pushes the editors' contents into the
    // datasets and then posts, and a drop of the typing. The lambdas hold references into the form
    // and its service, so they are valid only while the form lives.
    std::vector<PendingEdits> pendingEdits() override
    {
        followup::SystemAdminService &service = m_form.service();
        followup::TfrmSystemAdmin &form = m_form;
        data::Dataset &members = service.members();
        data::Dataset &letters = service.letters();
        return {
            {[&members] { return rowName("the member list", members, {"LASTNAME", "FIRSTNAME"}); },
             [&form, &service] {
                 form.commitEditors();
                 service.postMemberEdit();
             },
             [&members] { return DatasetMainData::dropTyping(members); }},
            {[&letters] { return rowName("the letter list", letters, {"PLAYER"}); },
             [&form, &letters] {
                 form.commitEditors();
                 letters.postEdits();
             },
             [&letters] { return DatasetMainData::dropTyping(letters); }},
        };
    }

private:
    // The row as it was read, whatever was typed over it.
    static QString rowName(const char *list, const data::Dataset &d, std::initializer_list<const char *> columns)
    {
        // The old values are used, so the name is the row as read: LASTNAME "Smith" with an empty
        // FIRSTNAME gives "the member list, Smith", and both empty give "the member list".
        QStringList values;
        for (const char *column : columns)
            if (const QString v = d.oldValue(QString::fromLatin1(column)).toString().trimmed(); !v.isEmpty())
                values << v;
        const QString place = QString::fromLatin1(list);
        return values.isEmpty() ? place : place + QStringLiteral(", ") + values.join(QStringLiteral(", "));
    }

    followup::TfrmSystemAdmin &m_form;
};

// Returns nullptr, and registers no factory, when the store is not a DatasetMainData or the group
// list has no transaction with a connection.
MainHost *installWindow(TMain &window, data::Statement *cursor)
{
    auto *store = dynamic_cast<DatasetMainData *>(window.dataStore());
    if (!store)
        return nullptr;
    data::Dataset *groups = store->dataset(RegisterList::Groups);
    if (!groups || !groups->transaction() || !groups->transaction()->connection())
        return nullptr;
    auto *host = new MainHost(window, *groups->transaction(), cursor);
    window.setSystemAdminFactory([host, main = &window](QWidget *owner) -> ChildWindow * {
        // Every window gets a new service on the host's shared transaction and cursor, with the
        // read-only role checked at the moment the window is made.
        auto service = std::make_unique<followup::SystemAdminService>(host->work(), host->cursor(),
                                                                      host->readOnlyRole());
        service->setHandicapSite(settings::defaultHandicapSite());
        // The history opened from here follows this window's list and goes with it.
        auto self = std::make_shared<QPointer<QWidget>>();
        if (main->childWindows().canOpenHistory())
            service->setHistoryOpener([main, self](data::Dataset &master) {
                if (*self)
                    main->openHistory(self->data(), &master, QStringLiteral("LINKNAME"));
            });
        followup::TfrmSystemAdmin *form = nullptr;
        // Unless the construction completes, form stays nullptr and the factory returns nullptr.
        ui::guarded([&] { form = new followup::TfrmSystemAdmin(std::move(service), *host, owner); });
        *self = form;
        // The AdminChild is parented to the form, so it is deleted together with it.
        return form ? new AdminChild(*form) : nullptr;
    });
    return host;
}

} // namespace

bool installSystemAdmin(TMain &window, data::Statement *cursor)
{
    return installWindow(window, cursor) != nullptr;
}

bool installSystemAdmin(TMain &window, data::TdmLocalStore &store, BroadcastSettingsSource settings)
{
    MainHost *host = installWindow(window, &store.IB_Cursor1);
    if (!host)
        return false;
    host->setBroadcast(store, std::move(settings));
    // The command's enabled state is set from broadcastAllowed, which is checked once, here at
    // installation.
    window.enableBroadcast(broadcastAllowed(store));
    return true;
}

} // namespace tivra::app
