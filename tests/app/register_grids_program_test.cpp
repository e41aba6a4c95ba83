// The register's grids as the operator uses them, on the data store's own
// lists of a club database with two competitions: the date order switched
// from the "Date" title, typing that searches and F2 that edits, the
// colours of the current row, the current cell and the ordering column as
// they are drawn, typing mistakes in the cells, and Exit with an edit the
// database will not take.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/store/LocalStore.h"
#include "followup/history/TfrmHistory.h"
#include "ui/AppException.h"
#include "ui/CellStyle.h"
#include "ui/QtMessagePresenter.h"
#include "settings/vexoConst.h"
#include "support/CellTooltip.h"
#include "support/ScriptedPresenter.h"
#include "support/Typing.h"
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

const QColor currentRowTint(242, 255, 242);
const QColor orderingTint(225, 255, 225);
const QColor issueOrange(255, 128, 0);

// The program's own error actions, with the end of the program counted.
class CountedEnd : public ui::DefaultAppErrorActions
{
public:
    void endProgram() override { ++ends; }
    int ends = 0;
};

class RegisterGridsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tivra::test::store::useFreshRegisterSettings(m_dir);
        ui::setAppLogFilePath(m_dir.filePath("TivraManager.log"));
        ui::setAppExceptionHandler(&handler);
        settings::TeeStarts = 2;
        older = QDate::currentDate().addDays(-20);
        newer = QDate::currentDate().addDays(-6);
        addCompetition(older, "Monday Stableford");
        addCompetition(newer, "Saturday Stableford");
        openProgram();
    }
    // The data store and the program's main window on the club database.
    void openProgram()
    {
        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        actions.cancelEditsHook = ui::DefaultAppErrorActions::cancelEditsOf(store->IB_Connection1);
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        window->setWindowState(Qt::WindowNoState);
        window->resize(1280, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        delete followup::frmHistory;
        delete window.data();
        store.reset();
        ui::setAppExceptionHandler(nullptr);
        settings::setSettingsFilePath(QString());
    }

    void addCompetition(const QDate &date, const char *event)
    {
        struct R { const char *player, *teeTime, *finish; };
        for (const R &r : {R{"SMITH, JOHN", "07:00", "11:10"}, R{"BROWN, PAUL", "07:00", "11:12"},
                           R{"JONES, MARY", "07:08", "11:30"}, R{"GREEN, ANN", "07:08", "11:31"},
                           R{"GREY, SUE", "07:16", "11:40"}})
            db.exec("INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, "
                    "ROUNDTIMERAW) VALUES (:D, :E, :P, '1st Tee', :TT, :F, '4:10', '4:10')",
                    {{"D", date}, {"E", QString::fromLatin1(event)}, {"P", QString::fromLatin1(r.player)},
                     {"TT", t(r.teeTime)}, {"F", t(r.finish)}});
        db.exec("EXECUTE PROCEDURE POPPROCESSIMPORT");
    }

    ui::TvexoGrid *grid(RegisterList list) { return window->grid(list); }
    data::Dataset &competitions() { return store->IB_QEquipment; }
    data::Dataset &groups() { return store->IB_QMaintEvents; }
    QStringList descriptions()
    {
        QStringList d;
        for (int r = 0; r < competitions().rowCount(); ++r)
            d << competitions().value(r, "DESCRIPTION").toString();
        return d;
    }
    void clickTitle(ui::TvexoGrid *g, const char *column)
    {
        data::Dataset *ds = qobject_cast<data::Dataset *>(g->model());
        const int c = ds->columnIndex(QString::fromLatin1(column));
        QHeaderView *h = g->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    }
    // The colour drawn at the left edge of a cell, where no text is.
    QColor cellColour(ui::TvexoGrid *g, const QImage &shot, int row, const char *column)
    {
        data::Dataset *ds = qobject_cast<data::Dataset *>(g->model());
        const QRect rect = g->visualRect(ds->index(row, ds->columnIndex(QString::fromLatin1(column))));
        return shot.pixelColor(g->viewport()->mapTo(g, QPoint(rect.left() + 2, rect.center().y())));
    }

    // Types into a cell as the operator does: the cell made current in the
    // browse state, F2, the keys, then Enter (or nothing, leaving the
    // editor open).
    void typeIntoCell(RegisterList list, int row, const char *column, const QString &text, bool enter = true)
    {
        ui::TvexoGrid *g = grid(list);
        auto *ds = qobject_cast<data::Dataset *>(g->model());
        g->setFocus();
        g->setCurrentIndex(ds->index(row, ds->columnIndex(QString::fromLatin1(column))));
        QTest::keyClick(g, Qt::Key_F2);
        QWidget *editor = g->indexWidget(g->currentIndex());
        ASSERT_NE(editor, nullptr) << column << " opens no editor";
        QTest::keyClicks(editor, text);
        if (enter) {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents(); // the editor hands over its text queued
        }
    }
    void closeProgram()
    {
        delete window.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.reset();
    }
    // Rules of the club's own in its database: a text holding "refused"
    // and an adjusted gap over two hours are refused when they are written.
    void addClubRules()
    {
        closeProgram();
        db.exec("ALTER TABLE POPIMPORTBATCH ADD CONSTRAINT CLUB_RULE_COMPETITION CHECK "
                "(DESCRIPTION NOT CONTAINING 'refused' AND COMMENTS NOT CONTAINING 'refused')");
        db.exec("ALTER TABLE POPPROCESSED ADD CONSTRAINT CLUB_RULE_GROUP CHECK (COMMENTS NOT CONTAINING 'refused' "
                "AND ADDNOTES NOT CONTAINING 'refused' AND ADJGROUPGAP <= 120)");
        openProgram();
    }
    // Types into a memo below or beside the grids, its page shown first.
    void typeIntoMemo(QPlainTextEdit *memo, const QString &text)
    {
        if (memo == window->PanelEquipReg->ibMemo2)
            window->PanelEquipReg->pageControl1->setCurrentWidget(window->PanelEquipReg->tabNotes);
        memo->setFocus();
        QTest::keyClicks(memo, text);
    }
    QVariant storedGroupValue(const QVariant &id, const char *column)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM POPPROCESSED WHERE ID = :ID").arg(QLatin1String(column)),
                         {{"ID", id}});
    }
    QStringList captions() const
    {
        QStringList c;
        for (const auto &box : presenter.shown)
            c << box.caption;
        return c;
    }

    QTemporaryDir m_dir;
    ClubDatabase db;
    test::ScriptedPresenter presenter;
    CountedEnd actions;
    ui::AppExceptionHandler handler{actions};
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    QDate older, newer;
};

} // namespace

TEST_F(RegisterGridsTest, TheDateTitleSwitchesTheOrderAndItsColumnIsTinted)
{
    ui::TvexoGrid *g = grid(RegisterList::Competitions);
    ASSERT_EQ(descriptions(), QStringList({"Saturday Stableford", "Monday Stableford"})); // newest first
    EXPECT_EQ(g->orderingColumn(), competitions().columnIndex("FIELDDATE"));

    clickTitle(g, "FIELDDATE");
    EXPECT_EQ(descriptions(), QStringList({"Monday Stableford", "Saturday Stableford"}));
    EXPECT_EQ(competitions().value("DESCRIPTION").toString(), "Saturday Stableford") << "the current row stays";
    clickTitle(g, "FIELDDATE");
    EXPECT_EQ(descriptions(), QStringList({"Saturday Stableford", "Monday Stableford"}));
    // Other titles do not order the list.
    clickTitle(g, "DESCRIPTION");
    EXPECT_EQ(descriptions(), QStringList({"Saturday Stableford", "Monday Stableford"}));

    ASSERT_TRUE(competitions().locate({competitions().value(0, "ID")}));
    QApplication::processEvents();
    const QImage shot = g->grab().toImage();
    EXPECT_EQ(cellColour(g, shot, 1, "FIELDDATE"), orderingTint);
    EXPECT_EQ(cellColour(g, shot, 1, "DESCRIPTION"), g->palette().color(QPalette::Base));
    EXPECT_EQ(cellColour(g, shot, 0, "DESCRIPTION"), currentRowTint);
}

TEST_F(RegisterGridsTest, TypingSearchesAndF2Edits)
{
    ui::TvexoGrid *g = grid(RegisterList::Competitions);
    g->setFocus();
    g->setCurrentIndex(competitions().index(0, competitions().columnIndex("DESCRIPTION")));
    QTest::keyClicks(g, "Mon");
    EXPECT_EQ(competitions().value("DESCRIPTION").toString(), "Monday Stableford");
    EXPECT_EQ(competitions().state(), data::Dataset::State::Browse) << "typing did not edit";
    EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr);

    QTest::keyClick(g, Qt::Key_F2);
    EXPECT_NE(g->indexWidget(g->currentIndex()), nullptr);
    QTest::keyClick(g, Qt::Key_Escape);

    // Date and Day are not the list's to change.
    for (const char *column : {"FIELDDATE", "FIELDDAY"}) {
        g->setCurrentIndex(competitions().index(0, competitions().columnIndex(column)));
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr) << column;
        EXPECT_FALSE(competitions().flags(g->currentIndex()) & Qt::ItemIsEditable) << column;
    }

    // In the group list too: typing finds, F2 opens the comment for typing.
    ui::TvexoGrid *gg = grid(RegisterList::Groups);
    gg->setFocus();
    gg->setCurrentIndex(groups().index(0, groups().columnIndex("GROUPSTART")));
    QTest::keyClicks(gg, "07:16");
    EXPECT_EQ(groups().value("GROUPSTART").toTime(), QTime(7, 16));
    gg->setCurrentIndex(groups().index(groups().currentRow(), groups().columnIndex("COMMENTS")));
    QTest::keyClick(gg, Qt::Key_F2);
    ASSERT_NE(gg->indexWidget(gg->currentIndex()), nullptr);
    QWidget *editor = gg->indexWidget(gg->currentIndex());
    QTest::keyClicks(editor, "slow on 9");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands over its text queued
    EXPECT_EQ(groups().value("COMMENTS").toString(), "slow on 9");
}

// The current row keeps its rules' colours and the tint elsewhere; only the
// current cell is drawn selected.
TEST_F(RegisterGridsTest, TheCurrentRowKeepsItsColours)
{
    ui::TvexoGrid *g = grid(RegisterList::Groups);
    int issueRow = -1;
    for (int r = 0; r < groups().rowCount(); ++r)
        if (groups().value(r, "ISSUE").toInt() < 0)
            issueRow = r;
    ASSERT_GE(issueRow, 0);
    g->setCurrentIndex(groups().index(issueRow, groups().columnIndex("GROUPTEE")));
    QApplication::processEvents();
    const QImage shot = g->grab().toImage();
    EXPECT_EQ(cellColour(g, shot, issueRow, "GROUPSTART"), issueOrange);
    EXPECT_EQ(cellColour(g, shot, issueRow, "GROUPGAP"), issueOrange);
    EXPECT_EQ(cellColour(g, shot, issueRow, "COMMENTS"), currentRowTint);
    EXPECT_EQ(cellColour(g, shot, issueRow, "ADDNOTES"), currentRowTint);
    const QColor selected = cellColour(g, shot, issueRow, "GROUPTEE");
    EXPECT_NE(selected, currentRowTint);
    EXPECT_NE(selected, g->palette().color(QPalette::Base));
    const int other = issueRow == 0 ? 1 : 0;
    EXPECT_EQ(cellColour(g, shot, other, "COMMENTS"), g->palette().color(QPalette::Base));
    EXPECT_EQ(cellColour(g, shot, other, "GROUPTEE"), g->palette().color(QPalette::Base));
}

// The player history's rounds draw their current row as the register's
// groups do: tinted where no rule colours a cell, the rules' colours kept,
// and the current cell alone drawn selected. One table for both grids.
TEST_F(RegisterGridsTest, TheHistorysCurrentRowIsDrawnAsTheRegisters)
{
    int golflink = 1001;
    for (const char *player : {"SMITH, JOHN", "BROWN, PAUL", "JONES, MARY", "GREEN, ANN", "GREY, SUE"})
        db.exec("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK) VALUES ('F', 'L', :N, :G)",
                {{"N", QString::fromLatin1(player)}, {"G", QString::number(golflink++)}});
    db.exec("UPDATE POPIMPORTBATCH SET STROKE='Y' WHERE DESCRIPTION='Monday Stableford'");

    ui::TvexoGrid *groupGrid = grid(RegisterList::Groups);
    int issueRow = -1;
    for (int r = 0; r < groups().rowCount(); ++r)
        if (groups().value(r, "ISSUE").toInt() < 0)
            issueRow = r;
    ASSERT_GE(issueRow, 0);
    groupGrid->setCurrentIndex(groups().index(issueRow, groups().columnIndex("GROUPTEE")));

    ui::TvexoGrid *playerGrid = grid(RegisterList::Players);
    ASSERT_GT(store->IB_QPlayingGroup.rowCount(), 0);
    playerGrid->setCurrentIndex(store->IB_QPlayingGroup.index(0, 0));
    window->PanelEquipReg->detailButtons.value("BitBtn1")->click();
    followup::TfrmHistory *history = followup::frmHistory;
    ASSERT_NE(history, nullptr);
    data::Dataset &rounds = history->service().rounds();
    ASSERT_EQ(rounds.rowCount(), 2);
    const int stroke = rounds.value(0, "DESCRIPTION").toString() == "Monday Stableford" ? 0 : 1;
    const int plain = 1 - stroke;
    ui::TvexoGrid *roundGrid = history->vexoGrid1;
    roundGrid->setCurrentIndex(rounds.index(plain, rounds.columnIndex("ADJUSTEDROUND")));
    QApplication::processEvents();

    const QImage groupShot = groupGrid->grab().toImage();
    const QImage roundShot = roundGrid->grab().toImage();
    const QColor base = groupGrid->palette().color(QPalette::Base);
    struct Case
    {
        const char *what;
        ui::TvexoGrid *grid;
        const QImage *shot;
        int row;
        const char *column;
        QColor drawn;
    };
    const Case cases[] = {
        {"register: a rule's colour in the current row", groupGrid, &groupShot, issueRow, "GROUPSTART", issueOrange},
        {"register: the current row's tint", groupGrid, &groupShot, issueRow, "COMMENTS", currentRowTint},
        {"register: another row plain", groupGrid, &groupShot, issueRow == 0 ? 1 : 0, "COMMENTS", base},
        {"history: the current row's tint under a bold navy date", roundGrid, &roundShot, plain, "EVENTDATE",
         currentRowTint},
        {"history: the current row's tint", roundGrid, &roundShot, plain, "GROUPGAP", currentRowTint},
        {"history: a stroke round's amber in another row", roundGrid, &roundShot, stroke, "FIELDDAY",
         ui::colours::amber},
        {"history: another row plain", roundGrid, &roundShot, stroke, "GROUPGAP", base},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellColour(c.grid, *c.shot, c.row, c.column), c.drawn) << c.what;
    // The current cell alone is drawn selected, in both grids.
    for (const auto &[g, shot, row, column] :
         {std::tuple{groupGrid, &groupShot, issueRow, "GROUPTEE"}, std::tuple{roundGrid, &roundShot, plain, "ADJUSTEDROUND"}}) {
        const QColor drawn = cellColour(g, *shot, row, column);
        EXPECT_NE(drawn, currentRowTint) << column;
        EXPECT_NE(drawn, base) << column;
    }

    // On the stroke round the rule's amber stays over the tint.
    roundGrid->setCurrentIndex(rounds.index(stroke, rounds.columnIndex("ADJUSTEDROUND")));
    QApplication::processEvents();
    const QImage again = roundGrid->grab().toImage();
    EXPECT_EQ(cellColour(roundGrid, again, stroke, "FIELDDAY"), ui::colours::amber);
    EXPECT_EQ(cellColour(roundGrid, again, stroke, "GROUPGAP"), currentRowTint);
    EXPECT_EQ(cellColour(roundGrid, again, plain, "GROUPGAP"), base);
}

// At 1280 x 800 in the program's face every column of the register's grids
// shows its title and its values whole, measured in the fonts the grid
// draws them with.
TEST_F(RegisterGridsTest, EveryColumnShowsItsTitleAndValuesAt1280x800)
{
    window->resize(1280, 800);
    QApplication::processEvents();
    EXPECT_EQ(QFontInfo(window->font()).family(), "Tahoma");
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        window->grab().save(QDir(dir).filePath("register-1280x800.png"));
    for (RegisterList list : {RegisterList::Competitions, RegisterList::Groups, RegisterList::Players}) {
        ui::TvexoGrid *g = grid(list);
        const QAbstractItemModel *m = g->model();
        const QHeaderView *h = g->horizontalHeader();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        QStyleOptionViewItem option;
        option.initFrom(g);
        option.font = g->font();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            const int width = g->columnWidth(c);
            const int arrow = h->isSortIndicatorShown() && h->sortIndicatorSection() == c ? h->height() / 2 + 2 * margin : 0;
            EXPECT_GE(width, h->fontMetrics().horizontalAdvance(title) + 2 * margin + arrow)
                << g->objectName().toStdString() << ": title \"" << title.toStdString() << "\" cut";
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex index = m->index(r, c);
                EXPECT_GE(width, g->itemDelegateForIndex(index)->sizeHint(option, index).width())
                    << g->objectName().toStdString() << " " << title.toStdString() << ": \""
                    << index.data().toString().toStdString() << "\" cut";
            }
        }
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << g->objectName().toStdString() << " scrolls sideways";
    }
}

namespace {

// A comment as a committee writes one, `length` characters long.
QString commentOf(int length)
{
    const QString words = QStringLiteral("Slow on the 9th and 12th, marshal spoke to the group at the turn; "
                                         "waited on the 14th tee for the group ahead, ");
    QString comment;
    while (comment.size() < length)
        comment += words;
    comment.truncate(length - 1);
    return comment + QLatin1Char('.');
}

// The group list's shown columns by name, with their widths.
QMap<QString, int> shownWidths(ui::TvexoGrid *g)
{
    QMap<QString, int> widths;
    const auto *ds = qobject_cast<const data::Dataset *>(g->model());
    for (int c = 0; c < ds->columnCount(); ++c)
        if (!g->isColumnHidden(c))
            widths.insert(ds->columnName(c), g->columnWidth(c));
    return widths;
}

} // namespace

// A comment longer than its column, typed and saved, keeps every column of
// the group list where it was: Comments at its own width (or the width the
// operator dragged it to), Group Start to Adj Gap beside it, Letter
// Comments taking the rest, nothing to scroll sideways. The comment shows
// cut in its cell and whole in the cell's tooltip and its editor.
TEST_F(RegisterGridsTest, ALongCommentKeepsEveryColumnInView)
{
    window->resize(1280, 800);
    QApplication::processEvents();
    ui::TvexoGrid *g = grid(RegisterList::Groups);
    const int comments = groups().columnIndex("COMMENTS");
    EXPECT_EQ(g->columnWidth(comments), 178);
    const struct
    {
        const char *name;
        int length;
        int dragged; // pixels the operator widens Comments by first
    } cases[] = {
        {"a comment of 134 characters", 134, 0},
        {"a comment of 254 characters", 254, 0},
        {"a comment of 254 characters in a Comments column the operator widened", 254, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QHeaderView *h = g->horizontalHeader();
        if (c.dragged) {
            // The operator drags the border right of the Comments title.
            const int border = h->sectionViewportPosition(comments) + h->sectionSize(comments) - 1;
            const int y = h->height() / 2;
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(border, y));
            QTest::mouseMove(h->viewport(), QPoint(border + c.dragged / 2, y));
            QTest::mouseMove(h->viewport(), QPoint(border + c.dragged, y));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(border + c.dragged, y));
            ASSERT_EQ(g->columnWidth(comments), 178 + c.dragged) << "the drag did not widen Comments";
        }
        const QMap<QString, int> before = shownWidths(g);
        const QVariant id = groups().value(0, "ID");
        const QString comment = commentOf(c.length);
        g->setFocus();
        g->setCurrentIndex(groups().index(0, comments));
        QTest::keyClick(g, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, comment);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        window->acnSaveExecute();
        QApplication::processEvents();
        ASSERT_EQ(storedGroupValue(id, "COMMENTS").toString(), comment);
        ASSERT_EQ(groups().value(0, "COMMENTS").toString(), comment) << "the list was read anew";

        EXPECT_EQ(shownWidths(g), before);
        EXPECT_EQ(g->columnWidth(comments), 178 + c.dragged);
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "the group list scrolls sideways";
        for (const char *column : {"GROUPSTART", "GROUPFINISH", "GROUPROUND", "ADJUSTEDROUND", "GROUPGAP",
                                   "ADJGROUPGAP", "ADDNOTES"}) {
            const int k = groups().columnIndex(QString::fromLatin1(column));
            EXPECT_LE(h->sectionViewportPosition(k) + h->sectionSize(k), g->viewport()->width())
                << column << " is pushed out of view";
        }
        EXPECT_GE(g->columnWidth(groups().columnIndex("ADDNOTES")), 100) << "Letter Comments squeezed";

        QImage tip;
        EXPECT_EQ(test::cellTooltip(*g, groups().index(0, comments), &tip), comment);
        EXPECT_LE(tip.width(), window->width()) << "the tooltip is wider than the window";
        EXPECT_EQ(test::cellTooltip(*g, groups().index(0, groups().columnIndex("GROUPTEE"))), QString())
            << "a value that fits shows no tooltip";
        if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty()) {
            window->grab().save(QDir(dir).filePath(QStringLiteral("register-comment-%1.png").arg(c.length + c.dragged)));
            tip.save(QDir(dir).filePath(QStringLiteral("register-comment-tooltip-%1.png").arg(c.length)));
        }

        g->setCurrentIndex(groups().index(0, comments));
        QTest::keyClick(g, Qt::Key_F2);
        editor = qobject_cast<QLineEdit *>(g->indexWidget(g->currentIndex()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), comment) << "the editor holds the comment whole";
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
}

// What does not convert reaches the error rules worded as they know it: a
// whole number is dropped without a word and the other typing of the row
// stays; a number too large for its column says so; a bad time cancels the
// edits once the box is closed with OK. None offers to end the program.
TEST_F(RegisterGridsTest, TypingMistakesInTheCellsReachTheErrorRules)
{
    const QVariant group = groups().value(0, "ID");
    typeIntoCell(RegisterList::Groups, 0, "COMMENTS", "slow on 9");
    typeIntoCell(RegisterList::Groups, 0, "ADJGROUPGAP", "abc");
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
    EXPECT_EQ(handler.lastRule(), 7);
    EXPECT_EQ(groups().value("COMMENTS").toString(), "slow on 9") << "the row's other typing stays";

    typeIntoCell(RegisterList::Groups, 0, "ADJGROUPGAP", "99999");
    EXPECT_EQ(captions(), QStringList{"Database Busy"});
    EXPECT_EQ(handler.lastRule(), 5);

    typeIntoCell(RegisterList::Groups, 0, "ADJGROUPGAP", "12");
    window->acnSaveExecute();
    EXPECT_EQ(storedGroupValue(group, "COMMENTS").toString(), "slow on 9");
    EXPECT_EQ(storedGroupValue(group, "ADJGROUPGAP").toInt(), 12);

    // The competitions list: a limit that is no time, as a cell's editor
    // hands it over, with a description typed in the same row.
    presenter.shown.clear();
    const QString description = competitions().value("DESCRIPTION").toString();
    typeIntoCell(RegisterList::Competitions, competitions().currentRow(), "DESCRIPTION", " (re-run)");
    ASSERT_NE(competitions().value("DESCRIPTION").toString(), description);
    presenter.answer(ui::mrOk);
    EXPECT_FALSE(competitions().setData(competitions().index(competitions().currentRow(),
                                                             competitions().columnIndex("STROKELIMIT")),
                                        "25:99"));
    ASSERT_EQ(captions(), QStringList{"Invalid Data"});
    EXPECT_EQ(presenter.shown[0].lines, (QStringList{"Invalid date or time value", "Edits will be cancelled."}));
    EXPECT_EQ(handler.lastRule(), 8);
    EXPECT_EQ(competitions().value("DESCRIPTION").toString(), description) << "edits cancelled";
    EXPECT_EQ(competitions().state(), data::Dataset::State::Browse);
    EXPECT_EQ(actions.ends, 0);
}

// A text cell's editor takes no more than its column holds, and so does
// the letter notes' memo below the groups, typed or pasted into: the keys up
// to the limit are kept in order, so what is typed is stored whole.
TEST_F(RegisterGridsTest, ATextCellTakesNoMoreThanItsColumnHolds)
{
    enum class Into { Cell, Memo, MemoPasted };
    const struct
    {
        RegisterList list;
        const char *column;
        Into into;
        int holds;
    } cases[] = {
        {RegisterList::Groups, "COMMENTS", Into::Cell, 254},
        {RegisterList::Groups, "ADDNOTES", Into::Cell, 254},
        {RegisterList::Competitions, "DESCRIPTION", Into::Cell, 100},
        {RegisterList::Groups, "ADDNOTES", Into::Memo, 254},
        {RegisterList::Groups, "ADDNOTES", Into::MemoPasted, 254},
    };
    QPlainTextEdit *memo = window->PanelEquipReg->ibMemo1;
    int shift = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.into == Into::Cell ? " cell" : " memo"));
        // Each row types its own text, so none passes on what the row before stored.
        QString typed;
        for (int i = 0; i < 300; ++i)
            typed += QLatin1Char(char('a' + (i + shift) % 26));
        ++shift;
        const QString kept = typed.left(c.holds);
        auto *ds = qobject_cast<data::Dataset *>(grid(c.list)->model());
        const QVariant id = ds->value(0, "ID");
        ds->setCurrentRow(0);
        if (c.into == Into::Cell) {
            // Replaces what the cell held.
            typeIntoCell(c.list, 0, c.column, QString(), false);
            auto *editor = qobject_cast<QLineEdit *>(grid(c.list)->indexWidget(grid(c.list)->currentIndex()));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        } else {
            ASSERT_EQ(ds->state(), data::Dataset::State::Browse);
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            if (c.into == Into::Memo) {
                QTest::keyClicks(memo, typed);
            } else {
                QApplication::clipboard()->setText(typed);
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(memo->toPlainText(), kept);
            EXPECT_EQ(memo->textCursor().position(), c.holds);
            // A full memo refuses a key in its middle and keeps its caret there.
            QTextCursor caret = memo->textCursor();
            caret.setPosition(10);
            memo->setTextCursor(caret);
            QTest::keyClicks(memo, "ZZ");
            EXPECT_EQ(memo->toPlainText(), kept);
            EXPECT_EQ(memo->textCursor().position(), 10);
        }
        window->commands().trigger(QStringLiteral("acnSave"));
        const QString table = c.list == RegisterList::Groups ? "POPPROCESSED" : "POPIMPORTBATCH";
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(QLatin1String(c.column), table),
                            {{"ID", id}})
                      .toString(),
                  kept);
    }
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
    EXPECT_EQ(actions.ends, 0);
}

// Windows text typed or pasted into the register's cells and notes is
// stored and read back as typed; a character Windows text lacks is not
// taken, one plain box names it and the field, and everything else typed
// stays. Save and Exit then have nothing to refuse: no other box, and the
// program ends as asked.
TEST_F(RegisterGridsTest, WindowsTextIsKeptAsTypedAndACharacterItLacksIsRefusedWhereItIsTyped)
{
    enum class Into { Cell, Memo, MemoPasted, NotesTab };
    struct Case
    {
        const char *what;
        RegisterList list;
        const char *column;
        Into into;
        QString typed;
        QString stored;
        QString refusedLine; // empty: no box
    };
    const QString before = S("as it was");
    const Case cases[] = {
        {"typographic quotes in a group's comment", RegisterList::Groups, "COMMENTS", Into::Cell,
         S("O’Brien’s group – slow…"), S("O’Brien’s group – slow…"), {}},
        {"a Polish letter in a group's comment", RegisterList::Groups, "COMMENTS", Into::Cell, S("Łukasz’s group"),
         S("ukasz’s group"), S("The character 'Ł' (U+0141) cannot be stored in Comments.")},
        {"an event's description", RegisterList::Competitions, "DESCRIPTION", Into::Cell, S("“Autumn” Cup – €5"),
         S("“Autumn” Cup – €5"), {}},
        {"the letter notes typed", RegisterList::Groups, "ADDNOTES", Into::Memo, S("It’s paid – €5 … “ok”"),
         S("It’s paid – €5 … “ok”"), {}},
        {"the letter notes pasted with a letter Windows text lacks", RegisterList::Groups, "ADDNOTES",
         Into::MemoPasted, S("Łukasz’s group"), before,
         S("The character 'Ł' (U+0141) cannot be stored in Letter Comments.")},
        {"an emoji typed into the letter notes", RegisterList::Groups, "ADDNOTES", Into::Memo, S("ok \U0001F600!"),
         S("ok !"), S("The character '\U0001F600' (U+1F600) cannot be stored in Letter Comments.")},
        {"the competition's notes typed", RegisterList::Competitions, "COMMENTS", Into::NotesTab,
         S("Wet – “Ł” day"), S("Wet – “” day"), S("The character 'Ł' (U+0141) cannot be stored in Notes.")},
    };
    for (const Case &c : cases) {
        ui::ColumnTextEdit *memo =
            c.into == Into::NotesTab ? window->PanelEquipReg->ibMemo2 : window->PanelEquipReg->ibMemo1;
        SCOPED_TRACE(c.what);
        auto *ds = qobject_cast<data::Dataset *>(grid(c.list)->model());
        const QVariant id = ds->value(0, "ID");
        const QString table = c.list == RegisterList::Groups ? "POPPROCESSED" : "POPIMPORTBATCH";
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :V WHERE ID = :ID").arg(table, QLatin1String(c.column)),
                {{"V", before}, {"ID", id}});
        window->commands().trigger(QStringLiteral("acnSave"));
        ds->setCurrentRow(0);
        presenter.shown.clear();
        if (c.into == Into::Cell) {
            typeIntoCell(c.list, 0, c.column, QString(), false);
            auto *editor = qobject_cast<QLineEdit *>(grid(c.list)->indexWidget(grid(c.list)->currentIndex()));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            test::typeText(editor, c.typed);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            if (c.into == Into::NotesTab)
                window->PanelEquipReg->pageControl1->setCurrentWidget(window->PanelEquipReg->tabNotes);
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            if (c.into != Into::MemoPasted) {
                test::typeText(memo, c.typed);
            } else {
                QApplication::clipboard()->setText(c.typed);
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(memo->toPlainText(), c.stored);
        }
        QApplication::processEvents();
        if (c.refusedLine.isEmpty()) {
            EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
        } else {
            ASSERT_EQ(captions(), QStringList{"Character Not Stored"});
            EXPECT_EQ(presenter.shown[0].lines.value(0), c.refusedLine);
        }
        presenter.shown.clear();
        window->commands().trigger(QStringLiteral("acnSave"));
        EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(QLatin1String(c.column), table),
                            {{"ID", id}})
                      .toString(),
                  c.stored);
    }
    // Typing left pending is saved at Exit, with nothing to refuse.
    typeIntoCell(RegisterList::Groups, 1, "COMMENTS", QString(), false);
    test::typeText(grid(RegisterList::Groups)->indexWidget(grid(RegisterList::Groups)->currentIndex()),
                   S("Łukasz – last"));
    QApplication::processEvents();
    const QVariant second = groups().value(1, "ID");
    presenter.shown.clear();
    window->commands().trigger(QStringLiteral("acnExit"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window stayed";
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
    EXPECT_EQ(actions.ends, 0);
    EXPECT_TRUE(storedGroupValue(second, "COMMENTS").toString().endsWith(S("ukasz – last")));
}

// The box that refuses a key typed into a cell takes the focus, as every
// box does; the cell's editor stays open through it, so the typing goes on
// where it was once the box is closed.
TEST_F(RegisterGridsTest, ACellsEditorStaysOpenThroughTheBoxThatRefusedItsKey)
{
    struct BoxTakingTheFocus : test::ScriptedPresenter
    {
        int present(const ui::MessageRequest &request) override
        {
            QDialog box;
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            const int result = ScriptedPresenter::present(request);
            box.close();
            return result;
        }
    } boxes;
    ui::TvexoGrid *g = grid(RegisterList::Groups);
    const QVariant id = groups().value(0, "ID");
    typeIntoCell(RegisterList::Groups, 0, "COMMENTS", QString(), false);
    auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(g->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    test::typeText(editor, S("ZoŁ"));
    QApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Character Not Stored");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(g->indexWidget(g->currentIndex()), editor) << "the editor closed with the box";
    test::typeText(editor, S("ë ok"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    window->commands().trigger(QStringLiteral("acnSave"));
    EXPECT_EQ(storedGroupValue(id, "COMMENTS").toString(), S("Zoë ok"));
    ui::setMessagePresenter(&presenter);
}

// Exit with an edit the database refuses (the letter notes typed below the
// groups longer than their column): one box says it is discarded and the
// window closes; the work that can be stored is saved.
TEST_F(RegisterGridsTest, ExitWithAnEditTheDatabaseRefusesDiscardsItAndCloses)
{
    const QVariant first = groups().value(0, "ID");
    const QVariant second = groups().value(1, "ID");
    typeIntoCell(RegisterList::Groups, 0, "COMMENTS", "slow on 9");
    grid(RegisterList::Groups)->setCurrentIndex(groups().index(1, groups().columnIndex("GROUPTEE")));
    ASSERT_EQ(groups().currentRow(), 1);
    // Nothing typed is refused by the program's own check here: the
    // database refuses the value (a rule of its own) only when it is posted.
    db.exec("ALTER TABLE POPPROCESSED ADD CONSTRAINT ADDNOTES_NOT_REFUSED CHECK (ADDNOTES <> 'refused')");
    groups().setValue("ADDNOTES", QStringLiteral("refused"));
    ASSERT_EQ(groups().value("ADDNOTES").toString(), "refused");

    presenter.answer(ui::mrOk);
    window->commands().trigger(QStringLiteral("acnExit"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window stayed";
    ASSERT_EQ(captions(), QStringList{"Edit Discarded"});
    EXPECT_TRUE(presenter.shown[0].lines.join(' ').contains("discarded"));
    EXPECT_EQ(actions.ends, 0) << "no error box offered to end the program";
    EXPECT_TRUE(storedGroupValue(second, "ADDNOTES").isNull());
    EXPECT_EQ(storedGroupValue(first, "COMMENTS").toString(), "slow on 9");
}

// A group's typing still pending when another competition is clicked is
// written as the groups follow, whether the cell was left with Enter or is
// still open.
TEST_F(RegisterGridsTest, AGroupsPendingEditIsWrittenWhenAnotherCompetitionIsClicked)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "after Enter" : "editor still open");
        ASSERT_TRUE(competitions().first());
        const QVariant group = groups().value(0, "ID");
        const QString comment = enter ? "left with Enter" : "still typing";
        typeIntoCell(RegisterList::Groups, 0, "COMMENTS", comment, enter);
        ui::TvexoGrid *g = grid(RegisterList::Competitions);
        const QRect other = g->visualRect(competitions().index(1, competitions().columnIndex("DESCRIPTION")));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, other.center());
        ASSERT_EQ(competitions().currentRow(), 1);
        window->acnSaveExecute();
        EXPECT_EQ(storedGroupValue(group, "COMMENTS").toString(), comment);
    }
    EXPECT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
}

// Exit, or the close box, with a value the club's database refuses in one
// list or box of the register and other typing not yet saved: a comment
// written into the first group as the second was chosen, and in the list
// the refusal is not in, an adjusted gap or the competition's notes still
// in their row. One box names the refused edit, it alone is dropped, the
// rest is saved and the program ends. The player list takes no typing.
TEST_F(RegisterGridsTest, ExitWithARefusedValueInEachListOrBoxSavesTheOtherTyping)
{
    addClubRules();
    {
        ui::TvexoGrid *g = grid(RegisterList::Players);
        g->setFocus();
        g->setCurrentIndex(store->IB_QPlayingGroup.index(0, store->IB_QPlayingGroup.columnIndex("PLAYER")));
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(g->indexWidget(g->currentIndex()), nullptr) << "the player list took typing";
    }
    enum class Into { DescriptionCell, CommentsCell, AdjGapCell, LetterCommentsMemo, NotesMemo };
    const struct
    {
        const char *what;
        Into into;
        bool closeBox; // else File -> Exit
        const char *named;
    } cases[] = {
        {"the competition grid's Description cell", Into::DescriptionCell, false, "the competition list, "},
        {"the group grid's Comments cell", Into::CommentsCell, true, "the group list, 1st Tee 07:08"},
        {"the group grid's Adj Gap cell", Into::AdjGapCell, false, "the group list, 1st Tee 07:08"},
        {"the Letter Comments memo below the groups", Into::LetterCommentsMemo, true, "the group list, 1st Tee 07:08"},
        {"the competition's Notes memo", Into::NotesMemo, false, "the competition list, "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!window)
            openProgram();
        presenter.shown.clear();
        const bool inCompetition = c.into == Into::DescriptionCell || c.into == Into::NotesMemo;
        const QVariant competition = competitions().value("ID");
        const QVariant first = groups().value(0, "ID");
        const QVariant second = groups().value(1, "ID");

        typeIntoCell(RegisterList::Groups, 0, "COMMENTS", "slow on 9");
        grid(RegisterList::Groups)->setCurrentIndex(groups().index(1, groups().columnIndex("GROUPTEE")));
        ASSERT_EQ(groups().currentRow(), 1);
        if (inCompetition)
            typeIntoCell(RegisterList::Groups, 1, "ADJGROUPGAP", "12");
        else
            typeIntoMemo(window->PanelEquipReg->ibMemo2, "wet course");
        switch (c.into) {
        case Into::DescriptionCell:
            typeIntoCell(RegisterList::Competitions, competitions().currentRow(), "DESCRIPTION", "refused");
            break;
        case Into::CommentsCell:
            typeIntoCell(RegisterList::Groups, 1, "COMMENTS", "refused");
            break;
        case Into::AdjGapCell:
            typeIntoCell(RegisterList::Groups, 1, "ADJGROUPGAP", "300");
            break;
        case Into::LetterCommentsMemo:
            typeIntoMemo(window->PanelEquipReg->ibMemo1, "refused");
            break;
        case Into::NotesMemo:
            typeIntoMemo(window->PanelEquipReg->ibMemo2, "refused");
            break;
        }

        presenter.answer(ui::mrOk);
        if (c.closeBox)
            window->close();
        else
            window->commands().trigger(QStringLiteral("acnExit"));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the window stayed";
        ASSERT_EQ(captions(), QStringList{"Edit Discarded"});
        const QString lines = presenter.shown[0].lines.join('|');
        EXPECT_TRUE(lines.contains(QLatin1String(c.named))) << lines.toStdString();
        EXPECT_EQ(actions.ends, 0) << "no error box offered to end the program";
        if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
            ui::ConfigurableDialogForm(presenter.shown[0])
                .grab()
                .save(QDir(dir).filePath(QStringLiteral("exit-edit-discarded-%1.png").arg(&c - cases)));

        EXPECT_EQ(storedGroupValue(first, "COMMENTS").toString(), "slow on 9");
        const QVariant notes = db.scalar("SELECT COMMENTS FROM POPIMPORTBATCH WHERE ID = :ID", {{"ID", competition}});
        if (inCompetition) {
            EXPECT_EQ(storedGroupValue(second, "ADJGROUPGAP").toInt(), 12) << "the group's typing was lost";
            EXPECT_EQ(db.scalar("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID = :ID", {{"ID", competition}})
                          .toString(),
                      "Saturday Stableford");
            EXPECT_TRUE(notes.isNull());
        } else {
            EXPECT_EQ(notes.toString(), "wet course") << "the competition's typing was lost";
            for (const char *column : {"COMMENTS", "ADDNOTES", "ADJGROUPGAP"})
                EXPECT_TRUE(storedGroupValue(second, column).isNull()) << column;
        }

        closeProgram();
        db.exec("UPDATE POPPROCESSED SET COMMENTS = NULL, ADDNOTES = NULL, ADJGROUPGAP = NULL");
        db.exec("UPDATE POPIMPORTBATCH SET COMMENTS = NULL");
    }
}

// A competition imported earlier, a player moved with Move Earlier, the
// competition's notes typed, then an adjusted gap the club's database
// refuses, and Exit: the gap alone is dropped. The competition keeps every
// row, the move and the notes.
TEST_F(RegisterGridsTest, ExitAfterMoveEarlierAndARefusedAdjGapKeepsTheCompetition)
{
    db.exec("UPDATE POPIMPORTBATCH SET TEEGAP = 8");
    db.exec("UPDATE CUSTID SET TEEGAP = 8");
    addClubRules();
    const QVariant batch = competitions().value("ID");
    // Rows of the competition in its table.
    const auto count = [&](const char *table, const char *key = "BATCHID") {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :B").arg(QLatin1String(table), QLatin1String(key)),
                         {{"B", batch}})
            .toInt();
    };
    ASSERT_EQ(count("POPIMPORT"), 5);

    // The group starting at 07:08, its first player moved a tee interval earlier.
    grid(RegisterList::Groups)->setCurrentIndex(groups().index(1, groups().columnIndex("GROUPTEE")));
    ASSERT_EQ(groups().value("GROUPSTART").toTime(), QTime(7, 8));
    data::Dataset &players = store->IB_QPlayingGroup;
    grid(RegisterList::Players)->setCurrentIndex(players.index(0, players.columnIndex("PLAYER")));
    const QVariant moved = players.value("IID");
    window->PanelEquipReg->detailButtons.value("BitBtn3")->click();
    ASSERT_TRUE(presenter.shown.empty()) << captions().join(", ").toStdString();
    ASSERT_EQ(db.scalar("SELECT TEETIME FROM POPIMPORT WHERE ID = :ID", {{"ID", moved}}).toTime(), QTime(7, 0));
    const int groupsAfterMove = count("POPPROCESSED");

    typeIntoMemo(window->PanelEquipReg->ibMemo2, "wet course");
    typeIntoCell(RegisterList::Groups, groups().currentRow(), "ADJGROUPGAP", "300");

    presenter.answer(ui::mrOk);
    window->commands().trigger(QStringLiteral("acnExit"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window stayed";
    EXPECT_EQ(captions(), QStringList{"Edit Discarded"});
    EXPECT_EQ(count("POPIMPORTBATCH", "ID"), 1);
    EXPECT_EQ(count("POPIMPORT"), 5);
    EXPECT_EQ(count("POPPROCESSED"), groupsAfterMove);
    EXPECT_EQ(db.scalar("SELECT TEETIME FROM POPIMPORT WHERE ID = :ID", {{"ID", moved}}).toTime(), QTime(7, 0));
    EXPECT_EQ(db.scalar("SELECT COMMENTS FROM POPIMPORTBATCH WHERE ID = :ID", {{"ID", batch}}).toString(),
              "wet course");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM POPPROCESSED WHERE BATCHID = :B AND ADJGROUPGAP = 300", {{"B", batch}})
                  .toInt(),
              0);
}
