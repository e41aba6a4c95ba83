/*
 * Exercises TvexoGrid's mouse, keyboard and header behaviour against three models. GridFixture
 * fills a 5 x 2 standard model, attaches a popup menu and makes row 1 current, so a right click
 * can be shown to report mouseDown while leaving the current row, and a left click to report
 * mouseDown before it moves. GrowingModel hands out rows ten at a time through canFetchMore and
 * fetchMore, so type-ahead search and Ctrl+End must reach rows the view has not fetched yet.
 * OrderableModel marks only column 0 as orderable through TvexoGrid's header roles, to check where
 * the sort arrow sits and that the current row follows its data after sorting.
 */
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using tivra::ui::TvexoGrid;

namespace {

struct GridFixture : ::testing::Test
{
    QStandardItemModel model{5, 2};
    TvexoGrid grid;
    QMenu menu;

    void SetUp() override
    {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        // The window must be exposed before visualRect gives positions that clicks can hit.
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setPopupMenu(&menu);
        menu.addAction(QStringLiteral("Delete"));
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Row 1 starts current, so each test can see whether a click on another row moved it.
        grid.setCurrentIndex(model.index(1, 0));
    }

    QPoint cellCentre(int row) { return grid.visualRect(model.index(row, 0)).center(); }
};

TEST_F(GridFixture, RightClickOnAnotherRowKeepsTheCurrentRowAndOpensTheMenu)
{
    int downs = 0;
    int currentAtDown = -1;
    // Reading currentIndex inside the handler shows whether the signal fires before or after the
    // grid moves the current row.
    QObject::connect(&grid, &TvexoGrid::mouseDown, [&](Qt::MouseButton b, Qt::MouseButtons, Qt::KeyboardModifiers, const QPoint &) {
        ++downs;
        currentAtDown = grid.currentIndex().row();
        EXPECT_EQ(b, Qt::RightButton);
    });
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cellCentre(3));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(currentAtDown, 1);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // value(0) gives an invalid index with row -1 when nothing is selected, so the check fails
    // instead of crashing.
    EXPECT_EQ(grid.selectionModel()->selectedRows().value(0).row(), 1);

    // The platform turns the right button into a context-menu request.
    QContextMenuEvent request(QContextMenuEvent::Mouse, cellCentre(3), grid.viewport()->mapToGlobal(cellCentre(3)));
    // The menu is checked right after this synchronous delivery, then hidden before the current
    // row is checked again.
    QApplication::sendEvent(grid.viewport(), &request);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(GridFixture, LeftClickStillMovesAndReportsFirst)
{
    int currentAtDown = -1;
    QObject::connect(&grid, &TvexoGrid::mouseDown, [&](Qt::MouseButton, Qt::MouseButtons, Qt::KeyboardModifiers, const QPoint &) {
        currentAtDown = grid.currentIndex().row();
    });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(3));
    // Together with the next check, this shows mouseDown fires while row 1 is still current, and
    // the move to row 3 follows it.
    EXPECT_EQ(currentAtDown, 1);
    EXPECT_EQ(grid.currentIndex().row(), 3);
}

TEST_F(GridFixture, RightDoubleClickDoesNotMoveEither)
{
    // Neither the right presses nor the double-click event may move the current row.
    QTest::mouseDClick(grid.viewport(), Qt::RightButton, {}, cellCentre(4));
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

} // namespace

namespace {

// Rows "row 0" … "row 99", handed out ten at a time as a view asks.
class GrowingModel : public QAbstractTableModel
{
public:
    // Child indexes have no rows or columns, which keeps the model flat.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row())) : QVariant();
    }
    // More rows are offered until 100 exist; starting from 10, that takes nine fetches.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_rows < 100; }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // beginInsertRows takes inclusive bounds, so m_rows to m_rows + 9 announces exactly ten
        // rows; the count is raised between begin and end, so views see the new size when
        // endInsertRows fires.
        beginInsertRows({}, m_rows, m_rows + 9);
        m_rows += 10;
        endInsertRows();
    }

private:
    // Only the first ten rows exist until a view calls fetchMore.
    int m_rows = 10;
};

} // namespace

// A grid on the growing model, its first row current.
struct GridSearch : ::testing::Test
{
    GrowingModel model;
    TvexoGrid grid;

    void SetUp() override
    {
        grid.setModel(&model);
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setCurrentIndex(model.index(0, 0));
    }
};

TEST_F(GridSearch, TypingFindsARowNotReadYet)
{
    // Row 87 lies beyond the ten rows present at the start, so the search has to fetch more rows
    // to reach it.
    QTest::keyClicks(&grid, QStringLiteral("row 87"));
    EXPECT_EQ(grid.currentIndex().row(), 87);
}

TEST_F(GridSearch, CtrlEndGoesToTheLastRowNotReadYet)
{
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.currentIndex().row(), 0) << "End alone stays in the row";
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // 99 is the last of the 100 rows the model can hold, so Ctrl+End must fetch every batch first.
    EXPECT_EQ(grid.currentIndex().row(), 99);
}

namespace {

// Rows "row 0" … "row 99" in two columns; only the first can order them.
class OrderableModel : public QStandardItemModel
{
public:
    OrderableModel() : QStandardItemModel(100, 2)
    {
        // Row numbers are zero-padded to two digits so text order matches numeric order: "row 05"
        // sorts before "row 10".
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 2; ++c)
                setItem(r, c, new QStandardItem(QStringLiteral("row %1").arg(r, 2, 10, QLatin1Char('0'))));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // OrderableRole lets only section 0 order the rows; OrderingRole reports that section's
        // order as an int and is empty for section 1.
        if (o == Qt::Horizontal && role == TvexoGrid::OrderableRole)
            return section == 0;
        if (o == Qt::Horizontal && role == TvexoGrid::OrderingRole)
            return section == 0 ? QVariant(int(m_order)) : QVariant();
        return QStandardItemModel::headerData(section, o, role);
    }
    void sort(int column, Qt::SortOrder order) override
    {
        m_order = order;
        QStandardItemModel::sort(column, order);
        // The signal tells the header that OrderingRole now holds the new order.
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

private:
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

} // namespace

TEST(GridOrdering, TheArrowStaysOnTheOrderingColumnAndTheCurrentRowStaysInView)
{
    OrderableModel model;
    TvexoGrid grid;
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows); // a title click selects no column
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.horizontalHeader();
    // The arrow starts on column 0.
    ASSERT_EQ(header->sortIndicatorSection(), 0);

    // A title that cannot order the rows leaves the arrow where it was.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), 0);

    // Row 95 is made current and scrolled to before sorting, so the check can see whether it stays
    // in view afterwards.
    grid.setCurrentIndex(model.index(95, 0));
    grid.scrollTo(model.index(95, 0));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    // A click on column 0, which starts ascending, switches it to descending.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    ASSERT_EQ(grid.currentIndex().data().toString(), "row 95");
    // Descending order puts row 99 at 0, so the cell "row 95" moves to row 4; the current index
    // follows its data, not its old row number.
    EXPECT_EQ(grid.currentIndex().row(), 4);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())))
        << "the current row is scrolled into view";
}
