/*
 * Binds the backup and restore commands to the main window through one BackupCommands object, a
 * child of the window that backupCommands finds again by its object name. The constructor fills
 * the service's Environment with callbacks onto the window, the settings and the application. It
 * then builds the BackupRestoreService from that environment and routes both commands through run.
 * rebuild() makes a new service from the current environment and file chooser, so it is needed
 * after either changes. While the service runs, both commands are off and closing the main window
 * is refused.
 */
#include "app/backup/BackupBinding.h"

#include "app/Startup.h"
#include "app/main/DatasetMainData.h"
#include "app/main/MainStatusBar.h"
#include "app/main/TMain.h"
#include "app/processing/QtFileChooser.h"
#include "data/fb/Connection.h"
#include "data/fb/GbakRunner.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"

#include <QAction>
#include <QApplication>

namespace tivra::app {

namespace st = settings;

namespace {

const QString kBackup = QStringLiteral("acnBackup");
const QString kRestore = QStringLiteral("acnRestoreBackup");
const QString kObjectName = QStringLiteral("BackupCommands");

// Used both to refuse installation without data and, at each call of the site callback, to
// describe the current connection. It returns nullptr when the store is not a DatasetMainData or
// the group list has no transaction.
data::Connection *windowConnection(TMain &window)
{
    auto *store = dynamic_cast<DatasetMainData *>(window.dataStore());
    if (!store)
        return nullptr;
    data::Dataset *groups = store->dataset(RegisterList::Groups);
    if (!groups || !groups->transaction())
        return nullptr;
    return groups->transaction()->connection();
}

// Called through m_env.mail at each use, so settings changed after installation reach the next
// mail.
BackupMailSettings mailSettings()
{
    BackupMailSettings m;
    m.host = st::SMTPHost;
    m.port = st::EPort;
    m.login = st::SMTPLogin;
    m.password = st::SMTPPWord;
    m.sender = {st::AName, st::AEmail};
    m.support = {st::BackupMailboxName, st::BackupMailbox};
    m.reportSubTitle = st::RptSubTitle;
    m.title = st::ATitle;
    m.contact = st::AContact;
    return m;
}

} // namespace

BackupCommands::BackupCommands(TMain &window, data::TdmLocalStore *store, std::unique_ptr<FileChooser> files,
                               QObject *parent)
    : QObject(parent),
      m_window(window),
      m_store(store),
      m_files(files ? std::move(files) : std::make_unique<QtFileChooser>(&window)),
      m_verbose(&window)
{
    setObjectName(kObjectName);
    TMain *w = &window;
    m_env.clock = [] { return QDateTime::currentDateTime(); };
    m_env.findGbak = [] { return data::GbakRunner::findProgram(st::AppFolder); };
    m_env.save = [w] { w->acnSaveExecute(); };
    m_env.status = [w](const QString &text) {
        if (w->StatusBar)
            w->StatusBar->setPanelText(0, text);
    };
    m_env.processEvents = [] { QCoreApplication::processEvents(); };
    // m_waitCursor makes the override cursor go on once and come off once: repeated calls with the
    // same value do nothing. The destructor removes a cursor left on.
    m_env.hourglass = [this](bool on) {
        if (on == m_waitCursor)
            return;
        m_waitCursor = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_env.site = [w] {
        DatabaseSite site;
        if (data::Connection *c = windowConnection(*w)) {
            // The site counts as TCP/IP only with that protocol and a non-empty server name;
            // without a connection it stays default.
            site.tcpIp = c->protocol() == data::Connection::Protocol::TcpIp && !c->server().isEmpty();
            site.server = c->server();
            site.databasePath = c->databasePath();
        }
        return site;
    };
    m_env.mail = [] { return mailSettings(); };
    // Without a store switchTo stays unset, so a restore cannot switch the open database.
    if (m_store)
        m_env.switchTo = [this](const QString &restored) { switchTo(restored); };
    // The service is built only after every callback is set.
    rebuild();

    MainActions &a = window.commands();
    a.setHandler(kBackup, [this] { run([this] { m_service->backup(); }); });
    a.setHandler(kRestore, [this] { run([this] { m_service->restore(); }); });
    window.installEventFilter(this);
}

BackupCommands::~BackupCommands()
{
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

void BackupCommands::rebuild()
{
    m_service = std::make_unique<BackupRestoreService>(m_env, m_verbose, *m_files);
}

void BackupCommands::setFileChooser(std::unique_ptr<FileChooser> files)
{
    // While a run is going, the call is ignored, so the service in use keeps its chooser.
    if (m_service && m_service->running())
        return;
    m_files = files ? std::move(files) : std::make_unique<QtFileChooser>(&m_window);
    rebuild();
}

void BackupCommands::run(const std::function<void()> &command)
{
    // A second start during a run is ignored. The guard below calls refreshCommandRules when run
    // leaves, even when the command throws, so the commands' enabled state is derived again.
    if (m_service->running())
        return;
    MainActions &a = m_window.commands();
    for (const QString &name : {kBackup, kRestore})
        if (QAction *action = a.action(name))
            action->setEnabled(false);
    struct Restore
    {
        TMain &window;
        ~Restore() { window.refreshCommandRules(); }
    } restore{m_window};
    command();
}

bool BackupCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The run's data and its progress window live on the main window.
    if (watched == &m_window && event->type() == QEvent::Close && m_service && m_service->running()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void BackupCommands::closeChildWindows()
{
    ChildWindows &children = m_window.childWindows();
    for (QWidget *w : {children.history(), children.letterEdit()}) {
        if (!w)
            continue;
        // Closing may delete the widget; the QPointer then holds null, and deleting null does
        // nothing.
        QPointer<QWidget> window(w);
        window->close();
        delete window.data();
    }
    if (ChildWindow *admin = children.systemAdmin()) {
        QPointer<QWidget> widget(admin->widget());
        widget->close();
        delete widget.data();
        // Once the admin window is gone, the main panel is shown in its place.
        m_window.ShowMainPanel();
    }
}

void BackupCommands::switchTo(const QString &restored)
{
    if (!m_store)
        return;
    // Save comes first, and the child windows close and cell drawing is detached before the
    // disconnect, since they still use the old connection.
    m_window.acnSaveExecute();
    closeChildWindows();
    m_window.detachCellDrawing();
    m_store->DisconnectMain();
    m_store->IB_Connection1.setDatabasePath(restored);
    ProgramVersionChecker versions;
    if (!ReopenStoreData(*m_store, versions)) {
        // An upgrade refused or failed: the program cannot go on with data.
        // The window closes once the run has ended.
        QMetaObject::invokeMethod(&m_window, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The settings are saved only after a successful reopen. The window is then bound again, and
    // Save runs on the new data.
    st::SaveSettings();
    m_window.dataReconnected();
    m_window.acnSaveExecute();
}

BackupCommands *installBackup(TMain &window, data::TdmLocalStore *store, std::unique_ptr<FileChooser> files)
{
    if (!windowConnection(window))
        return nullptr;
    // The object is parented to the window; a null store means the program's dmLocalStore.
    return new BackupCommands(window, store ? store : data::dmLocalStore(), std::move(files), &window);
}

BackupCommands *backupCommands(TMain &window)
{
    // Only the window's direct children are searched, by object name.
    return dynamic_cast<BackupCommands *>(window.findChild<QObject *>(kObjectName, Qt::FindDirectChildrenOnly));
}

} // namespace tivra::app
