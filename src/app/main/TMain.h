#pragma once
// The main window: menu bar, tool bar, the import register, the status bar
// and the hidden progress bar. It binds widgets to the data store and routes
// commands; the work of each command lives in its own module, which hands
// its operation to the window (commands().setHandler), so a command whose
// module is missing stays disabled.
#include "app/main/CellDrawing.h"
#include "app/main/ChildWindows.h"
#include "app/main/MainActions.h"
#include "app/main/MainDataStore.h"
#include "app/main/PendingEdits.h"
#include "app/main/UserMessages.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QMenu;
class QProgressBar;
class QStyledItemDelegate;
class QToolBar;
class QVBoxLayout;

namespace tivra::data { class TdmLocalStore; }

namespace tivra::ui {
class MessagePresenter;
class TvexoGrid;
class TvexoGridDelegate;
}

namespace tivra::app {

class MainStatusBar;
class RegisterPanel;

class TMain : public QMainWindow
{
    Q_OBJECT
public:
    // store may be nullptr (no data at all); presenter nullptr: the program's
    // presenter. The window reads the settings variables as they are now.
    explicit TMain(MainDataStore *store, ui::MessagePresenter *presenter = nullptr, QWidget *parent = nullptr);
    ~TMain() override;

    MainDataStore *dataStore() const { return m_store; }
    MainActions &commands() { return *m_actions; }
    ChildWindows &childWindows() { return m_children; }

    // ---- operations other modules call ----
    // Save: commits the default transaction, then the register's shared
    // transaction, then has the active child window save.
    void acnSaveExecute();
    // Save's steps in that order, each with the work it commits.
    std::vector<SaveStep> saveSteps();
    // The lists whose typing waits to be written: the register's, then the
    // active child window's.
    std::vector<PendingEdits> pendingEdits();
    // Cancel Edits: the register's pending work while it shows, else UM_CANCEL.
    void acnCancelEditsExecute();
    // Writes what the operator typed into the register - a cell still being
    // edited included - into the register's shared transaction, uncommitted.
    // Runs before every operation on competitions, groups and players.
    void postRegisterEdits();
    // Shows the register and gives the competition list the focus.
    void ShowMainPanel();
    // Shows the register if it is hidden.
    void acnHomeExecute();
    // Opens or fronts the administration window; hides the register.
    void acnAdminExecute();
    void acnBroadcastFirstLetterExecute();
    // Sends a message to the active child window, when there is one.
    void sendToActiveChild(UserMessage message);
    // Whether the register is showing (else the administration window is).
    bool registerShowing() const;

    // The factories of the child windows; each enables its commands.
    void setSystemAdminFactory(ChildWindows::ChildFactory factory);
    // "Broadcast First Letter": enabled by the module that does the broadcast
    // in the administration window.
    void enableBroadcast(bool enabled);
    void setHistoryFactory(ChildWindows::HistoryFactory factory);
    // The player history for another window's list; nothing while one is open.
    bool openHistory(QWidget *owner, QAbstractItemModel *master, const QString &linkColumn);
    void setLetterEditFactory(ChildWindows::WindowFactory factory);

    // ---- data and drawing ----
    // Binds the grids and controls to the store's lists (again).
    void bindData();
    // The connection was made again (the preferences' connection test): the
    // lists are bound anew, the commands' rules, the tee starts and the
    // database target reread and the cell-drawing handlers attached.
    void dataReconnected();
    // The cell-drawing handlers of the four grids; the register's colour
    // rules are set on them.
    CellDrawDelegate *cellDrawing(RegisterList list) const;
    void detachCellDrawing();
    void attachCellDrawing(const QList<RegisterList> &lists = {RegisterList::Competitions, RegisterList::Groups,
                                                                RegisterList::Players, RegisterList::ExpansionRates});
    bool cellDrawingAttached(RegisterList list) const;
    ui::TvexoGrid *grid(RegisterList list) const;
    // The commands' rules from the settings and the connection.
    void refreshCommandRules();

    // ---- calls of the data store ----
    // The current competition changed / the current group changed. The
    // chart windows that follow them register what has to happen.
    void EventScroll();
    void RefreshTeeBlock();
    void setEventScrollHook(std::function<void()> hook) { m_eventScroll = std::move(hook); }
    void setRefreshTeeBlockHook(std::function<void()> hook) { m_refreshTeeBlock = std::move(hook); }
    // Has the data store call EventScroll and RefreshTeeBlock of this window
    // while it exists.
    void linkStore(data::TdmLocalStore &store);

    // ---- e-mail to players ----
    void EmailMember();
    void EmailGroup();
    // How links are opened (the desktop's handler by default).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_urlOpener = std::move(opener); }
    bool openUrl(const QUrl &url) { return m_urlOpener && m_urlOpener(url); }

    // ---- components ----
    RegisterPanel *PanelEquipReg = nullptr;
    MainStatusBar *StatusBar = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QToolBar *ActionToolBar1 = nullptr;
    QMenu *PopupActionBarEx1 = nullptr; // competition and expansion lists
    QMenu *PopupActionBar2 = nullptr;   // player list
    QMenu *PopupActionBar1 = nullptr;   // group list
    QMenu *PopupActionBarEx2 = nullptr; // expansion chart
    QWidget *ChildArea = nullptr;       // hosts the administration window

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenuBar();
    void buildToolBar();
    QMenu *buildPopup(const QString &name, const QStringList &commands);
    void wireCommands();
    void bindButtons();
    void bindControls();
    void refreshControls();
    void showStandardBox(const QStringList &lines);
    void commitOpenEditors();
    QStringList playerAddresses(bool wholeGroup) const;
    void openMailto(bool wholeGroup);

    MainDataStore *m_store;
    ui::MessagePresenter *m_presenter;
    MainActions *m_actions = nullptr;
    ChildWindows m_children;
    CellDrawDelegate *m_drawing[4] = {};
    ui::TvexoGridDelegate *m_plainCells = nullptr;
    QVBoxLayout *m_childLayout = nullptr;
    std::function<bool(const QUrl &)> m_urlOpener;
    std::function<void()> m_eventScroll, m_refreshTeeBlock;
    class StoreLink;
    std::unique_ptr<StoreLink> m_storeLink;
    bool m_loadingControls = false;
    bool m_writingControl = false; // a bound control is storing its own value
    bool m_shown = false;
};

// The main window while it exists (the global reference Main).
TMain *Main();

} // namespace tivra::app
