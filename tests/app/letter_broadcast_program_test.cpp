// "Broadcast First Letter" in the program's main window, offscreen: it opens
// the administration window, which mails the waiting letters of a processed
// competition to the loopback mail peers, marks them and shows its letter
// list anew, drawing a missing letter graph; the read-only role is not
// offered the command.
#include "StoreTestSupport.h"

#include "app/ProgramEnvironment.h"
#include "app/ProgramMainWindow.h"
#include "app/admin/SystemAdminBinding.h"
#include "app/main/TMain.h"
#include "data/model/Dataset.h"
#include "data/store/LocalStore.h"
#include "followup/admin/TfrmSystemAdmin.h"
#include "followup/letters/LetterTemplates.h"
#include "reports/ChartFixtures.h"
#include "reports/charts/TeeBlockChart.h"
#include "settings/vexoConst.h"
#include "support/MailPeers.h"
#include "support/ScriptedPresenter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace tivra;
using namespace tivra::app;
using test::store::ClubDatabase;

namespace {

// Each test starts from a fresh club database holding one processed competition, batch 50 with tee
// block 1, whose two members each have one unsent gap letter, plus that group's graph already in
// the export folder; open() then builds the store and the main window on this data, so SetUp's
// rows must exist before it runs.
class LetterBroadcastProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tivra::test::store::useFreshRegisterSettings(m_dir);
        // The administration window lists only unprocessed letters, which the first test relies on
        // when it expects an empty list after mailing; the other filters are cleared so nothing
        // else narrows that list.
        settings::AdminUnprocessedOnly = true;
        settings::AdminFilterLetters = settings::AdminFilterDeleted = settings::AdminFilterLastImport = false;
        settings::ExportFolder = exportDir.path();
        // The run tag is the first 12 characters of a fresh UUID in its braceless hex form; it
        // goes into every address and into the letter text, so messages the mail peers kept from
        // earlier runs never match this run's lookups.
        run = QUuid::createUuid().toByteArray(QUuid::Id128).left(12);

        // The club row holds the gap letter and the late-swipe letter, both stored through
        // LetterTemplates::encode; the gap letter's placeholders are filled per member, and
        // #Graphic# marks where the group's graph goes.
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:G, LSLETTER=:L, GRAPHCAPTION='Your group' WHERE ID=1"),
                {{QStringLiteral("G"), followup::LetterTemplates::encode(
                                           QStringLiteral("<html><body><p>RUN-%1 Dear #FirstName#, gap #GapMinutes#."
                                                          "</p><p>#Graphic#</p></body></html>")
                                               .arg(QString::fromLatin1(run)))},
                 {QStringLiteral("L"), followup::LetterTemplates::encode(QStringLiteral("<p>swipe</p>"))}});
        // A processed competition: one group, two members with a gap letter each.
        db.exec(QStringLiteral("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE, TEEGAP, STROKE) "
                               "VALUES (50, 'Medal', :D, 8, 'N')"),
                {{QStringLiteral("D"), QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0))}});
        // Group 500 is the event the letters point at; batch 50 and tee block 1 together give the
        // graph's file name Event-50-1.jpg.
        db.exec(QStringLiteral("INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, TEEBLOCK) "
                               "VALUES (500, 50, '1st Tee', '08:10', 1)"));
        // Each member gets an address and EMAILBLOCK 'N' so the letter can be mailed, and one
        // letter of type 0, the gap letter, still marked 'N'; ANN and BOB, IDs 1 and 2, make the
        // two letters the confirmation reports.
        for (const auto &[id, golflink, first] : {std::tuple{1, "G1", "ANN"}, std::tuple{2, "G2", "BOB"}}) {
            db.exec(QStringLiteral("INSERT INTO MEMBERSIMPORT (ID, FIRSTNAME, LASTNAME, LINKNAME, EMAIL, GOLFLINK, "
                                   "EMAILBLOCK) VALUES (:ID, :F, 'PLAYER', :N, :E, :G, 'N')"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("F"), QLatin1String(first)},
                     {QStringLiteral("N"), QStringLiteral("PLAYER, ") + QLatin1String(first)},
                     {QStringLiteral("E"), address(first)}, {QStringLiteral("G"), QLatin1String(golflink)}});
            db.exec(QStringLiteral("INSERT INTO POPMEMBERLETTERS (ID, BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, "
                                   "PLAYER, LETTERTYPE, PROCESSED) VALUES (:ID, 50, 500, 1, 19, :G, :P, 0, 'N')"),
                    {{QStringLiteral("ID"), id}, {QStringLiteral("G"), QLatin1String(golflink)},
                     {QStringLiteral("P"), QStringLiteral("PLAYER, ") + QLatin1String(first)}});
        }
        // The group's letter graph, drawn beforehand.
        QImage graph(688, 320, QImage::Format_RGB32);
        // The image is 688 by 320, the size a drawn letter graph has; while it exists the
        // broadcast has nothing to draw, and the third test deletes it to force the drawing.
        graph.fill(Qt::darkGreen);
        graph.save(QDir(exportDir.path()).filePath(QStringLiteral("Event-50-1.jpg")), "JPG");
    }
    void open(const QString &role = {})
    {
        // The database is configured on the store's connection before ConnectMain, and the
        // datasets are open before the main window is created on the store.
        store = std::make_unique<data::TdmLocalStore>(env);
        db.configure(store->IB_Connection1);
        // Without a role the store connects as the configured user; with one, the role is granted
        // to a separate user and both the user name and the role are set before connecting, so the
        // session runs under that role.
        if (!role.isEmpty()) {
            // A user holding the role; SYSDBA would not be given it.
            db.exec(QStringLiteral("GRANT %1 TO \"0P0BOSS\"").arg(role));
            store->IB_Connection1.setUserName(QStringLiteral("0P0BOSS"));
            store->IB_Connection1.setRole(role);
        }
        store->ConnectMain();
        store->OpenDatasets();
        window = qobject_cast<TMain *>(windows.createMainWindow(*store));
        ASSERT_NE(window, nullptr);
        window->resize(1000, 700);
        window->show();
    }
    void TearDown() override
    {
        // The QPointer yields null if the window is already gone, making the delete a no-op;
        // posted deferred deletions are flushed before the store is reset so no widget queued for
        // deletion outlives the store it was built on.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        store.reset();
        settings::setSettingsFilePath(QString());
    }

    QString address(const char *who) const
    {
        // Lowercases the name and appends the run tag, so each run has its own mailbox at the
        // peers.
        return QStringLiteral("%1-%2@club.test").arg(QLatin1String(who).toString().toLower(), QString::fromLatin1(run));
    }
    // The workstation's settings, the mail peers' ports and certificate.
    followup::BroadcastSettings peerSettings() const
    {
        // Starts from the workstation's broadcast settings and replaces only the mail server, the
        // folders and the sender and copy identities, so mail goes to the loopback peers over
        // their STARTTLS port with their certificate.
        const auto p = test::mailPeers();
        followup::BroadcastSettings s = followup::BroadcastSettings::fromWorkstation();
        s.exportFolder = exportDir.path();
        s.dataFolder = m_dir.path();
        s.smtpHost = p.host;
        s.smtpPort = p.smtpStartTlsPort;
        s.pop3Port = p.pop3Port;
        s.caFile = p.caFile;
        s.smtpLogin = p.user;
        s.smtpPassword = p.password;
        s.aName = QStringLiteral("Pat Captain");
        s.aEmail = address("captain");
        s.ccName = QStringLiteral("Office");
        s.ccEmail = address("office");
        return s;
    }
    // Null when the window has no command of this object name; each test asserts that before using
    // it.
    QAction *broadcastCommand() { return window->commands().action(QStringLiteral("acnBroadcastFirstLetter")); }
    followup::TfrmSystemAdmin *admin()
    {
        // Null while the administration child window is not open or holds some other widget.
        ChildWindow *child = window->childWindows().systemAdmin();
        return child ? qobject_cast<followup::TfrmSystemAdmin *>(child->widget()) : nullptr;
    }
    QString processed(int letter) const
    {
        // Reads the letter's PROCESSED flag straight from the database: 'N' before mailing, 'Y'
        // after.
        return db.scalar(QStringLiteral("SELECT PROCESSED FROM POPMEMBERLETTERS WHERE ID=:ID"),
                         {{QStringLiteral("ID"), letter}})
            .toString();
    }

    // Members are destroyed in reverse order, so the temporary folders outlive the database, the
    // store and the window that use them.
    QTemporaryDir m_dir, exportDir;
    ClubDatabase db;
    QByteArray run;
    tivra::test::ScriptedPresenter presenter;
    ProgramStoreEnvironment env;
    std::unique_ptr<data::TdmLocalStore> store;
    TMainWindowFactory windows;
    QPointer<TMain> window;
};

} // namespace

TEST_F(LetterBroadcastProgramTest, BroadcastFirstLetterOpensAdministrationAndMailsTheLetters)
{
    TIVRA_REQUIRE_MAIL();
    open();
    ASSERT_NE(broadcastCommand(), nullptr);
    EXPECT_TRUE(broadcastCommand()->isEnabled());
    // The same window, its broadcast pointed at the loopback peers.
    ASSERT_TRUE(installSystemAdmin(*window, *store, [this] { return peerSettings(); }));

    presenter.answer(ui::mrOk); // the gap confirmation; no late-swipe letter waits afterwards
    broadcastCommand()->trigger();

    followup::TfrmSystemAdmin *form = admin();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // At least two dialogs: the first announces the two waiting gap letters and took the queued
    // OK, the last reports that no late-swipe letter waits.
    ASSERT_GE(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Emails ready to Send"));
    EXPECT_EQ(presenter.shown[0].lines.value(0), QStringLiteral("There are 2 GAP emails to broadcast."));
    EXPECT_EQ(presenter.shown.back().caption, QStringLiteral("No Late Swipe Emails"));
    // Each member's message is looked up by its run-tagged address, with a time limit of 5000 for
    // its arrival.
    for (const char *who : {"ann", "bob"})
        EXPECT_FALSE(test::receivedMessage(address(who).toLatin1(), 5000).isEmpty()) << who;
    // Mailing marks both letters and sets the competition's EMAILPROCESSED as well.
    EXPECT_EQ(processed(1), QStringLiteral("Y"));
    EXPECT_EQ(processed(2), QStringLiteral("Y"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT EMAILPROCESSED FROM POPIMPORTBATCH WHERE ID=50")).toString(),
              QStringLiteral("Y"));
    // Only unsent letters are listed, and none is left.
    EXPECT_EQ(form->service().letters().rowCount(), 0);

    // Nothing waits now: a second run says so and mails nothing.
    presenter.shown.clear();
    // No answer is queued this time, since with no gap letter left only the "No Gap Emails" notice
    // appears.
    broadcastCommand()->trigger();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("No Gap Emails"));
}

TEST_F(LetterBroadcastProgramTest, ManagerIsNotOfferedTheBroadcast)
{
    open(QStringLiteral("MANAGER"));
    ASSERT_EQ(store->currentRole(), QStringLiteral("MANAGER"));
    ASSERT_NE(broadcastCommand(), nullptr);
    // A disabled QAction ignores trigger(), so no dialog appears and letter 1 stays unsent: the
    // role cannot start a broadcast even when the command is triggered directly.
    EXPECT_FALSE(broadcastCommand()->isEnabled());
    broadcastCommand()->trigger();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(processed(1), QStringLiteral("N"));
}

TEST_F(LetterBroadcastProgramTest, AMissingLetterGraphIsDrawnWithTheLettersDateAndTee)
{
    TIVRA_REQUIRE_MAIL();
    const QString graph = QDir(exportDir.path()).filePath(QStringLiteral("Event-50-1.jpg"));
    // Removing the graph before the window opens makes the broadcast draw it, and the received
    // letter then names that file.
    ASSERT_TRUE(QFile::remove(graph));
    open();
    ASSERT_TRUE(installSystemAdmin(*window, *store, [this] { return peerSettings(); }));
    presenter.answer(ui::mrOk);
    broadcastCommand()->trigger();
    ASSERT_TRUE(QFileInfo::exists(graph));
    EXPECT_TRUE(test::receivedMessage(address("ann").toLatin1(), 5000).contains("Event-50-1.jpg"));

    // The file is the group's chart under the letter's long date and its tee.
    const QString subtitle = QLocale(QLocale::English).toString(QDate::currentDate().addDays(-2),
                                                                QStringLiteral("dddd, MMMM d, yyyy"))
                             + QStringLiteral(", 1st Tee");
    // The expected image is drawn again through the chart, with the subtitle built from the
    // competition's date in English long form plus ", 1st Tee"; STROKE is read back from the batch
    // row.
    reports::TeeBlockRound round;
    round.batchId = 50;
    round.teeBlock = 1;
    round.description = QStringLiteral("Medal");
    round.groupTee = QStringLiteral("1st Tee");
    round.stroke = db.scalar(QStringLiteral("SELECT STROKE FROM POPIMPORTBATCH WHERE ID=50")); // a medal is stroke play
    data::Connection c;
    db.configure(c);
    c.connect();
    QString title;
    {
        // A separate connection and read-committed transaction draw the expected chart from the
        // same committed rows the broadcast read.
        data::Transaction t(c, data::Transaction::Isolation::ReadCommitted);
        reports::TeeBlockChart chart(t);
        // No plot rectangle is wanted here, only the drawn title, which the callback records.
        const QImage expected = reports::ChartToJpeg(
            reports::TeeBlockChart::builder(chart.load(round, subtitle)), reports::TeeBlockChart::letterGraphSize,
            nullptr, [&](const QChart &drawn) { title = reports::test::drawnTitle(drawn); });
        reports::writeJpeg(expected, m_dir.filePath(QStringLiteral("expected.jpg")));
        t.commit();
    }
    c.disconnect();
    EXPECT_EQ(title, QStringLiteral("Medal\n") + subtitle);
    // Both images are compared as read back from JPEG files, and a mismatch reports the subtitle
    // the graph should have carried.
    EXPECT_TRUE(QImage(graph) == QImage(m_dir.filePath(QStringLiteral("expected.jpg"))))
        << "the letter graph is not subtitled " << subtitle.toStdString();
    // Setting TIVRA_CHART_IMAGES to a folder keeps a PNG copy of the drawn graph there for
    // inspection.
    const QString keep = qEnvironmentVariable("TIVRA_CHART_IMAGES");
    if (!keep.isEmpty())
        QImage(graph).save(QDir(keep).filePath(QStringLiteral("broadcast-letter-graph.png")));
}
