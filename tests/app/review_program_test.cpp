// The review in the program as it starts: the data store's own lists, the
// main window the program makes on them, a club database made by the
// program's tool. The review commands, the store's filters and the colour
// rules meet on the same rows.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "app/review/RegisterCells.h"
#include "data/store/LocalStore.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test::store;

namespace {

class ReviewProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings::setSettingsFilePath(m_dir.filePath("TivraManager.ini"));
        settings::ServerSettingsOK = true;
        settings::DayFilter.clear();
        settings::IssuesOnly = false;
        batch = importCompetition(db, QDate::currentDate().addDays(-9), {
            {"SMITH, JOHN", "1st Tee", "07:00", "11:10"}, {"BROWN, PAUL", "1st Tee", "07:00", "11:12"},
            {"JONES, MARY", "1st Tee", "07:08", "11:30"}, {"GREEN, ANN", "1st Tee", "07:08", "11:31"},
            {"GREY, SUE", "1st Tee", "09:09", "13:40"},
        });

        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        store->ConnectMain();
        store->OpenDatasets();
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(store->IB_QEquipment.locate({batch}));
    }
    void TearDown() override
    {
        delete window.data();
        store.reset();
        settings::DayFilter.clear();
        settings::IssuesOnly = false;
        settings::setSettingsFilePath(QString());
    }

    data::Dataset &groups() { return store->IB_QMaintEvents; }
    int groupRow(const char *start)
    {
        for (int r = 0; r < groups().rowCount(); ++r)
            if (groups().value(r, "GROUPSTART").toTime().toString("HH:mm") == QLatin1String(start))
                return r;
        return -1;
    }
    QStringList groupStarts()
    {
        QStringList s;
        for (int r = 0; r < groups().rowCount(); ++r)
            s << groups().value(r, "GROUPSTART").toTime().toString("HH:mm");
        return s;
    }
    CellStyle groupCellStyle(int row, const char *column)
    {
        return registerCell(RegisterList::Groups, groups().index(row, groups().columnIndex(column)));
    }

    QTemporaryDir m_dir;
    ClubDatabase db;
    test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
    qint64 batch = 0;
};

} // namespace

TEST_F(ReviewProgramTest, AcceptingAnIssueChangesItsCellsAndTheIssuesFilter)
{
    const int row = groupRow("07:08");
    ASSERT_GE(row, 0);
    EXPECT_EQ(groups().value(row, "ISSUE").toInt(), -1);
    EXPECT_EQ(groupCellStyle(row, "GROUPSTART").background, colours::orange);

    window->commands().trigger("AuditItem1");
    EXPECT_EQ(groupStarts(), QStringList({"07:08"}));

    groups().setCurrentRow(0);
    window->commands().trigger("MarkasComplete1");
    EXPECT_EQ(db.scalar("SELECT ISSUE FROM POPPROCESSED WHERE BATCHID = :B AND GROUPSTART = '07:08'", {{"B", batch}})
                  .toInt(),
              1);
    // Accepted: no longer an issue, so the filtered list is empty.
    EXPECT_TRUE(groupStarts().isEmpty());
    window->commands().trigger("AuditItem1");
    ASSERT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:09"}));
    EXPECT_EQ(groups().value(groupRow("07:08"), "ISSUE").toInt(), 0);
    EXPECT_FALSE(groupCellStyle(groupRow("07:08"), "GROUPSTART").background);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ReviewProgramTest, MovingAndDeletingThroughTheWindow)
{
    groups().setCurrentRow(groupRow("09:09"));
    ASSERT_EQ(store->IB_QPlayingGroup.rowCount(), 1);
    window->PanelEquipReg->detailButtons.value("BitBtn4")->click();
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08", "09:17"}));

    groups().setCurrentRow(groupRow("09:17"));
    window->commands().trigger("IgnorethisGroup1");
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08"}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM POPIMPORT").toInt(), 4);

    // Processed: Delete this Group is refused with the box.
    db.exec("UPDATE POPIMPORTBATCH SET GAPPROCESSED = 'Y'");
    store->IB_TransactionEquipment.commitAndRefresh();
    groups().setCurrentRow(groupRow("07:00"));
    window->commands().trigger("IgnorethisGroup1");
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown.front().caption, "Event Processed");
    EXPECT_EQ(groupStarts(), QStringList({"07:00", "07:08"}));
}
