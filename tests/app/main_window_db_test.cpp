// The main window on a real embedded database: edits made in the register
// reach another connection after Save and are gone after Cancel Edits.
#include "MainDataTestSupport.h"

#include "app/main/DatasetMainData.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "ui/TvexoGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tivra;
using namespace tivra::app;

namespace {

// The fixture builds one competition in POPIMPORTBATCH with two groups in POPPROCESSED. A master
// dataset and a detail dataset, linked by BATCHID = ID, share one read-committed transaction. The
// TMain window is built over a DatasetMainData made from them, and ScriptedPresenter stands in for
// message boxes.
class MainWindowDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file lives in a temporary directory, and TearDown clears the path again.
        settings::setSettingsFilePath(m_dir.filePath("TivraManager.ini"));
        settings::ServerSettingsOK = true;
        settings::TeeStarts = 2;
        // Groups are ordered by GROUPSTART, so group 11 (07:00, comment 'first') is row 0 and
        // group 12 (07:08, no comment) is row 1. The tests' row numbers and WHERE ID= clauses rely
        // on this.
        db.exec("CREATE TABLE POPIMPORTBATCH (ID BIGINT NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(100), "
                "FIELDDATE DATE, COMMENTS VARCHAR(200), STROKE CHAR(1), TEEGAP INTEGER, STROKELIMIT TIME, "
                "PARLIMIT TIME)");
        db.exec("CREATE TABLE POPPROCESSED (ID BIGINT NOT NULL PRIMARY KEY, BATCHID BIGINT, GROUPTEE VARCHAR(40), "
                "GROUPSTART TIME, COMMENTS VARCHAR(100), ADJGROUPGAP INTEGER, ADDNOTES VARCHAR(200))");
        db.exec("INSERT INTO POPIMPORTBATCH VALUES (1, 'Monthly Medal', '2026-03-01', NULL, 'N', 10, "
                "'04:30:00', '04:10:00')");
        db.exec("INSERT INTO POPPROCESSED VALUES (11, 1, '1st Tee', '07:00:00', 'first', NULL, NULL)");
        db.exec("INSERT INTO POPPROCESSED VALUES (12, 1, '1st Tee', '07:08:00', NULL, NULL, NULL)");

        // Both datasets read and write through this one transaction. readBack uses another
        // connection, so it shows only what this transaction has committed.
        equipment = std::make_unique<data::Transaction>(db.connection(), data::Transaction::Isolation::ReadCommitted);
        competitions = std::make_unique<data::Dataset>();
        competitions->setTransaction(equipment.get());
        competitions->setSql("SELECT ID, DESCRIPTION, FIELDDATE, COMMENTS, STROKE, TEEGAP, STROKELIMIT, PARLIMIT "
                             "FROM POPIMPORTBATCH");
        competitions->setKeyColumns({"ID"});
        // Only these columns are written back. ID and FIELDDATE are not in the update.
        competitions->setUpdateSql("UPDATE POPIMPORTBATCH SET DESCRIPTION = :DESCRIPTION, COMMENTS = :COMMENTS, "
                                   "STROKELIMIT = :STROKELIMIT, PARLIMIT = :PARLIMIT, TEEGAP = :TEEGAP, "
                                   "STROKE = :STROKE WHERE ID = :OLD_ID");
        groups = std::make_unique<data::Dataset>();
        groups->setTransaction(equipment.get());
        groups->setSql("SELECT ID, BATCHID, GROUPTEE, GROUPSTART, COMMENTS, ADJGROUPGAP, ADDNOTES FROM POPPROCESSED");
        groups->setKeyColumns({"ID"});
        // Group rows follow the current competition through the BATCHID-to-ID link.
        groups->setMaster(competitions.get());
        groups->addMasterLink("BATCHID", "ID");
        groups->addOrderingItem("START", "GROUPSTART");
        groups->setOrdering("START");
        // Key, link, tee and start columns are read-only, which leaves COMMENTS, ADJGROUPGAP and
        // ADDNOTES editable.
        for (const char *c : {"ID", "BATCHID", "GROUPTEE", "GROUPSTART"})
            groups->setColumnReadOnly(c, true);
        players = std::make_unique<data::Dataset>();
        expansion = std::make_unique<data::Dataset>();
        // The master is opened before the detail, so the detail has a current master row to link
        // to.
        competitions->open();
        groups->open();

        store = std::make_unique<DatasetMainData>(
            test::mainDataParts(db.connection(), *equipment, *competitions, *groups, *players, *expansion));
        // The window is created with new and watched through a QPointer. That lets the close tests
        // see whether a deferred delete really destroyed it.
        window = new TMain(store.get(), &presenter);
    }
    void TearDown() override
    {
        // The window is deleted before the store because it holds a pointer to the store.
        delete window.data();
        store.reset();
        groups.reset();
        competitions.reset();
        players.reset();
        expansion.reset();
        // Any edits not yet committed are rolled back. If the server ended the attachment,
        // rollback throws FbError, which is ignored.
        try {
            if (equipment->isActive())
                equipment->rollback();
        } catch (const data::FbError &) {
            // The server ended the attachment: there is nothing left to roll back.
        }
        equipment.reset();
        settings::setSettingsFilePath(QString());
    }

    // What another connection sees.
    QVariant readBack(const QString &sql)
    {
        // Uses a new attachment and its own transaction, and returns the first column of the first
        // row. It returns a null QVariant when no row comes back.
        auto other = db.newConnection();
        other->connect();
        QVariant v;
        {
            data::Transaction t(*other);
            data::Statement s(t, sql);
            if (auto row = s.selectOne())
                v = row->value(0);
            t.commit();
        }
        other->disconnect();
        return v;
    }

    void editGroupComment(int row, const QString &text)
    {
        // The edit goes through the grid's model, the way a user's edit would. The current index
        // is set first so the edited row is the window's current row. An ASSERT failure here only
        // returns from this helper, and the calling test carries on.
        ui::TvexoGrid *g = window->grid(RegisterList::Groups);
        const QModelIndex index = g->model()->index(row, groups->columnIndex("COMMENTS"));
        g->setCurrentIndex(index);
        ASSERT_TRUE(g->model()->setData(index, text, Qt::EditRole));
    }

    QTemporaryDir m_dir;
    test::TestDatabase db;
    test::ScriptedPresenter presenter;
    std::unique_ptr<data::Transaction> equipment;
    std::unique_ptr<data::Dataset> competitions, groups, players, expansion;
    std::unique_ptr<DatasetMainData> store;
    QPointer<TMain> window;
};

} // namespace

TEST_F(MainWindowDbTest, GroupCommentReachesAnotherConnectionAfterSave)
{
    editGroupComment(1, "Gap 14 Minutes");
    // Before Save the edit is still uncommitted, so the other connection sees NULL.
    EXPECT_TRUE(readBack("SELECT COMMENTS FROM POPPROCESSED WHERE ID=12").isNull());
    window->commands().trigger("acnSave");
    EXPECT_EQ(readBack("SELECT COMMENTS FROM POPPROCESSED WHERE ID=12").toString(), "Gap 14 Minutes");
    EXPECT_EQ(groups->value(1, "COMMENTS").toString(), "Gap 14 Minutes");
}

TEST_F(MainWindowDbTest, CancelEditsDropsTheGroupComment)
{
    editGroupComment(0, "changed my mind");
    window->commands().trigger("acnCancelEdits");
    // Cancel Edits restores the loaded value. The Save that follows must not write the dropped
    // text.
    EXPECT_EQ(groups->value(0, "COMMENTS").toString(), "first");
    window->commands().trigger("acnSave");
    EXPECT_EQ(readBack("SELECT COMMENTS FROM POPPROCESSED WHERE ID=11").toString(), "first");
}

TEST_F(MainWindowDbTest, NotesAndLetterNotesWriteThroughTheirLists)
{
    // The first competition and its first group (ID 11) are made current, so the two memos write
    // to those rows.
    window->grid(RegisterList::Competitions)->setCurrentIndex(competitions->index(0, 0));
    window->grid(RegisterList::Groups)->setCurrentIndex(groups->index(0, 0));
    // The readbacks show that ibMemo2 writes the competition's COMMENTS and ibMemo1 writes the
    // group's ADDNOTES.
    window->PanelEquipReg->ibMemo2->setPlainText("wet course");
    window->PanelEquipReg->ibMemo1->setPlainText("second warning");
    window->acnSaveExecute();
    EXPECT_EQ(readBack("SELECT COMMENTS FROM POPIMPORTBATCH WHERE ID=1").toString(), "wet course");
    EXPECT_EQ(readBack("SELECT ADDNOTES FROM POPPROCESSED WHERE ID=11").toString(), "second warning");
    EXPECT_EQ(window->PanelEquipReg->ibMemo2->toPlainText(), "wet course"); // reread after the commit
}

// The first key typed puts the list's row into edit; the memo must keep the
// typing point where the user left it, also after a Save.
TEST_F(MainWindowDbTest, TypingIntoTheNotesKeepsTheLettersInOrder)
{
    window->grid(RegisterList::Competitions)->setCurrentIndex(competitions->index(0, 0));
    window->grid(RegisterList::Groups)->setCurrentIndex(groups->index(0, 0));
    QPlainTextEdit *notes = window->PanelEquipReg->ibMemo2;
    QPlainTextEdit *letterNotes = window->PanelEquipReg->ibMemo1;

    // keyClicks sends real key events. The letters must appear in order even though the first key
    // puts the row into edit.
    QTest::keyClicks(notes, "Windy day");
    QTest::keyClicks(letterNotes, "Slow 9th");
    EXPECT_EQ(notes->toPlainText(), "Windy day");
    EXPECT_EQ(letterNotes->toPlainText(), "Slow 9th");

    window->acnSaveExecute();
    // Typing after a Save must append at the end, giving "Windy day, wet" and "Slow 9th hole".
    QTest::keyClicks(notes, ", wet");
    QTest::keyClicks(letterNotes, " hole");
    window->acnSaveExecute();
    EXPECT_EQ(readBack("SELECT COMMENTS FROM POPIMPORTBATCH WHERE ID=1").toString(), "Windy day, wet");
    EXPECT_EQ(readBack("SELECT ADDNOTES FROM POPPROCESSED WHERE ID=11").toString(), "Slow 9th hole");
}

// Save from the tool bar leaves the focus in the grid: a cell still being
// typed into is part of what is saved, as it is when the window closes.
TEST_F(MainWindowDbTest, SaveTakesTheCellStillBeingEdited)
{
    ui::TvexoGrid *g = window->grid(RegisterList::Groups);
    window->grid(RegisterList::Competitions)->setCurrentIndex(competitions->index(0, 0));
    const QModelIndex cell = groups->index(1, groups->columnIndex("COMMENTS"));
    g->setCurrentIndex(cell);
    // The grid's line-edit editor is open with text that has not yet reached the model when Save
    // runs.
    g->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText("Gap 12 Minutes");

    window->acnSaveExecute();
    EXPECT_EQ(readBack("SELECT COMMENTS FROM POPPROCESSED WHERE ID=12").toString(), "Gap 12 Minutes");
    // After Save the editor has been closed and its text has been committed.
    EXPECT_EQ(g->indexWidget(cell), nullptr); // the editor is closed
}

// The database goes away under the window (its attachment ended by the
// server): Save fails on close with the server's error, and the user may
// close without saving. A save the database refuses while it is there
// keeps the window open as before.
TEST_F(MainWindowDbTest, ClosingAfterTheConnectionWasLost)
{
    // This second attachment deletes every other attachment from MON$ATTACHMENTS, which ends the
    // window's attachment while its edit is still unsaved.
    auto other = db.newConnection();
    other->connect();
    editGroupComment(0, "never saved");
    {
        data::Transaction t(*other);
        data::Statement(t, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION").execute();
        t.commit();
    }
    EXPECT_FALSE(store->databaseAnswers());
    // In this test, answering No to the Save Failed box keeps the window. The box must carry the
    // server's error text.
    presenter.answer(ui::mrNo);
    window->close();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Save Failed");
    const QString error = presenter.shown[0].lines.join('\n');
    EXPECT_TRUE(error.contains("ISC ERROR CODE:")) << error.toStdString();
    // Posted deferred deletes are processed here so the QPointer shows whether the close really
    // destroyed the window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());

    // Answering Yes lets the window close. The edit never reached the database, so row 11 still
    // reads "first".
    presenter.answer(ui::mrYes);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(readBack("SELECT COMMENTS FROM POPPROCESSED WHERE ID=11").toString() == "first");
    other->disconnect();
}

TEST_F(MainWindowDbTest, ASaveRefusedOnCloseKeepsTheWindowOpen)
{
    auto other = db.newConnection();
    other->connect();
    // The uncommitted update holds row 11, so the window's save of its own edit to that row is
    // refused while the database still answers.
    data::Transaction holding(*other);
    data::Statement(holding, "UPDATE POPPROCESSED SET COMMENTS = 'elsewhere' WHERE ID = 11").execute();
    editGroupComment(0, "mine");
    EXPECT_TRUE(store->databaseAnswers());
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The refused save keeps the window open without a Save Failed box.
    EXPECT_FALSE(window.isNull());
    for (const auto &box : presenter.shown)
        EXPECT_NE(box.caption, "Save Failed");
    // Rolling back releases row 11 before the other attachment is closed.
    holding.rollback();
    other->disconnect();
}
