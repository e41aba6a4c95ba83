#include "ui/TvexoGrid.h"

#include "data/model/Dataset.h"
#include "ui/ColumnEditors.h"
#include "ui/TextRefusal.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

namespace tivra::ui {

// The grid reads the orderings of its datasets by these roles.
static_assert(int(TvexoGrid::OrderingRole) == int(data::Dataset::OrderingRole)
              && int(TvexoGrid::OrderableRole) == int(data::Dataset::OrderableRole)
              && int(TvexoGrid::MaxLengthRole) == int(data::Dataset::ColumnMaxLengthRole)
              && int(TvexoGrid::HoldsTextRole) == int(data::Dataset::ColumnHoldsTextRole));

TvexoGrid::TvexoGrid(QWidget *parent) : QTableView(parent)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Typing searches; editing starts with F2 or a double click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new TvexoGridDelegate(this));
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TvexoGrid::titleClicked);
    // Rows keep their height, one line of text; the row header's width
    // follows its numbers.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    setWordWrap(false);
    // Tab leaves the grid for the next control; the arrows move between cells.
    setTabKeyNavigation(false);
    // Sections made anew (another model, other columns) start at the
    // header's default size: the next layout sets them all again.
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { m_laidOutColumns.clear(); });
}

void TvexoGrid::setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

void TvexoGrid::setModel(QAbstractItemModel *model)
{
    for (QMetaObject::Connection &c : m_modelConnections)
        disconnect(c);
    m_laidOutColumns.clear();
    QTableView::setModel(model);
    if (model) {
        auto show = [this] { showOrdering(); };
        m_modelConnections[0] = connect(model, &QAbstractItemModel::modelReset, this, show);
        m_modelConnections[1] = connect(model, &QAbstractItemModel::headerDataChanged, this, show);
        m_modelConnections[2] = connect(model, &QAbstractItemModel::layoutChanged, this, show);
    }
    showOrdering();
}

void TvexoGrid::fetchAllRows()
{
    if (QAbstractItemModel *m = model())
        while (m->canFetchMore({}))
            m->fetchMore({});
}

void TvexoGrid::keyboardSearch(const QString &search)
{
    fetchAllRows();
    QTableView::keyboardSearch(search);
}

QModelIndex TvexoGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Plain End stays in the row; with Ctrl it goes to the last row.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        fetchAllRows();
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TvexoGrid::setCurrentRowColour(const QColor &colour)
{
    m_currentRowColour = colour;
    viewport()->update();
}

void TvexoGrid::setOrderingColour(const QColor &colour)
{
    m_orderingColour = colour;
    viewport()->update();
}

namespace {

bool isColumn(const QAbstractItemModel &m, int column, const QString &name)
{
    return !name.isEmpty()
           && m.headerData(column, Qt::Horizontal, Qt::UserRole + 1).toString().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QString TvexoGrid::columnsAsAsked(const QString &stretchColumn, bool fitUnsized) const
{
    const QAbstractItemModel *m = model();
    QStringList asked{stretchColumn.toUpper(), fitUnsized ? QStringLiteral("fit") : QStringLiteral("keep")};
    for (int c = 0; c < m->columnCount(); ++c)
        asked << QStringList{m->headerData(c, Qt::Horizontal, Qt::UserRole + 1).toString(),
                             m->headerData(c, Qt::Horizontal, Qt::UserRole + 2).toString(),
                             m->headerData(c, Qt::Horizontal, Qt::UserRole + 3).toString(),
                             m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()}
                     .join(QLatin1Char('\t'));
    return asked.join(QLatin1Char('\n'));
}

void TvexoGrid::layOutColumns(const QString &stretchColumn, bool fitUnsized)
{
    const QAbstractItemModel *m = model();
    if (!m)
        return;
    QHeaderView *h = horizontalHeader();
    // The rows read anew leave the columns as they are: a long value does
    // not push its neighbours out of view, and a width the user dragged stays.
    const QString asked = columnsAsAsked(stretchColumn, fitUnsized);
    if (asked != m_laidOutColumns) {
        m_laidOutColumns = asked;
        m_fittedRows = false;
        m_titledOrdering = orderingColumn();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QVariant visible = m->headerData(c, Qt::Horizontal, Qt::UserRole + 3);
            setColumnHidden(c, visible.isValid() && !visible.toBool());
            if (isColumn(*m, c, stretchColumn)) {
                h->setSectionResizeMode(c, QHeaderView::Stretch);
                continue;
            }
            h->setSectionResizeMode(c, QHeaderView::Interactive);
            const int width = m->headerData(c, Qt::Horizontal, Qt::UserRole + 2).toInt();
            // A column never cuts its title.
            if (width > 0 || fitUnsized)
                setColumnWidth(c, qMax(width, titleWidth(c)));
        }
    }
    // A column the list gives no width fits the first values it shows.
    if (fitUnsized && !m_fittedRows && m->rowCount() > 0) {
        m_fittedRows = true;
        fitUnsizedColumns(stretchColumn);
    }
    // Ordered by another column now: its title shows whole beside the arrow.
    const int ordering = orderingColumn();
    if (ordering != m_titledOrdering) {
        m_titledOrdering = ordering;
        if (ordering >= 0 && h->sectionResizeMode(ordering) != QHeaderView::Stretch)
            setColumnWidth(ordering, qMax(columnWidth(ordering), titleWidth(ordering)));
    }
}

void TvexoGrid::fitUnsizedColumns(const QString &stretchColumn)
{
    const QAbstractItemModel *m = model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (isColumnHidden(c) || isColumn(*m, c, stretchColumn)
            || m->headerData(c, Qt::Horizontal, Qt::UserRole + 2).toInt() > 0)
            continue;
        setColumnWidth(c, qMax(titleWidth(c), sizeHintForColumn(c)));
    }
}

QString TvexoGrid::cutText(const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The delegate measures the cell as it draws it, bold where a rule says so.
    const QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
    return delegate && delegate->sizeHint(option, index).width() > option.rect.width() ? text : QString();
}

bool TvexoGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    // A tooltip of the model's own goes first.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QTableView::viewportEvent(event);
    const QString whole = cutText(index);
    if (whole.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // As rich text the tooltip wraps a long value at blanks; the value
    // itself is shown as typed, markup and all.
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(whole.toHtmlEscaped()),
                       viewport(), visualRect(index));
    return true;
}

int TvexoGrid::titleWidth(int column) const
{
    // The header's own size hint keeps room for the order arrow in every
    // column; only the column that shows it needs that room.
    const QHeaderView *h = horizontalHeader();
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == column)
        return h->sectionSizeHint(column);
    const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return h->fontMetrics().horizontalAdvance(title) + 2 * margin + 1;
}

int TvexoGrid::orderingColumn() const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, OrderingRole).isValid())
            return c;
    return -1;
}

void TvexoGrid::showOrdering()
{
    QHeaderView *h = horizontalHeader();
    const int column = orderingColumn();
    h->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        h->setSortIndicator(column,
                            static_cast<Qt::SortOrder>(model()->headerData(column, Qt::Horizontal, OrderingRole).toInt()));
    viewport()->update();
}

void TvexoGrid::titleClicked(int section)
{
    QAbstractItemModel *m = model();
    if (!m || !m->headerData(section, Qt::Horizontal, OrderableRole).toBool()) {
        // The header moved its arrow on the click; the order did not change.
        showOrdering();
        return;
    }
    commitOpenEditor();
    const QVariant now = m->headerData(section, Qt::Horizontal, OrderingRole);
    const Qt::SortOrder order = now.isValid() && now.toInt() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
    m->sort(section, order);
    showOrdering();
    // The current row is kept in the new order: show where it went.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void TvexoGrid::applyGridColours(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex current = currentIndex();
    const bool currentRow = current.isValid() && index.row() == current.row();
    // Only the current cell is drawn selected; the rest of its row keeps
    // the colours its rules give it.
    if (index != current)
        option.state &= ~QStyle::State_Selected;
    if (option.backgroundBrush.style() != Qt::NoBrush)
        return; // the model's own (editing state) colour
    if (currentRow && m_currentRowColour.isValid())
        option.backgroundBrush = m_currentRowColour;
    else if (m_orderingColour.isValid() && index.column() == orderingColumn())
        option.backgroundBrush = m_orderingColour;
}

void TvexoGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The tint follows the current row across all its cells.
    if (previous.isValid() && previous.row() != current.row())
        viewport()->update();
}

void TvexoGrid::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TvexoGrid::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->buttons(), event->modifiers(),
                   event->position().toPoint());
    if (event->buttons() & Qt::RightButton) {
        // Leave current row, selection and editing alone.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TvexoGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::RightButton) {
        emit mouseDown(event->button(), event->buttons(), event->modifiers(),
                       event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TvexoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TvexoGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popupMenu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_popupMenu->popup(event->globalPos());
}

void TvexoGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (const auto *grid = qobject_cast<const TvexoGrid *>(option->widget))
        grid->applyGridColours(*option, index);
}

bool TvexoGridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && textRefusalPending())
        return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

QWidget *TvexoGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        holdToColumn(*line, columnTextLimits(index.model(), index.column()));
    return editor;
}

} // namespace tivra::ui
