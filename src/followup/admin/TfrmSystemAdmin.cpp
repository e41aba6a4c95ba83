/*
 * Builds the system administration window around a SystemAdminService: a member grid on the left
 * that shows either the members or the duplicates, and on the right the member's detail boxes, the
 * outstanding letters grid and the GAP statistics grid, with three menus that also serve as the
 * grids' popups. The constructor builds the widgets and menus, opens the service and binds each
 * grid to one of its lists. From then on, any change to the members list refills the detail boxes
 * through loadDetails, and typing in a box writes back through writeMember; the shared m_syncing
 * flag stops these two from feeding each other. Commands that write, refilter or save first commit
 * any open grid editor and then call the service. closeWindow closes the service once and hands
 * the screen back to the host's main panel.
 */
#include "followup/admin/TfrmSystemAdmin.h"

#include "data/model/DisplayFormat.h"
#include "followup/admin/AdminCells.h"
#include "followup/admin/SystemAdminHost.h"
#include "settings/vexoConst.h"
#include "ui/AppException.h"
#include "ui/CellStyle.h"
#include "ui/ColumnEditors.h"
#include "ui/LineBoxStart.h"
#include "ui/TvexoGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace tivra::followup {

namespace {

// Turns a Latin-1 literal into a QString; the object names, captions and column names below are
// built with it.
const QString S(const char *text) { return QString::fromLatin1(text); }

// A member's box as its label names it, and the box that refuses a text.
QString memberBoxTitle(const QString &column)
{
    // The keys are the column names of the member boxes. The table is built once, on the first
    // call.
    static const QHash<QString, QString> titles{
        {S("FIRSTNAME"), S("First Name")}, {S("LASTNAME"), S("Last Name")}, {S("EMAIL"), S("Email")},
        {S("MEMBERTYPE"), S("Member Type")}, {S("AGE"), S("Age")},          {S("STREET1"), S("Street")},
        {S("SUBURB"), S("Suburb")},         {S("CSTATE"), S("State")},      {S("POSTCODE"), S("Postcode")},
        {S("COUNTRY"), S("Country")},       {S("HOME"), S("Home Phone")},   {S("MOBILE"), S("Mobile")},
    };
    // A column that is not listed comes back under its own name, so memberBoxTitle("HOMECLUB")
    // gives "HOMECLUB".
    return titles.value(column, column);
}

// The cream backs the headings and panels, the pale yellow marks the current grid row through
// Highlight, and the deeper yellow is handed to every cell delegate for the ordering column.
const QColor kCream(255, 255, 236);
const QColor kCurrentRow(255, 255, 217);
const QColor kOrderingColumn(255, 255, 185);
// The splitters take the colour of an active caption's gradient.
const QColor kSplitter(185, 209, 234);

// A plain QWidget or QLabel paints its Window colour only with auto-fill on, so the palette change
// alone would show nothing.
void paintBackground(QWidget *w, const QColor &colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setFixedHeight(13);
    paintBackground(label, kCream);
    return label;
}

// Every grid in the window is made here: one row selected at a time, rows 18 pixels high, bold
// titles.
ui::TvexoGrid *grid(const QString &name)
{
    auto *g = new ui::TvexoGrid;
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // F2 edits; other keys search the current column as they are typed.
    g->setEditTriggers(QAbstractItemView::EditKeyPressed);
    g->verticalHeader()->setDefaultSectionSize(18);
    QFont hf = g->horizontalHeader()->font();
    hf.setBold(true);
    g->horizontalHeader()->setFont(hf);
    g->horizontalHeader()->setHighlightSections(false);
    g->horizontalHeader()->setSectionsClickable(true);
    // The mark stays hidden until bind shows the list's own ordering or orderByTitles answers a
    // click.
    g->horizontalHeader()->setSortIndicatorShown(false);
    QPalette p = g->palette();
    p.setColor(QPalette::Highlight, kCurrentRow);
    p.setColor(QPalette::HighlightedText, Qt::black);
    g->setPalette(p);
    return g;
}

// A click on a title orders the list by it, each further click the other way.
void orderByTitles(ui::TvexoGrid *g)
{
    // `again` holds only when the mark already sits on the clicked column. Only an ascending
    // column clicked again turns descending; everything else turns ascending. So clicks on column
    // 2, 2, 2 give ascending, descending, ascending, and a following click on column 3 gives
    // ascending.
    QObject::connect(g->horizontalHeader(), &QHeaderView::sectionClicked, g, [g](int section) {
        QHeaderView *h = g->horizontalHeader();
        const bool again = h->isSortIndicatorShown() && h->sortIndicatorSection() == section;
        const Qt::SortOrder order = again && h->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                            : Qt::AscendingOrder;
        h->setSortIndicatorShown(true);
        h->setSortIndicator(section, order);
        // The model does the ordering; a grid without a model just moves its mark.
        if (g->model())
            g->model()->sort(section, order);
    });
}

// The width a grid needs to show its columns whole without scrolling
// sideways: its frame, row numbers and scroll bar, the fixed columns as laid
// out and the stretching one as wide as its title and its longest value.
int wholeWidth(const ui::TvexoGrid &g, const QString &stretchColumn)
{
    // With no model the width is 0, which the constructor's qMax turns into 353.
    const QAbstractItemModel *m = g.model();
    if (!m)
        return 0;
    // The parts outside the columns: the frame on both sides, the row number column and the
    // vertical scroll bar.
    int width = 2 * g.frameWidth() + g.verticalHeader()->sizeHint().width() + g.verticalScrollBar()->sizeHint().width();
    QStyleOptionViewItem option;
    option.initFrom(&g);
    option.font = g.font();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (g.isColumnHidden(c))
            continue;
        // compare returns non-zero when the names differ, ignoring case. So each visible column
        // other than the stretching one counts at its present width.
        if (m->headerData(c, Qt::Horizontal, data::Dataset::ColumnNameRole).toString().compare(stretchColumn,
                                                                                             Qt::CaseInsensitive)) {
            width += g.columnWidth(c);
            continue;
        }
        const QHeaderView *h = g.horizontalHeader();
        // The title's text width, plus the header margin on both sides, plus one pixel.
        int need = h->fontMetrics().horizontalAdvance(m->headerData(c, Qt::Horizontal).toString())
                   + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 1;
        // Each row's delegate is asked for its width, so the cost grows with the number of rows in
        // the list.
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex index = m->index(r, c);
            need = qMax(need, g.itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        width += need;
    }
    return width;
}

// Puts a list into a grid. The list follows the grid's selection, and the grid lays out its
// columns again whenever the list is reset or its titles change.
void bind(ui::TvexoGrid *g, data::Dataset &list, const QString &stretchColumn)
{
    g->setModel(&list);
    list.bindSelectionModel(g->selectionModel());
    // The member grid shows the members or the duplicates: a list lays the
    // grid out only while the grid shows it.
    auto relayout = [g, &list, stretchColumn] {
        // bind connects both the members and the duplicates to the member grid, and these
        // connections stay after a switch. Without this check, the hidden list would lay out the
        // columns of the one on show.
        if (g->model() == &list)
            g->layOutColumns(stretchColumn, true);
    };
    QObject::connect(&list, &QAbstractItemModel::modelReset, g, relayout);
    QObject::connect(&list, &QAbstractItemModel::headerDataChanged, g, relayout);
    relayout();
    // The column of the list's own ordering item carries the mark from the start.
    QHeaderView *h = g->horizontalHeader();
    // An empty ordering item gives -1, and then no mark is shown.
    const int ordered = list.orderingItem().isEmpty() ? -1 : list.columnIndex(list.orderingItem());
    h->setSortIndicatorShown(ordered >= 0);
    if (ordered >= 0)
        h->setSortIndicator(ordered, list.orderingOrder());
}

} // namespace

// The build order matters. buildDetailPanel must run before buildMenus, which wires its buttons to
// actions. The grids must exist before their delegates and orderByTitles. The service must be
// opened before its lists are bound, so that the grids lay out the columns of open lists.
TfrmSystemAdmin::TfrmSystemAdmin(std::unique_ptr<SystemAdminService> service, SystemAdminHost &host, QWidget *parent)
    : QWidget(parent), m_service(std::move(service)), m_host(host)
{
    setObjectName(S("frmSystemAdmin"));
    setWindowTitle(S("System Administration"));
    setFont(QFont(S("Tahoma"), 8));
    paintBackground(this, kCream);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // This window is a QWidget and not a main window, so the menu bar is just the top widget of
    // the outer layout.
    menuBar = new QMenuBar;
    menuBar->setObjectName(S("MainMenu1"));
    outer->addWidget(menuBar);

    splitterMain = new QSplitter(Qt::Horizontal);
    splitterMain->setObjectName(S("Splitter1"));
    splitterMain->setHandleWidth(8);
    splitterMain->setChildrenCollapsible(false);
    outer->addWidget(splitterMain, 1);
    splitterMain->addWidget(buildMemberPanel());

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(buildDetailPanel());
    splitterRight = new QSplitter(Qt::Vertical);
    splitterRight->setObjectName(S("Splitter2"));
    splitterRight->setHandleWidth(8);
    splitterRight->setChildrenCollapsible(false);
    auto *letters = new QWidget;
    auto *lettersLayout = new QVBoxLayout(letters);
    lettersLayout->setContentsMargins(0, 0, 0, 0);
    lettersLayout->setSpacing(0);
    lettersLayout->addWidget(heading(S("Outstanding Letters")));
    vexoGrid2 = grid(S("vexoGrid2"));
    lettersLayout->addWidget(vexoGrid2, 1);
    splitterRight->addWidget(letters);
    auto *stats = new QWidget;
    paintBackground(stats, kCream);
    auto *statsLayout = new QVBoxLayout(stats);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    statsLayout->setSpacing(0);
    statsLayout->addWidget(heading(S("GAP Statistics")));
    vexoGrid1 = grid(S("vexoGrid1"));
    statsLayout->addWidget(vexoGrid1, 1);
    splitterRight->addWidget(stats);
    // Extra height goes to the letters; the statistics keep their size.
    splitterRight->setStretchFactor(0, 1);
    splitterRight->setStretchFactor(1, 0);
    rightLayout->addWidget(splitterRight, 1);
    splitterMain->addWidget(right);
    // Extra width goes to the right side. The member panel keeps its size until the line after the
    // lists are bound.
    splitterMain->setStretchFactor(0, 0);
    splitterMain->setStretchFactor(1, 1);
    // Each splitter has two children and so a single handle, handle(1), which takes the splitter
    // colour.
    for (QSplitter *s : {splitterMain, splitterRight}) {
        QPalette p = s->palette();
        p.setColor(QPalette::Window, kSplitter);
        s->setPalette(p);
        s->handle(1)->setAutoFillBackground(true);
        s->handle(1)->setPalette(p);
    }
    splitterMain->setSizes({353, 800}); // widened below to the member list's columns
    splitterRight->setSizes({400, 217});

    // Both member delegates are parented to the window and kept, because showMembers swaps them on
    // the one member grid.
    m_memberCells = new ui::CellStyleDelegate(&memberCellAt, this, kOrderingColumn);
    m_plainCells = new ui::CellStyleDelegate(&ui::plainCell, this, kOrderingColumn);
    vexoGrid2->setItemDelegate(new ui::CellStyleDelegate(&letterCellAt, this, kOrderingColumn));
    vexoGrid1->setItemDelegate(new ui::CellStyleDelegate(&statisticsCellAt, this, kOrderingColumn));
    for (ui::TvexoGrid *g : {vexoGridOfficers, vexoGrid2, vexoGrid1})
        orderByTitles(g);

    buildMenus();

    SystemAdminService &s = *m_service;
    // The service's Save runs the host's save, so the window's commit goes through the main
    // window's Save.
    s.setSave([this] { m_host.save(); });
    s.setUrlOpener([this](const QUrl &url) { return m_host.openUrl(url); });
    s.open();
    showMembers();
    bind(vexoGrid2, s.letters(), S("PLAYER"));
    bind(vexoGrid1, s.statistics(), S("LINKNAME"));
    // The member list shows its six columns and the deleted bar whole.
    splitterMain->setSizes({qMax(353, wholeWidth(*vexoGridOfficers, S("LASTNAME"))), 800});

    data::Dataset &members = s.members();
    // Moving rows, rereading or refiltering, writing values and closing the list each refill the
    // boxes. dataChanged caused by the window's own typing comes back while m_syncing is set, so
    // loadDetails ignores it.
    connect(&members, &data::Dataset::currentRowChanged, this, [this] { loadDetails(); });
    connect(&members, &QAbstractItemModel::modelReset, this, [this] { loadDetails(); });
    connect(&members, &QAbstractItemModel::dataChanged, this, [this] { loadDetails(); });
    connect(&members, &data::Dataset::closed, this, [this] { loadDetails(); });
    // The menu checks, captions and enabled states are read back from the service, which open has
    // just set up.
    syncChecks();
    loadDetails();
}

// m_service, a member, is destroyed before the QWidget base deletes the child grids. The grids
// therefore let go of their models here, while the lists still exist.
TfrmSystemAdmin::~TfrmSystemAdmin()
{
    for (ui::TvexoGrid *g : {vexoGridOfficers, vexoGrid2, vexoGrid1})
        g->setModel(nullptr);
}

QWidget *TfrmSystemAdmin::buildMemberPanel()
{
    auto *panel = new QWidget;
    // Keeps at least 200 pixels for the member list, whatever width the splitter is given.
    panel->setMinimumWidth(200);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(heading(S("Member List")));
    vexoGridOfficers = grid(S("vexoGridOfficers"));
    l->addWidget(vexoGridOfficers, 1);
    return panel;
}

QWidget *TfrmSystemAdmin::buildDetailPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(S("PanelMember"));
    panel->setFixedHeight(177);
    paintBackground(panel, kCream);
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    // Each box writes its column on textEdited, passes its keys through the window's event filter
    // for Esc, and is stored by column name in memberFields, which loadDetails walks.
    auto field = [this](const char *column, bool readOnly = false) {
        auto *e = new QLineEdit;
        e->setObjectName(S("edt") + S(column));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(110);
        // A long street or address reads from its start when the member is shown.
        ui::showStartWhenNotEditing(*e);
        const QString name = S(column);
        // textEdited fires only on the user's typing. So the setText calls in loadDetails never
        // write a value back.
        connect(e, &QLineEdit::textEdited, this, [this, name](const QString &t) { writeMember(name, t); });
        e->installEventFilter(this);
        memberFields.insert(name, e);
        return e;
    };
    auto label = [](const char *text) { return new QLabel(S(text)); };
    // A member's box beside its label, which names it as its refusals do.
    auto labelled = [&](const char *column, int row, int col, int span = 1, bool readOnly = false) {
        g->addWidget(new QLabel(memberBoxTitle(S(column)) + QLatin1Char(':')), row, col);
        g->addWidget(field(column, readOnly), row, col + 1, 1, span);
    };
    labelled("FIRSTNAME", 0, 0);
    labelled("LASTNAME", 0, 2);
    // The email box spans three grid columns and is read-only; its value comes only from the list.
    labelled("EMAIL", 1, 0, 3, true);
    labelled("MEMBERTYPE", 2, 0);
    labelled("AGE", 2, 2);
    labelled("STREET1", 3, 0, 3);
    labelled("SUBURB", 4, 0);
    labelled("CSTATE", 4, 2);
    labelled("POSTCODE", 5, 0);
    labelled("COUNTRY", 5, 2);
    labelled("HOME", 6, 0);
    labelled("MOBILE", 6, 2);

    chkHomeClub = new QCheckBox(S("Home Club"));
    chkHomeClub->setObjectName(S("chkHomeClub"));
    // clicked fires only on a user's click, not on setCheckState. A click writes Y or N, which
    // replaces an imported value shown as partly checked.
    connect(chkHomeClub, &QCheckBox::clicked, this,
            [this](bool on) { writeMember(S("HOMECLUB"), on ? S("Y") : S("N")); });
    chkHomeClub->installEventFilter(this);
    g->addWidget(chkHomeClub, 0, 4);
    g->addWidget(label("Notes:"), 1, 4);
    memoNotes = new ui::ColumnTextEdit;
    memoNotes->setObjectName(S("memoNotes"));
    memoNotes->installEventFilter(this);
    // textChanged also fires on setPlainText from loadDetails. That echo is stopped by the
    // m_syncing check in writeMember.
    connect(memoNotes, &QPlainTextEdit::textChanged, this,
            [this] { writeMember(S("NOTES"), memoNotes->toPlainText()); });
    g->addWidget(memoNotes, 2, 4, 4, 2);
    g->addWidget(label("Audit (last block):"), 6, 4);
    lblAudit = new QLabel;
    lblAudit->setObjectName(S("lblAudit"));
    g->addWidget(lblAudit, 6, 5);
    g->addWidget(label("Created/Updated"), 7, 4);
    lblCreated = new QLabel;
    lblCreated->setObjectName(S("lblCreated"));
    g->addWidget(lblCreated, 7, 5);

    auto *buttons = new QHBoxLayout;
    btnEmailMember = new QPushButton(S("Email Member"));
    btnEmailMember->setObjectName(S("btnEmailMember"));
    btnPlayingHistory = new QPushButton(S("Playing History"));
    btnPlayingHistory->setObjectName(S("btnPlayingHistory"));
    buttons->addWidget(btnEmailMember);
    buttons->addWidget(btnPlayingHistory);
    buttons->addStretch(1);
    g->addLayout(buttons, 7, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 2);
    return panel;
}

// Each run is wrapped in ui::guarded. An empty run leaves the item disabled, which is how Playing
// History appears without a history opener. The action is stored in m_actions under its object
// name, which syncChecks and buildMenus look up.
QAction *TfrmSystemAdmin::addCommand(QMenu *menu, const QString &name, const QString &caption,
                                     std::function<void()> run)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (run)
        connect(a, &QAction::triggered, this, [run] { ui::guarded(run); });
    else
        a->setEnabled(false);
    menu->addAction(a);
    m_actions.insert(name, a);
    return a;
}

void TfrmSystemAdmin::buildMenus()
{
    SystemAdminService *s = m_service.get();
    // Alt+M and Alt+S belong to the main window's tool bar ("I&mport
    // Competition", "&Save"), which stays above this window.
    memberMenu = menuBar->addMenu(S("Members"));
    memberMenu->setObjectName(S("PopupMenu1"));
    letterMenu = menuBar->addMenu(S("&Letters"));
    letterMenu->setObjectName(S("PopupMenu2"));
    statisticsMenu = menuBar->addMenu(S("Statistics"));
    statisticsMenu->setObjectName(S("PopupMenu3"));

    // Whether a history opener exists is checked once, when the menus are built. Without one, both
    // Playing History items are disabled.
    const auto history = [this, s](MemberSource source) -> std::function<void()> {
        if (!s->canOpenHistory())
            return {};
        return [s, source] { s->openHistory(source); };
    };
    addCommand(memberMenu, S("Insert1"), S("Open GoflLink Record"),
               [s] { s->openHandicapPage(MemberSource::Members); });
    addCommand(memberMenu, S("PlayingHistory2"), S("Playing History"), history(MemberSource::Members));
    addCommand(memberMenu, S("SendEmail1"), S("Send Email"), [s] { s->sendEmail(); });
    // Committing an open grid editor first puts its value into the row before the service reads or
    // writes that row.
    addCommand(memberMenu, S("InsertPlayer"), S("Insert Selected Player"), [this, s] {
        commitEditors();
        s->insertSelectedPlayer();
    });
    memberMenu->addSeparator();
    // Each filter command commits editors, toggles the service's filter and then refreshes the
    // check marks.
    const auto filter = [this, s](MemberFilter f) {
        return [this, s, f] {
            commitEditors();
            s->toggleMemberFilter(f);
            syncChecks();
        };
    };
    addCommand(memberMenu, S("Filteronlastimport1"), S("Filter on last import"), filter(MemberFilter::LastImport));
    addCommand(memberMenu, S("FilteronLetters1"), S("Filter on Letters"), filter(MemberFilter::Letters));
    addCommand(memberMenu, S("FilteronDeleted1"), S("Filter on Deleted"), filter(MemberFilter::Deleted));
    // The member grid switches list after the toggle. syncChecks then disables the member
    // operations while the duplicates are shown.
    addCommand(memberMenu, S("ShowDuplicates1"), S("Show Duplicates"), [this, s] {
        commitEditors();
        s->toggleDuplicates();
        showMembers();
        syncChecks();
    });
    memberMenu->addSeparator();
    addCommand(memberMenu, S("ToggleEmailBlock1"), S("Toggle Email Block"), [this, s] {
        commitEditors();
        s->toggleEmailBlock();
    });
    addCommand(memberMenu, S("Delete2"), S("Delete"), [this, s] {
        commitEditors();
        s->deleteMember();
    });
    memberMenu->addSeparator();
    addCommand(memberMenu, S("Save1"), S("Save"), [this] { save(); });
    addCommand(memberMenu, S("Close1"), S("Close"), [this] { closeWindow(); });
    // Checkable so that syncChecks can show which filters are on.
    for (const char *name : {"Filteronlastimport1", "FilteronLetters1", "FilteronDeleted1", "ShowDuplicates1"})
        m_actions.value(S(name))->setCheckable(true);

    // The broadcast item comes from the host; when the host offers none, the letters menu has no
    // such item.
    if (QAction *broadcast = m_host.broadcastAction())
        letterMenu->addAction(broadcast);
    // This caption only sets the first text; syncChecks replaces it with the one matching the
    // setting.
    addCommand(letterMenu, S("ShowUnProcessed1"), SystemAdminService::unprocessedItemCaption(true), [this, s] {
        commitEditors();
        s->toggleUnprocessedOnly();
        syncChecks();
    });
    addCommand(letterMenu, S("MarkAllasprocessed1"), S("Mark All as processed"), [this, s] {
        commitEditors();
        s->markAllProcessed();
    });
    addCommand(letterMenu, S("Delete1"), S("Delete"), [this] { deleteCurrentLetter(); });
    letterMenu->addSeparator();
    addCommand(letterMenu, S("Save2"), S("Save"), [this] { save(); });
    addCommand(letterMenu, S("Close2"), S("Close"), [this] { closeWindow(); });

    addCommand(statisticsMenu, S("MenuItem1"), S("Open GoflLink Record"),
               [s] { s->openHandicapPage(MemberSource::Statistics); });
    addCommand(statisticsMenu, S("PlayingHistory1"), S("Playing History"), history(MemberSource::Statistics));

    // Each grid pops up its own menu. A right-click on the window's background pops up the member
    // menu.
    vexoGridOfficers->setPopupMenu(memberMenu);
    vexoGrid2->setPopupMenu(letterMenu);
    vexoGrid1->setPopupMenu(statisticsMenu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { memberMenu->popup(mapToGlobal(pos)); });

    // The button triggers the menu action, so it runs guarded like the menu item. Its enabled
    // state is kept separately, here and in syncChecks.
    connect(btnEmailMember, &QPushButton::clicked, m_actions.value(S("SendEmail1")), &QAction::trigger);
    QAction *historyAction = m_actions.value(S("PlayingHistory2"));
    // The history button copies the action's enabled state once, at build time.
    btnPlayingHistory->setEnabled(historyAction->isEnabled());
    connect(btnPlayingHistory, &QPushButton::clicked, historyAction, &QAction::trigger);
}

// Reads the filter, duplicates and letter state back from the service after each toggle, so the
// menu marks show what the lists hold.
void TfrmSystemAdmin::syncChecks()
{
    SystemAdminService &s = *m_service;
    m_actions.value(S("FilteronLetters1"))->setChecked(s.memberFilter(MemberFilter::Letters));
    m_actions.value(S("FilteronDeleted1"))->setChecked(s.memberFilter(MemberFilter::Deleted));
    m_actions.value(S("Filteronlastimport1"))->setChecked(s.memberFilter(MemberFilter::LastImport));
    m_actions.value(S("ShowDuplicates1"))->setChecked(s.showingDuplicates());
    // The caption follows settings::AdminUnprocessedOnly, the setting the service sets on open and
    // toggles.
    m_actions.value(S("ShowUnProcessed1"))
        ->setText(SystemAdminService::unprocessedItemCaption(settings::AdminUnprocessedOnly));
    // Without a member row the member operations have nothing to act on.
    const bool members = !s.showingDuplicates();
    for (const char *name : {"Insert1", "SendEmail1", "InsertPlayer", "ToggleEmailBlock1", "Delete2"})
        m_actions.value(S(name))->setEnabled(members);
    // Without a history opener the item stays disabled, even while members are shown.
    if (s.canOpenHistory())
        m_actions.value(S("PlayingHistory2"))->setEnabled(members);
    btnEmailMember->setEnabled(members);
}

// The same grid shows either list. The duplicates use plain cells and stretch ULASTNAME, while the
// members use member cells and stretch LASTNAME.
void TfrmSystemAdmin::showMembers()
{
    SystemAdminService &s = *m_service;
    if (s.showingDuplicates()) {
        vexoGridOfficers->setItemDelegate(m_plainCells);
        bind(vexoGridOfficers, s.duplicates(), S("ULASTNAME"));
    } else {
        vexoGridOfficers->setItemDelegate(m_memberCells);
        bind(vexoGridOfficers, s.members(), S("LASTNAME"));
    }
}

void TfrmSystemAdmin::loadDetails()
{
    // While a box writes its text, the row's change signals come back here:
    // refilling the box then (with the value as read, when the first key
    // starts the edit) would move its caret away from where the user types.
    if (m_syncing)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    data::Dataset &m = m_service->members();
    // With the duplicates shown, the list closed or no current row, every box is emptied and
    // disabled, and the labels show only their separators.
    const bool have = !m_service->showingDuplicates() && m.isOpen() && m.currentRow() >= 0;
    const auto v = [&](const char *column) { return have ? m.value(S(column)) : QVariant(); };
    // A box takes what its column holds, so Save has nothing to refuse.
    const auto limitsOf = [&](const QString &column, const QString &title) {
        ui::ColumnTextLimits limits = ui::columnTextLimits(&m, m.columnIndex(column));
        limits.field = title;
        return limits;
    };
    for (auto it = memberFields.cbegin(); it != memberFields.cend(); ++it) {
        // The limits are set again on each fill, from the list's current columns, with the title
        // the refusals will name.
        ui::holdToColumn(*it.value(), limitsOf(it.key(), memberBoxTitle(it.key())));
        const QString t = have ? m.value(it.key()).toString() : QString();
        // Setting the text only when it differs leaves the caret and undo of an unchanged box
        // alone.
        if (it.value()->text() != t)
            it.value()->setText(t);
        it.value()->setEnabled(have);
    }
    // trimmed, so " Y" counts as Y and a blank value as unchecked.
    const QString home = v("HOMECLUB").toString().trimmed();
    // A value other than Y or N, as imported, stays until the box is clicked.
    chkHomeClub->setCheckState(home == QLatin1String("Y")                     ? Qt::Checked
                               : home.isEmpty() || home == QLatin1String("N") ? Qt::Unchecked
                                                                              : Qt::PartiallyChecked);
    chkHomeClub->setEnabled(have);
    memoNotes->setColumn(limitsOf(S("NOTES"), S("Notes")));
    const QString notes = v("NOTES").toString();
    if (memoNotes->toPlainText() != notes)
        memoNotes->setPlainText(notes);
    memoNotes->setEnabled(have);
    // The audit label reads USERBLOCK and the formatted LASTBLOCK, separated by two spaces.
    lblAudit->setText(v("USERBLOCK").toString() + S("  ") + data::formatDisplayValue(v("LASTBLOCK")));
    lblCreated->setText(data::formatDisplayValue(v("RCDCREATE")) + S("  ")
                        + data::formatDisplayValue(v("RCDUPDATE")));
}

// Nothing is written while loadDetails fills the boxes, while the duplicates show, or without an
// open list and a current row. Setting m_syncing makes the dataChanged that follows return from
// loadDetails, so the box being typed in is not refilled. A refusal from setValue is shown through
// ui::guarded.
void TfrmSystemAdmin::writeMember(const QString &column, const QVariant &value)
{
    data::Dataset &m = m_service->members();
    if (m_syncing || m_service->showingDuplicates() || !m.isOpen() || m.currentRow() < 0)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    ui::guarded([&] { m.setValue(column, value); });
}

// Writes any cell editor still open in the three grids into its list.
void TfrmSystemAdmin::commitEditors()
{
    for (ui::TvexoGrid *g : {vexoGridOfficers, vexoGrid2, vexoGrid1})
        g->commitOpenEditor();
}

// Gives false when nothing was dropped and also when the service throws, since ui::guarded catches
// the error.
bool TfrmSystemAdmin::cancelGoneMemberEdit()
{
    bool dropped = false;
    ui::guarded([&] { dropped = m_service->dropGoneMemberEdit(); });
    return dropped;
}

// The filter is installed on the member boxes, the Home Club box and the notes. Esc is swallowed
// only when typing was dropped; otherwise it goes on as usual.
bool TfrmSystemAdmin::eventFilter(QObject *watched, QEvent *event)
{
    // Esc in a member box: the way out of typing on a member deleted
    // elsewhere, which no Save and no move to another member can take.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && cancelGoneMemberEdit())
        return true;
    return QWidget::eventFilter(watched, event);
}

void TfrmSystemAdmin::deleteCurrentLetter()
{
    commitEditors();
    m_service->deleteLetter();
}

void TfrmSystemAdmin::save()
{
    commitEditors();
    m_service->save();
}

void TfrmSystemAdmin::broadcast()
{
    commitEditors();
    m_host.broadcast();
    // The marks were written in other transactions: the letter list shows
    // what is still waiting only once this window's transaction is renewed.
    m_service->save();
}

// m_closed makes a second Close, from either menu, do nothing. If the service's close throws, the
// flag stays unset and the window stays shown. deleteLater postpones deletion until control
// returns to the event loop, so the window is not deleted inside its own action's trigger.
void TfrmSystemAdmin::closeWindow()
{
    if (m_closed)
        return;
    commitEditors();
    m_service->close();
    m_closed = true;
    hide();
    deleteLater();
    m_host.showMainPanel();
}

} // namespace tivra::followup
