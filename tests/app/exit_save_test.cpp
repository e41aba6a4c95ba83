// The Save that ends the program, without a window: the register's lists on
// a real embedded database whose rules refuse some values (a description
// holding "refused", an adjusted gap over 120 minutes), typing in them as
// the bound boxes write it, and another connection for what is saved.
#include "MainDataTestSupport.h"

#include "app/main/DatasetMainData.h"
#include "app/main/ExitSave.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/Dataset.h"
#include "support/ScriptedPresenter.h"
#include "support/TestDatabase.h"
#include "ui/AppException.h"
#include "ui/QtMessagePresenter.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tivra;
using namespace tivra::app;

namespace {

struct QuietActions : ui::AppErrorActions
{
    void endProgram() override {}
    void cancelEdits() override {}
    void defaultCursor() override {}
    void showStatus(const QString &) override {}
    bool capsLockOn() override { return false; }
};

// A club database with one competition of two groups, the register's lists
// on it, and Save as the program runs it.
class Register
{
public:
    Register()
    {
        db.exec("CREATE TABLE POPIMPORTBATCH (ID BIGINT NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(100) "
                "CHECK (DESCRIPTION NOT CONTAINING 'refused'), FIELDDATE DATE, COMMENTS VARCHAR(200))");
        db.exec("CREATE TABLE POPPROCESSED (ID BIGINT NOT NULL PRIMARY KEY, BATCHID BIGINT, GROUPTEE VARCHAR(40), "
                "GROUPSTART TIME, COMMENTS VARCHAR(100), ADJGROUPGAP SMALLINT CHECK (ADJGROUPGAP <= 120))");
        db.exec("INSERT INTO POPIMPORTBATCH VALUES (1, 'Monthly Medal', '2026-03-01', NULL)");
        db.exec("INSERT INTO POPPROCESSED VALUES (11, 1, '1st Tee', '07:00:00', NULL, NULL)");
        db.exec("INSERT INTO POPPROCESSED VALUES (12, 1, '1st Tee', '07:08:00', NULL, NULL)");

        equipment = std::make_unique<data::Transaction>(db.connection(), data::Transaction::Isolation::ReadCommitted);
        competitions.setTransaction(equipment.get());
        competitions.setSql("SELECT ID, DESCRIPTION, FIELDDATE, COMMENTS FROM POPIMPORTBATCH");
        competitions.setKeyColumns({"ID"});
        groups.setTransaction(equipment.get());
        groups.setSql("SELECT ID, BATCHID, GROUPTEE, GROUPSTART, COMMENTS, ADJGROUPGAP FROM POPPROCESSED");
        groups.setKeyColumns({"ID"});
        groups.setMaster(&competitions);
        groups.addMasterLink("BATCHID", "ID");
        groups.addOrderingItem("START", "GROUPSTART");
        groups.setOrdering("START");
        for (const char *c : {"ID", "BATCHID", "GROUPTEE", "GROUPSTART"})
            groups.setColumnReadOnly(c, true);
        competitions.open();
        groups.open();
        store = std::make_unique<DatasetMainData>(
            test::mainDataParts(db.connection(), *equipment, competitions, groups, players, expansion));
        reader = db.newConnection();
        reader->connect();
    }
    ~Register()
    {
        reader->disconnect();
        store.reset();
        groups.setTransaction(nullptr);
        competitions.setTransaction(nullptr);
        if (equipment->isActive())
            equipment->rollback();
    }

    // Types into a list's row as a bound box does: the row made current, the value set.
    void type(RegisterList list, int row, const QString &column, const QVariant &value)
    {
        data::Dataset &d = list == RegisterList::Competitions ? competitions : groups;
        d.setCurrentRow(row);
        store->setCurrentValue(list, column, value);
    }

    ExitSave::Outcome exitSave(std::vector<SaveStep> before = {})
    {
        std::vector<SaveStep> steps = std::move(before);
        for (SaveStep &s : registerSaveSteps(*store))
            steps.push_back(std::move(s));
        ExitSave save(registerPendingEdits(*store), std::move(steps), [this] { return store->databaseAnswers(); });
        return save.run();
    }

    // What another workstation reads.
    QVariant stored(const QString &sql)
    {
        data::Transaction t(*reader, data::Transaction::Isolation::ReadCommitted, true);
        data::Statement s(t, sql);
        const auto row = s.selectOne();
        const QVariant v = row ? row->value(0) : QVariant();
        t.commit();
        return v;
    }

    test::TestDatabase db;
    std::unique_ptr<data::Transaction> equipment;
    data::Dataset competitions, groups, players, expansion;
    std::unique_ptr<DatasetMainData> store;
    std::unique_ptr<data::Connection> reader;
};

class ExitSaveTest : public ::testing::Test
{
protected:
    void SetUp() override { ui::setAppExceptionHandler(&handler); }
    void TearDown() override { ui::setAppExceptionHandler(nullptr); }
    QStringList captions() const
    {
        QStringList c;
        for (const auto &box : presenter.shown)
            c << box.caption;
        return c;
    }

    test::ScriptedPresenter presenter;
    QuietActions actions;
    ui::AppExceptionHandler handler{actions};
};

} // namespace

// A description, a comment written a moment ago in the first group (moving
// to the second wrote it), and an adjusted gap typed in the second group:
// whatever one of them the database refuses is dropped alone with a box
// naming it; the rest is saved.
TEST_F(ExitSaveTest, ARefusedEditIsDroppedAloneAndTheRestIsSaved)
{
    const struct
    {
        const char *what;
        const char *description;
        int adjGap;
        QStringList boxes;
        const char *descriptionStored;
        std::optional<int> adjGapStored;
    } cases[] = {
        {"nothing refused: saved without a box", "Monthly Medal (wet)", 12, {}, "Monthly Medal (wet)", 12},
        {"the adjusted gap refused", "Monthly Medal (wet)", 300, {"Edit Discarded"}, "Monthly Medal (wet)",
         std::nullopt},
        {"the description refused: the groups' typing after it is saved", "refused medal", 12, {"Edit Discarded"},
         "Monthly Medal", 12},
        {"both refused: a box each", "refused medal", 300, {"Edit Discarded", "Edit Discarded"}, "Monthly Medal",
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        presenter.shown.clear();
        Register r;
        r.type(RegisterList::Competitions, 0, "DESCRIPTION", QString::fromLatin1(c.description));
        r.type(RegisterList::Groups, 0, "COMMENTS", "slow on 9");
        r.type(RegisterList::Groups, 1, "ADJGROUPGAP", c.adjGap);

        EXPECT_EQ(r.exitSave(), ExitSave::Outcome::Saved);
        EXPECT_EQ(captions(), c.boxes);
        EXPECT_EQ(r.stored("SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID=1").toString(), c.descriptionStored);
        EXPECT_EQ(r.stored("SELECT COMMENTS FROM POPPROCESSED WHERE ID=11").toString(), "slow on 9");
        const QVariant adjGap = r.stored("SELECT ADJGROUPGAP FROM POPPROCESSED WHERE ID=12");
        EXPECT_EQ(adjGap.isNull() ? std::nullopt : std::optional<int>(adjGap.toInt()), c.adjGapStored);
    }
    // The box names the edit as typed and the database's reason.
    ASSERT_EQ(presenter.shown.size(), 2u);
    const QString first = presenter.shown[0].lines.join('|');
    EXPECT_TRUE(first.contains("the competition list,") && first.contains("refused medal")) << first.toStdString();
    EXPECT_TRUE(first.contains("CHECK")) << first.toStdString();
    const QString second = presenter.shown[1].lines.join('|');
    EXPECT_TRUE(second.contains("the group list, 1st Tee 07:08")) << second.toStdString();
}

// A step of Save whose work the database refuses does not keep the later
// steps from saving theirs, and one box names what is lost. Another
// workstation's lock keeps the window open with its own box and drops
// nothing. A failure that is no refusal keeps the window open too.
TEST_F(ExitSaveTest, WhatCannotBeSavedIsNamedAndALockKeepsTheWindow)
{
    enum class Before { RefusedWork, LockedRow, OtherFailure };
    const struct
    {
        const char *what;
        Before before;
        ExitSave::Outcome outcome;
        bool typingSaved;
    } cases[] = {
        {"a step's work refused: named, the register saved", Before::RefusedWork, ExitSave::Outcome::WorkLost, true},
        {"another workstation holds the row", Before::LockedRow, ExitSave::Outcome::Stay, false},
        {"a failure that is no refusal", Before::OtherFailure, ExitSave::Outcome::Stay, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        presenter.shown.clear();
        Register r;
        auto other = r.db.newConnection();
        other->connect();
        data::Transaction elsewhere(*other, data::Transaction::Isolation::ReadCommitted);
        std::vector<SaveStep> before;
        switch (c.before) {
        case Before::RefusedWork:
            // Work of its own transaction, as a child window's Save commits.
            before.push_back({"the administration window's changes", [&] {
                                  data::Statement(elsewhere, "UPDATE POPPROCESSED SET ADJGROUPGAP = 500 WHERE ID = 11")
                                      .execute();
                              }});
            break;
        case Before::LockedRow:
            data::Statement(elsewhere, "UPDATE POPPROCESSED SET COMMENTS = 'elsewhere' WHERE ID = 12").execute();
            break;
        case Before::OtherFailure:
            before.push_back({"the letters", [] { throw std::runtime_error("Out of paper"); }});
            break;
        }
        r.type(RegisterList::Groups, 1, "COMMENTS", "mine");

        EXPECT_EQ(r.exitSave(std::move(before)), c.outcome);
        elsewhere.rollback();
        EXPECT_EQ(r.stored("SELECT COMMENTS FROM POPPROCESSED WHERE ID=12").toString(),
                  c.typingSaved ? "mine" : "");
        EXPECT_FALSE(captions().contains("Edit Discarded"));
        if (c.outcome == ExitSave::Outcome::Stay)
            EXPECT_EQ(r.groups.value("COMMENTS").toString(), "mine") << "the typing waits for the next Save";
        if (c.before == Before::RefusedWork) {
            ASSERT_EQ(captions(), QStringList{"Work Not Saved"});
            const QString lines = presenter.shown[0].lines.join('|');
            EXPECT_TRUE(lines.contains("the administration window's changes:")) << lines.toStdString();
            EXPECT_TRUE(lines.contains("CHECK")) << lines.toStdString();
            if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
                ui::ConfigurableDialogForm(presenter.shown[0]).grab().save(QDir(dir).filePath("exit-work-not-saved.png"));
        }
        if (c.before == Before::LockedRow) {
            EXPECT_EQ(handler.lastRule(), 2) << "the lock's own box";
            EXPECT_EQ(r.groups.state(), data::Dataset::State::Edit) << "the row still being edited";
        }
        other->disconnect();
    }
}

// Dropping a list's typing says whether there was any, and takes nothing
// from the other list.
TEST_F(ExitSaveTest, DroppingAListsTypingSaysWhetherThereWasAny)
{
    Register r;
    EXPECT_FALSE(r.store->dropPendingEdit(RegisterList::Groups)) << "nothing typed";
    r.type(RegisterList::Competitions, 0, "DESCRIPTION", "Monthly Medal (wet)");
    r.type(RegisterList::Groups, 1, "COMMENTS", "mine");
    EXPECT_TRUE(r.store->dropPendingEdit(RegisterList::Groups));
    EXPECT_EQ(r.groups.value("COMMENTS").toString(), "");
    EXPECT_EQ(r.groups.state(), data::Dataset::State::Browse);
    EXPECT_EQ(r.competitions.value("DESCRIPTION").toString(), "Monthly Medal (wet)");
    EXPECT_FALSE(r.store->dropPendingEdit(RegisterList::Players)) << "a list that is not open";
}
