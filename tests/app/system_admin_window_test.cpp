// The administration window in the main window, offscreen, on a real
// database: opened by "Administration", driven by the main window's Delete
// and Save, its menus and detail panel, and closed back to the register.
#include "ProcessingFixture.h"
#include "MainDataTestSupport.h"

#include "app/admin/SystemAdminBinding.h"
#include "app/help/HelpWindow.h"
#include "app/history/HistoryBinding.h"
#include "app/links/HelpLinksBinding.h"
#include "app/main/DatasetMainData.h"
#include "app/main/RegisterPanel.h"
#include "app/main/TMain.h"
#include "app/processing/ProcessingBinding.h"
#include "data/model/Dataset.h"
#include "followup/admin/AdminCells.h"
#include "followup/admin/TfrmSystemAdmin.h"
#include "followup/history/HistoryCells.h"
#include "followup/history/TfrmHistory.h"
#include "reports/LaunchReport.h"
#include "reports/charts/TfrmGrphRoundTimeGaps.h"
#include "reports/output/ReportExport.h"
#include "ui/AppException.h"
#include "ui/TvexoGrid.h"
#include "data/fb/Statement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>

using namespace tivra;
using namespace tivra::app;
using namespace tivra::test;
using tivra::followup::TfrmSystemAdmin;

namespace {

struct QuietActions : ui::AppErrorActions
{
    void endProgram() override {}
    void cancelEdits() override {}
    void defaultCursor() override {}
    void showStatus(const QString &) override {}
    bool capsLockOn() override { return false; }
};

class SystemAdminWindowTest : public ProcessingTest
{
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        settings::setSettingsFilePath(settingsDir.filePath(QStringLiteral("TivraManager.ini")));
        settings::ServerSettingsOK = true;
        settings::AdminFilterLetters = settings::AdminFilterDeleted = settings::AdminFilterLastImport = false;
        ui::setAppExceptionHandler(&handler);

        using schema::exec;
        using schema::scalar;
        exec(db.connection(), "INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE) VALUES ('Medal', :D)",
             {{"D", QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0))}});
        batch = scalar(db.connection(), "SELECT MAX(ID) FROM POPIMPORTBATCH").toLongLong();
        exec(db.connection(), "INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART, TEEBLOCK) "
                              "VALUES (:B, '1st Tee', '07:08:00', 1)",
             {{"B", batch}});
        const qint64 group = scalar(db.connection(), "SELECT MAX(ID) FROM POPPROCESSED").toLongLong();
        const struct { const char *first, *last, *golflink, *block, *gender, *email; } members[] = {
            {"JOHN", "SMITH", "1001", "N", "Male", "john@x.org"},
            {"ANN & CO", "O'NEIL <JR>", "1002", "Y", "Female", "ann@x.org"},
            {"TOM", "BROWN", "1003", "N", "Male", ""},
        };
        for (const auto &m : members)
            exec(db.connection(),
                 "INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, MEMBERNO, EMAILBLOCK, GENDER, "
                 "EMAIL, HOMECLUB) VALUES (:F, :L, :N, :G, :G, :B, :S, :E, 'Maybe')",
                 {{"F", QString::fromLatin1(m.first)}, {"L", QString::fromLatin1(m.last)},
                  {"N", QString::fromLatin1(m.last) + ", " + QString::fromLatin1(m.first)},
                  {"G", QString::fromLatin1(m.golflink)}, {"B", QString::fromLatin1(m.block)},
                  {"S", QString::fromLatin1(m.gender)}, {"E", QString::fromLatin1(m.email)}});
        for (const char *player : {"SMITH, JOHN", "O'NEIL <JR>, ANN & CO"})
            exec(db.connection(),
                 "INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, LETTERTYPE) "
                 "VALUES (:B, :E, 1, 17, '1001', :P, 0)",
                 {{"B", batch}, {"E", group}, {"P", QString::fromLatin1(player)}});

        competitions = std::make_unique<data::Dataset>();
        competitions->setTransaction(workTx.get());
        competitions->setSql(QStringLiteral("SELECT ID, DESCRIPTION, FIELDDATE FROM POPIMPORTBATCH"));
        competitions->setKeyColumns({QStringLiteral("ID")});
        groups = std::make_unique<data::Dataset>();
        groups->setTransaction(workTx.get());
        groups->setSql(QStringLiteral("SELECT ID, BATCHID FROM POPPROCESSED"));
        groups->setKeyColumns({QStringLiteral("ID")});
        players = std::make_unique<data::Dataset>();
        expansion = std::make_unique<data::Dataset>();
        competitions->open();
        groups->open();
        store = std::make_unique<DatasetMainData>(
            test::mainDataParts(db.connection(), *workTx, *competitions, *groups, *players, *expansion));
        store->setRoleSource([this] { return role; });
        window = new TMain(store.get(), &boxes);
        window->setUrlOpener([this](const QUrl &u) {
            opened << u.toString(QUrl::FullyEncoded);
            return true;
        });
        installProcessing(*window);
        ASSERT_TRUE(installSystemAdmin(*window));
        window->resize(1100, 700);
        window->show();

        reader = db.newConnection();
        reader->connect();
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.reset();
        groups.reset();
        competitions.reset();
        players.reset();
        expansion.reset();
        if (workTx->isActive())
            workTx->rollback();
        reader->disconnect();
        reader.reset();
        ui::setAppExceptionHandler(nullptr);
        settings::setSettingsFilePath(QString());
        ProcessingTest::TearDown();
    }

    TfrmSystemAdmin *openAdmin()
    {
        window->commands().trigger(QStringLiteral("acnAdmin"));
        ChildWindow *child = window->childWindows().systemAdmin();
        return child ? qobject_cast<TfrmSystemAdmin *>(child->widget()) : nullptr;
    }

    QVariant read(const QString &sql) { return schema::scalar(*reader, sql); }

    void trigger(TfrmSystemAdmin &form, const char *name)
    {
        QAction *a = form.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }

    QuietActions actions;
    ui::AppExceptionHandler handler{actions};
    QTemporaryDir settingsDir;
    QString role = QStringLiteral("OPERATOR");
    qint64 batch = 0;
    std::unique_ptr<data::Dataset> competitions, groups, players, expansion;
    std::unique_ptr<DatasetMainData> store;
    QPointer<TMain> window;
    std::unique_ptr<data::Connection> reader;
    QStringList opened;
};

int rowOf(data::Dataset &d, const char *column, const QString &value)
{
    for (int r = 0; r < d.rowCount(); ++r)
        if (d.value(r, QString::fromLatin1(column)).toString() == value)
            return r;
    return -1;
}

TEST_F(SystemAdminWindowTest, AdministrationOpensOneWindowInPlaceOfTheRegister)
{
    settings::AdminUnprocessedOnly = false;
    QPointer<TfrmSystemAdmin> form = openAdmin();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "System Administration");
    EXPECT_TRUE(settings::AdminUnprocessedOnly);
    EXPECT_FALSE(window->registerShowing());
    EXPECT_EQ(openAdmin(), form.data());

    // Menus in order; "Playing History" waits for the history window, the
    // broadcast command for the broadcast.
    QStringList items;
    for (QAction *a : form->memberMenu->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"Open GoflLink Record", "Playing History", "Send Email", "Insert Selected Player",
                                  "Filter on last import", "Filter on Letters", "Filter on Deleted",
                                  "Show Duplicates", "Toggle Email Block", "Delete", "Save", "Close"}));
    items.clear();
    for (QAction *a : form->letterMenu->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"&Broadcast First Letter", "All Letters", "Mark All as processed", "Delete", "Save",
                                  "Close"}));
    EXPECT_FALSE(form->action("PlayingHistory2")->isEnabled());
    EXPECT_FALSE(form->action("PlayingHistory1")->isEnabled());
    EXPECT_FALSE(form->btnPlayingHistory->isEnabled());
    EXPECT_FALSE(window->commands().action("acnBroadcastFirstLetter")->isEnabled());

    // Names as typed; the home club's imported value neither Y nor N stays.
    data::Dataset &members = form->service().members();
    const int oneil = rowOf(members, "LASTNAME", "O'NEIL <JR>");
    ASSERT_GE(oneil, 0);
    form->vexoGridOfficers->setCurrentIndex(members.index(oneil, members.columnIndex("LASTNAME")));
    EXPECT_EQ(form->memberFields.value("FIRSTNAME")->text(), "ANN & CO");
    EXPECT_TRUE(form->memberFields.value("EMAIL")->isReadOnly());
    EXPECT_EQ(form->chkHomeClub->checkState(), Qt::PartiallyChecked);
    form->chkHomeClub->click();
    EXPECT_EQ(members.value("HOMECLUB").toString(), "Y");

    // The window as it looks, once laid out.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        shot.save(QDir(dir).filePath("system-admin.png"));
    // The member with gap letters is marked orange, the player of a letter
    // with its orange gap-letter bar: both colours are on screen.
    int orange = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == ui::colours::orange)
                ++orange;
    EXPECT_GT(orange, 50);

    // Close commits and shows the register again.
    trigger(*form, "Close1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_TRUE(window->registerShowing());
    EXPECT_EQ(read("SELECT HOMECLUB FROM MEMBERSIMPORT WHERE LASTNAME='O''NEIL <JR>'").toString(), "Y");
    EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE HOMECLUB='Maybe'").toInt(), 2);
}

TEST_F(SystemAdminWindowTest, MainWindowDeleteAndSaveReachTheWindow)
{
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    data::Dataset &letters = form->service().letters();
    ASSERT_EQ(letters.rowCount(), 2);
    const int smith = rowOf(letters, "PLAYER", "SMITH, JOHN");
    form->vexoGrid2->setCurrentIndex(letters.index(smith, letters.columnIndex("PLAYER")));

    // "Delete" with the register hidden deletes the current letter.
    boxes.answer(ui::mrOk);
    window->commands().trigger(QStringLiteral("acnDelete"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines, (QStringList{"Confirm to delete letter to SMITH, JOHN", "from email list."}));
    EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PLAYER='SMITH, JOHN'").toInt(), 0);
    EXPECT_EQ(letters.rowCount(), 1);

    // Save commits a notes edit of the detail panel.
    data::Dataset &members = form->service().members();
    form->vexoGridOfficers->setCurrentIndex(members.index(rowOf(members, "LASTNAME", "BROWN"), 0));
    form->memoNotes->setPlainText("spoke to him");
    window->commands().trigger(QStringLiteral("acnSave"));
    EXPECT_EQ(read("SELECT NOTES FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'").toString(), "spoke to him");

    // An operation straight after the window's own edit of the same member.
    form->memoNotes->setPlainText("blocked at his request");
    boxes.shown.clear();
    trigger(*form, "ToggleEmailBlock1");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(read("SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'").toString(), "Y");
    EXPECT_EQ(read("SELECT NOTES FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'").toString(), "blocked at his request");

    // Cancel Edits reaches the window, which leaves its work alone.
    form->memoNotes->setPlainText("kept");
    window->commands().trigger(QStringLiteral("acnCancelEdits"));
    EXPECT_EQ(members.value("NOTES").toString(), "kept");

    // Mark all, with unsent letters only shown: the list empties.
    trigger(*form, "MarkAllasprocessed1");
    EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED='N'").toInt(), 0);
    EXPECT_EQ(letters.rowCount(), 0);
    trigger(*form, "ShowUnProcessed1");
    EXPECT_EQ(form->action("ShowUnProcessed1")->text(), "UnProcessed Letters");
    EXPECT_EQ(letters.rowCount(), 1);
}

// A note typed on a member that another workstation deleted meanwhile:
// the main window's Save says so and the Notes box keeps it.
TEST_F(SystemAdminWindowTest, SaveKeepsTheNoteOfAMemberDeletedElsewhere)
{
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    data::Dataset &members = form->service().members();
    form->vexoGridOfficers->setCurrentIndex(members.index(rowOf(members, "LASTNAME", "BROWN"), 0));
    form->memoNotes->setPlainText("spoke to him");
    schema::exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'");
    boxes.shown.clear();
    window->commands().trigger(QStringLiteral("acnSave"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines.value(0), "The member no longer exists.");
    EXPECT_EQ(form->memoNotes->toPlainText(), "spoke to him");
    EXPECT_EQ(members.value("LASTNAME").toString(), "BROWN");
    EXPECT_EQ(members.value("NOTES").toString(), "spoke to him");
}

// The member list's row numbers are read whole, past the first nine.
TEST_F(SystemAdminWindowTest, RowHeadersFitTheirNumbers)
{
    for (int i = 0; i < 12; ++i)
        schema::exec(db.connection(), QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK) "
                                                     "VALUES ('Extra', 'Member%1', 'MEMBER%1, EXTRA', '%2')")
                                          .arg(i)
                                          .arg(9000 + i));
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    QApplication::processEvents();
    const int rows = form->service().members().rowCount();
    ASSERT_GE(rows, 10);
    QHeaderView *header = form->vexoGridOfficers->verticalHeader();
    EXPECT_GE(header->width(), QFontMetrics(header->font()).horizontalAdvance(QString::number(rows)) + 4);
}

TEST_F(SystemAdminWindowTest, DuplicatesTakeTheMemberGridAndDisableTheMemberOperations)
{
    schema::exec(db.connection(), "INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK) "
                                  "VALUES ('John', 'Smith', 'SMITH, JOHN', '2001')");
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    QAbstractItemDelegate *colours = form->vexoGridOfficers->itemDelegate();
    trigger(*form, "ShowDuplicates1");
    EXPECT_TRUE(form->action("ShowDuplicates1")->isChecked());
    EXPECT_EQ(form->vexoGridOfficers->model(), &form->service().duplicates());
    EXPECT_NE(form->vexoGridOfficers->itemDelegate(), colours);
    for (const char *name : {"ToggleEmailBlock1", "Delete2", "InsertPlayer", "SendEmail1", "Insert1"})
        EXPECT_FALSE(form->action(QString::fromLatin1(name))->isEnabled()) << name;
    trigger(*form, "ShowDuplicates1");
    EXPECT_EQ(form->vexoGridOfficers->model(), &form->service().members());
    EXPECT_EQ(form->vexoGridOfficers->itemDelegate(), colours);
    EXPECT_TRUE(form->action("ToggleEmailBlock1")->isEnabled());
}

TEST_F(SystemAdminWindowTest, ManagerSeesTheListsAndEveryChangeIsRefusedAndReported)
{
    // As the store makes them for the role: read-only from their next start.
    role = QStringLiteral("MANAGER");
    workTx->commit();
    workTx->setReadOnly(true);
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->service().transaction().isReadOnly());
    EXPECT_EQ(form->service().members().rowCount(), 3);
    trigger(*form, "ToggleEmailBlock1");
    EXPECT_FALSE(boxes.shown.empty()); // the error handler's box
    EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE EMAILBLOCK='Y'").toInt(), 1);
    EXPECT_EQ(form->service().members().rowCount(), 3);
}

TEST(SystemAdminCells, ColourRulesAsATable)
{
    using followup::letterCell;
    using followup::memberCell;
    using followup::statisticsCell;
    using ui::CellBar;
    using ui::CellStyle;
    namespace c = ui::colours;
    using Row = QVariantMap;
    const auto of = [](const Row &row) {
        return ui::RowValue([row](const QString &column) { return row.value(column); });
    };
    const CellStyle navy{true, c::navy, std::nullopt, {}};
    const CellStyle orange{true, c::blue, c::orange, {}};
    struct Case
    {
        const char *what;
        std::function<CellStyle(const QString &, const ui::RowValue &)> rule;
        const char *column;
        Row row;
        CellStyle expected;
    };
    const Case cases[] = {
        {"member number is navy", memberCell, "MEMBERNO", {{"GAPLETTERCOUNT", 0}}, navy},
        {"member number of a member with gap letters is orange", memberCell, "MEMBERNO", {{"GAPLETTERCOUNT", 2}},
         orange},
        {"first name with gap letters is orange", memberCell, "FIRSTNAME", {{"GAPLETTERCOUNT", 1}}, orange},
        {"golflink with gap letters is orange", memberCell, "GOLFLINK", {{"GAPLETTERCOUNT", 1}}, orange},
        {"late-swipe letters alone leave the name plain", memberCell, "LASTNAME",
         {{"GAPLETTERCOUNT", 0}, {"LSLETTERCOUNT", 3}}, {}},
        {"a deleted member's last name has an aqua bar at the right", memberCell, "LASTNAME", {{"DELETED", "Y"}},
         {false, std::nullopt, std::nullopt, {CellBar{0, 5, c::aqua}}}},
        {"blocked e-mail puts a red bar at the left of GAP", memberCell, "GAPLETTERCOUNT", {{"EMAILBLOCK", "Y"}},
         {false, std::nullopt, std::nullopt, {CellBar{0, 5, c::red, true}}}},
        {"GAP of an unblocked member is plain", memberCell, "GAPLETTERCOUNT", {{"EMAILBLOCK", "N"}}, {}},
        {"a woman's name in the statistics is amber", statisticsCell, "LINKNAME", {{"GENDER", "Female"}},
         {true, c::blue, c::amber, {}}},
        {"a man's name in the statistics is plain", statisticsCell, "LINKNAME", {{"GENDER", "Male"}}, {}},
        {"a sent gap letter to a blocked member has three bars", letterCell, "PLAYER",
         {{"PROCESSED", "Y"}, {"LETTERTYPE", 0}, {"EMAILBLOCK", "Y"}},
         {false, std::nullopt, std::nullopt,
          {CellBar{0, 5, c::blue}, CellBar{5, 10, c::orange}, CellBar{15, 20, c::red}}}},
        {"an unsent late-swipe letter has the green bar", letterCell, "PLAYER",
         {{"PROCESSED", "N"}, {"LETTERTYPE", 1}}, {false, std::nullopt, std::nullopt, {CellBar{10, 15, c::green}}}},
        {"a letter without a type has no type bar", letterCell, "PLAYER", {{"LETTERTYPE", QVariant()}}, {}},
        {"other letter columns are plain", letterCell, "EMAIL", {{"PROCESSED", "Y"}, {"EMAILBLOCK", "Y"}}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(k.rule(QString::fromLatin1(k.column), of(k.row)) == k.expected);
    }
}

// ---- player history ---------------------------------------------------------

class HistoryWindowTest : public SystemAdminWindowTest
{
protected:
    void SetUp() override
    {
        SystemAdminWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        using schema::exec;
        // Two rounds of SMITH, JOHN (the second in another competition on a
        // stroke day), played with BROWN, TOM in the first.
        exec(db.connection(), "INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE, STROKE) VALUES ('Stroke. Day', :D, 'Y')",
             {{"D", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}});
        batch2 = schema::scalar(db.connection(), "SELECT MAX(ID) FROM POPIMPORTBATCH").toLongLong();
        exec(db.connection(), "INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART, GROUPROUND, TEEBLOCK) "
                              "VALUES (:B, '10th Tee', '09:00:00', '04:00:00', 2)",
             {{"B", batch2}});
        const struct { qint64 b; const char *player, *tee, *start; } played[] = {
            {batch, "SMITH, JOHN", "1st Tee", "07:08:00"},
            {batch, "BROWN, TOM", "1st Tee", "07:08:00"},
            {batch2, "SMITH, JOHN", "10th Tee", "09:00:00"},
        };
        for (const auto &p : played)
            exec(db.connection(),
                 "INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, TEEBLOCK) VALUES "
                 "(:B, (SELECT CAST(FIELDDATE AS DATE) FROM POPIMPORTBATCH WHERE ID=:B), "
                 "(SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID=:B), :P, :T, :S, 1)",
                 {{"B", p.b}, {"P", QString::fromLatin1(p.player)}, {"T", QString::fromLatin1(p.tee)},
                  {"S", QString::fromLatin1(p.start)}});
        cursor = std::make_unique<data::Statement>(*workTx);
        installHistory(*window, HistoryStoreParts{*cursor, *defaultTx, *workTx, *defaultTx});
    }
    void TearDown() override
    {
        delete followup::frmHistory;
        SystemAdminWindowTest::TearDown();
        cursor.reset();
    }

    followup::TfrmHistory *history() const { return followup::frmHistory; }
    // The history of the main window's current player, as its details page opens it.
    followup::TfrmHistory *openFromMainWindow()
    {
        players->setTransaction(workTx.get());
        players->setSql(QStringLiteral("SELECT ID, PLAYER FROM POPIMPORT ORDER BY ID"));
        players->open();
        window->PanelEquipReg->detailButtons.value("BitBtn1")->click();
        return history();
    }

    qint64 batch2 = 0;
    std::unique_ptr<data::Statement> cursor;
};

TEST_F(HistoryWindowTest, OpensOnceFollowsItsListAndGoesWithTheAdministrationWindow)
{
    QPointer<TfrmSystemAdmin> form = openAdmin();
    ASSERT_TRUE(form);
    data::Dataset &members = form->service().members();
    members.setCurrentRow(rowOf(members, "LASTNAME", "SMITH"));
    ASSERT_TRUE(form->btnPlayingHistory->isEnabled());
    form->btnPlayingHistory->click();
    QPointer<followup::TfrmHistory> h = history();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->windowTitle(), "Player History");
    EXPECT_EQ(h->parentWidget(), form.data());
    data::Dataset &rounds = h->service().rounds();
    ASSERT_EQ(rounds.rowCount(), 2);
    EXPECT_EQ(rounds.value(0, "DESCRIPTION").toString(), "Stroke. Day"); // newest first
    EXPECT_EQ(h->edGolfLink->text(), "1001");
    rounds.setCurrentRow(1);
    QStringList group;
    for (int r = 0; r < h->service().group().rowCount(); ++r)
        group << h->service().group().value(r, "PLAYER").toString();
    EXPECT_EQ(group, QStringList({"SMITH, JOHN", "BROWN, TOM"}));

    // The list moves to another member: the rounds follow.
    members.setCurrentRow(rowOf(members, "LASTNAME", "BROWN"));
    EXPECT_EQ(rounds.rowCount(), 1);
    EXPECT_EQ(h->edFirstName->text(), "TOM");

    // A second request, from the statistics grid or the main window, changes nothing.
    trigger(*form, "PlayingHistory1");
    window->PanelEquipReg->detailButtons.value("BitBtn1")->click();
    EXPECT_EQ(history(), h.data());
    EXPECT_EQ(h->edFirstName->text(), "TOM");

    // Closing the administration window frees the history it opened.
    trigger(*form, "Close1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_FALSE(h);
    EXPECT_EQ(history(), nullptr);

    // From the main window it follows the current player by PLAYER.
    ASSERT_TRUE(openFromMainWindow());
    EXPECT_EQ(history()->service().rounds().rowCount(), 2);
    players->setCurrentRow(1);
    EXPECT_EQ(history()->service().rounds().rowCount(), 1);
    EXPECT_EQ(history()->edLastName->text(), "BROWN");
}

TEST_F(HistoryWindowTest, GraphTeeBlockKeepsOneChartThatFollowsTheRound)
{
    followup::TfrmHistory *h = openFromMainWindow();
    ASSERT_TRUE(h);
    data::Dataset &rounds = h->service().rounds();
    ASSERT_EQ(rounds.rowCount(), 2);
    rounds.setCurrentRow(1);
    h->TeeGraph1Click();
    QPointer<reports::TfrmGrphRoundTimeGaps> chart = reports::frmGrphRoundTimeGapsHistory;
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->nSource, 2);
    EXPECT_EQ(reports::frmGrphRoundTimeGaps, nullptr);
    EXPECT_TRUE(chart->content().title.startsWith("Medal"));
    rounds.setCurrentRow(0);
    h->TeeGraph1Click();
    EXPECT_EQ(reports::frmGrphRoundTimeGapsHistory, chart.data());
    EXPECT_TRUE(chart->content().title.startsWith("Stroke."));
    EXPECT_EQ(reports::frmGrphRoundTimeGaps, nullptr);
    // The chart goes with the history.
    h->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chart);
}

TEST_F(HistoryWindowTest, HelpShowsTheHistorysPageAndTheChartsInTheHelpWindow)
{
    installHelpLinks(*window); // the program's own help window
    HelpWindow &help = helpWindow();
    help.hide();
    followup::TfrmHistory *h = openFromMainWindow();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->HelpBtn->isEnabled());
    h->HelpBtn->click();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentContext(), 1000005082);
    const QString page = help.Browser->toPlainText();
    EXPECT_TRUE(page.startsWith(QStringLiteral("Player History"))) << page.toStdString();

    // The chart the history opens shows its own page in the same window.
    h->service().rounds().setCurrentRow(0);
    h->TeeGraph1Click();
    ASSERT_TRUE(reports::frmGrphRoundTimeGapsHistory);
    reports::frmGrphRoundTimeGapsHistory->HelpBtn->click();
    EXPECT_EQ(&helpWindow(), &help);
    EXPECT_EQ(help.currentContext(), 1000005068);
    EXPECT_TRUE(help.Browser->toPlainText().startsWith(QStringLiteral("Tee Block Chart")));
    help.hide();
}

TEST_F(HistoryWindowTest, ToggleShowsTheNewFlagInTheGroupAndTheMainWindowsPlayers)
{
    players->setTransaction(workTx.get());
    players->setSql(QStringLiteral("SELECT I.ID, I.PLAYER, M.EMAILBLOCK FROM POPIMPORT I LEFT JOIN MEMBERSIMPORT M "
                                   "ON M.LINKNAME=I.PLAYER ORDER BY I.ID"));
    players->open();
    window->PanelEquipReg->detailButtons.value("BitBtn1")->click();
    followup::TfrmHistory *h = history();
    ASSERT_TRUE(h);
    data::Dataset &rounds = h->service().rounds();
    ASSERT_EQ(rounds.rowCount(), 2);
    rounds.setCurrentRow(1); // the round played with BROWN, TOM
    data::Dataset &group = h->service().group();
    const int smith = rowOf(group, "PLAYER", "SMITH, JOHN");
    ASSERT_GE(smith, 0);
    group.setCurrentRow(smith);
    ASSERT_EQ(group.value("EMAILBLOCK").toString(), "N");
    QAction *toggle = h->PopupActionBar1->findChild<QAction *>(QStringLiteral("BlockEmail1"));
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(read("SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE GOLFLINK='1001'").toString(), "Y");
    // Both grids reread: the rounds keep the player, the group shows the flag.
    EXPECT_EQ(rounds.rowCount(), 2);
    EXPECT_EQ(group.value(rowOf(group, "PLAYER", "SMITH, JOHN"), "EMAILBLOCK").toString(), "Y");
    EXPECT_EQ(group.value(rowOf(group, "PLAYER", "BROWN, TOM"), "EMAILBLOCK").toString(), "N");
    // The group grid draws it: the red bar on his address only.
    QAbstractItemModel *shown = h->vexoGrid2->model();
    int email = -1;
    for (int c = 0; c < shown->columnCount(); ++c)
        if (ui::columnNameAt(shown->index(0, c)) == "EMAIL")
            email = c;
    ASSERT_GE(email, 0);
    const auto redBar = [&](const char *player) {
        for (const ui::CellBar &bar :
             followup::groupCellAt(shown->index(rowOf(group, "PLAYER", QString::fromLatin1(player)), email)).bars)
            if (bar.colour == ui::colours::red)
                return true;
        return false;
    };
    EXPECT_TRUE(redBar("SMITH, JOHN"));
    EXPECT_FALSE(redBar("BROWN, TOM"));
    // The main window's player list, after its Save, shows it for both rounds.
    for (int r = 0; r < players->rowCount(); ++r)
        EXPECT_EQ(players->value(r, "EMAILBLOCK").toString(),
                  players->value(r, "PLAYER").toString() == "SMITH, JOHN" ? "Y" : "N")
            << r;
}

TEST_F(HistoryWindowTest, ManagersToggleIsRefusedAndReported)
{
    // As the store makes the transactions for the role: read-only from their next start.
    role = QStringLiteral("MANAGER");
    workTx->commit();
    workTx->setReadOnly(true);
    followup::TfrmHistory *h = openFromMainWindow();
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->service().transaction().isReadOnly());
    data::Dataset &group = h->service().group();
    ASSERT_GT(group.rowCount(), 0);
    group.setCurrentRow(rowOf(group, "PLAYER", "SMITH, JOHN"));
    QAction *toggle = h->PopupActionBar1->findChild<QAction *>(QStringLiteral("BlockEmail1"));
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_FALSE(boxes.shown.empty()); // the error handler's box
    EXPECT_EQ(read("SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE GOLFLINK='1001'").toString(), "N");
    EXPECT_EQ(group.value(rowOf(group, "PLAYER", "SMITH, JOHN"), "EMAILBLOCK").toString(), "N");
}

// The history's prints as the preview would get them.
struct CapturedReports : reports::ReportViewer
{
    CapturedReports() { reports::setReportViewer(this); }
    ~CapturedReports() override { reports::setReportViewer(nullptr); }
    void show(reports::RenderedReport report, const reports::PreviewSettings &settings, QWidget *) override
    {
        shown.push_back(std::move(report));
        names << settings.reportName;
    }
    std::vector<reports::RenderedReport> shown;
    QStringList names;
};

QStringList pdfLines(const reports::RenderedReport &report, const QString &path)
{
    EXPECT_TRUE(reports::exportReport(report, reports::ExportFormat::Pdf, path, {}).ok());
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(tool.waitForFinished(30000));
    QStringList lines;
    for (const QString &l : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.simplified();
    return lines;
}

int lineWith(const QStringList &lines, const QString &text)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

TEST_F(HistoryWindowTest, BothPrintsOfTheMemberAsPdf)
{
    schema::exec(db.connection(), "UPDATE CUSTID SET DAYSCYCLE=30 WHERE ID=1");
    followup::TfrmHistory *h = openFromMainWindow();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->service().rounds().rowCount(), 2);
    CapturedReports viewer;
    h->BitBtn1->click();
    h->BitBtn2->click();
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(viewer.shown.size(), 2u);
    EXPECT_EQ(viewer.names, QStringList({"Playing History-JOHN SMITH", "Player Partners-JOHN SMITH"}));

    const QStringList history = pdfLines(viewer.shown[0], settingsDir.filePath(QStringLiteral("history.pdf")));
    const QString all = history.join(QLatin1Char('\n'));
    EXPECT_GE(lineWith(history, QStringLiteral("Playing History")), 0) << all.toStdString();
    EXPECT_GE(lineWith(history, QStringLiteral("Player: JOHN SMITH Golf Link: 1001")), 0) << all.toStdString();
    // Newest round first; BROWN, TOM's round is not his.
    const int stroke = lineWith(history, QStringLiteral("09:00 10th Tee Stroke. Day"));
    const int medal = lineWith(history, QStringLiteral("07:08 1st Tee Medal"));
    EXPECT_GE(stroke, 0) << all.toStdString();
    EXPECT_GT(medal, stroke) << all.toStdString();
    EXPECT_GE(lineWith(history, QStringLiteral("of 1")), 0) << all.toStdString();

    const QStringList partners = pdfLines(viewer.shown[1], settingsDir.filePath(QStringLiteral("partners.pdf")));
    const QString others = partners.join(QLatin1Char('\n'));
    EXPECT_GE(lineWith(partners, QStringLiteral("Player Partners")), 0) << others.toStdString();
    EXPECT_GE(lineWith(partners, QStringLiteral("Player: JOHN SMITH")), 0) << others.toStdString();
    // His one partner: one round together, one round in all.
    EXPECT_GE(lineWith(partners, QStringLiteral("BROWN, TOM 1 1")), 0) << others.toStdString();
    EXPECT_GE(lineWith(partners, QStringLiteral("of 1")), 0) << others.toStdString();
}

} // namespace
