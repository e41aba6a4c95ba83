/*
 * Builds the import register's widgets in the constructor: a horizontal splitter with the
 * competition grid on the left and, on the right, the tabbed "Playing Group" panel above the group
 * grid. Every widget the main window binds is a public pointer member, and the details buttons are
 * also kept by command name. The panel holds only layout state. The tee-start count sets two fixed
 * heights, and an event-panel width that is asked for is held back until a resize gives the
 * splitter its real size.
 */
#include "app/main/RegisterPanel.h"

#include "app/main/MainCommands.h"
#include "app/main/MainDataStore.h"
#include "ui/ColumnEditors.h"
#include "ui/TvexoGrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tivra::app {

namespace {
// Used to fill the competition panel and Panel7 only; Panel8 keeps the default background.
const QColor kPanelColour(255, 255, 236);
const QColor kCurrentRowColour(242, 255, 242);
const QColor kOrderingColour(225, 255, 225);

// A plain QWidget child paints its palette's Window colour only when auto-fill is on, so both
// steps are needed.
void paintBackground(QWidget *w, const QColor &colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// With the default of -1, the label keeps its inherited point size; only a positive value
// overrides it.
QLabel *heading(const QString &text, int pointSize = -1)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    label->setFont(f);
    return label;
}

// Every grid selects one whole row at a time. Read-only grids lose all edit triggers, while the
// others keep the view's default triggers.
ui::TvexoGrid *grid(const QString &name, bool readOnly)
{
    auto *g = new ui::TvexoGrid;
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setAlternatingRowColors(false);
    g->verticalHeader()->setDefaultSectionSize(18);
    // Bold titles and row numbers.
    QFont hf = g->horizontalHeader()->font();
    hf.setBold(true);
    g->horizontalHeader()->setFont(hf);
    g->verticalHeader()->setFont(hf);
    // Stops the header from highlighting the title of the current cell's column.
    g->horizontalHeader()->setHighlightSections(false);
    g->setCurrentRowColour(kCurrentRowColour);
    g->setOrderingColour(kOrderingColour);
    // Typing searches the current column; F2 or a double click edits.
    if (readOnly)
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}
} // namespace

RegisterPanel::RegisterPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelEquipReg"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // With collapsing off, dragging the handle cannot shrink either side to zero width.
    splitter1 = new QSplitter(Qt::Horizontal);
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    splitter1->setHandleWidth(8);
    splitter1->setChildrenCollapsible(false);
    outer->addWidget(splitter1);

    // Left: the competitions.
    pnlEquipment = new QWidget;
    pnlEquipment->setObjectName(QStringLiteral("PnlEquipment"));
    paintBackground(pnlEquipment, kPanelColour);
    auto *left = new QVBoxLayout(pnlEquipment);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(heading(QStringLiteral("Import Register"), 10));
    // The competition grid is created editable, unlike the two grids on the "Details" page.
    vexoGrid10 = grid(QStringLiteral("vexoGrid10"), false);
    left->addWidget(vexoGrid10, 1);
    splitter1->addWidget(pnlEquipment);

    // Right: playing group above, groups below.
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    splitter1->addWidget(right);
    // Stretch factors 0 and 1 send any extra width from a window resize to the right side, so the
    // competition list keeps its width.
    splitter1->setStretchFactor(0, 0);
    splitter1->setStretchFactor(1, 1);

    panel7 = new QWidget;
    panel7->setObjectName(QStringLiteral("Panel7"));
    paintBackground(panel7, kPanelColour);
    auto *p7 = new QVBoxLayout(panel7);
    p7->setContentsMargins(4, 4, 4, 4);
    p7->addWidget(heading(QStringLiteral("Playing Group")));
    pageControl1 = new QTabWidget;
    pageControl1->setObjectName(QStringLiteral("PageControl1"));
    pageControl1->setMaximumHeight(320);
    p7->addWidget(pageControl1, 1);
    rightLayout->addWidget(panel7);

    // "Details"
    tabDetails = new QWidget;
    tabDetails->setObjectName(QStringLiteral("TabSheet1"));
    auto *details = new QGridLayout(tabDetails);
    details->setContentsMargins(4, 4, 4, 4);
    vexoGrid1 = grid(QStringLiteral("vexoGrid1"), true);
    vexoGrid1->setFixedSize(540, 96);
    details->addWidget(vexoGrid1, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    // One disabled button for each "Details" command, captioned from the command table.
    // findCommand is dereferenced at once, so every name in detailsButtonCommands() must exist in
    // commandDefs(), which all six do.
    for (const QString &name : detailsButtonCommands()) {
        auto *b = new QPushButton(findCommand(name)->caption);
        b->setObjectName(name);
        b->setFixedSize(121, 25);
        b->setEnabled(false);
        buttons->addWidget(b);
        detailButtons.insert(name, b);
    }
    auto *fieldSize = new QHBoxLayout;
    fieldSize->addWidget(new QLabel(QStringLiteral("Field Size:")));
    lblFieldSize = new QLabel;
    lblFieldSize->setObjectName(QStringLiteral("lblFieldSize"));
    lblFieldSize->setMinimumWidth(40);
    fieldSize->addWidget(lblFieldSize);
    fieldSize->addStretch();
    buttons->addLayout(fieldSize);
    buttons->addStretch();
    // The button column spans grid rows 0 and 1 beside the two grids.
    details->addLayout(buttons, 0, 1, 2, 1, Qt::AlignTop);
    vexoGrid3 = grid(QStringLiteral("vexoGrid3"), true);
    vexoGrid3->setFixedWidth(540);
    details->addWidget(vexoGrid3, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // Column 2 is empty and takes the spare width, so the fixed-width grids stay at the left; row
    // 1 takes the spare height.
    details->setColumnStretch(2, 1);
    details->setRowStretch(1, 1);
    pageControl1->addTab(tabDetails, QStringLiteral("Details"));

    // "Event Expansions": the chart's place, its Save button and text.
    tabExpansions = new QWidget;
    tabExpansions->setObjectName(QStringLiteral("TabSheet2"));
    auto *exp = new QHBoxLayout(tabExpansions);
    dbChart1 = new QWidget;
    dbChart1->setObjectName(QStringLiteral("DBChart1"));
    exp->addWidget(dbChart1, 1);
    auto *side = new QVBoxLayout;
    btnSaveChart = new QPushButton(QStringLiteral("Save"));
    btnSaveChart->setObjectName(QStringLiteral("btnSaveChart"));
    btnSaveChart->setEnabled(false);
    side->addWidget(btnSaveChart);
    auto *saveText = new QLabel(QStringLiteral("Save graph for monthly expansion report. Save once for each week day."));
    saveText->setWordWrap(true);
    saveText->setFixedWidth(75);
    side->addWidget(saveText);
    side->addStretch();
    exp->addLayout(side);
    pageControl1->addTab(tabExpansions, QStringLiteral("Event Expansions"));

    // "Notes"
    tabNotes = new QWidget;
    tabNotes->setObjectName(QStringLiteral("TabSheet3"));
    auto *notes = new QVBoxLayout(tabNotes);
    ibMemo2 = new ui::ColumnTextEdit;
    ibMemo2->setObjectName(QStringLiteral("IB_Memo2"));
    notes->addWidget(ibMemo2);
    pageControl1->addTab(tabNotes, QStringLiteral("Notes"));

    // "Settings"
    tabSettings = new QWidget;
    tabSettings->setObjectName(QStringLiteral("TabSheet4"));
    auto *form = new QFormLayout(tabSettings);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    dtpStrokeLimit = new QTimeEdit;
    dtpStrokeLimit->setObjectName(QStringLiteral("dtpStrokeLimit"));
    dtpStrokeLimit->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpParLimit = new QTimeEdit;
    dtpParLimit->setObjectName(QStringLiteral("dtpParLimit"));
    dtpParLimit->setDisplayFormat(QStringLiteral("HH:mm"));
    spnTeeGap = new QSpinBox;
    spnTeeGap->setObjectName(QStringLiteral("spnTeeGap"));
    // The range allows 0 to 999 minutes.
    spnTeeGap->setRange(0, 999);
    chkStroke = new QCheckBox(QStringLiteral("Stroke Event"));
    chkStroke->setObjectName(QStringLiteral("chkStroke"));
    form->addRow(QStringLiteral("Stroke Limit"), dtpStrokeLimit);
    form->addRow(QStringLiteral("Stableford/Par Limit"), dtpParLimit);
    form->addRow(QStringLiteral("Tee Gap (minutes)"), spnTeeGap);
    // The empty label leaves the check box aligned under the fields above it.
    form->addRow(QString(), chkStroke);
    pageControl1->addTab(tabSettings, QStringLiteral("Settings"));
    pageControl1->setCurrentIndex(0);

    // Groups in order of play.
    panel8 = new QWidget;
    panel8->setObjectName(QStringLiteral("Panel8"));
    auto *p8 = new QVBoxLayout(panel8);
    p8->setContentsMargins(4, 4, 4, 4);
    p8->addWidget(heading(QStringLiteral("Import Summary - Order of play")));
    vexoGrid2 = grid(QStringLiteral("vexoGrid2"), false);
    p8->addWidget(vexoGrid2, 1);
    ibMemo1 = new ui::ColumnTextEdit;
    ibMemo1->setObjectName(QStringLiteral("IB_Memo1"));
    ibMemo1->setFixedHeight(40);
    p8->addWidget(ibMemo1);
    rightLayout->addWidget(panel8, 1);

    // pos is the handle's new position, which here equals the left pane's width because the layout
    // has no margins.
    connect(splitter1, &QSplitter::splitterMoved, this, [this](int pos, int) { emit eventPanelWidthChanged(pos); });
    // With zero tee starts, the heights start at their minimum: 24 for the expansion grid and 176
    // for Panel7.
    setTeeStarts(0);
}

void RegisterPanel::setTeeStarts(int teeStarts)
{
    // Each tee start adds 36 pixels to both heights. For example, 3 tee starts give an expansion
    // grid of 3·36+24 = 132 and a Panel7 of 3·36+176 = 284.
    vexoGrid3->setFixedHeight(teeStarts * 36 + 24);
    panel7->setFixedHeight(teeStarts * 36 + 176);
}

// The splitter shares out its first size in proportion, so the width is set
// again once the panel is laid out at its real size.
void RegisterPanel::setEventPanelWidth(int width)
{
    // Kept until a visible resize, so the width is applied again once the layout is real.
    m_pendingWidth = width;
    applyPanelWidth();
}

void RegisterPanel::applyPanelWidth()
{
    // The total is at least width+400, so before layout, while the splitter is still small, the
    // right side still gets space. For example, width 250 in a 1000-pixel splitter with the
    // 8-pixel handle gives sizes 250 and 742.
    const int total = qMax(splitter1->width(), m_pendingWidth + 400);
    splitter1->setSizes({m_pendingWidth, total - m_pendingWidth - splitter1->handleWidth()});
}

void RegisterPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With nothing pending, later resizes and user drags are left to the splitter.
    if (m_pendingWidth < 0)
        return;
    // Activating the layout first gives the splitter its size for the new panel size before the
    // sizes are set.
    layout()->activate();
    applyPanelWidth();
    // A resize while hidden keeps the width pending, so it is applied again at the first visible
    // resize; after that, -1 stops it from being reapplied.
    if (isVisible())
        m_pendingWidth = -1;
}

int RegisterPanel::eventPanelWidth() const
{
    // QList::value gives 0 if the splitter has no sizes.
    return splitter1->sizes().value(0);
}

void RegisterPanel::applyColumnLayout(ui::TvexoGrid *grid, const QString &stretchColumn)
{
    // Forwards to the grid's own column layout with false as its second argument.
    grid->layOutColumns(stretchColumn, false);
}

} // namespace tivra::app
