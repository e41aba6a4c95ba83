/*
 * Builds the main window around the register panel, a hidden child area for the administration
 * window and a hidden progress bar, then hangs the named commands of MainActions on the menu bar,
 * tool bar, pop-up menus and the panel's detail buttons. The constructor has to run in order:
 * widgets and actions first, then handlers, button and control bindings, command rules, and
 * finally the binding of the four grids to the data store's lists. Edits flow both ways between
 * the bound controls and the store's current rows, and two flags keep them from echoing each
 * other. Save, Cancel Edits and closing work on the register's store first and then on the active
 * child window. Main() reaches the window through a global that the constructor sets and the
 * destructor clears.
 */
#include "app/main/TMain.h"

#include "app/main/ExitSave.h"
#include "app/main/MailtoLink.h"
#include "app/main/MainStatusBar.h"
#include "app/main/RegisterPanel.h"
#include "app/review/RegisterCells.h"
#include "data/store/LocalStore.h"
#include "data/model/DisplayFormat.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/MessageDialog.h"
#include "ui/ColumnEditors.h"
#include "ui/TvexoGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace tivra::app {

namespace {
// Set by the constructor and cleared by the destructor only while it still points to that window,
// so a newer window's pointer survives an older one's teardown.
TMain *g_main = nullptr;

// indexOf's value is cast straight to RegisterGrid when the colour rules are made, so the two
// enums must agree on these four values.
static_assert(int(RegisterList::Competitions) == int(RegisterGrid::Competitions)
              && int(RegisterList::Groups) == int(RegisterGrid::Groups)
              && int(RegisterList::Players) == int(RegisterGrid::Players)
              && int(RegisterList::ExpansionRates) == int(RegisterGrid::ExpansionRates));

// Order of every loop over the grids; m_drawing has four slots indexed by indexOf, so each of
// these values must fall within 0 to 3.
constexpr RegisterList kLists[4] = {RegisterList::Competitions, RegisterList::Groups, RegisterList::Players,
                                    RegisterList::ExpansionRates};

int indexOf(RegisterList list)
{
    // The enum's own value, used both as an index into m_drawing and as the RegisterGrid value of
    // the same list.
    return static_cast<int>(list);
}

// A value as text the way the grids show it (dates day first, a time of day
// only when there is one).
QString textOf(const QVariant &v)
{
    return data::formatDisplayValue(v);
}
} // namespace

// Returns nullptr before the first window is built and after it is destroyed.
TMain *Main()
{
    return g_main;
}

TMain::TMain(MainDataStore *store, ui::MessagePresenter *presenter, QWidget *parent)
    : QMainWindow(parent), m_store(store), m_presenter(presenter)
{
    // From here on, Main() returns this window, including for code run during the rest of
    // construction.
    g_main = this;
    setObjectName(QStringLiteral("Main"));
    // A close that closeEvent accepts deletes the window; a refused close keeps it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(1101, 603);
    setWindowState(Qt::WindowMaximized); // shown maximised; the design size is the restored one

    // Default opener; setUrlOpener replaces it, and openUrl reports false while none is set.
    m_urlOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // Caption from the club's report title as read at start-up.
    setWindowTitle(QStringLiteral("TivraManager - ") + settings::RptTitle);

    // The actions must exist before the menus, tool bar and pop-ups are built, since those fetch
    // each action by its name.
    m_actions = new MainActions(this);
    // Every register operation first pushes open cells and typed values into the store, so the
    // operation sees what is on screen.
    m_actions->setBeforeRegisterOperation([this] { postRegisterEdits(); });

    // Client area: the register, or the administration window in its place;
    // the hidden progress bar below.
    auto *central = new QWidget;
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    // The panel and ChildArea share the client area with equal stretch; the show/hide pairs in
    // acnAdminExecute, ShowMainPanel and acnHomeExecute keep just one of them visible.
    PanelEquipReg = new RegisterPanel;
    centralLayout->addWidget(PanelEquipReg, 1);
    ChildArea = new QWidget;
    ChildArea->setObjectName(QStringLiteral("ChildArea"));
    m_childLayout = new QVBoxLayout(ChildArea);
    m_childLayout->setContentsMargins(0, 0, 0, 0);
    ChildArea->hide();
    centralLayout->addWidget(ChildArea, 1);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedSize(150, 13);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    centralLayout->addWidget(ProgressBar1, 0, Qt::AlignLeft);
    setCentralWidget(central);

    // The register's colour rules are the grids' cell-drawing handlers.
    for (RegisterList list : kLists) {
        // One delegate per grid, kept in m_drawing so attachCellDrawing can put it back after
        // detachCellDrawing swapped in the plain one.
        auto *drawing = new CellDrawDelegate(this);
        // Valid because of the static_assert: a list's index is its RegisterGrid value too.
        const auto rules = static_cast<RegisterGrid>(indexOf(list));
        drawing->setCellProps([rules](QStyleOptionViewItem &option, const QModelIndex &index) {
            registerCellProps(rules, option, index);
        });
        drawing->setDrawCell([rules](QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) {
            registerDrawCell(rules, painter, option, index);
        });
        m_drawing[indexOf(list)] = drawing;
        grid(list)->setItemDelegate(drawing);
    }
    // A single plain delegate shared by all four grids while the colour rules are detached.
    m_plainCells = new ui::TvexoGridDelegate(this);

    buildMenuBar();
    buildToolBar();
    PopupActionBarEx1 = buildPopup(QStringLiteral("PopupActionBarEx1"), competitionPopupCommands());
    PopupActionBar2 = buildPopup(QStringLiteral("PopupActionBar2"), playerPopupCommands());
    PopupActionBar1 = buildPopup(QStringLiteral("PopupActionBar1"), groupPopupCommands());
    PopupActionBarEx2 = buildPopup(QStringLiteral("PopupActionBarEx2"), chartPopupCommands());
    // The competition list and the expansion-rate list share one pop-up menu.
    PanelEquipReg->vexoGrid10->setPopupMenu(PopupActionBarEx1);
    PanelEquipReg->vexoGrid3->setPopupMenu(PopupActionBarEx1);
    PanelEquipReg->vexoGrid1->setPopupMenu(PopupActionBar2);
    PanelEquipReg->vexoGrid2->setPopupMenu(PopupActionBar1);
    // The chart takes no pop-up menu of its own, so its context-menu request is turned into a
    // popup at the global position of the click.
    PanelEquipReg->dbChart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PanelEquipReg->dbChart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupActionBarEx2->popup(PanelEquipReg->dbChart1->mapToGlobal(pos)); });

    StatusBar = new MainStatusBar;
    setStatusBar(StatusBar);

    PanelEquipReg->setEventPanelWidth(settings::EventPanelWidth);
    PanelEquipReg->setTeeStarts(settings::TeeStarts);
    // The width goes back into the setting at once, so whatever saves the settings at close stores
    // the last width.
    connect(PanelEquipReg, &RegisterPanel::eventPanelWidthChanged, this,
            [](int width) { settings::EventPanelWidth = width; });

    // wireCommands sets handlers before bindButtons syncs the buttons' enabled state, and
    // bindControls connects the controls before bindData's refreshControls loads them, so a loaded
    // value is not written back.
    wireCommands();
    bindButtons();
    bindControls();
    refreshCommandRules();
    StatusBar->setPanelText(1, MainStatusBar::databaseTargetText(settings::DBTarget));
    bindData();

    // With bad server settings the grids draw without the colour rules until dataReconnected
    // attaches them again.
    if (!settings::ServerSettingsOK) {
        showStandardBox({QStringLiteral("Server settings incorrect - disengaging startup process"),
                         QStringLiteral("Please reset Preferences before continuing")});
        detachCellDrawing();
    }
}

// Registers itself as the TdmLocalStore's main window and forwards the store's two calls to the
// window's hooks.
class TMain::StoreLink : public data::StoreMainWindow
{
public:
    StoreLink(TMain &window, data::TdmLocalStore &store) : m_window(window), m_store(&store)
    {
        store.setMainWindow(this);
        // If the store is destroyed first, the pointer is cleared so the destructor does not touch
        // it; the connection lives no longer than the window.
        m_gone = QObject::connect(&store, &QObject::destroyed, &window, [this] { m_store = nullptr; });
    }
    ~StoreLink() override
    {
        // Disconnected first, so the lambda that captures this link cannot run after it is gone.
        QObject::disconnect(m_gone);
        // Unregisters only if the store still names this link, so a link registered later is left
        // in place.
        if (m_store && m_store->mainWindow() == this)
            m_store->setMainWindow(nullptr);
    }
    void EventScroll() override { m_window.EventScroll(); }
    void RefreshTeeBlock() override { m_window.RefreshTeeBlock(); }

private:
    TMain &m_window;
    data::TdmLocalStore *m_store;
    QMetaObject::Connection m_gone;
};

void TMain::linkStore(data::TdmLocalStore &store)
{
    // The old link unregisters from its store before the new one registers.
    m_storeLink.reset();
    m_storeLink = std::make_unique<StoreLink>(*this, store);
}

TMain::~TMain()
{
    // The store link goes first, so the store no longer calls into a window being torn down.
    m_storeLink.reset();
    if (ChildWindow *admin = m_children.systemAdmin())
        disconnect(admin->widget(), nullptr, this, nullptr);
    if (g_main == this)
        g_main = nullptr;
}

// ---- menus and tool bar ----------------------------------------------------

void TMain::buildMenuBar()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    // Each path prefix gets one menu: a row with path {"Reports", "Charts"} creates or finds
    // "Reports", then "Reports/Charts" under it.
    QHash<QString, QMenu *> menus; // by path joined with '/'
    for (const MenuRow &row : mainMenuRows()) {
        QMenu *parent = nullptr;
        QString key;
        for (const QString &part : row.path) {
            key += (key.isEmpty() ? QString() : QStringLiteral("/")) + part;
            QMenu *m = menus.value(key);
            if (!m) {
                // Top-level menus take their first letter as access key.
                m = parent ? parent->addMenu(part) : bar->addMenu(QLatin1Char('&') + part);
                m->setObjectName(key);
                menus.insert(key, m);
            }
            parent = m;
        }
        // The path loop has already run, so a row kept out of the menus still creates its
        // submenus.
        if (!row.shownInMenu)
            continue;
        if (row.separatorBefore)
            parent->addSeparator();
        parent->addAction(m_actions->action(row.command));
    }
}

void TMain::buildToolBar()
{
    ActionToolBar1 = addToolBar(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setMovable(false);
    ActionToolBar1->setFloatable(false);
    ActionToolBar1->setFixedHeight(28);
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const QString &name : toolBarCommands())
        ActionToolBar1->addAction(m_actions->action(name));
    // A tool button shows its caption without the access key, so the window
    // answers Alt and the marked letter itself. A letter that opens a menu
    // of the bar stays the menu's: "&Exit" and "P&rocess Competition" act at
    // once and must never be reached by a key meant for Edit or Reports.
    QList<QKeySequence> menuKeys;
    for (const QString &title : mainMenuTitles())
        menuKeys << QKeySequence::mnemonic(QLatin1Char('&') + title);
    for (const QString &name : toolBarCommands()) {
        // The mnemonic of an action's text: "P&rocess Competition" gives Alt+R.
        const QKeySequence key = QKeySequence::mnemonic(m_actions->action(name)->text());
        // Text without a marked letter gives an empty key and no shortcut. If a menu titled
        // "Reports" has Alt+R, "P&rocess Competition" gets no shortcut.
        if (key.isEmpty() || menuKeys.contains(key))
            continue;
        auto *shortcut = new QShortcut(key, this);
        shortcut->setObjectName(QStringLiteral("accessKey_") + name);
        // Goes through MainActions by name, the same way a click on the tool button does.
        connect(shortcut, &QShortcut::activated, this, [this, name] { m_actions->trigger(name); });
    }
}

QMenu *TMain::buildPopup(const QString &name, const QStringList &commands)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    for (const QString &c : commands) {
        // A "-" entry marks a separator.
        if (c == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(m_actions->action(c));
    }
    return menu;
}

void TMain::wireCommands()
{
    MainActions &a = *m_actions;
    a.setHandler(QStringLiteral("acnSave"), [this] { acnSaveExecute(); });
    // Exit goes through close(), so closeEvent's settings save and exit-save dialog apply.
    a.setHandler(QStringLiteral("acnExit"), [this] { close(); });
    a.setHandler(QStringLiteral("acnCancelEdits"), [this] { acnCancelEditsExecute(); });
    a.setHandler(QStringLiteral("acnHome"), [this] { acnHomeExecute(); });
    a.setHandler(QStringLiteral("BitBtnEmailMember"), [this] { EmailMember(); });
    a.setHandler(QStringLiteral("BitBtnEmailGroup"), [this] { EmailGroup(); });
}

void TMain::bindButtons()
{
    // detailButtons maps command names to the panel's buttons.
    for (auto it = PanelEquipReg->detailButtons.cbegin(); it != PanelEquipReg->detailButtons.cend(); ++it) {
        QPushButton *button = it.value();
        QAction *action = m_actions->action(it.key());
        const QString name = it.key();
        connect(button, &QPushButton::clicked, this, [this, name] { m_actions->trigger(name); });
        // A button's enabled state follows its action each time the action changes, and once now
        // for the initial state.
        auto sync = [button, action] { button->setEnabled(action->isEnabled()); };
        connect(action, &QAction::changed, button, sync);
        sync();
    }
    // The chart's save button is tied to its action here rather than through detailButtons.
    connect(m_actions->action(QStringLiteral("SaveExpansionChart1")), &QAction::changed, this, [this] {
        PanelEquipReg->btnSaveChart->setEnabled(m_actions->action(QStringLiteral("SaveExpansionChart1"))->isEnabled());
    });
    connect(PanelEquipReg->btnSaveChart, &QPushButton::clicked, this,
            [this] { m_actions->trigger(QStringLiteral("SaveExpansionChart1")); });
}

void TMain::refreshCommandRules()
{
    CommandFacts facts;
    facts.embeddedSetting = settings::Embedded;
    // Without a store the rules see a non-local protocol and an empty SQL role.
    facts.localProtocol = m_store && m_store->isLocalProtocol();
    facts.sqlRole = m_store ? m_store->sqlRole() : QString();
    m_actions->applyRules(facts);
}

// ---- child windows -------------------------------------------------------

void TMain::setSystemAdminFactory(ChildWindows::ChildFactory factory)
{
    // Read before the move, which leaves the factory's state unspecified; an empty factory clears
    // the handler, so the command has no operation.
    const bool set = bool(factory);
    m_children.setSystemAdminFactory(std::move(factory));
    m_actions->setHandler(QStringLiteral("acnAdmin"), set ? std::function<void()>([this] { acnAdminExecute(); })
                                                          : std::function<void()>());
}

void TMain::enableBroadcast(bool enabled)
{
    m_actions->setHandler(QStringLiteral("acnBroadcastFirstLetter"),
                          enabled ? std::function<void()>([this] { acnBroadcastFirstLetterExecute(); })
                                  : std::function<void()>());
}

bool TMain::openHistory(QWidget *owner, QAbstractItemModel *master, const QString &linkColumn)
{
    // False when ChildWindows declines or fails to open the window; the caller then shows nothing.
    if (!m_children.openHistory(owner, master, linkColumn))
        return false;
    m_children.history()->show();
    return true;
}

void TMain::setHistoryFactory(ChildWindows::HistoryFactory factory)
{
    const bool set = bool(factory);
    m_children.setHistoryFactory(std::move(factory));
    m_actions->setHandler(QStringLiteral("BitBtn1"), set ? std::function<void()>([this] {
        // The player history follows the player list linked on the PLAYER column; with no store
        // the master is nullptr.
        openHistory(this, m_store ? m_store->model(RegisterList::Players) : nullptr, QStringLiteral("PLAYER"));
    })
                                                         : std::function<void()>());
}

void TMain::setLetterEditFactory(ChildWindows::WindowFactory factory)
{
    const bool set = bool(factory);
    m_children.setLetterEditFactory(std::move(factory));
    m_actions->setHandler(QStringLiteral("EditBroadcastLetters1"), set ? std::function<void()>([this] {
        if (m_children.openLetterEdit(this))
            m_children.letterEdit()->show();
    })
                                                                       : std::function<void()>());
}

void TMain::acnAdminExecute()
{
    // A new administration window is made only when none exists; an existing one is just brought
    // forward below.
    if (!m_children.systemAdmin() && m_children.openSystemAdmin(ChildArea)) {
        QWidget *admin = m_children.systemAdmin()->widget();
        // Placed in ChildArea's layout, so it fills the client area in place of the register.
        m_childLayout->addWidget(admin);
        // The window shows the register when it closes; should it go
        // without doing so, the client area is not left empty.
        connect(admin, &QObject::destroyed, this, [this] {
            if (PanelEquipReg->isHidden()) {
                ChildArea->hide();
                PanelEquipReg->show();
            }
        });
    }
    // A window that could not be made (its error already shown) leaves the
    // register in place rather than an empty client area.
    if (ChildWindow *admin = m_children.systemAdmin()) {
        // The register goes first: shown together for a moment, the two
        // would ask for their heights added up and make the window taller
        // than the screen.
        PanelEquipReg->hide();
        ChildArea->show();
        admin->widget()->show();
        admin->widget()->raise();
        admin->widget()->activateWindow();
    }
}

void TMain::acnBroadcastFirstLetterExecute()
{
    // Opens or fronts the administration window first, so it can be the active child that receives
    // UM_BROADCAST.
    acnAdminExecute();
    sendToActiveChild(UM_BROADCAST);
}

void TMain::ShowMainPanel()
{
    ChildArea->hide();
    PanelEquipReg->show();
    // Unlike acnHomeExecute, this shows the register unconditionally and moves focus to the
    // competition list.
    PanelEquipReg->vexoGrid10->setFocus();
}

void TMain::acnHomeExecute()
{
    if (PanelEquipReg->isHidden()) {
        ChildArea->hide();
        PanelEquipReg->show();
    }
}

bool TMain::registerShowing() const
{
    return !PanelEquipReg->isHidden();
}

void TMain::sendToActiveChild(UserMessage message)
{
    // Without an active child the message is dropped.
    if (ChildWindow *child = m_children.activeChild())
        sendUserMessage(*child, message);
}

// ---- Save, Cancel Edits, close -------------------------------------------

// Tool-bar buttons and pop-up menus take no focus, so a cell may still be
// open for typing.
void TMain::commitOpenEditors()
{
    for (RegisterList list : kLists)
        grid(list)->commitOpenEditor();
}

void TMain::postRegisterEdits()
{
    // Editors first, so the text of a cell still being typed reaches the model before the store
    // posts the register's edits.
    commitOpenEditors();
    if (m_store)
        m_store->postRegisterEdits();
}

void TMain::acnSaveExecute()
{
    // Open cells are committed before the steps are built, so the steps carry the latest typing;
    // each step then runs in the order saveSteps gives, and none is skipped.
    commitOpenEditors();
    for (const SaveStep &step : saveSteps())
        step.run();
}

std::vector<SaveStep> TMain::saveSteps()
{
    // The register's steps come first; with no store there are none.
    std::vector<SaveStep> steps = m_store ? registerSaveSteps(*m_store) : std::vector<SaveStep>();
    if (m_children.activeChild())
        steps.push_back({QStringLiteral("the administration window's changes"), [this] { sendToActiveChild(UM_SAVE); }});
    return steps;
}

std::vector<PendingEdits> TMain::pendingEdits()
{
    // The register's pending lists first, then the active child's own.
    std::vector<PendingEdits> places = m_store ? registerPendingEdits(*m_store) : std::vector<PendingEdits>();
    if (ChildWindow *child = m_children.activeChild()) {
        const std::vector<PendingEdits> own = child->pendingEdits();
        places.insert(places.end(), own.begin(), own.end());
    }
    return places;
}

void TMain::acnCancelEditsExecute()
{
    // The target is chosen by which area is showing, not by where the focus is.
    if (registerShowing()) {
        if (m_store)
            m_store->cancelRegisterEdits();
    } else {
        sendToActiveChild(UM_CANCEL);
    }
}

void TMain::closeEvent(QCloseEvent *event)
{
    // When saving the settings fails, the close is refused and the window stays open.
    if (!ui::guarded([] { settings::SaveSettings(); })) {
        event->ignore();
        return;
    }
    // Open cells are committed first, so pendingEdits and saveSteps see their text.
    commitOpenEditors();
    // The probe counts a missing store as a database that answers.
    ExitSave save(pendingEdits(), saveSteps(), [this] { return !m_store || m_store->databaseAnswers(); });
    // Any outcome of the exit dialog that does not end the program keeps the window open.
    if (!ExitSave::ends(save.run())) {
        event->ignore();
        return;
    }
    // A failure to store the window position does not stop the close.
    ui::guarded([this] { settings::SaveFormPosition(this); });
    // Accepting with WA_DeleteOnClose set also deletes the window.
    event->accept();
}

bool TMain::event(QEvent *e)
{
    // Status tips go to the first panel of the custom status bar and are consumed there, instead
    // of reaching QMainWindow's own handling.
    if (e->type() == QEvent::StatusTip) {
        StatusBar->setPanelText(0, static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void TMain::showEvent(QShowEvent *event)
{
    // Without a window manager nobody maximises the window: fill the screen.
    if (!m_shown && (windowState() & Qt::WindowMaximized) && screen())
        setGeometry(screen()->availableGeometry());
    m_shown = true;
    QMainWindow::showEvent(event);
}

void TMain::showStandardBox(const QStringList &lines)
{
    // With no presenter, the lines are shown joined by newlines through the plain message call.
    if (!m_presenter) {
        ui::ShowMessage(lines.join(QLatin1Char('\n')));
        return;
    }
    ui::MessageRequest request;
    request.kind = ui::BoxKind::Standard;
    request.type = ui::mtCustom;
    request.caption = ui::standardCaption(ui::mtCustom);
    request.lines = lines;
    // A single OK button, with Escape giving the same result as OK.
    request.buttons = ui::resolveButtons(ui::mbOK, {ui::standardButtonCaption(ui::mbOK)});
    request.escapeResult = ui::mrOk;
    m_presenter->present(request);
}

// ---- data binding ----------------------------------------------------------

ui::TvexoGrid *TMain::grid(RegisterList list) const
{
    switch (list) {
    case RegisterList::Competitions: return PanelEquipReg->vexoGrid10;
    case RegisterList::Groups: return PanelEquipReg->vexoGrid2;
    case RegisterList::Players: return PanelEquipReg->vexoGrid1;
    case RegisterList::ExpansionRates: return PanelEquipReg->vexoGrid3;
    }
    // Reached only for a value outside the four listed lists.
    return nullptr;
}

void TMain::bindData()
{
    // The column that takes up the grid's spare width, one for each list.
    static const QHash<int, QString> stretch{
        {indexOf(RegisterList::Competitions), QStringLiteral("DESCRIPTION")},
        {indexOf(RegisterList::Groups), QStringLiteral("ADDNOTES")},
        {indexOf(RegisterList::Players), QStringLiteral("EMAIL")},
        {indexOf(RegisterList::ExpansionRates), QStringLiteral("GROUPTEE")},
    };
    for (RegisterList list : kLists) {
        ui::TvexoGrid *g = grid(list);
        QAbstractItemModel *model = m_store ? m_store->model(list) : nullptr;
        QItemSelectionModel *oldSelection = g->selectionModel();
        // Connections of the old model and selection model to this window are cut, so rebinding
        // does not double the layout and refresh handlers.
        if (g->model())
            disconnect(g->model(), nullptr, this, nullptr);
        if (oldSelection)
            disconnect(oldSelection, nullptr, this, nullptr);
        g->setModel(model);
        // setModel gives the grid a new selection model, and the view does not delete the old one,
        // so it goes here.
        if (oldSelection && oldSelection != g->selectionModel())
            oldSelection->deleteLater();
        // A grid with no model stays empty and gets no connections.
        if (!model)
            continue;
        const QString stretchColumn = stretch.value(indexOf(list));
        auto layout = [g, stretchColumn] { RegisterPanel::applyColumnLayout(g, stretchColumn); };
        // Applied now and again after every reset or header change of the model.
        layout();
        connect(model, &QAbstractItemModel::modelReset, this, layout);
        connect(model, &QAbstractItemModel::headerDataChanged, this, layout);
        // Only the competition and group lists feed the bound controls, so only they trigger
        // refreshControls.
        if (list == RegisterList::Competitions || list == RegisterList::Groups) {
            auto refresh = [this] { refreshControls(); };
            connect(model, &QAbstractItemModel::modelReset, this, refresh);
            connect(model, &QAbstractItemModel::dataChanged, this, refresh);
            connect(model, &QAbstractItemModel::layoutChanged, this, refresh);
            connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, refresh);
        }
        // m_store cannot be null here, since a model exists only when the store does.
        m_store->bindSelection(list, g->selectionModel());
    }
    refreshControls();
}

void TMain::dataReconnected()
{
    // The club settings were read only now (none after a failed login).
    PanelEquipReg->setTeeStarts(settings::TeeStarts);
    StatusBar->setPanelText(1, MainStatusBar::databaseTargetText(settings::DBTarget));
    bindData();
    refreshCommandRules();
    // Attached after binding, so the colour rules draw on the new models.
    attachCellDrawing();
}

CellDrawDelegate *TMain::cellDrawing(RegisterList list) const
{
    return m_drawing[indexOf(list)];
}

void TMain::detachCellDrawing()
{
    for (RegisterList list : kLists)
        grid(list)->setItemDelegate(m_plainCells);
}

void TMain::attachCellDrawing(const QList<RegisterList> &lists)
{
    for (RegisterList list : lists) {
        grid(list)->setItemDelegate(m_drawing[indexOf(list)]);
        // Repaints at once with the colour rules rather than at the next redraw.
        grid(list)->viewport()->update();
    }
}

bool TMain::cellDrawingAttached(RegisterList list) const
{
    // Attached means the grid's delegate is exactly the stored one for that list.
    return grid(list)->itemDelegate() == m_drawing[indexOf(list)];
}

// The controls bound to the current competition and group.
void TMain::bindControls()
{
    RegisterPanel *p = PanelEquipReg;
    auto write = [this](RegisterList list, const char *column, auto value) {
        // No write while refreshControls loads values, without a store, or when the list has no
        // current row (-1).
        if (m_loadingControls || !m_store || m_store->currentRow(list) < 0)
            return;
        // The row's change signals come back while the value is stored; the
        // control already shows it, and reloading it would move the typing point.
        m_writingControl = true;
        // guarded catches a failed store, so the flag below is still cleared.
        ui::guarded([&] { m_store->setCurrentValue(list, QString::fromLatin1(column), QVariant(value)); });
        m_writingControl = false;
    };
    connect(p->ibMemo2, &QPlainTextEdit::textChanged, this,
            [=, this] { write(RegisterList::Competitions, "COMMENTS", p->ibMemo2->toPlainText()); });
    connect(p->dtpStrokeLimit, &QTimeEdit::timeChanged, this,
            [=](const QTime &t) { write(RegisterList::Competitions, "STROKELIMIT", t); });
    connect(p->dtpParLimit, &QTimeEdit::timeChanged, this,
            [=](const QTime &t) { write(RegisterList::Competitions, "PARLIMIT", t); });
    connect(p->spnTeeGap, &QSpinBox::valueChanged, this,
            [=](int v) { write(RegisterList::Competitions, "TEEGAP", v); });
    connect(p->chkStroke, &QCheckBox::toggled, this, [=](bool on) {
        // The column holds text, "Y" or "N", not a bool.
        write(RegisterList::Competitions, "STROKE", on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    connect(p->ibMemo1, &QPlainTextEdit::textChanged, this,
            [=, this] { write(RegisterList::Groups, "ADDNOTES", p->ibMemo1->toPlainText()); });
}

void TMain::refreshControls()
{
    // The change came from a control's own write; reloading would move its cursor.
    if (m_writingControl)
        return;
    RegisterPanel *p = PanelEquipReg;
    // Setting the controls emits their change signals; this flag makes write ignore them.
    m_loadingControls = true;
    const bool haveCompetition = m_store && m_store->model(RegisterList::Competitions)
                                 && m_store->currentRow(RegisterList::Competitions) >= 0;
    const bool haveGroup = m_store && m_store->model(RegisterList::Groups)
                           && m_store->currentRow(RegisterList::Groups) >= 0;
    auto comp = [this, haveCompetition](const char *column) {
        return haveCompetition ? m_store->currentValue(RegisterList::Competitions, QString::fromLatin1(column))
                               : QVariant();
    };
    auto setMemo = [](QPlainTextEdit *memo, const QString &text) {
        // Unchanged text is left alone, so the cursor stays put and no textChanged is emitted.
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    };
    // Without a current competition, comp gives an empty QVariant: the label goes blank, the times
    // go to 00:00 and the tee gap to 0.
    p->lblFieldSize->setText(textOf(comp("FCOUNT")));
    // The notes take what their columns hold, as the grids' cells do, so
    // Save has nothing to refuse.
    const auto holdTo = [this](ui::ColumnTextEdit *memo, RegisterList list, const QString &column,
                               const QString &title) {
        QAbstractItemModel *model = m_store ? m_store->model(list) : nullptr;
        // Limits come from the model's column; with no store the model is nullptr.
        ui::ColumnTextLimits limits = ui::columnTextLimits(model, modelColumn(model, column));
        limits.field = title;
        memo->setColumn(limits);
    };
    holdTo(p->ibMemo2, RegisterList::Competitions, QStringLiteral("COMMENTS"), QStringLiteral("Notes"));
    holdTo(p->ibMemo1, RegisterList::Groups, QStringLiteral("ADDNOTES"), QStringLiteral("Letter Comments"));
    setMemo(p->ibMemo2, comp("COMMENTS").toString());
    // An empty limit shows as 00:00 rather than keeping the previous row's.
    auto timeOf = [](const QVariant &v) { return v.toTime().isValid() ? v.toTime() : QTime(0, 0); };
    p->dtpStrokeLimit->setTime(timeOf(comp("STROKELIMIT")));
    p->dtpParLimit->setTime(timeOf(comp("PARLIMIT")));
    p->spnTeeGap->setValue(comp("TEEGAP").toInt());
    const QVariant stroke = comp("STROKE");
    // STROKE may come as a bool or as "Y"/"N" text; any other value leaves the box unchecked.
    p->chkStroke->setChecked(stroke.typeId() == QMetaType::Bool ? stroke.toBool()
                                                                 : stroke.toString() == QLatin1String("Y"));
    // Competition controls can be edited only while there is a current competition.
    for (QWidget *w : {static_cast<QWidget *>(p->ibMemo2), static_cast<QWidget *>(p->dtpStrokeLimit),
                       static_cast<QWidget *>(p->dtpParLimit), static_cast<QWidget *>(p->spnTeeGap),
                       static_cast<QWidget *>(p->chkStroke)})
        w->setEnabled(haveCompetition);
    // With no current group the memo is emptied and disabled.
    setMemo(p->ibMemo1, haveGroup ? m_store->currentValue(RegisterList::Groups, QStringLiteral("ADDNOTES")).toString()
                                  : QString());
    p->ibMemo1->setEnabled(haveGroup);
    m_loadingControls = false;
}

void TMain::EventScroll()
{
    // No-op until a chart window has set a hook.
    if (m_eventScroll)
        m_eventScroll();
}

void TMain::RefreshTeeBlock()
{
    if (m_refreshTeeBlock)
        m_refreshTeeBlock();
}

// ---- e-mail to players -----------------------------------------------------

QStringList TMain::playerAddresses(bool wholeGroup) const
{
    QStringList addresses;
    // Without a store the list holds one empty address.
    if (!m_store)
        return {QString()};
    if (!wholeGroup)
        return {m_store->currentValue(RegisterList::Players, QStringLiteral("EMAIL")).toString()};
    QAbstractItemModel *players = m_store->model(RegisterList::Players);
    const int rows = players ? players->rowCount() : 0;
    // A whole group: every row of the player model in order, empty addresses included.
    for (int r = 0; r < rows; ++r)
        addresses << m_store->value(RegisterList::Players, r, QStringLiteral("EMAIL")).toString();
    return addresses;
}

void TMain::openMailto(bool wholeGroup)
{
    QString description, date;
    if (m_store) {
        // The subject comes from the current competition; the date is formatted the way the grids
        // show it.
        description = m_store->currentValue(RegisterList::Competitions, QStringLiteral("DESCRIPTION")).toString();
        date = textOf(m_store->currentValue(RegisterList::Competitions, QStringLiteral("FIELDDATE")));
    }
    // A link the desktop cannot open shows nothing.
    m_urlOpener(playerMailtoUrl(playerAddresses(wholeGroup), description, date));
}

void TMain::EmailMember()
{
    // One recipient, the current player.
    openMailto(false);
}

void TMain::EmailGroup()
{
    // Every player in the player list.
    openMailto(true);
}

} // namespace tivra::app
