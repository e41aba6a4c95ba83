// The register's colour rules as a table of rows, and the delegate painting
// them into a real view.
#include "app/review/RegisterCells.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

using namespace tivra::app;
namespace c = tivra::app::colours;

namespace {

using Values = QVariantMap;

// Adapts a plain map to the RowValue callback. The requested column name is upper-cased before
// lookup, so the cases' upper-case keys are found whatever case the caller uses. A column missing
// from the map yields an invalid QVariant.
RowValue rowOf(const Values &values)
{
    return [values](const QString &column) { return values.value(column.toUpper()); };
}

// The defaults give no text colour, no background and no bars. The arguments follow the field
// order of CellStyle's aggregate initialiser.
CellStyle style(bool bold, std::optional<QColor> text = {}, std::optional<QColor> background = {},
                QVector<CellBar> bars = {})
{
    return CellStyle{bold, text, background, bars};
}

// One row of the rule table: the list, the column being painted, the row's values and the row
// count handed to registerCell. For the Players list the count decides the name colour, as the
// cases show: 4 gives navy and 5 gives red.
struct Case
{
    const char *what;
    RegisterList grid;
    const char *column;
    Values row;
    int rowCount;
    CellStyle expected;
};

// These are the expected bar colours for tee blocks 1 and 8. TeeBlockColours checks that
// teeBlockColour returns the same values.
const QColor block1(68, 102, 164);
const QColor block8(93, 183, 158);

} // namespace

TEST(RegisterCells, RulesOfTheFourLists)
{
    // Bars are written as {from, to, colour}. The "processed only" case shows that GAPPROCESSED
    // alone gives the 0–5 blue bar. The "bars only on the description" case shows that bars are
    // drawn on DESCRIPTION and not on other columns.
    const Case cases[] = {
        // Competitions
        {"plain description", RegisterList::Competitions, "DESCRIPTION",
         {{"GAPPROCESSED", "N"}, {"EMAILPROCESSED", "N"}, {"IGNORE", "N"}, {"STROKE", "N"}}, 3, style(false)},
        {"final, ignored, with notes, stroke", RegisterList::Competitions, "DESCRIPTION",
         {{"GAPPROCESSED", "Y"}, {"EMAILPROCESSED", "Y"}, {"IGNORE", "Y"}, {"COMMENTS", "rain"}, {"STROKE", "Y"}},
         3,
         style(true, c::blue, c::amber,
               {{0, 5, c::blue}, {5, 10, c::red}, {10, 15, c::green}, {15, 20, c::orange}})},
        {"processed only", RegisterList::Competitions, "DESCRIPTION", {{"GAPPROCESSED", "Y"}}, 3,
         style(false, {}, {}, {{0, 5, c::blue}})},
        {"bars only on the description", RegisterList::Competitions, "FIELDDATE",
         {{"GAPPROCESSED", "Y"}, {"STROKE", "Y"}}, 3, style(true, c::blue, c::amber)},
        {"stroke marks the letter count", RegisterList::Competitions, "LSLETTERCOUNT", {{"STROKE", "Y"}}, 3,
         style(true, c::blue, c::amber)},
        {"stroke does not mark a hidden column", RegisterList::Competitions, "TEEGAP", {{"STROKE", "Y"}}, 3,
         style(false)},
        // Groups
        {"group tee of four", RegisterList::Groups, "GROUPTEE", {{"PLAYERCOUNT", 4}, {"IGNORE", "N"}}, 9,
         style(true, c::navy)},
        {"group tee of five, ignored", RegisterList::Groups, "GROUPTEE", {{"PLAYERCOUNT", 5}, {"IGNORE", "Y"}}, 9,
         style(true, c::red, {}, {{0, 5, c::green}})},
        {"comments: late swipe, block 1, notes", RegisterList::Groups, "COMMENTS",
         {{"LATESWIPE", 1}, {"TEEBLOCK", 1}, {"ADDNOTES", "see me"}}, 9,
         style(false, {}, {}, {{0, 5, c::blue}, {5, 15, block1}, {15, 20, c::green}})},
        {"comments: block 8", RegisterList::Groups, "COMMENTS", {{"LATESWIPE", 0}, {"TEEBLOCK", 8}}, 9,
         style(false, {}, {}, {{5, 15, block8}})},
        {"comments: block 9 draws no bar", RegisterList::Groups, "COMMENTS", {{"TEEBLOCK", 9}}, 9, style(false)},
        {"comments: block 0 draws no bar", RegisterList::Groups, "COMMENTS", {{"TEEBLOCK", 0}}, 9, style(false)},
        {"issue -1 marks the start", RegisterList::Groups, "GROUPSTART", {{"ISSUE", -1}}, 9,
         style(true, c::blue, c::orange)},
        {"issue -2 marks the gap", RegisterList::Groups, "GROUPGAP", {{"ISSUE", -2}}, 9,
         style(true, c::blue, c::orange)},
        {"accepted is no issue", RegisterList::Groups, "GROUPROUND", {{"ISSUE", 1}}, 9, style(false)},
        {"the issue leaves the comments alone", RegisterList::Groups, "ADJGROUPGAP", {{"ISSUE", -1}}, 9,
         style(false)},
        // Players
        {"player of a four", RegisterList::Players, "PLAYER", {{"GAPLETTERCOUNT", 0}}, 4, style(true, c::navy)},
        {"player of a five", RegisterList::Players, "PLAYER", {{"GAPLETTERCOUNT", 0}}, 5, style(true, c::red)},
        {"player with gap letters", RegisterList::Players, "PLAYER", {{"GAPLETTERCOUNT", 2}}, 5,
         style(true, c::blue, c::orange)},
        {"email blocked and ignored", RegisterList::Players, "EMAIL",
         {{"EMAILBLOCK", "Y"}, {"IGNORE", "Y"}, {"GAPLETTERCOUNT", 1}}, 4,
         style(true, c::blue, c::orange, {{0, 5, c::red}, {5, 10, c::green}})},
        {"a non-member's email", RegisterList::Players, "EMAIL", {{"IGNORE", "N"}}, 4, style(false)},
        {"member no of a plain player", RegisterList::Players, "MEMBERNO", {}, 4, style(false)},
        // Expansion rates
        {"round of block 2", RegisterList::ExpansionRates, "ADJUSTEDROUND2", {{"TEEBLOCK", 2}}, 3,
         style(true, c::navy, {}, {{0, 10, QColor(243, 157, 52)}})},
        {"round of block 12", RegisterList::ExpansionRates, "ADJUSTEDROUND1", {{"TEEBLOCK", 12}}, 3,
         style(true, c::navy)},
        {"a block that shrank", RegisterList::ExpansionRates, "CALCRATE", {{"EXPAND", -1}}, 3,
         style(true, c::white, c::red)},
        {"a block that grew", RegisterList::ExpansionRates, "CALCEXPAND", {{"EXPAND", 1}}, 3, style(false)},
    };
    // Each case is checked on its own. EXPECT_EQ goes on after a mismatch, and the case label
    // names the failing rule.
    for (const Case &k : cases) {
        const CellStyle got = registerCell(k.grid, QString::fromLatin1(k.column), rowOf(k.row), k.rowCount);
        EXPECT_EQ(got, k.expected) << k.what;
    }
}

TEST(RegisterCells, TeeBlockColours)
{
    // Blocks 1 to 8 have colours, with 5 shown here as one inside the range. Blocks 0 and 9 have
    // none, which is why the "block 0" and "block 9" comment cases draw no bar.
    EXPECT_EQ(teeBlockColour(1), QColor(68, 102, 164));
    EXPECT_EQ(teeBlockColour(5), QColor(43, 64, 107));
    EXPECT_EQ(teeBlockColour(8), QColor(93, 183, 158));
    EXPECT_FALSE(teeBlockColour(0));
    EXPECT_FALSE(teeBlockColour(9));
}

TEST(RegisterCells, SelectedCellOnlyTurnsBold)
{
    // On a selected cell, applyCellStyle keeps the palette's text colour and sets no background
    // brush, so only the bold font shows through the selection.
    QStyleOptionViewItem option;
    option.palette.setColor(QPalette::Text, Qt::black);
    option.state |= QStyle::State_Selected;
    applyCellStyle(option, style(true, c::blue, c::orange));
    EXPECT_TRUE(option.font.bold());
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(option.backgroundBrush.style(), Qt::NoBrush);

    // A default-constructed, unselected option takes both the text and the background colour of
    // the style.
    QStyleOptionViewItem plain;
    applyCellStyle(plain, style(true, c::blue, c::orange));
    EXPECT_EQ(plain.palette.color(QPalette::Text), c::blue);
    EXPECT_EQ(plain.backgroundBrush.color(), c::orange);
}

namespace {

// A group list as the data store offers it: column names under UserRole + 1.
std::unique_ptr<QStandardItemModel> groupModel()
{
    // The column names are set as horizontal header data under Qt::UserRole + 1, not the display
    // role. The delegate finds columns by these names.
    const QStringList names{"GROUPTEE", "COMMENTS", "GROUPSTART", "ISSUE", "LATESWIPE", "TEEBLOCK", "PLAYERCOUNT",
                            "ADDNOTES", "IGNORE"};
    auto model = std::make_unique<QStandardItemModel>(2, names.size());
    for (int i = 0; i < names.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, names[i], Qt::UserRole + 1);
    // Row 0 is a group of four with ISSUE -1, a late swipe and tee block 3. Row 1 is an ignored
    // group of five with no issue, no late swipe and tee block 9.
    const QList<QVariantList> rows{
        {"1st Tee", "", "07:00", -1, 1, 3, 4, "", "N"},
        {"10th Tee", "", "07:08", 0, 0, 9, 5, "", "Y"},
    };
    // Values are stored under Qt::EditRole, the role the delegate is expected to read the row
    // from.
    for (int r = 0; r < rows.size(); ++r)
        for (int col = 0; col < names.size(); ++col)
            model->setData(model->index(r, col), rows[r][col], Qt::EditRole);
    return model;
}

} // namespace

TEST(RegisterCells, DelegatePaintsTheRowBeingDrawn)
{
    auto model = groupModel();
    QTableView view;
    view.setModel(model.get());
    RegisterCellDelegate delegate(RegisterList::Groups);
    view.setItemDelegate(&delegate);
    // Every column is 80 pixels wide, enough for the 15-pixel band of bars. show and processEvents
    // lay the view out and paint it before the viewport is grabbed.
    view.resize(900, 200);
    for (int col = 0; col < model->columnCount(); ++col)
        view.setColumnWidth(col, 80);
    view.show();
    QApplication::processEvents();

    const QImage image = view.viewport()->grab().toImage();
    // The helper samples fromRight pixels in from the cell's right edge, at its vertical centre.
    // Offset 2 falls in the 0–5 band and offset 10 in the 5–15 band, both measured from the right.
    const auto pixel = [&](int row, int column, int fromRight) {
        const QRect r = view.visualRect(model->index(row, column));
        return QColor(image.pixel(r.right() - fromRight, r.center().y()));
    };
    // Row 0: late swipe bar in the last 5 pixels, block 3 from 5 to 15.
    EXPECT_EQ(pixel(0, 1, 2), c::blue);
    // This is the expected tee block 3 bar colour, written out literally.
    EXPECT_EQ(pixel(0, 1, 10), QColor(241, 75, 20));
    // Row 0 is an issue: orange band on the start.
    EXPECT_EQ(pixel(0, 2, 3), c::orange);
    // Row 1: block 9 draws no bar; the ignored group's green bar on its tee.
    EXPECT_NE(pixel(1, 1, 10), QColor(241, 75, 20));
    EXPECT_NE(pixel(1, 1, 2), c::blue);
    // The ignored group's green bar sits on GROUPTEE, matching the "group tee of five, ignored"
    // case in the rule table.
    EXPECT_EQ(pixel(1, 0, 2), c::green);
    EXPECT_NE(pixel(1, 2, 3), c::orange);
}
