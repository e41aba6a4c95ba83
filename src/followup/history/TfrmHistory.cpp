/*
 * Builds the stay-on-top "Player History" window around a PlayerHistoryService. Four bold
 * read-only boxes show the current round's player; the rounds grid fills the middle and the
 * playing group sits below it. Every button and menu action runs through ui::guarded. A change of
 * the rounds' row refreshes the boxes and the tee block chart. The window registers itself as tee
 * block source 2 for its lifetime and closes the service once when it closes.
 */
#include "followup/history/TfrmHistory.h"

#include "followup/history/HistoryCells.h"
#include "reports/ReportLaunchers.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "ui/AppException.h"
#include "ui/CellStyle.h"
#include "ui/HelpHook.h"
#include "ui/LineBoxStart.h"
#include "ui/TvexoGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tivra::followup {

namespace {

const QString S(const char *text) { return QString::fromLatin1(text); }

QLineEdit *boldBox(QWidget *parent)
{
    // Read-only so the boxes only display the round's values.
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    // A long name or address reads from its start.
    ui::showStartWhenNotEditing(*e);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    return e;
}

} // namespace

TfrmHistory::TfrmHistory(std::unique_ptr<PlayerHistoryService> service, HistoryHost host, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_service(std::move(service)), m_host(std::move(host))
{
    setObjectName(S("frmHistory"));
    // Closing deletes the window, so the destructor runs and unregisters source 2.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(S("Player History"));
    setFont(QFont(S("Tahoma"), 8));
    resize(695, 529);
    // The global points to the newest window; the destructor clears it only while it still points
    // here.
    frmHistory = this;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QWidget(this);
    // The top, bottom and button bands have fixed heights, so only the rounds grid, added with
    // stretch 1, grows.
    top->setFixedHeight(46);
    auto *topRow = new QHBoxLayout(top);
    edFirstName = boldBox(top);
    edLastName = boldBox(top);
    edGolfLink = boldBox(top);
    edEmail = boldBox(top);
    for (QLineEdit *e : {edFirstName, edLastName, edGolfLink, edEmail})
        topRow->addWidget(e);
    layout->addWidget(top);

    PlayerHistoryService &s = *m_service;
    // Only the lists' own columns, at their widths, one line a row; the
    // current row tinted and the current cell alone drawn selected.
    const auto grid = [this](data::Dataset &list, ui::CellStyleDelegate::Rule rule, const QString &stretch) {
        auto *g = new ui::TvexoGrid(this);
        g->setModel(&list);
        // Ties the dataset's current row to the grid's selection, so clicking a row moves the
        // list's cursor.
        list.bindSelectionModel(g->selectionModel());
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setCurrentRowColour(QColor(242, 255, 242));
        g->setItemDelegate(new ui::CellStyleDelegate(rule, g));
        g->horizontalHeader()->setHighlightSections(false);
        const auto layOut = [g, stretch] { g->layOutColumns(stretch, true); };
        // Columns are laid out again after a reset or title change, since both can replace the
        // columns and their widths.
        connect(&list, &QAbstractItemModel::modelReset, g, layOut);
        connect(&list, &QAbstractItemModel::headerDataChanged, g, layOut);
        layOut();
        return g;
    };
    // Only the rounds grid stretches a column (DESCRIPTION); the group grid passes an empty name.
    vexoGrid1 = grid(s.rounds(), &roundCellAt, S("DESCRIPTION"));
    vexoGrid1->setObjectName(S("vexoGrid1"));
    layout->addWidget(vexoGrid1, 1);

    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(129);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    auto *caption = new QLabel(S("Playing Group"), bottom);
    QFont cf(S("Tahoma"), 10);
    cf.setBold(true);
    caption->setFont(cf);
    caption->setAutoFillBackground(true);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 236));
    caption->setPalette(pal);
    bottomLayout->addWidget(caption);
    vexoGrid2 = grid(s.group(), &groupCellAt, QString());
    vexoGrid2->setObjectName(S("vexoGrid2"));
    bottomLayout->addWidget(vexoGrid2, 1);
    layout->addWidget(bottom);

    auto *buttons = new QWidget(this);
    buttons->setFixedHeight(34);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->addStretch(1);
    BitBtn2 = new QPushButton(S("Partners"), buttons);
    BitBtn1 = new QPushButton(S("Print"), buttons);
    BitBtn3 = new QPushButton(S("Save"), buttons);
    CancelBtn = new QPushButton(S("Close"), buttons);
    HelpBtn = new QPushButton(S("&Help"), buttons);
    ui::connectHelpButton(*HelpBtn, 1000005082);
    for (QPushButton *b : {BitBtn2, BitBtn1, BitBtn3, CancelBtn, HelpBtn})
        buttonRow->addWidget(b);
    layout->addWidget(buttons);

    const auto click = [this](QPushButton *b, std::function<void()> fn) {
        // Each handler runs inside ui::guarded, so an error from the service goes there instead of
        // escaping the Qt slot.
        connect(b, &QPushButton::clicked, this, [fn] { ui::guarded(fn); });
    };
    click(BitBtn1, [this] { BitBtn1Click(); });
    click(BitBtn2, [this] { BitBtn2Click(); });
    click(BitBtn3, [this] { BitBtn3Click(); });
    // Close goes straight to QWidget::close, which reaches closeEvent below.
    connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);

    const auto item = [this](QMenu *menu, const char *name, const char *caption, std::function<void()> fn) {
        QAction *a = menu->addAction(S(caption));
        a->setObjectName(S(name));
        connect(a, &QAction::triggered, this, [fn] { ui::guarded(fn); });
        return a;
    };
    // Rounds grid menu.
    PopupActionBar2 = new QMenu(this);
    // The two menus differ only in Email Player: here it is the round row's address, in the group
    // menu the group row's.
    item(PopupActionBar2, "MenuItem1", "Email Player", [this] { m_service->emailPlayer(); });
    item(PopupActionBar2, "MenuItem2", "Email Group", [this] { m_service->emailGroup(); });
    PopupActionBar2->addSeparator();
    item(PopupActionBar2, "MenuItem4", "Toggle Email Block", [this] { BlockEmail1Click(); });
    item(PopupActionBar2, "MenuItem5", "Graph Tee Block", [this] { TeeGraph1Click(); });
    vexoGrid1->setPopupMenu(PopupActionBar2);
    // Group grid menu.
    PopupActionBar1 = new QMenu(this);
    item(PopupActionBar1, "IgnorethisPlayer1", "Email Player", [this] { m_service->emailGroupPlayer(); });
    item(PopupActionBar1, "EmailGroup1", "Email Group", [this] { m_service->emailGroup(); });
    PopupActionBar1->addSeparator();
    item(PopupActionBar1, "BlockEmail1", "Toggle Email Block", [this] { BlockEmail1Click(); });
    item(PopupActionBar1, "TeeGraph1", "Graph Tee Block", [this] { TeeGraph1Click(); });
    vexoGrid2->setPopupMenu(PopupActionBar1);

    // The chart window of this history reads the selected round.
    reports::setTeeBlockRoundSource(2, [this] { return m_service->currentRound(); });
    // After updating the boxes, the host's refresh takes precedence; without it, an open history
    // chart refreshes itself.
    connect(&s.rounds(), &data::Dataset::currentRowChanged, this, [this](int, int) {
        ui::guarded([this] {
            showRound();
            if (m_host.refreshTeeBlock)
                m_host.refreshTeeBlock();
            else if (reports::frmGrphRoundTimeGapsHistory)
                reports::frmGrphRoundTimeGapsHistory->Refresh1Click();
        });
    });
    // These signals keep the boxes in step when the list opens, closes, rereads or resets, so a
    // closed list leaves them empty.
    connect(&s.rounds(), &data::Dataset::opened, this, [this] { showRound(); });
    connect(&s.rounds(), &data::Dataset::closed, this, [this] { showRound(); });
    connect(&s.rounds(), &data::Dataset::refreshed, this, [this] { showRound(); });
    connect(&s.rounds(), &QAbstractItemModel::modelReset, this, [this] { showRound(); });

    // Print and Partners get callbacks only when the host supplies a report transaction.
    if (m_host.report) {
        data::Transaction *report = m_host.report;
        s.setPrints(
            [report, this](const QString &g, const QString &f, const QString &l) {
                // Each print builds a fresh launcher on the report transaction, parented to this
                // window.
                reports::ReportLaunchers(*report, this).PlayHistory(g, f, l);
            },
            [report, this](const QString &g, const QString &f, const QString &l) {
                reports::ReportLaunchers(*report, this).Partners(g, f, l);
            });
    }
}

TfrmHistory::~TfrmHistory()
{
    reports::setTeeBlockRoundSource(2, {});
    // The chart is owned by this window and goes with it.
    if (frmHistory == this)
        frmHistory = nullptr;
    // The service, and its datasets with it, is destroyed after this body but before QWidget
    // deletes the child grids, so the grids drop the models first.
    vexoGrid1->setModel(nullptr);
    vexoGrid2->setModel(nullptr);
}

void TfrmHistory::OpenData()
{
    // After opening, the columns are laid out and the boxes refilled from the now-current round.
    m_service->openData();
    vexoGrid1->layOutColumns(S("DESCRIPTION"), true);
    vexoGrid2->layOutColumns(QString(), true);
    showRound();
}

void TfrmHistory::showRound()
{
    const data::Dataset &r = m_service->rounds();
    // Without a round, all four boxes are emptied.
    const bool has = m_service->hasRound();
    edFirstName->setText(has ? r.value(S("FIRSTNAME")).toString() : QString());
    edLastName->setText(has ? r.value(S("LASTNAME")).toString() : QString());
    edGolfLink->setText(has ? r.value(S("GOLFLINK")).toString() : QString());
    edEmail->setText(has ? r.value(S("EMAIL")).toString() : QString());
}

void TfrmHistory::BitBtn1Click() { m_service->printHistory(); }
void TfrmHistory::BitBtn2Click() { m_service->printPartners(); }
void TfrmHistory::BitBtn3Click() { m_service->save(); }
void TfrmHistory::BlockEmail1Click() { m_service->toggleEmailBlock(); }

void TfrmHistory::TeeGraph1Click()
{
    const std::optional<reports::TeeBlockRound> round = m_service->currentRound();
    // Does nothing without a selected round or without the host's equipment transaction.
    if (!round || !m_host.equipment)
        return;
    if (!reports::frmGrphRoundTimeGapsHistory) {
        // The first chart is parented to this window, so it is deleted with it.
        auto *chart = new reports::TfrmGrphRoundTimeGaps(*m_host.equipment, 2, this);
        reports::frmGrphRoundTimeGapsHistory = chart;
        chart->LoadTeeBlock(*round, round->subtitle());
        chart->show();
        return;
    }
    reports::TfrmGrphRoundTimeGaps *chart = reports::frmGrphRoundTimeGapsHistory;
    // Points the existing chart back at source 2 before reloading the round's groups.
    chart->nSource = 2;
    chart->ReloadGroups(*round, round->subtitle());
    chart->show();
    chart->raise();
}

void TfrmHistory::keyPressEvent(QKeyEvent *event)
{
    // "Close" is the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelBtn->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmHistory::closeEvent(QCloseEvent *event)
{
    // m_closed makes the service close at most once, even if close is requested again. A failure
    // is reported by guarded and the close still goes ahead.
    if (!m_closed) {
        m_closed = true;
        ui::guarded([this] { m_service->close(); });
    }
    QWidget::closeEvent(event);
}

} // namespace tivra::followup
