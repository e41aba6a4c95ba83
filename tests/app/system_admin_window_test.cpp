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
#include "support/CellTooltip.h"
#include "support/Typing.h"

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
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QScreen>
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
        openMainWindow();

        reader = db.newConnection();
        reader->connect();
    }
    // The main window on the store, with the commands the program gives it.
    void openMainWindow()
    {
        window = new TMain(store.get(), &boxes);
        window->setUrlOpener([this](const QUrl &u) {
            opened << u.toString(QUrl::FullyEncoded);
            return true;
        });
        installProcessing(*window);
        ASSERT_TRUE(installSystemAdmin(*window));
        window->resize(1100, 700);
        window->show();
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

namespace {

// The titles of a grid's shown columns, left to right, with their widths.
QList<std::pair<QString, int>> shownColumns(const ui::TvexoGrid &g)
{
    QList<std::pair<QString, int>> columns;
    const QHeaderView *h = g.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!g.isColumnHidden(c))
            columns.append({g.model()->headerData(c, Qt::Horizontal).toString(), g.columnWidth(c)});
    }
    return columns;
}

// The main window maximised on the test command's screen of 1280 x 800.
void showAt1280x800(QWidget &w)
{
    ASSERT_EQ(w.screen()->geometry().size(), QSize(1280, 800))
        << "run under the test command's screen (tests/app/fixtures/screen-1280x800.json)";
    w.showMaximized();
    w.setGeometry(w.screen()->availableGeometry());
    QApplication::processEvents();
}

void saveShot(QWidget &w, const char *name)
{
    if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
        w.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

} // namespace

// Only the lists' own columns, as wide as they were laid out, one line a
// row, and nothing to scroll sideways in the window's own size.
TEST_F(HistoryWindowTest, ShowsOnlyItsColumnsAtTheirWidthsOnOneLineEach)
{
    followup::TfrmHistory *h = openFromMainWindow();
    ASSERT_TRUE(h);
    h->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h));
    h->service().rounds().setCurrentRow(1);
    QApplication::processEvents();
    saveShot(*h, "history.png");

    struct Column
    {
        const char *title;
        int width; // 0: as its title and values need
    };
    // Each column at least as wide as laid out for it, and as its title and
    // its values need in the fonts the grid draws them with.
    const auto check = [](const ui::TvexoGrid &g, std::initializer_list<Column> expected) {
        const auto shown = shownColumns(g);
        ASSERT_EQ(shown.size(), qsizetype(expected.size())) << g.objectName().toStdString();
        int i = 0;
        for (const Column &c : expected) {
            const auto &[title, width] = shown[i++];
            EXPECT_EQ(title, QString::fromLatin1(c.title));
            EXPECT_GE(width, c.width) << c.title;
            const QHeaderView *h = g.horizontalHeader();
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            EXPECT_GE(width, h->fontMetrics().horizontalAdvance(title) + 2 * margin) << c.title << ": title cut";
            const int column = [&] {
                for (int k = 0; k < g.model()->columnCount(); ++k)
                    if (g.model()->headerData(k, Qt::Horizontal).toString() == title)
                        return k;
                return -1;
            }();
            EXPECT_GE(width, static_cast<const QAbstractItemView &>(g).sizeHintForColumn(column)) << c.title << ": values cut";
        }
        EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), 18) << "one line a row";
        EXPECT_FALSE(g.wordWrap());
        EXPECT_EQ(g.horizontalScrollBar()->maximum(), 0) << g.objectName().toStdString() << " scrolls sideways";
    };
    check(*h->vexoGrid1,
          {{"Date", 0}, {"Day", 32}, {"Group Start", 59}, {"Tee", 159}, {"Description", 0}, {"Adjusted Round", 86},
           {"Gap", 0}});
    check(*h->vexoGrid2,
          {{"Player", 152}, {"Tee Time", 0}, {"Finsh Time", 0}, {"Email", 219}, {"Member No", 0}, {"GL", 24},
           {"LS", 24}});
    EXPECT_EQ(h->vexoGrid1->rowHeight(0), 18);
}

// Escape is the history's Close and closes the help window; the help window
// has a Close button of its own.
TEST_F(HistoryWindowTest, EscapeClosesTheHistoryAndTheHelp)
{
    installHelpLinks(*window);
    HelpWindow &help = helpWindow();
    QPointer<followup::TfrmHistory> h = openFromMainWindow();
    ASSERT_TRUE(h);
    h->HelpBtn->click();
    ASSERT_TRUE(help.isVisible());
    saveShot(help, "help.png");
    help.SearchEdit->setFocus();
    QTest::keyClick(help.SearchEdit, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible()) << "Escape closes help";
    ShowHelpTopic(1000005082);
    ASSERT_TRUE(help.isVisible());
    ASSERT_NE(help.CloseButton, nullptr);
    EXPECT_EQ(help.CloseButton->text(), "Close");
    help.CloseButton->click();
    EXPECT_FALSE(help.isVisible());

    h->vexoGrid1->setFocus();
    QTest::keyClick(h->vexoGrid1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(h) << "Escape closes the history";
    EXPECT_EQ(history(), nullptr);
}

namespace {

// The longest values a club's lists hold, as they were found in real member
// lists and registers.
const char *const kLongSurname = "Vandenberghe-Fitzpatrick";
const char *const kLongEmail = "margaret.fitzpatrick-jones@bigpond.net.au";

// Every value of a column fits it in the font its cell is drawn with (the
// delegate's own measure, bold where a rule says so), and the title fits.
void expectColumnFits(const ui::TvexoGrid &g, const char *columnName)
{
    const QAbstractItemModel *m = g.model();
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole + 1).toString().compare(QLatin1String(columnName),
                                                                                   Qt::CaseInsensitive) == 0)
            column = c;
    ASSERT_GE(column, 0) << columnName;
    EXPECT_FALSE(g.isColumnHidden(column)) << columnName;
    const int width = g.columnWidth(column);
    const QHeaderView *h = g.horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QString title = m->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(width, h->fontMetrics().horizontalAdvance(title) + 2 * margin)
        << g.objectName().toStdString() << " " << columnName << ": title \"" << title.toStdString() << "\" cut";
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex index = m->index(r, column);
        QStyleOptionViewItem option;
        option.initFrom(&g);
        option.font = g.font();
        const int need = g.itemDelegateForIndex(index)->sizeHint(option, index).width();
        EXPECT_GE(width, need) << g.objectName().toStdString() << " " << columnName << " row " << r << " \""
                               << index.data().toString().toStdString() << "\" cut";
    }
}

} // namespace

// At 1280 x 800 the administration window shows the member list's six
// columns and the deleted bar without scrolling sideways, in the program's
// face, and the history and help fit their text.
TEST_F(HistoryWindowTest, TheWindowsFitTheirTextAt1280x800)
{
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Tahoma");
    EXPECT_EQ(QApplication::font().pointSize(), 8);
    schema::exec(db.connection(),
                 QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, MEMBERNO, EMAIL, "
                                "DELETED) VALUES ('Bartholomew', :L, 'FITZ, BART', '3312345678', '104417', :E, 'Y')"),
                 {{"L", QString::fromLatin1(kLongSurname)}, {"E", QString::fromLatin1(kLongEmail)}});
    showAt1280x800(*window);
    QPointer<TfrmSystemAdmin> form = openAdmin();
    ASSERT_TRUE(form);
    QApplication::processEvents();
    EXPECT_EQ(QFontInfo(form->vexoGridOfficers->font()).family(), "Tahoma");
    saveShot(*window, "admin-1280x800.png");

    ui::TvexoGrid &members = *form->vexoGridOfficers;
    QStringList titles;
    for (const auto &[title, width] : shownColumns(members))
        titles << title;
    EXPECT_EQ(titles, (QStringList{"Member", "First Name", "Last Name", "GolfLink", "GAP", "LS"}));
    EXPECT_EQ(members.horizontalScrollBar()->maximum(), 0) << "the member list scrolls sideways";
    for (const char *column : {"MEMBERNO", "FIRSTNAME", "LASTNAME", "GOLFLINK", "GAPLETTERCOUNT", "LSLETTERCOUNT"})
        expectColumnFits(members, column);
    // The aqua bar of a deleted member is on screen, at the Last Name's edge.
    {
        data::Dataset &list = form->service().members();
        const int row = rowOf(list, "LASTNAME", QString::fromLatin1(kLongSurname));
        ASSERT_GE(row, 0);
        const QRect cell = members.visualRect(list.index(row, list.columnIndex("LASTNAME")));
        const QImage shot = members.viewport()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.center().y()), ui::colours::aqua);
        EXPECT_LE(cell.right(), members.viewport()->width());
    }
    for (const char *column : {"GOLFLINK", "PLAYER", "FIELDDAY", "FIELDDATE", "DESCRIPTION", "GROUPTEE", "GAP",
                               "GROUPSTART", "EMAIL"})
        expectColumnFits(*form->vexoGrid2, column);
    EXPECT_EQ(form->vexoGrid2->horizontalScrollBar()->maximum(), 0) << "the letters scroll sideways";
    EXPECT_EQ(form->vexoGrid1->horizontalScrollBar()->maximum(), 0) << "the statistics scroll sideways";

    // "Show Duplicates" twice leaves the Last Name as wide as it was.
    const int lastName = form->service().members().columnIndex("LASTNAME");
    const int before = members.columnWidth(lastName);
    trigger(*form, "ShowDuplicates1");
    trigger(*form, "ShowDuplicates1");
    QApplication::processEvents();
    EXPECT_EQ(members.columnWidth(lastName), before);
    EXPECT_EQ(members.horizontalScrollBar()->maximum(), 0);
}

// An operation on a member far down the list leaves the list where it was.
TEST_F(SystemAdminWindowTest, OperationsKeepTheMemberListsScrollPosition)
{
    for (int i = 0; i < 80; ++i)
        schema::exec(db.connection(), QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, "
                                                     "EMAILBLOCK) VALUES ('Extra', 'Member%1', 'MEMBER%1, EXTRA', '%2', 'N')")
                                          .arg(i, 2, 10, QLatin1Char('0'))
                                          .arg(9000 + i));
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    QApplication::processEvents();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    data::Dataset &members = form->service().members();
    const int row = rowOf(members, "LASTNAME", "Member60");
    ASSERT_GE(row, 0);
    grid.setCurrentIndex(members.index(row, members.columnIndex("LASTNAME")));
    grid.scrollTo(grid.currentIndex(), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    for (const char *operation : {"ToggleEmailBlock1", "Save1"}) {
        trigger(*form, operation);
        QApplication::processEvents();
        EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled) << operation;
        EXPECT_EQ(members.value("LASTNAME").toString(), "Member60") << operation;
    }
}

namespace {

// Clicks a row of a grid as the user does.
void clickRow(ui::TvexoGrid &grid, int row, int column)
{
    const QModelIndex index = grid.model()->index(row, column);
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
}

// Where a click puts the caret of a line box before character `position`.
QPoint caretPoint(QLineEdit &box, int position)
{
    for (int x = 0; x < box.width(); ++x)
        if (box.cursorPositionAt(QPoint(x, box.height() / 2)) == position)
            return QPoint(x, box.height() / 2);
    return QPoint(box.width() - 3, box.height() / 2);
}

// Clicks into a member box (at the end of its text, or before character
// `at`) and types `keys` into the box that has the focus.
void typeInto(QWidget &box, const QString &keys, int at = -1)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box)) {
        QTest::mouseClick(line, Qt::LeftButton, {},
                          caretPoint(*line, at < 0 ? int(line->text().size()) : at));
    } else {
        auto *memo = qobject_cast<QPlainTextEdit *>(&box);
        // Below the last line: the caret goes to the end of the text.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->viewport()->rect().bottomRight() - QPoint(4, 4));
    }
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == &box || (focused && focused->parentWidget() == &box)) << "the click did not focus the box";
    test::typeText(focused, keys);
    // A refused key's box shows once the key is handled.
    QApplication::processEvents();
}

// The one box a refused character gives, naming it and the field in its
// first line; no box when `refused` is empty.
void expectRefusal(const test::ScriptedPresenter &boxes, const QString &refused)
{
    if (refused.isEmpty()) {
        EXPECT_TRUE(boxes.shown.empty());
        return;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Character Not Stored");
    EXPECT_EQ(boxes.shown[0].lines.value(0), refused);
}

} // namespace

// Every key typed into a member box, the first of which starts the edit,
// is kept where it was typed: empty boxes, the end of a text, its middle,
// Windows text as typed ("’", "€", "“"). A box takes what its column holds:
// past its length the keys up to it are kept in order, the rest refused
// while typing; a character Windows text lacks is not taken and one box
// names it and the box; so Save stores what the box shows.
TEST_F(SystemAdminWindowTest, KeysTypedIntoTheMemberBoxesAreStoredAsTyped)
{
    schema::exec(db.connection(), "UPDATE MEMBERSIMPORT SET NOTES='Paid fees.', MOBILE='0400 111', "
                                  "STREET1='12 Main St' WHERE LASTNAME='BROWN'");
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    data::Dataset &members = form->service().members();
    struct Case
    {
        const char *box, *member, *column;
        int at; // caret before this character; -1: the end
        QString keys, stored;
        QString refused; // the box's first line; empty: no box
    };
    QString long300;
    for (int i = 0; long300.size() < 300; ++i)
        long300 += QString::number(i % 10);
    const QString street = long300.left(100), suburb = "Hawthorn East" + long300.left(50 - 13),
                  notes = "Hello world" + long300;
    const auto u = [](const char *text) { return QString::fromUtf8(text); };
    const Case cases[] = {
        {"Notes, empty", "SMITH", "NOTES", -1, u("Hello world"), u("Hello world"), {}},
        {"Notes, at the end of a note", "BROWN", "NOTES", -1, u(" Rang on 3 May."), u("Paid fees. Rang on 3 May."), {}},
        {"Suburb, empty", "SMITH", "SUBURB", -1, u("Hawthorn East"), u("Hawthorn East"), {}},
        {"Mobile, at the end", "BROWN", "MOBILE", -1, u(" 222"), u("0400 111 222"), {}},
        {"Street, in the middle", "BROWN", "STREET1", 3, u("Upper "), u("12 Upper Main St"), {}},
        {"Street, 300 characters into its 100", "SMITH", "STREET1", -1, long300, street, {}},
        {"Suburb, 300 characters after 13 of its 50", "SMITH", "SUBURB", -1, long300, suburb, {}},
        {"Notes, 300 characters (a text column without a length)", "SMITH", "NOTES", -1, long300, notes, {}},
        {"Notes, Windows text", "BROWN", "NOTES", -1, u(" It’s paid – €5 … “ok”"),
         u("Paid fees. Rang on 3 May. It’s paid – €5 … “ok”"), {}},
        {"Suburb, Windows text", "BROWN", "SUBURB", -1, u("Zoë “Hill”"), u("Zoë “Hill”"), {}},
        {"Suburb, a letter Windows text lacks", "BROWN", "SUBURB", -1, u(" Łódź"), u("Zoë “Hill” ód"),
         u("The character 'Ł' (U+0141) cannot be stored in Suburb.")},
        {"Notes, an emoji", "BROWN", "NOTES", 0, u("\U0001F600"), u("Paid fees. Rang on 3 May. It’s paid – €5 … “ok”"),
         u("The character '\U0001F600' (U+1F600) cannot be stored in Notes.")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.box);
        clickRow(*form->vexoGridOfficers, rowOf(members, "LASTNAME", QString::fromLatin1(k.member)),
                 members.columnIndex("LASTNAME"));
        ASSERT_EQ(members.value("LASTNAME").toString(), k.member);
        ASSERT_EQ(members.state(), data::Dataset::State::Browse);
        const QString column = QString::fromLatin1(k.column);
        QWidget *box = column == "NOTES" ? static_cast<QWidget *>(form->memoNotes) : form->memberFields.value(column);
        boxes.shown.clear();
        typeInto(*box, k.keys, k.at);
        expectRefusal(boxes, k.refused);
        boxes.shown.clear();
        window->commands().trigger(QStringLiteral("acnSave"));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(read(QStringLiteral("SELECT %1 FROM MEMBERSIMPORT WHERE LASTNAME='%2'").arg(column, k.member))
                      .toString(),
                  k.stored);
    }
    QApplication::processEvents();
    saveShot(*window, "system-admin-typed.png");
}

// The member list's cells take what their columns hold, as its boxes do:
// F2 and the keys, then Save; a name's typographic apostrophe is kept, a
// First Name takes 50 of 60 characters typed, and a letter Windows text
// lacks is refused with one box naming the column.
TEST_F(SystemAdminWindowTest, TheMemberListsCellsTakeWhatTheirColumnsHold)
{
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    data::Dataset &members = form->service().members();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    const QString sixty = QStringLiteral("Alexandrina-Maximiliana-Josephine-Bartholomew-Featherstonehaugh").left(60);
    ASSERT_EQ(sixty.size(), 60);
    const struct
    {
        const char *what, *member, *column;
        QString typed, stored, refused;
    } cases[] = {
        {"a typographic apostrophe", "SMITH", "LASTNAME", QString::fromUtf8("O’Brien"), QString::fromUtf8("O’Brien"), {}},
        {"60 characters into 50", "BROWN", "FIRSTNAME", sixty, sixty.left(50), {}},
        {"a letter Windows text lacks", "BROWN", "FIRSTNAME", QString::fromUtf8("Łukasz"), QStringLiteral("ukasz"),
         QStringLiteral("The character '\u0141' (U+0141) cannot be stored in First Name.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int row = rowOf(members, "LASTNAME", QString::fromLatin1(c.member));
        ASSERT_GE(row, 0);
        const QVariant id = members.value(row, "ID");
        const int column = members.columnIndex(QString::fromLatin1(c.column));
        clickRow(grid, row, column);
        ASSERT_EQ(members.state(), data::Dataset::State::Browse);
        boxes.shown.clear();
        QTest::keyClick(&grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        test::typeText(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        expectRefusal(boxes, c.refused);
        boxes.shown.clear();
        window->commands().trigger(QStringLiteral("acnSave"));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(read(QStringLiteral("SELECT %1 FROM MEMBERSIMPORT WHERE ID=%2").arg(QLatin1String(c.column), id.toString()))
                      .toString(),
                  c.stored);
    }
}

// Typing pending on a member that another workstation deleted meanwhile:
// moving to another member says so and stays with the typing, by mouse
// and by key, as Save does; an edit with nothing left typed blocks nothing.
TEST_F(SystemAdminWindowTest, LeavingAMemberDeletedElsewhereKeepsWhatWasTyped)
{
    schema::exec(db.connection(), "UPDATE MEMBERSIMPORT SET NOTES='Paid fees.' WHERE LASTNAME IN ('BROWN', 'SMITH')");
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    data::Dataset &members = form->service().members();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    const int lastName = members.columnIndex("LASTNAME");
    clickRow(grid, rowOf(members, "LASTNAME", "BROWN"), lastName);
    typeInto(*form->memoNotes, " Rang.");
    schema::exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'");

    const std::function<void()> moves[] = {
        [&] { clickRow(grid, rowOf(members, "LASTNAME", "SMITH"), lastName); },
        [&] {
            grid.setFocus();
            QTest::keyClick(&grid, rowOf(members, "LASTNAME", "BROWN") == 0 ? Qt::Key_Down : Qt::Key_Up);
        },
    };
    for (const auto &move : moves) {
        boxes.shown.clear();
        move();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].type, ui::mtError);
        EXPECT_EQ(boxes.shown[0].lines.value(0), "The member no longer exists.");
        EXPECT_EQ(members.value("LASTNAME").toString(), "BROWN");
        EXPECT_EQ(grid.currentIndex().row(), members.currentRow());
        EXPECT_EQ(members.state(), data::Dataset::State::Edit);
        EXPECT_EQ(form->memoNotes->toPlainText(), "Paid fees. Rang.");
    }
    boxes.shown.clear();
    window->commands().trigger(QStringLiteral("acnSave"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines.value(0), "The member no longer exists.");
    EXPECT_EQ(form->memoNotes->toPlainText(), "Paid fees. Rang.");

    // Typed away again, nothing is pending: the move goes through and Save
    // with it, as it does for a member put into editing with nothing typed.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(form->memoNotes, Qt::Key_Backspace);
    EXPECT_EQ(members.state(), data::Dataset::State::Edit);
    EXPECT_FALSE(members.isModified());
    boxes.shown.clear();
    clickRow(grid, rowOf(members, "LASTNAME", "SMITH"), lastName);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(members.value("LASTNAME").toString(), "SMITH");

    typeInto(*form->memoNotes, "x");
    QTest::keyClick(form->memoNotes, Qt::Key_Backspace);
    ASSERT_EQ(members.state(), data::Dataset::State::Edit);
    schema::exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE LASTNAME='SMITH'");
    window->commands().trigger(QStringLiteral("acnSave"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(rowOf(members, "LASTNAME", "SMITH"), -1);
    EXPECT_EQ(members.rowCount(), 1);
}

namespace {

// Opens the cell of a grid's row with F2 and types into it; Enter hands the
// text over to the row.
void typeIntoCell(ui::TvexoGrid &grid, int row, int column, const QString &keys)
{
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(row, column));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr) << "F2 opened no editor";
    // What the cell held is typed over.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else if (auto *number = qobject_cast<QAbstractSpinBox *>(editor))
        number->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands over its text queued
}

} // namespace

// Exit, or the close box, with typing on a member that cannot be saved: a
// value the club's database refuses, typed into the member grid's First
// Name cell, the Suburb box or the Notes box, or typing on a member another
// workstation deleted meanwhile. One box names that member's edit, it alone
// is dropped, and the other typing not yet saved - another member's mobile
// number, a letter's gap still in its row - is saved as the program ends.
TEST_F(SystemAdminWindowTest, ExitWithAMembersRefusedEditSavesTheOtherTyping)
{
    schema::exec(db.connection(), "ALTER TABLE MEMBERSIMPORT ADD CONSTRAINT CLUB_RULE_MEMBER CHECK "
                                  "(FIRSTNAME NOT CONTAINING 'refused' AND SUBURB NOT CONTAINING 'refused' "
                                  "AND NOTES NOT CONTAINING 'refused')");
    enum class Into { FirstNameCell, SuburbBox, NotesBox, GoneMember };
    const struct
    {
        const char *what;
        Into into;
        bool closeBox; // else File -> Exit
    } cases[] = {
        {"the member grid's First Name cell", Into::FirstNameCell, false},
        {"the Suburb box", Into::SuburbBox, true},
        {"the Notes box", Into::NotesBox, false},
        {"a member deleted by another workstation", Into::GoneMember, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!window)
            openMainWindow();
        TfrmSystemAdmin *form = openAdmin();
        ASSERT_TRUE(form);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        data::Dataset &members = form->service().members();
        data::Dataset &letters = form->service().letters();
        ui::TvexoGrid &grid = *form->vexoGridOfficers;
        const int lastName = members.columnIndex("LASTNAME");

        // Another member's typing, written into the window's work as the list moves on.
        clickRow(grid, rowOf(members, "LASTNAME", "SMITH"), lastName);
        typeInto(*form->memberFields.value("MOBILE"), "0400 555");
        clickRow(grid, rowOf(members, "LASTNAME", "BROWN"), lastName);
        ASSERT_EQ(members.value("LASTNAME").toString(), "BROWN");
        switch (c.into) {
        case Into::FirstNameCell:
            typeIntoCell(grid, members.currentRow(), members.columnIndex("FIRSTNAME"), "refused");
            break;
        case Into::SuburbBox:
            typeInto(*form->memberFields.value("SUBURB"), "refused town");
            break;
        case Into::NotesBox:
            typeInto(*form->memoNotes, "refused to pay");
            break;
        case Into::GoneMember:
            typeInto(*form->memoNotes, "Rang.");
            schema::exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE LASTNAME='BROWN'");
            break;
        }
        ASSERT_TRUE(members.isModified());
        // A letter's gap, still in its row.
        typeIntoCell(*form->vexoGrid2, rowOf(letters, "PLAYER", "SMITH, JOHN"), letters.columnIndex("GAP"), "21");
        ASSERT_EQ(letters.state(), data::Dataset::State::Edit);

        boxes.shown.clear();
        boxes.answer(ui::mrOk);
        if (c.closeBox)
            window->close();
        else
            window->commands().trigger(QStringLiteral("acnExit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the program did not end";
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Edit Discarded");
        EXPECT_TRUE(boxes.shown[0].lines.contains("the member list, BROWN, TOM"))
            << boxes.shown[0].lines.join('|').toStdString();
        if (c.into == Into::GoneMember)
            EXPECT_TRUE(boxes.shown[0].lines.contains("The member no longer exists."));
        EXPECT_EQ(read("SELECT MOBILE FROM MEMBERSIMPORT WHERE LASTNAME='SMITH'").toString(), "0400 555");
        EXPECT_EQ(read("SELECT GAP FROM POPMEMBERLETTERS WHERE PLAYER='SMITH, JOHN'").toInt(), 21);
        EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE LASTNAME='BROWN' AND (FIRSTNAME<>'TOM' "
                       "OR SUBURB IS NOT NULL OR NOTES IS NOT NULL)")
                      .toInt(),
                  0);

        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        schema::exec(db.connection(), "UPDATE MEMBERSIMPORT SET MOBILE=NULL WHERE LASTNAME='SMITH'");
        schema::exec(db.connection(), "UPDATE POPMEMBERLETTERS SET GAP=17");
    }
}

// Typing on a member another workstation deleted meanwhile holds the user
// on the member: no move and no Save takes it. Esc in the box typed into, or
// Edit -> Cancel Edits, lets go of it: the typing is dropped, the list is
// read again without the member, and the next member is chosen without a
// box. Typing on a member still there is left alone by both.
TEST_F(SystemAdminWindowTest, EscOrCancelEditsLetsGoOfAMemberDeletedElsewhere)
{
    const struct
    {
        const char *what;
        const char *member;
        const char *box; // a member box's column, or NOTES
        bool cancelEdits; // else Esc in the box
    } cases[] = {
        {"Esc in the Notes box", "GONE1", "NOTES", false},
        {"Esc in the Suburb box", "GONE2", "SUBURB", false},
        {"Edit -> Cancel Edits", "GONE3", "NOTES", true},
    };
    for (const auto &c : cases)
        schema::exec(db.connection(), QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, "
                                                     "GOLFLINK, EMAILBLOCK) VALUES ('ANN', '%1', '%1, ANN', '%1', 'N')")
                                          .arg(QLatin1String(c.member)));
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    data::Dataset &members = form->service().members();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    const int lastName = members.columnIndex("LASTNAME");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString member = QString::fromLatin1(c.member);
        clickRow(grid, rowOf(members, "LASTNAME", member), lastName);
        ASSERT_EQ(members.value("LASTNAME").toString(), member);
        QWidget *box = QLatin1String(c.box) == QLatin1String("NOTES")
                           ? static_cast<QWidget *>(form->memoNotes)
                           : form->memberFields.value(QString::fromLatin1(c.box));
        typeInto(*box, "Rang.");
        const auto letGo = [&] {
            if (c.cancelEdits)
                window->commands().trigger(QStringLiteral("acnCancelEdits"));
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        };
        // The member still there: its typing stays.
        letGo();
        EXPECT_TRUE(members.isModified());
        EXPECT_EQ(members.value(QString::fromLatin1(c.box)).toString(), "Rang.");

        schema::exec(*reader, QStringLiteral("DELETE FROM MEMBERSIMPORT WHERE LASTNAME='%1'").arg(member));
        boxes.shown.clear();
        letGo();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(members.state(), data::Dataset::State::Browse);
        EXPECT_EQ(rowOf(members, "LASTNAME", member), -1) << "the member is gone from the list";
        EXPECT_NE(members.value("LASTNAME").toString(), member);
        clickRow(grid, rowOf(members, "LASTNAME", "SMITH"), lastName);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(members.value("LASTNAME").toString(), "SMITH");
    }
}

// Opened over the register of a club with several tee starts, the
// administration window fits a screen of 1280 x 800: the main window stays
// as tall as the screen, with the whole administration window on it, and so
// it stays when Close brings the register back.
TEST_F(SystemAdminWindowTest, TheWindowFitsTheScreenWhateverTheClubsTeeStarts)
{
    for (const int teeStarts : {0, 2, 4}) {
        SCOPED_TRACE(QStringLiteral("a club with %1 tee starts").arg(teeStarts).toStdString());
        const QScopedValueRollback<int> club(settings::TeeStarts, teeStarts);
        delete window.data();
        openMainWindow();
        showAt1280x800(*window);
        const QRect screen = window->screen()->geometry();
        ASSERT_TRUE(screen.contains(window->frameGeometry())) << "the register alone does not fit";
        QPointer<TfrmSystemAdmin> form = openAdmin();
        ASSERT_TRUE(form);
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << "the main window is " << window->height() << " pixels high";
        EXPECT_TRUE(screen.contains(QRect(form->mapToGlobal(QPoint(0, 0)), form->size())))
            << "the administration window reaches " << form->mapToGlobal(QPoint(0, form->height())).y();
        saveShot(*window, qPrintable(QStringLiteral("admin-tee-starts-%1.png").arg(teeStarts)));
        trigger(*form, "Close1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(window->registerShowing());
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << "with the register back";
    }
}

namespace {

// Surnames as long as a club's lists hold them, and the longest values of
// the other boxes of the detail panel.
const char *const kSurname40 = "ABERCROMBIE-VANDENBERGHE-FITZPATRICK-JON";
const char *const kSurname40b = "Montgomery-Wolstenholme-Featherstonehaug";
const char *const kStreet100 = "Unit 12, The Fairways Retirement Village, 1487 Old Northern Highway Road, Kurrajong Heights Section";
const char *const kEmail50 = "bartholomew.abercrombie-vandenberghe@bigpond.co.au";

// The member list's shown columns by name, with their widths.
QMap<QString, int> memberWidths(const ui::TvexoGrid &g)
{
    QMap<QString, int> widths;
    const QAbstractItemModel *m = g.model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (!g.isColumnHidden(c))
            widths.insert(m->headerData(c, Qt::Horizontal, Qt::UserRole + 1).toString(), g.columnWidth(c));
    return widths;
}

} // namespace

// Members with the longest surnames: a long value typed into the member
// list's cells or the member's boxes and saved leaves every column of the
// list as wide as it was, the stretching Last Name included; a surname its
// column cannot hold shows whole in the cell's tooltip.
TEST_F(SystemAdminWindowTest, LongNamesKeepTheMemberListsColumnsThroughAnEditAndSave)
{
    for (const char *surname : {kSurname40, kSurname40b})
        schema::exec(db.connection(),
                     QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, MEMBERNO) "
                                    "VALUES ('Bart', :L, :N, :G, :G)"),
                     {{"L", QString::fromLatin1(surname)}, {"N", QString::fromLatin1(surname) + ", BART"},
                      {"G", QString::fromLatin1(surname).left(1) == "A" ? "3312345678" : "3312345679"}});
    // A gap letter draws the member's numbers bold.
    schema::exec(db.connection(),
                 QStringLiteral("INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, "
                                "LETTERTYPE) SELECT BATCHID, EVENTID, 1, 21, '3312345678', :P, 0 FROM POPMEMBERLETTERS "
                                "ROWS 1"),
                 {{"P", QString::fromLatin1(kSurname40) + ", BART"}});
    showAt1280x800(*window);
    QPointer<TfrmSystemAdmin> form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    data::Dataset &members = form->service().members();
    const int lastName = members.columnIndex("LASTNAME");
    // The numbers are whole, ten digits in bold: a GolfLink number, which
    // some clubs use as their member numbers too.
    ASSERT_EQ(members.value(rowOf(members, "LASTNAME", QString::fromLatin1(kSurname40)), "GAPLETTERCOUNT").toInt(), 1);
    for (const char *column : {"MEMBERNO", "GOLFLINK", "GAPLETTERCOUNT", "LSLETTERCOUNT"})
        expectColumnFits(grid, column);

    enum class Into { Cell, Box };
    const struct
    {
        const char *name;
        const char *surname; // the member typed at
        const char *column;
        Into into;
        QString keys;
        const char *save; // the command that saves
    } cases[] = {
        {"a first name of 40 characters typed into its cell, the main window's Save", kSurname40, "FIRSTNAME",
         Into::Cell, QStringLiteral("Maximiliana-Wilhelmina-Josephine-Annelie"), "acnSave"},
        {"a first name of 40 characters typed into its box, the members' Save", kSurname40b, "FIRSTNAME", Into::Box,
         QStringLiteral("Wilhelmina-Maximiliana-Annelie-Josephine"), "Save1"},
        {"a member number of 20 characters typed into its cell, the members' Save", kSurname40b, "MEMBERNO",
         Into::Cell, QStringLiteral("12345678901234567890"), "Save1"},
        {"a surname typed up to its 50 characters in its box, the main window's Save", kSurname40, "LASTNAME",
         Into::Box, QStringLiteral("ATHAN-SMYTHE"), "acnSave"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, int> before = memberWidths(grid);
        const int row = rowOf(members, "LASTNAME", QString::fromLatin1(c.surname));
        ASSERT_GE(row, 0);
        const QVariant id = members.value(row, "ID");
        const int column = members.columnIndex(QString::fromLatin1(c.column));
        if (c.into == Into::Cell) {
            grid.setFocus();
            grid.setCurrentIndex(members.index(row, column));
            QTest::keyClick(&grid, Qt::Key_F2);
            auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, c.keys);
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            grid.setCurrentIndex(members.index(row, lastName));
            QLineEdit *box = form->memberFields.value(QString::fromLatin1(c.column));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), box);
            if (c.column == QByteArray("FIRSTNAME"))
                box->selectAll();
            else
                QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, c.keys);
        }
        QApplication::processEvents();
        const QString typed = members.value(row, QString::fromLatin1(c.column)).toString();
        if (QString::fromLatin1(c.save).startsWith("acn"))
            window->commands().trigger(QString::fromLatin1(c.save));
        else
            trigger(*form, c.save);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(read(QStringLiteral("SELECT %1 FROM MEMBERSIMPORT WHERE ID=%2").arg(c.column, id.toString()))
                      .toString()
                      .toStdString(),
                  typed.toStdString());

        EXPECT_EQ(memberWidths(grid), before);
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << "the member list scrolls sideways";
        saveShot(*window, "admin-long-names.png");
    }

    // A surname wider than its column shows cut, and whole in its tooltip.
    QStyleOptionViewItem option;
    option.initFrom(&grid);
    option.font = grid.font();
    int cut = 0;
    for (int row = 0; row < members.rowCount(); ++row) {
        const QString surname = members.value(row, "LASTNAME").toString();
        const QModelIndex cell = members.index(row, lastName);
        const bool fits = grid.itemDelegateForIndex(cell)->sizeHint(option, cell).width() <= grid.columnWidth(lastName);
        cut += !fits;
        EXPECT_EQ(test::cellTooltip(grid, cell).toStdString(), fits ? std::string() : surname.toStdString());
    }
    EXPECT_GT(cut, 0) << "no surname is wider than its column";
}

// A line box of the member the user is not typing in shows the start of
// its value, when the member is shown and once the user has typed at the
// end of it and gone back to the list.
TEST_F(SystemAdminWindowTest, TheMemberBoxesShowTheStartOfLongValues)
{
    schema::exec(db.connection(),
                 QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, EMAIL, STREET1, "
                                "SUBURB) VALUES ('Bartholomew', :L, 'ABER, BART', '3312345678', :E, :S, :U)"),
                 {{"L", QString::fromLatin1(kSurname40)},
                  {"E", QString::fromLatin1(kEmail50)},
                  {"S", QString::fromLatin1(kStreet100)},
                  {"U", QStringLiteral("Kurrajong Heights North-West Rural Locality Zone")}});
    TfrmSystemAdmin *form = openAdmin();
    ASSERT_TRUE(form);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    data::Dataset &members = form->service().members();
    ui::TvexoGrid &grid = *form->vexoGridOfficers;
    const int lastName = members.columnIndex("LASTNAME");
    const int row = rowOf(members, "LASTNAME", QString::fromLatin1(kSurname40));
    ASSERT_GE(row, 0);
    clickRow(grid, rowOf(members, "LASTNAME", "SMITH"), lastName);
    clickRow(grid, row, lastName);
    ASSERT_EQ(members.value("LASTNAME").toString(), kSurname40);

    const auto showsStart = [&](const char *when) {
        for (const char *column : {"LASTNAME", "STREET1", "SUBURB"}) {
            QLineEdit *box = form->memberFields.value(QString::fromLatin1(column));
            ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << column << ": too short a value";
            EXPECT_EQ(box->cursorPosition(), 0) << column << " " << when;
        }
    };
    showsStart("when the member is shown");
    saveShot(*window, "admin-boxes-start.png");

    // The last letter typed again, at the end the box scrolls to.
    QLineEdit *street = form->memberFields.value("STREET1");
    typeInto(*street, QString());
    QTest::keyClick(street, Qt::Key_End);
    QTest::keyClick(street, Qt::Key_Backspace);
    QTest::keyClicks(street, "n");
    ASSERT_EQ(members.value("STREET1").toString(), kStreet100);
    clickRow(grid, row, lastName);
    EXPECT_FALSE(street->hasFocus());
    showsStart("after typing at the end of the street and going back to the list");
    window->commands().trigger(QStringLiteral("acnSave"));
    EXPECT_EQ(read("SELECT STREET1 FROM MEMBERSIMPORT WHERE GOLFLINK='3312345678'").toString(), kStreet100);
    EXPECT_TRUE(boxes.shown.empty());
}

// The player history of a member with the longest surname and e-mail
// address shows both from their start.
TEST_F(HistoryWindowTest, ItsBoxesShowTheStartOfLongNames)
{
    schema::exec(db.connection(), QStringLiteral("UPDATE MEMBERSIMPORT SET LASTNAME=:L, EMAIL=:E WHERE LASTNAME='SMITH'"),
                 {{"L", QString::fromLatin1(kSurname40)}, {"E", QString::fromLatin1(kEmail50)}});
    QPointer<TfrmSystemAdmin> form = openAdmin();
    ASSERT_TRUE(form);
    data::Dataset &members = form->service().members();
    members.setCurrentRow(rowOf(members, "LASTNAME", QString::fromLatin1(kSurname40)));
    form->btnPlayingHistory->click();
    QPointer<followup::TfrmHistory> h = history();
    ASSERT_TRUE(h);
    h->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h));
    QApplication::processEvents();
    saveShot(*h, "history-long-names.png");
    for (QLineEdit *box : {h->edLastName, h->edEmail}) {
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << box->text().toStdString();
        EXPECT_EQ(box->cursorPosition(), 0) << box->text().toStdString();
    }
}
