// The import and processing commands of the main window on a real database:
// the register's current competition is the one acted on, and Save refreshes
// the lists.
#include "ProcessingFixture.h"
#include "MainDataTestSupport.h"

#include "app/main/DatasetMainData.h"
#include "app/main/TMain.h"
#include "app/processing/ProcessingBinding.h"
#include "data/model/Dataset.h"

#include <QPointer>
#include <QProgressBar>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test;

namespace {

// Builds the competition and group datasets on the work transaction, with groups following the
// current competition, then a main window on them with the processing commands installed.
class ProcessingCommandsTest : public ProcessingTest
{
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        // The settings file lives in a temporary folder, and TearDown clears the path afterwards.
        settings::setSettingsFilePath(settingsDir.filePath(QStringLiteral("TivraManager.ini")));
        settings::ServerSettingsOK = true;
        settings::IssuesOnly = false;

        competitions = std::make_unique<data::Dataset>();
        competitions->setTransaction(workTx.get());
        competitions->setSql(QStringLiteral("SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, GAPPROCESSED FROM POPIMPORTBATCH"));
        competitions->setKeyColumns({QStringLiteral("ID")});
        competitions->addOrderingItem(QStringLiteral("FIELDDATE"), QStringLiteral("FIELDDATE"));
        // Descending by FIELDDATE puts the newest competition first, which the import test relies
        // on when it expects row 0 to be Sunday.
        competitions->setOrdering(QStringLiteral("FIELDDATE"), Qt::DescendingOrder);
        groups = std::make_unique<data::Dataset>();
        groups->setTransaction(workTx.get());
        groups->setSql(QStringLiteral("SELECT ID, BATCHID, GROUPTEE, GROUPSTART FROM POPPROCESSED"));
        groups->setKeyColumns({QStringLiteral("ID")});
        groups->setMaster(competitions.get());
        // Groups show only the rows whose BATCHID equals the current competition's ID.
        groups->addMasterLink(QStringLiteral("BATCHID"), QStringLiteral("ID"));
        players = std::make_unique<data::Dataset>();
        // The player and expansion datasets are given no SQL and are not opened; they are only
        // handed to the main data store.
        expansion = std::make_unique<data::Dataset>();
        competitions->open();
        groups->open();

        store = std::make_unique<DatasetMainData>(
            test::mainDataParts(db.connection(), *workTx, *competitions, *groups, *players, *expansion));
        // The window is built on the store, so TearDown deletes the window first and only then the
        // store and the datasets under it.
        window = new TMain(store.get(), &boxes);
        // Forwards file requests to the fixture's scripted chooser, so answers queued in a test
        // reach the import command; installProcessing takes ownership of the chooser.
        auto chooser = std::make_unique<ForwardingChooser>(files);
        commands = installProcessing(*window, std::move(chooser));
        ASSERT_NE(commands, nullptr);
    }
    void TearDown() override
    {
        delete window.data();
        store.reset();
        groups.reset();
        competitions.reset();
        players.reset();
        expansion.reset();
        // Rolls back only while the transaction is still active, so no uncommitted work from the
        // test stays pending.
        if (workTx->isActive())
            workTx->rollback();
        settings::setSettingsFilePath(QString());
        ProcessingTest::TearDown();
    }

    struct ForwardingChooser : FileChooser
    {
        explicit ForwardingChooser(ScriptedFileChooser &to) : to(to) {}
        QString chooseOpenFile(const QString &f, const QString &filter, const QString &ext) override
        {
            return to.chooseOpenFile(f, filter, ext);
        }
        ScriptedFileChooser &to;
    };

    // Asserts that the action exists and is enabled before triggering it, so a missing or disabled
    // command fails the test instead of doing nothing.
    void trigger(const char *name)
    {
        QAction *a = window->commands().action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        window->commands().trigger(QString::fromLatin1(name));
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<data::Dataset> competitions, groups, players, expansion;
    std::unique_ptr<DatasetMainData> store;
    QPointer<TMain> window;
    ProcessingCommands *commands = nullptr;
};

TEST_F(ProcessingCommandsTest, ImportProcessAndDeleteTheCurrentCompetition)
{
    // The import command's file prompt receives this fixture CSV.
    files.answers.push_back(fixturePath("round-time-report.csv"));
    trigger("acnImportComp");
    ASSERT_EQ(competitions->rowCountFetched(), 2);
    // Newest first: the list stands on its first row, the Sunday competition.
    EXPECT_EQ(competitions->currentRow(), 0);
    EXPECT_EQ(store->currentValue(RegisterList::Competitions, QStringLiteral("DESCRIPTION")).toString(),
              QStringLiteral("Sunday Fourball"));
    const qint64 sunday = store->currentValue(RegisterList::Competitions, QStringLiteral("ID")).toLongLong();

    // Every group of the Sunday competition is marked with issue -1 before processing; the
    // expected count of two letters is for these groups.
    exec(QStringLiteral("UPDATE POPPROCESSED SET ISSUE=-1 WHERE BATCHID=:B"), {{"B", sunday}});
    trigger("acnProcessComp");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE BATCHID=:B"), {{"B", sunday}}), 2);
    EXPECT_EQ(store->currentValue(RegisterList::Competitions, QStringLiteral("GAPPROCESSED")).toString(),
              QStringLiteral("Y"))
        << "Save refreshed the list";

    // Queues OK for the confirmation box that the delete shows.
    boxes.answer(ui::mrOk);
    trigger("acnDelete");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID=:B"), {{"B", sunday}}), 0);
    EXPECT_EQ(competitions->rowCountFetched(), 1);
}

TEST_F(ProcessingCommandsTest, TouchRatingShowsAndHidesTheProgressBar)
{
    ASSERT_NE(window->ProgressBar1, nullptr);
    trigger("UpdateMembersTouchRating1");
    // The second box says the process is complete, and afterwards the progress bar is hidden and
    // reset to zero.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].lines, QStringList({QStringLiteral("Process Complete")}));
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    EXPECT_EQ(window->ProgressBar1->value(), 0);
}

} // namespace
