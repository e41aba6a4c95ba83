// The main window under the offscreen platform, on a store of plain models
// that records what the window asks of it.
#include "app/main/MailtoLink.h"
#include "app/main/MainStatusBar.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "ui/TvexoGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrlQuery>
#include <QSplitterHandle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

using namespace tivra;
using namespace tivra::app;

namespace {

using Log = std::vector<std::string>;

// Implements the store interface on four item models, one per register list indexed by the list's
// int value. Each write, commit, post and cancel is appended to the shared log, so tests can
// compare the order of calls. The public flags switch on missing data, failing posts and commits,
// and a database that stops answering.
class FakeStore : public MainDataStore
{
public:
    explicit FakeStore(Log &log) : m_log(log)
    {
        // Column names that the window looks up by name; the grids, notes, check box and e-mail
        // links read these.
        setColumns(RegisterList::Competitions,
                   {"ID", "FIELDDATE", "FIELDDAY", "DESCRIPTION", "LETTERCOUNT", "LSLETTERCOUNT", "COMMENTS",
                    "STROKE", "TEEGAP", "FCOUNT"});
        setColumns(RegisterList::Groups, {"ID", "GROUPTEE", "COMMENTS", "ADJGROUPGAP", "ADDNOTES"});
        setColumns(RegisterList::Players, {"IID", "PLAYER", "EMAIL"});
        setColumns(RegisterList::ExpansionRates, {"GROUPTEE", "TEEBLOCK"});
    }

    // Stores each name under the display role and also under UserRole + 1, so a lookup of a column
    // by name finds it through either role.
    void setColumns(RegisterList list, const QStringList &names)
    {
        QStandardItemModel &m = models[int(list)];
        m.setColumnCount(names.size());
        for (int c = 0; c < names.size(); ++c) {
            m.setHeaderData(c, Qt::Horizontal, names[c], Qt::DisplayRole);
            m.setHeaderData(c, Qt::Horizontal, names[c], Qt::UserRole + 1);
        }
    }
    // Each value goes in under the edit role, which a QStandardItem also returns for display, so
    // the grids show the same value the window reads.
    void addRow(RegisterList list, const QVariantList &values)
    {
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items << item;
        }
        models[int(list)].appendRow(items);
    }

    // Null while noData is set, as after a failed login; the window then leaves its grids without
    // a model.
    QAbstractItemModel *model(RegisterList list) override { return noData ? nullptr : &models[int(list)]; }
    // Kept in a QPointer, so a selection model deleted along with its grid reads as no current
    // row.
    void bindSelection(RegisterList list, QItemSelectionModel *selection) override { selections[int(list)] = selection; }
    // Gives -1 when no selection model is bound, when the bound one was deleted, or when nothing
    // is current.
    int currentRow(RegisterList list) const override
    {
        const auto &s = selections[int(list)];
        return s && s->currentIndex().isValid() ? s->currentIndex().row() : -1;
    }
    // Gives an empty QVariant for a row outside the model or for a column name that is not found.
    QVariant value(RegisterList list, int row, const QString &column) const override
    {
        const QStandardItemModel &m = models[int(list)];
        const int c = modelColumn(&m, column);
        if (row < 0 || row >= m.rowCount() || c < 0)
            return {};
        return m.data(m.index(row, c));
    }
    // Logs before writing, so the log shows every attempt; with no current row the index is
    // invalid and the model ignores the write.
    void setCurrentValue(RegisterList list, const QString &column, const QVariant &v) override
    {
        QStandardItemModel &m = models[int(list)];
        m_log.push_back("set " + column.toStdString() + "=" + v.toString().toStdString());
        m.setData(m.index(currentRow(list), modelColumn(&m, column)), v);
    }
    void commitDefaultTransaction() override { m_log.push_back("commit default"); }
    // The commit is logged first, so a failing commit still shows in the log before it throws.
    void commitEquipmentTransaction() override
    {
        m_log.push_back("commit equipment");
        if (failCommit)
            throw std::runtime_error("Error writing data to the connection.");
    }
    // Tells the window whether the database still answers after a save has failed.
    bool databaseAnswers() override { return answers; }
    void cancelRegisterEdits() override { m_log.push_back("cancel register edits"); }
    // A failing post is logged and then throws, which must stop the operation that asked for it.
    void postRegisterEdits() override
    {
        m_log.push_back("post register edits");
        if (failPost)
            throw std::runtime_error("lock conflict on no wait transaction");
    }
    // These models hold no pending edits to post or drop.
    void postPendingEdit(RegisterList) override {}
    bool dropPendingEdit(RegisterList) override { return false; }
    bool isLocalProtocol() const override { return localProtocol; }
    QString sqlRole() const override { return role; }

    // Index 0 holds competitions, 1 groups, 2 players and 3 expansion rates, in the same order as
    // the setColumns calls.
    QStandardItemModel models[4];
    QPointer<QItemSelectionModel> selections[4];
    bool localProtocol = true;
    QString role = QStringLiteral("OPERATOR");
    // noData, failPost, failCommit and answers drive the failure cases, and all of them default to
    // a working store.
    bool noData = false;
    bool failPost = false;
    bool failCommit = false;
    bool answers = true;

private:
    Log &m_log;
};

// A child window that logs each message it receives and reports no pending edits.
class FakeChild : public QWidget, public ChildWindow
{
public:
    explicit FakeChild(Log &log, QWidget *parent) : QWidget(parent), m_log(log) {}
    QWidget *widget() override { return this; }
    void OnUmDelete() override { m_log.push_back("child delete"); }
    void OnUmBroadcast() override { m_log.push_back("child broadcast"); }
    void OnUmSave() override { m_log.push_back("child save"); }
    void OnUmCancel() override { m_log.push_back("child cancel"); }
    std::vector<PendingEdits> pendingEdits() override { return {}; }

private:
    Log &m_log;
};

// Removes every '&' access-key marker; for example, "&File" becomes "File" and "Tre&nd Graph"
// becomes "Trend Graph".
QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Each test builds its window with open(), after SetUp has pointed the settings at a temporary
// folder and ini file and set an embedded database with an empty target, a report title, two tee
// starts and a 300-pixel event panel.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder and settings paths below all live inside the temporary directory, so it has
        // to exist.
        ASSERT_TRUE(m_dir.isValid());
        settings::UserProfileFolder = m_dir.filePath("home");
        QDir().mkpath(settings::UserProfileFolder);
        // Settings written on close go to this file, which the closing test reads back; TearDown
        // resets the path.
        settings::setSettingsFilePath(m_dir.filePath("config/TivraManager.ini"));
        settings::ServerSettingsOK = true;
        settings::Embedded = true;
        // An empty target is shown in the status bar as "D: Embedded".
        settings::DBTarget.clear();
        settings::RptTitle = QStringLiteral("Royal Links");
        settings::TeeStarts = 2;
        settings::EventPanelWidth = 300;
        store = std::make_unique<FakeStore>(log);
    }
    void TearDown() override
    {
        delete window.data();
        settings::setSettingsFilePath(QString());
    }
    TMain &open()
    {
        // The QPointer turns null when the window deletes itself on close, so TearDown and the
        // loops can delete it without freeing it twice.
        window = new TMain(store.get(), &presenter);
        return *window;
    }

    QTemporaryDir m_dir;
    Log log;
    test::ScriptedPresenter presenter;
    std::unique_ptr<FakeStore> store;
    QPointer<TMain> window;
};

// One command as it appears in a menu, compared field by field.
struct MenuLine
{
    std::string path;     // "File" or "File/User Administration"
    std::string caption;  // without the access-key marker
    std::string shortcut;
    // True when a separator stands directly above this entry in the same menu.
    bool separatorBefore;
    bool operator==(const MenuLine &) const = default;
};

// Lets gtest print a differing menu line in a readable form.
std::ostream &operator<<(std::ostream &os, const MenuLine &l)
{
    return os << l.path << " | " << l.caption << " | " << l.shortcut << (l.separatorBefore ? " | sep" : "");
}

// Walks a menu depth first and names each submenu by appending its title to the path. A separator
// marks only the next entry, and a submenu clears the mark, so a separator placed before a submenu
// does not reach that submenu's first item.
void collect(QMenu *menu, const std::string &path, std::vector<MenuLine> &out)
{
    bool separator = false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            separator = true;
            continue;
        }
        if (a->menu()) {
            collect(a->menu(), path + "/" + a->menu()->title().toStdString(), out);
        } else {
            out.push_back({path, plain(a->text()).toStdString(),
                           a->shortcut().toString(QKeySequence::PortableText).toStdString(), separator});
        }
        separator = false;
    }
}

} // namespace

// ---- the command table -----------------------------------------------------

TEST_F(MainWindowTest, MainMenuHoldsEveryCommandInOrder)
{
    TMain &w = open();
    std::vector<MenuLine> seen;
    QStringList titles;
    // Top-level titles keep their access-key markers, while their entries are collected under the
    // plain title.
    for (QAction *top : w.menuBar()->actions()) {
        titles << top->text();
        collect(top->menu(), plain(top->text()).toStdString(), seen);
    }
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Reports", "&Help"}));
    const std::vector<MenuLine> expected{
        {"File", "Preferences", "", false},
        {"File", "Backup Database", "", false},
        {"File/User Administration", "Edit Login", "", false},
        {"File/User Administration", "User List", "", false},
        {"File", "Import Competition", "", false},
        {"File", "Import Member Records", "", false},
        {"File/System Administration", "Edit Broadcast Letters", "", false},
        {"File/System Administration", "Mark/Unmark Event as emails processed", "", false},
        {"File/System Administration", "Update Members Touch Rating", "", false},
        {"File/System Administration", "Restore Backup", "", false},
        {"File", "Save", "", false},
        {"File", "Exit", "Alt+F4", false},
        {"Edit", "Delete", "", false},
        {"Edit", "Cancel Edits", "", false},
        {"View", "Import Register", "", false},
        {"View", "Administration", "", false},
        {"View", "Tee Block Graph", "", true},
        {"View", "Trend Graph", "", false},
        {"Reports", "Monthly Report Compilation", "", false},
        {"Reports", "Top Non-Conformances", "", true},
        {"Reports", "Outstanding Letters", "", false},
        {"Reports", "Draft Letters for this Event", "", false},
        {"Reports", "Letters for this Event", "", false},
        {"Reports", "Monthly Expansion Rates", "", false},
        {"Help", "Help Contents", "F1", false},
        {"Help", "Implementation Plan", "", false},
        {"Help", "Processing Checklist", "", false},
        {"Help", "Database Backup", "", false},
        {"Help", "Tivra Help - Weblink", "", false},
        {"Help", "SQL Monitor", "", false},
        {"Help", "Raise Exception", "", false},
        {"Help", "vexoTracker Website", "", true},
        {"Help", "TeamViewer Support", "", false},
        {"Help", "About Tivra Manager", "", true},
    };
    // Order, captions, shortcuts and separators must all match.
    EXPECT_EQ(seen, expected);

    // "Search Help" is not shown, but its shortcut belongs to the window.
    QAction *search = w.commands().action("acnSearchHelp");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // Being one of the window's own actions is what lets Shift+F1 work without a menu entry.
    EXPECT_TRUE(w.actions().contains(search));
    // This hint is the text that the status-bar test expects to land in panel 0.
    EXPECT_EQ(w.commands().action("MarkEventas1")->statusTip(), "Finalise or unfinalise the event");
}

TEST_F(MainWindowTest, OnlyTheFramesOwnCommandsWorkUntilTheirModulesArrive)
{
    TMain &w = open();
    QStringList enabled;
    // A command is enabled only once it has a handler, so a fresh window enables just the six
    // commands it handles itself.
    for (QAction *a : w.commands().actions())
        if (a->isEnabled())
            enabled << a->objectName();
    // Sorted, because the order of the command table does not matter here.
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{"BitBtnEmailGroup", "BitBtnEmailMember", "acnCancelEdits", "acnExit", "acnHome",
                                    "acnSave"}));
    // The buttons follow their commands.
    EXPECT_FALSE(w.PanelEquipReg->detailButtons.value("BitBtn1")->isEnabled());
    EXPECT_TRUE(w.PanelEquipReg->detailButtons.value("BitBtnEmailGroup")->isEnabled());
    // Giving the command a handler enables the button bound to it as well.
    w.commands().setHandler("BitBtn1", [] {});
    EXPECT_TRUE(w.PanelEquipReg->detailButtons.value("BitBtn1")->isEnabled());
}

TEST_F(MainWindowTest, RulesFollowEmbeddedProtocolAndRole)
{
    // Expected enablement for one mix of the embedded setting, the store's protocol and the SQL
    // role.
    struct Case
    {
        bool embeddedSetting;
        bool localProtocol;
        const char *role;
        bool userCommands; // "Edit Login", "User List" enabled
        bool restore;      // "Restore Backup" enabled
        bool monitor;      // "SQL Monitor" shown
    };
    // Read from the rows: the user commands follow the embedded setting alone, Restore Backup
    // follows the local protocol alone, and SQL Monitor shows only for the role spelled exactly
    // RDB$ADMIN, as the lowercase row shows.
    const Case cases[] = {
        {true, true, "OPERATOR", false, true, false},
        {false, false, "OPERATOR", true, false, false},
        {false, false, "RDB$ADMIN", true, false, true},
        {true, true, "RDB$ADMIN", false, true, true},
        {true, false, "SUPERVISOR", false, false, false}, // the setting and the protocol are read apart
        {false, false, "rdb$admin", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.embeddedSetting ? " embedded" : " server")
                     + (c.localProtocol ? " local" : " tcp"));
        settings::Embedded = c.embeddedSetting;
        store->localProtocol = c.localProtocol;
        store->role = c.role;
        TMain &w = open();
        // Every command gets a handler first, so only the rules can leave one disabled.
        for (const CommandDef &d : commandDefs())
            w.commands().setHandler(d.name, [] {});
        EXPECT_EQ(w.commands().action("acnEditLogin")->isEnabled(), c.userCommands);
        EXPECT_EQ(w.commands().action("acnUserList")->isEnabled(), c.userCommands);
        EXPECT_EQ(w.commands().action("acnRestoreBackup")->isEnabled(), c.restore);
        EXPECT_EQ(w.commands().action("acnMonitor")->isVisible(), c.monitor);
        // Backup stays enabled in every case.
        EXPECT_TRUE(w.commands().action("acnBackup")->isEnabled());
        // Each case then starts with a window built under its own settings.
        delete window.data();
    }
}

TEST_F(MainWindowTest, ToolBarAndPopupMenus)
{
    TMain &w = open();
    QStringList tools;
    // Toolbar captions keep their access keys, which the keyboard test presses.
    for (QAction *a : w.ActionToolBar1->actions())
        tools << a->text();
    EXPECT_EQ(tools, (QStringList{"&Save", "&Preferences", "&Import Register", "&Administration", "Tre&nd Graph",
                                  "&Tee Block Graph", "&Broadcast First Letter", "P&rocess Competition",
                                  "I&mport Competition", "&Exit"}));

    // Lists a menu's entries, writing each separator as "-".
    auto entries = [](QMenu *m) {
        QStringList l;
        for (QAction *a : m->actions())
            l << (a->isSeparator() ? QStringLiteral("-") : plain(a->text()));
        return l;
    };
    const QStringList competition{"Import Competition", "Process Competition", "-", "UnProcess Competition",
                                  "Reprocess Member Gaps", "Ignore this Competition", "Toggle Event Stroke Flag",
                                  "Filter This Day", "-", "Delete", "Save"};
    EXPECT_EQ(entries(w.PopupActionBarEx1), competition);
    // The player grid's menu is three player and group entries followed by the whole competition
    // menu.
    EXPECT_EQ(entries(w.PopupActionBar2),
              QStringList({"Ignore this Player", "Delete this Group", "Ignore this Group"}) + competition);
    EXPECT_EQ(entries(w.PopupActionBar1),
              (QStringList{"Confirm GAP", "Delete this Group", "Ignore this Group", "Tee Block Graph",
                           "Toggle Late Swipe Status", "Less than 4:10", "Toggle Slow Play Status",
                           "Create Slow Play Issue", "Reset All Issues", "Filter on Issues"}));
    EXPECT_EQ(entries(w.PopupActionBarEx2), QStringList{"Save"});
    // The competition and expansion grids share one menu, while the player grid and the group grid
    // each have their own.
    EXPECT_EQ(w.PanelEquipReg->vexoGrid10->popupMenu(), w.PopupActionBarEx1);
    EXPECT_EQ(w.PanelEquipReg->vexoGrid3->popupMenu(), w.PopupActionBarEx1);
    EXPECT_EQ(w.PanelEquipReg->vexoGrid1->popupMenu(), w.PopupActionBar2);
    EXPECT_EQ(w.PanelEquipReg->vexoGrid2->popupMenu(), w.PopupActionBar1);

    QStringList buttons;
    // Only the detail buttons count, in the order findChildren returns them.
    for (QPushButton *b : w.PanelEquipReg->findChildren<QPushButton *>())
        if (w.PanelEquipReg->detailButtons.values().contains(b))
            buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Playing History", "Ignore Player", "Email Member", "Move Earlier", "Move Later",
                                    "Email Group"}));
}

// ---- layout, caption, status bar --------------------------------------------

TEST_F(MainWindowTest, StatusBarPanels)
{
    struct Case
    {
        const char *target;
        const char *shown;
    };
    // An empty target reads "D: Embedded" with a space, while any other target follows "D:"
    // directly.
    for (const Case &c : {Case{"", "D: Embedded"}, Case{"golfserver", "D:golfserver"}, Case{"10.0.0.5/3051", "D:10.0.0.5/3051"}}) {
        settings::DBTarget = QString::fromLatin1(c.target);
        TMain &w = open();
        EXPECT_EQ(w.StatusBar->panelText(1), QString::fromLatin1(c.shown));
        // Panel 2 starts empty.
        EXPECT_EQ(w.StatusBar->panelText(2), QString());
        delete window.data();
    }
    TMain &w = open();
    const auto panels = w.StatusBar->findChildren<QLabel *>();
    // Exactly three panels: hints, database, and one of 50 pixels.
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 300);
    EXPECT_GE(panels[1]->width(), 75); // wider only when the font would cut "D: Embedded"
    EXPECT_GE(panels[1]->contentsRect().width(), panels[1]->fontMetrics().horizontalAdvance(panels[1]->text()));
    EXPECT_EQ(panels[2]->width(), 50);
    // Hints go to panel 0.
    QStatusTipEvent tip(QStringLiteral("Finalise or unfinalise the event"));
    QApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.StatusBar->panelText(0), "Finalise or unfinalise the event");
    // The progress bar is built at 150 by 13 pixels but starts hidden.
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    EXPECT_EQ(w.ProgressBar1->size(), QSize(150, 13));
}

TEST_F(MainWindowTest, CaptionAndTeeStartSizes)
{
    struct Case
    {
        int teeStarts, expansionHeight, panelHeight;
    };
    // Each tee start adds 36 pixels to both heights: four starts give 24 + 4 × 36 = 168 for the
    // grid and 176 + 144 = 320 for the panel.
    for (const Case &c : {Case{4, 168, 320}, Case{0, 24, 176}}) {
        settings::TeeStarts = c.teeStarts;
        TMain &w = open();
        EXPECT_EQ(w.windowTitle(), "TivraManager - Royal Links");
        EXPECT_EQ(w.PanelEquipReg->vexoGrid3->height(), c.expansionHeight);
        EXPECT_EQ(w.PanelEquipReg->panel7->height(), c.panelHeight);
        // The first page is current whatever the tee-start count.
        EXPECT_EQ(w.PanelEquipReg->pageControl1->currentIndex(), 0);
        delete window.data();
    }
}

TEST_F(MainWindowTest, PagesOfThePlayingGroup)
{
    TMain &w = open();
    QStringList pages;
    for (int i = 0; i < w.PanelEquipReg->pageControl1->count(); ++i)
        pages << w.PanelEquipReg->pageControl1->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Details", "Event Expansions", "Notes", "Settings"}));
    // Fixed sizes for the player grid, the group-notes memo and the splitter handle.
    EXPECT_EQ(w.PanelEquipReg->vexoGrid1->size(), QSize(540, 96));
    EXPECT_EQ(w.PanelEquipReg->ibMemo1->height(), 40);
    EXPECT_EQ(w.PanelEquipReg->splitter1->handleWidth(), 8);
}

TEST_F(MainWindowTest, MovingTheSplitterStoresTheEventPanelWidth)
{
    // The width is read when the window is built, so it has to be set before open().
    settings::EventPanelWidth = 250;
    TMain &w = open();
    w.setWindowState(Qt::WindowNoState); // the offscreen screen is narrower than the design size
    w.resize(1101, 603);
    w.show();
    QApplication::processEvents();
    QSplitter *splitter = w.PanelEquipReg->splitter1;
    // The event panel starts at the stored width.
    EXPECT_EQ(w.PanelEquipReg->pnlEquipment->width(), 250);
    QSplitterHandle *handle = splitter->handle(1);
    // Grabs the middle of the first handle between the panes.
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Built by hand so that the move event carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(60, 0)), handle->mapToGlobal(QPointF(grip + QPoint(60, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
    // A 60-pixel drag from 250 gives 310, which is written to the setting straight away.
    EXPECT_EQ(settings::EventPanelWidth, 310);
    EXPECT_EQ(w.PanelEquipReg->pnlEquipment->width(), 310);
}

// ---- the failed login --------------------------------------------------------

TEST_F(MainWindowTest, FailedLoginShowsNoticeAndPlainGridsUntilReconnected)
{
    settings::ServerSettingsOK = false;
    settings::TeeStarts = 0; // no club settings read
    store->noData = true;
    TMain &w = open();
    // With no tee starts, the panel takes its smallest height of 176.
    EXPECT_EQ(w.PanelEquipReg->panel7->height(), 176);
    // Exactly one notice appears: a standard box with two lines and one OK button.
    ASSERT_EQ(presenter.shown.size(), 1u);
    const ui::MessageRequest &box = presenter.shown[0];
    EXPECT_EQ(box.kind, ui::BoxKind::Standard);
    EXPECT_EQ(box.lines, (QStringList{"Server settings incorrect - disengaging startup process",
                                      "Please reset Preferences before continuing"}));
    ASSERT_EQ(box.buttons.size(), 1);
    EXPECT_EQ(box.buttons[0].caption, "OK");
    const RegisterList lists[] = {RegisterList::Competitions, RegisterList::Groups, RegisterList::Players,
                                  RegisterList::ExpansionRates};
    // While the store has no data, no list gets a model or cell drawing.
    for (RegisterList l : lists) {
        EXPECT_FALSE(w.cellDrawingAttached(l));
        EXPECT_EQ(w.grid(l)->model(), nullptr);
    }

    // The preferences' connection test repaired the settings.
    store->noData = false;
    settings::ServerSettingsOK = true;
    settings::TeeStarts = 4;
    // Reconnecting attaches every list and resizes the panel for the new count of four tee starts,
    // without showing a second notice.
    w.dataReconnected();
    EXPECT_EQ(w.PanelEquipReg->panel7->height(), 320);
    for (RegisterList l : lists) {
        EXPECT_TRUE(w.cellDrawingAttached(l));
        EXPECT_EQ(w.grid(l)->model(), store->model(l));
    }
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(MainWindowTest, SuccessfulLoginShowsNoNotice)
{
    TMain &w = open();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(w.cellDrawingAttached(RegisterList::Groups));
    // Detaching everything and then attaching a subset leaves the other lists without cell
    // drawing.
    w.detachCellDrawing();
    w.attachCellDrawing({RegisterList::Competitions, RegisterList::Groups}); // after a restore
    EXPECT_TRUE(w.cellDrawingAttached(RegisterList::Competitions));
    EXPECT_TRUE(w.cellDrawingAttached(RegisterList::Groups));
    EXPECT_FALSE(w.cellDrawingAttached(RegisterList::Players));
}

// ---- Save, Cancel Edits, child windows, close ---------------------------------

TEST_F(MainWindowTest, SaveCommitsThenTellsTheActiveChild)
{
    TMain &w = open();
    w.commands().trigger("acnSave");
    EXPECT_EQ(log, (Log{"commit default", "commit equipment"})); // no child: no message

    int made = 0;
    // The factory counts how often an administration window is made.
    w.setSystemAdminFactory([&](QWidget *owner) {
        ++made;
        return new FakeChild(log, owner);
    });
    w.commands().trigger("acnAdmin");
    w.commands().trigger("acnAdmin");
    // The second trigger reuses the window that is already open.
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(w.registerShowing());
    log.clear();
    // Calling the handler directly acts like the command: both commits come first, and then the
    // child is told to save.
    w.acnSaveExecute();
    EXPECT_EQ(log, (Log{"commit default", "commit equipment", "child save"}));
}

TEST_F(MainWindowTest, AnAdministrationWindowThatCannotBeMadeLeavesTheRegister)
{
    TMain &w = open();
    int tries = 0;
    // A failing factory leaves the register showing and is not remembered, so the next trigger
    // tries again.
    w.setSystemAdminFactory([&](QWidget *) -> ChildWindow * {
        ++tries;
        return nullptr;
    });
    for (int i = 0; i < 2; ++i) {
        w.commands().trigger("acnAdmin");
        EXPECT_TRUE(w.registerShowing());
    }
    EXPECT_EQ(tries, 2); // each time tried again
}

// The operations on competitions, groups and players work on what the
// operator typed: the register's edits are posted first, and an edit that
// cannot be written stops the operation.
TEST_F(MainWindowTest, OperationsPostTheRegistersEditsFirst)
{
    TMain &w = open();
    const QStringList operations{
        "acnProcessComp", "acnUnProcessComp", "acnReprocessMemberGaps", "IgnorethisComp1", "acnToggleStrokeFlag",
        "acnDelete", "MarkEventas1", "UpdateMembersTouchRating1", "ConfirmGAP1", "Lessthan4101", "MarkasComplete1",
        "CreateSlowPlayIssue1", "ToggleLateSwipe", "ResetAllIssues1", "IgnorethisGroup1", "IgnorethisGroup3",
        "IgnorethisPlayer1", "BitBtnIgnorePlayer", "BitBtn3", "BitBtn4", "AuditItem1", "acnFilterThisDay"};
    // Each handler logs its own name, so the log shows whether the post came first.
    for (const QString &name : operations + QStringList{"acnImportComp", "acnTrendGraph"})
        w.commands().setHandler(name, [this, name] { log.push_back(name.toStdString()); });
    for (const QString &name : operations) {
        log.clear();
        w.commands().trigger(name);
        EXPECT_EQ(log, (Log{"post register edits", name.toStdString()})) << name.toStdString();
    }
    // Import and the trend graph run without posting edits.
    for (const char *name : {"acnImportComp", "acnTrendGraph"}) {
        log.clear();
        w.commands().trigger(name);
        EXPECT_EQ(log, (Log{name})) << name;
    }

    // A failing post stops the operation before its handler runs, and the throw does not reach the
    // test.
    store->failPost = true;
    log.clear();
    w.commands().trigger("acnProcessComp");
    EXPECT_EQ(log, (Log{"post register edits"}));
}

// Two- and three-digit row numbers are shown whole in every grid's row header.
TEST_F(MainWindowTest, RowHeadersFitTheirNumbers)
{
    for (int r = 1; r <= 120; ++r)
        store->addRow(RegisterList::Groups, {r, "1st Tee", "", QVariant(), ""});
    TMain &w = open();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 720);
    w.show();
    QApplication::processEvents();
    QHeaderView *rows = w.grid(RegisterList::Groups)->verticalHeader();
    const QFontMetrics fm(rows->font());
    // Requires four pixels of margin beyond the widest number, 120.
    EXPECT_GE(rows->width(), fm.horizontalAdvance("120") + 4);
    // The row header of a short list is narrower, but fits its number too.
    QHeaderView *competitionRows = w.grid(RegisterList::Competitions)->verticalHeader();
    // A competition row added after the window is shown must still resize that grid's header.
    store->addRow(RegisterList::Competitions, {1, QDate(2026, 3, 1), "Sun", "Medal", 0, 0, "", "N", 10, 4});
    QApplication::processEvents();
    EXPECT_GE(competitionRows->width(), fm.horizontalAdvance("1") + 4);
    // One row needs less header width than 120 rows.
    EXPECT_LT(competitionRows->width(), rows->width());
}

// A Save that fails on close keeps the window open while the database is
// there to take the work later; once it no longer answers, the user may
// close without saving.
TEST_F(MainWindowTest, AFailedSaveOnCloseOffersClosingOnlyWhenTheDatabaseIsGone)
{
    const struct
    {
        const char *what;
        bool answers;
        int reply; // to "Save Failed"; 0: no such box
        bool closed;
    } cases[] = {
        {"refused, the database still there", true, 0, false},
        {"database gone, the user stays", false, ui::mrNo, false},
        {"database gone, the user closes", false, ui::mrYes, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        presenter.shown.clear();
        // Every save throws, and answers decides whether the database is still there.
        store->failCommit = true;
        store->answers = c.answers;
        TMain &w = open();
        // The reply is queued before close, so the scripted box answers at once.
        if (c.reply)
            presenter.answer(c.reply);
        w.close();
        // A closing window deletes itself later; flushing the deferred deletes lets the QPointer
        // show whether it went.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.isNull(), c.closed);
        if (c.reply) {
            ASSERT_EQ(presenter.shown.size(), 1u);
            EXPECT_EQ(presenter.shown[0].caption, "Save Failed");
            EXPECT_TRUE(presenter.shown[0].lines.contains("Error writing data to the connection."));
        } else {
            EXPECT_TRUE(presenter.shown.empty());
        }
        // Deletes a window that stayed open; one that closed is already null.
        delete window.data();
    }
    // Saved after all: closes without a question.
    store->failCommit = false;
    store->answers = false;
    presenter.shown.clear();
    open().close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MainWindowTest, CancelEditsActsOnTheRegisterOrTheChild)
{
    TMain &w = open();
    w.setSystemAdminFactory([&](QWidget *owner) { return new FakeChild(log, owner); });
    // With the register showing, cancel goes to the store.
    w.commands().trigger("acnCancelEdits");
    EXPECT_EQ(log, (Log{"cancel register edits"}));

    log.clear();
    w.commands().trigger("acnAdmin");
    // With the administration window showing, only the child cancels.
    w.commands().trigger("acnCancelEdits");
    EXPECT_EQ(log, (Log{"child cancel"}));

    log.clear();
    // Going home shows the register again, and cancel goes back to the store.
    w.commands().trigger("acnHome");
    EXPECT_TRUE(w.registerShowing());
    w.commands().trigger("acnCancelEdits");
    EXPECT_EQ(log, (Log{"cancel register edits"}));
}

TEST_F(MainWindowTest, BroadcastFirstLetterOpensAdministrationThenBroadcasts)
{
    TMain &w = open();
    EXPECT_FALSE(w.commands().action("acnBroadcastFirstLetter")->isEnabled());
    QPointer<FakeChild> child;
    w.setSystemAdminFactory([&](QWidget *owner) { return child = new FakeChild(log, owner); });
    // The window alone does not broadcast: the broadcast enables the command.
    EXPECT_FALSE(w.commands().action("acnBroadcastFirstLetter")->isEnabled());
    // Once enabled, triggering the command makes the administration window and sends it the
    // broadcast.
    w.enableBroadcast(true);
    w.commands().trigger("acnBroadcastFirstLetter");
    ASSERT_TRUE(child);
    EXPECT_EQ(log, (Log{"child broadcast"}));
    EXPECT_FALSE(w.registerShowing());

    // The window went: the reference is cleared, nothing is sent, and the
    // register shows again.
    delete child.data();
    EXPECT_TRUE(w.registerShowing());
    log.clear();
    // No child remains, so the message goes nowhere.
    w.sendToActiveChild(UM_DELETE);
    EXPECT_TRUE(log.empty());
}

TEST_F(MainWindowTest, PlayingHistoryOpensOnce)
{
    TMain &w = open();
    int made = 0;
    w.setHistoryFactory([&](QWidget *owner, QAbstractItemModel *, const QString &) {
        ++made;
        // A top-level window owned by the main window.
        auto *h = new QWidget(owner, Qt::Window);
        return h;
    });
    w.PanelEquipReg->detailButtons.value("BitBtn1")->click();
    // The second click finds the history window already open and does not make another.
    w.PanelEquipReg->detailButtons.value("BitBtn1")->click();
    EXPECT_EQ(made, 1);
}

TEST_F(MainWindowTest, ClosingSavesSettingsCommitsAsksTheChildAndStoresThePosition)
{
    TMain &w = open();
    w.setSystemAdminFactory([&](QWidget *owner) { return new FakeChild(log, owner); });
    w.commands().trigger("acnAdmin");
    w.move(40, 30);
    w.resize(900, 600);
    // The bounds recorded just before exit, to be compared with what was stored under the caption.
    const QRect bounds(w.pos(), w.size());
    const QString caption = w.windowTitle();
    settings::EventPanelWidth = 321;
    log.clear();

    // Exit closes the window: it commits, tells the child to save, and stores the settings and the
    // window position.
    w.commands().trigger("acnExit");
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // freed
    EXPECT_EQ(log, (Log{"commit default", "commit equipment", "child save"}));

    // Cleared first, so that only the reload can bring back 321.
    settings::EventPanelWidth = 0;
    settings::LoadSettings();
    EXPECT_EQ(settings::EventPanelWidth, 321);
    EXPECT_EQ(settings::storedFormPosition(caption, QRect(), QSize(5000, 5000)), bounds);
}

// ---- controls bound to the current rows ----------------------------------------

TEST_F(MainWindowTest, NotesAndLetterNotesFollowAndEditTheCurrentRows)
{
    store->addRow(RegisterList::Competitions,
                  {1, QDate(2026, 3, 1), "Sun", "Sunday Stableford", 0, 0, "first notes", "N", 10, 120});
    store->addRow(RegisterList::Competitions,
                  {2, QDate(2026, 3, 4), "Wed", "Wednesday Stroke", 0, 0, "second notes", "Y", 8, 96});
    store->addRow(RegisterList::Groups, {7, "1st Tee 07:00", "", 0, "late again"});
    TMain &w = open();
    RegisterPanel &p = *w.PanelEquipReg;
    EXPECT_FALSE(p.ibMemo2->isEnabled()); // no current competition yet

    // Selecting the second competition fills the notes, the field size from FCOUNT, the stroke box
    // from "Y" and the tee gap.
    w.grid(RegisterList::Competitions)->setCurrentIndex(store->models[0].index(1, 0));
    EXPECT_EQ(p.ibMemo2->toPlainText(), "second notes");
    EXPECT_EQ(p.lblFieldSize->text(), "96");
    EXPECT_TRUE(p.chkStroke->isChecked());
    EXPECT_EQ(p.spnTeeGap->value(), 8);

    // Edits go straight into the current row, without a save.
    p.ibMemo2->setPlainText("slow on the 9th");
    EXPECT_EQ(store->value(RegisterList::Competitions, 1, "COMMENTS").toString(), "slow on the 9th");
    // An unchecked box is stored as "N".
    p.chkStroke->setChecked(false);
    EXPECT_EQ(store->value(RegisterList::Competitions, 1, "STROKE").toString(), "N");

    w.grid(RegisterList::Groups)->setCurrentIndex(store->models[1].index(0, 0));
    EXPECT_EQ(p.ibMemo1->toPlainText(), "late again");
    p.ibMemo1->setPlainText("warned");
    EXPECT_EQ(store->value(RegisterList::Groups, 0, "ADDNOTES").toString(), "warned");
}

// ---- e-mail links ----------------------------------------------------------------

TEST(MailtoLink, EveryValueIsEncoded)
{
    struct Case
    {
        QStringList addresses;
        QString description, date, expected;
    };
    // Addresses are joined with ';' and an empty address keeps its empty slot. A ';', '?', '=' or
    // space inside an address, and an '&', '#', '?' or '=' in the subject, is percent-encoded, so
    // no value can split an address or add a query field.
    const Case cases[] = {
        {{"a@x.org"}, "Sunday Medal", "01.03.2026",
         "mailto:a@x.org?subject=Pace%20of%20Play%20-%20Sunday%20Medal%2C%2001.03.2026"},
        {{"a@x.org", "b@x.org", "c@x.org"}, "Cup", "04.03.2026",
         "mailto:a@x.org;b@x.org;c@x.org?subject=Pace%20of%20Play%20-%20Cup%2C%2004.03.2026"},
        {{""}, "Cup", "04.03.2026", "mailto:?subject=Pace%20of%20Play%20-%20Cup%2C%2004.03.2026"},
        {{"a@x.org", "", "c@x.org"}, "Cup", "", "mailto:a@x.org;;c@x.org?subject=Pace%20of%20Play%20-%20Cup%2C%20"},
        {{"a@x.org?bcc=evil@y.org"}, "Cup", "d",
         "mailto:a@x.org%3Fbcc%3Devil@y.org?subject=Pace%20of%20Play%20-%20Cup%2C%20d"},
        {{"a@x.org"}, "Men & Women #2?&body=hi", "d",
         "mailto:a@x.org?subject=Pace%20of%20Play%20-%20Men%20%26%20Women%20%232%3F%26body%3Dhi%2C%20d"},
        {{"x;y@z.org", "p q@r.org"}, "A", "d",
         "mailto:x%3By@z.org;p%20q@r.org?subject=Pace%20of%20Play%20-%20A%2C%20d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The text form must match exactly.
        EXPECT_EQ(playerMailtoText(c.addresses, c.description, c.date).toStdString(), c.expected.toStdString());
        const QUrl url = playerMailtoUrl(c.addresses, c.description, c.date);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), "mailto");
        const auto fields = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        ASSERT_EQ(fields.size(), 1) << "a value added a field";
        EXPECT_EQ(fields[0].first, "subject");
        // Decoded, the subject is "Pace of Play - ", then the description, a comma and a space,
        // and then the date.
        EXPECT_EQ(fields[0].second, "Pace of Play - " + c.description + ", " + c.date);
    }
}

TEST_F(MainWindowTest, EmailGroupAndMemberOpenTheirLinks)
{
    store->addRow(RegisterList::Competitions, {1, QDate(2026, 3, 1), "Sun", "Medal", 0, 0, "", "N", 10, 3});
    store->addRow(RegisterList::Players, {11, "SMITH, JOHN", "a@x.org"});
    store->addRow(RegisterList::Players, {12, "JONES, ANN", "b@x.org"});
    store->addRow(RegisterList::Players, {13, "BROWN, TOM", "c@x.org"});
    TMain &w = open();
    std::vector<QString> opened;
    w.setUrlOpener([&](const QUrl &u) {
        opened.push_back(u.toString(QUrl::FullyEncoded));
        return true;
    });
    w.grid(RegisterList::Competitions)->setCurrentIndex(store->models[0].index(0, 0));
    // The second player is made current.
    w.grid(RegisterList::Players)->setCurrentIndex(store->models[2].index(1, 0));
    w.PanelEquipReg->detailButtons.value("BitBtnEmailGroup")->click();
    w.PanelEquipReg->detailButtons.value("BitBtnEmailMember")->click();
    ASSERT_EQ(opened.size(), 2u);
    // The group link lists every player in list order and the member link only the current one;
    // both take the competition's description and its short-form date.
    EXPECT_EQ(opened[0], "mailto:a@x.org;b@x.org;c@x.org?subject=Pace%20of%20Play%20-%20Medal%2C%2001.03.2026");
    EXPECT_EQ(opened[1], "mailto:b@x.org?subject=Pace%20of%20Play%20-%20Medal%2C%2001.03.2026");
}

// ---- a look at the layout --------------------------------------------------------

TEST_F(MainWindowTest, WindowRendersWithItsLayout)
{
    settings::TeeStarts = 4;
    store->addRow(RegisterList::Competitions,
                  {1, QDate(2026, 3, 1), "Sun", "Sunday Stableford", 12, 3, "", "Y", 10, 120});
    store->addRow(RegisterList::Groups, {7, "1st Tee 07:00", "Gap 12 Minutes", 12, ""});
    store->addRow(RegisterList::Players, {11, "SMITH, JOHN", "john@example.org"});
    TMain &w = open();
    // The window opens maximized.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    w.setWindowState(Qt::WindowNoState);
    w.resize(1101, 603);
    w.show();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(w.PanelEquipReg->vexoGrid2->height(), 60); // the group list keeps the rest of the height
    const QString path = qEnvironmentVariable("TIVRA_MAIN_SCREENSHOT");
    if (!path.isEmpty())
        shot.save(path);
}

// ---- keyboard ----------------------------------------------------------------

namespace {
// Shows the window at a fixed size and waits until it is active, so key clicks reach it; a failed
// wait ends only this helper, not the calling test.
void showActive(QWidget &w)
{
    w.setWindowState(Qt::WindowNoState);
    w.resize(1280, 800);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}
} // namespace

TEST_F(MainWindowTest, ToolBarAccessKeysActAndAltEAndAltROpenTheirMenus)
{
    TMain &w = open();
    showActive(w);
    struct KeyCase
    {
        Qt::Key key;
        const char *command;
    };
    const KeyCase cases[] = {
        {Qt::Key_S, "acnSave"},          {Qt::Key_P, "acnPreferences"},    {Qt::Key_I, "acnHome"},
        {Qt::Key_A, "acnAdmin"},         {Qt::Key_N, "acnTrendGraph"},     {Qt::Key_T, "acnGraphTeeBlock"},
        {Qt::Key_B, "acnBroadcastFirstLetter"}, {Qt::Key_M, "acnImportComp"},
    };
    QStringList ran;
    // Exit and Process Competition get handlers too, so running either one would show up in the
    // log.
    const QStringList all{"acnSave", "acnPreferences", "acnHome", "acnAdmin", "acnTrendGraph", "acnGraphTeeBlock",
                          "acnBroadcastFirstLetter", "acnImportComp", "acnExit", "acnProcessComp"};
    for (const QString &name : all)
        w.commands().setHandler(name, [&ran, name] { ran << name; });
    for (const KeyCase &c : cases) {
        ran.clear();
        // Each Alt+letter must run exactly one toolbar command.
        QTest::keyClick(&w, c.key, Qt::AltModifier);
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.command)}) << "Alt+" << QKeySequence(c.key).toString().toStdString();
    }

    // Alt+E and Alt+R open Edit and Reports; "&Exit" and "P&rocess Competition" never run.
    for (const auto &[key, title] : {std::pair{Qt::Key_E, "Edit"}, std::pair{Qt::Key_R, "Reports"}}) {
        ran.clear();
        QTest::keyClick(&w, key, Qt::AltModifier);
        QApplication::processEvents();
        // The menu is found by its object name, which is the plain title.
        QMenu *menu = w.menuBar()->findChild<QMenu *>(QString::fromLatin1(title));
        ASSERT_NE(menu, nullptr) << title;
        EXPECT_TRUE(menu->isVisible()) << title << " menu opens on its access key";
        EXPECT_TRUE(ran.isEmpty()) << title;
        // Escape closes the menu, a second one leaves the menu bar.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(w.menuBar(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, TabLeavesTheCompetitionGridAndKeepsTheCompetition)
{
    store->addRow(RegisterList::Competitions, {1, QDate(2026, 3, 1), "Sun", "Sunday Stableford", 0, 0, "", "N", 10, 80});
    store->addRow(RegisterList::Competitions, {2, QDate(2026, 3, 2), "Mon", "Monday Medal", 0, 0, "", "N", 10, 80});
    TMain &w = open();
    showActive(w);
    ui::TvexoGrid *grid = w.PanelEquipReg->vexoGrid10;
    // Starts in the description column of the first competition.
    grid->setCurrentIndex(grid->model()->index(0, modelColumn(grid->model(), "DESCRIPTION")));
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    // Tab moves focus to the next control instead of the next cell, and the current row is kept in
    // both the grid and the store.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus()) << "Tab moves on to the next control";
    EXPECT_EQ(grid->currentIndex().row(), 0) << "the current competition stays";
    EXPECT_EQ(store->currentRow(RegisterList::Competitions), 0);
}
