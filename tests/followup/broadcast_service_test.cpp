// The broadcast end to end: a real club database, the real SMTP and POP3
// peers on loopback, the mails read back from the peer's inbox.
#include "app/StoreTestSupport.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "followup/broadcast/BroadcastService.h"
#include "followup/broadcast/LetterGraphMaker.h"
#include "followup/letters/LetterPictures.h"
#include "followup/letters/LetterTemplates.h"
#include "followup/letters/TfrmLetterEdit.h"
#include "support/MailPeers.h"
#include "support/MimeParse.h"
#include "support/PictureFixtures.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tivra;
using followup::BroadcastService;
using followup::BroadcastSettings;
using test::MimeEntity;
using test::store::ClubDatabase;

namespace {

// Draws a plain letter graph of the broadcast's size and counts the calls.
class FakeGraphs : public followup::LetterGraphMaker {
public:
    // Records the request before drawing, so a failed save still counts as a call. It then writes
    // a 688 by 320 dark green JPEG at the requested path. The first test reads that file back and
    // compares it byte for byte with the mail's image part. A failed save throws, so the broadcast
    // meets it as an exception and not as a missing file.
    void makeLetterGraph(const followup::LetterGraphRequest& r) override
    {
        requests.append(r);
        QImage image(688, 320, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (!image.save(r.filePath, "JPG"))
            throw std::runtime_error("graph not written");
    }
    // Requests in call order. The first test reads their graphic names to tell the graphs that
    // were drawn from the one left alone.
    QList<followup::LetterGraphRequest> requests;
};

// Every message in the peer's inbox that contains token.
QList<QByteArray> messagesWith(const QByteArray& token, const QString& inbox = test::mailPeers().inbox)
{
    // The token is matched against the raw message bytes, so a hit in a header counts as much as
    // one in a body. Files that cannot be opened are skipped, and only names ending in .eml are
    // read.
    QList<QByteArray> found;
    const QDir dir(inbox);
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            if (data.contains(token))
                found.append(data);
        }
    }
    return found;
}

// Depth-first, the entity itself before its children, so the first part of that media type in
// document order is returned; null when no part has it.
const MimeEntity* findPart(const MimeEntity& e, const QByteArray& type)
{
    if (e.mediaType == type)
        return &e;
    for (const MimeEntity& c : e.children)
        if (const MimeEntity* f = findPart(c, type))
            return f;
    return nullptr;
}

// Random pixels, encoded: a picture that compresses no better than a photo.
QByteArray noisePicture(int width, int height, const char* format, int quality = -1)
{
    // The generator is seeded with the width, so two pictures of one size get the same pixels and
    // each run of the test sees the same bytes.
    QImage noise(width, height, QImage::Format_RGB32);
    QRandomGenerator random(width);
    // Each pixel sets the alpha byte to opaque and takes 24 random bits for red, green and blue,
    // which leaves the encoder nothing to compress.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            noise.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    // The picture is encoded into memory; a quality of -1 leaves the choice to Qt's default for
    // the format.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, format, quality);
    return bytes;
}

// Port 0 in the zeroed address asks the kernel for any free loopback port; getsockname reads back
// which one was picked, and the socket is closed so the peer can bind it.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// True only if a TCP connection to that loopback port is accepted; used to wait for a peer to
// start listening.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// An SMTP peer of the test's own (scripts/mail_test_server.py), with its own
// port and inbox, that the test may kill.
class PrivatePeer {
public:
    // Uses the shared peer's certificate directory and log-in, so the fixture's caFile, user and
    // password still fit this peer. Only the STARTTLS port is kept for the broadcast; the TLS and
    // plain ports are handed fresh free ports of their own.
    explicit PrivatePeer(const QString& inbox) : m_inbox(inbox)
    {
        const auto p = test::mailPeers();
        const QString certs = QFileInfo(p.caFile).absolutePath();
        m_port = freePort();
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({QStringLiteral(TIVRA_SOURCE_DIR "/scripts/mail_test_server.py"),
                                QStringLiteral("--starttls-port"), QString::number(m_port),
                                QStringLiteral("--tls-port"), QString::number(freePort()),
                                QStringLiteral("--plain-port"), QString::number(freePort()),
                                QStringLiteral("--cert"), certs + QStringLiteral("/server.crt"),
                                QStringLiteral("--key"), certs + QStringLiteral("/server.key"),
                                QStringLiteral("--inbox"), inbox, QStringLiteral("--user"), p.user,
                                QStringLiteral("--password"), p.password});
        m_process.start();
        // Polls at most 200 times, 50 ms apart, about ten seconds in all. It does not fail by
        // itself; the caller asserts accepts on the port afterwards.
        for (int i = 0; i < 200 && !accepts(m_port); ++i)
            QThread::msleep(50);
    }
    ~PrivatePeer() { kill(); }
    int port() const { return m_port; }
    // Safe to call twice: a process that is no longer running is left alone, so an explicit kill
    // followed by the destructor does nothing the second time.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_inbox;
    QProcess m_process;
    int m_port = 0;
};

// One ClubDatabase serves the whole suite through a static pointer; each test starts from empty
// letter, group, member and competition tables that SetUp clears.
class Broadcast : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared = new ClubDatabase; }
    static void TearDownTestSuite() { delete shared; }

    // Several tests call SetUp again inside one test body. That gives a new run token, cleared
    // tables and fresh settings, but keeps the temporary folders, the fake graphs, the presenter
    // and the counters of this fixture object.
    void SetUp() override
    {
        TIVRA_REQUIRE_MAIL();
        // The first 12 hex digits of a random UUID. The token goes into every letter and every
        // address, so mails left in the shared inbox by earlier runs are never counted.
        run = QUuid::createUuid().toByteArray(QUuid::Id128).left(12);
        for (const char* table : {"POPMEMBERLETTERS", "POPPROCESSED", "MEMBERSIMPORT", "POPIMPORTBATCH"})
            db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The gap template uses the merge fields whose merged text the first test checks, for
        // example "on #FieldDate# at #GroupStart#" becoming "on Saturday, December 5, 2026 at
        // 09:10 AM".
        const QString gap = QStringLiteral(
            "<!DOCTYPE HTML><html><body style=\" font-family:'Tahoma'; font-size:10pt;\"><p>RUN-%1 Dear #FirstName# "
            "#LastName#, on #FieldDate# at #GroupStart# the gap was #GapMinutes# (#AllowMinutes# over).</p>"
            "<p>#Graphic#</p><p>#GraphCaption#</p><p>#AddNotes#</p></body></html>")
                                .arg(QString::fromLatin1(run));
        const QString ls = QStringLiteral(
            "<html><body><p>RUN-%1 Dear #firstname#, please swipe (#GapMinutes#). #Graphic# #GraphCaption# "
            "#AddNotes#</p></body></html>")
                               .arg(QString::fromLatin1(run));
        // Row 1 of CUSTID holds both templates, encoded as the letter editor stores them, and a
        // graph caption whose markup the first test expects to reach the HTML unescaped.
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:G, LSLETTER=:L, GRAPHCAPTION=:C WHERE ID=1"),
                {{QStringLiteral("G"), followup::LetterTemplates::encode(gap)},
                 {QStringLiteral("L"), followup::LetterTemplates::encode(ls)},
                 {QStringLiteral("C"), QStringLiteral("Your group <i>#GroupStart#</i>")}});

        // By default the broadcast goes to the shared loopback peers over STARTTLS, checked
        // against the test CA, with the peer's own credentials.
        const auto p = test::mailPeers();
        settings.exportFolder = exportDir.path();
        settings.dataFolder = dataDir.path();
        settings.smtpHost = p.host;
        settings.smtpPort = p.smtpStartTlsPort;
        settings.pop3Port = p.pop3Port;
        settings.caFile = p.caFile;
        settings.smtpLogin = p.user;
        settings.smtpPassword = p.password;
        // Dovecot slows the log-ins that follow a failed one (as the
        // wrong-password case makes): room for its penalty.
        settings.timeouts = {20000, 30, 30};
        // Every address carries the run token through address(), so each recipient can be looked
        // up alone in the shared inbox.
        settings.testEmail = address("tester");
        settings.aName = QStringLiteral("Pat Captain");
        settings.aEmail = address("captain");
        settings.aTitle = QStringLiteral("Captain");
        // The contact holds a CRLF; the signature checks look for its "Club House" line.
        settings.aContact = QStringLiteral("Club House\r\nPhone 1");
        settings.ccName = QStringLiteral("Office");
        settings.ccEmail = address("office");
    }

    QString address(const char* who) const
    {
        return QStringLiteral("%1-%2@club.test").arg(QLatin1String(who), QString::fromLatin1(run));
    }

    // The competition is stored at midnight of its date. teeGap may be a null QVariant, which
    // competition 200 uses.
    void competition(int id, const char* date, const QVariant& teeGap)
    {
        db.exec(QStringLiteral("INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE, TEEGAP, STROKE) "
                               "VALUES (:ID, 'Saturday Stableford', :D, :T, 'N')"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("D"), QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime(0, 0))},
                 {QStringLiteral("T"), teeGap}});
        // One group per competition, with ID id times ten, a 09:10 start and tee block 2. letter()
        // points its EVENTID and TEEBLOCK at this group. The notes carry angle brackets so the
        // HTML must escape them.
        db.exec(QStringLiteral("INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, TEEBLOCK, ADDNOTES) "
                               "VALUES (:ID, :B, '1st', '09:10', 2, :N)"),
                {{QStringLiteral("ID"), id * 10}, {QStringLiteral("B"), id},
                 {QStringLiteral("N"), QStringLiteral("slow <on> 7")}});
    }

    // Every member's last name is PLAYER, which the mails show as "Player". email and block may be
    // null QVariants, and deleted "Y" marks a row that must not receive mail.
    void member(int id, const char* golflink, const QString& first, const QVariant& email,
                const QVariant& block = QStringLiteral("N"), const char* deleted = "N")
    {
        db.exec(QStringLiteral("INSERT INTO MEMBERSIMPORT (ID, FIRSTNAME, LASTNAME, EMAIL, GOLFLINK, EMAILBLOCK, "
                               "DELETED) VALUES (:ID, :F, 'PLAYER', :E, :G, :B, :DEL)"),
                {{QStringLiteral("ID"), id}, {QStringLiteral("F"), first}, {QStringLiteral("E"), email},
                 {QStringLiteral("G"), QLatin1String(golflink)}, {QStringLiteral("B"), block},
                 {QStringLiteral("DEL"), QLatin1String(deleted)}});
    }

    // Letter type 0 is a gap letter and 1 a late-swipe letter, as the late-swipe-only case shows
    // by deleting LETTERTYPE=0. Each letter starts unprocessed, with a gap of 18 unless one is
    // given.
    void letter(int id, int batch, const char* golflink, int type, const QVariant& gap = 18)
    {
        db.exec(QStringLiteral("INSERT INTO POPMEMBERLETTERS (ID, BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, "
                               "LETTERTYPE, PROCESSED) VALUES (:ID, :B, :E, 2, :GAP, :G, 'x', :T, 'N')"),
                {{QStringLiteral("ID"), id}, {QStringLiteral("B"), batch}, {QStringLiteral("E"), batch * 10},
                 {QStringLiteral("GAP"), gap}, {QStringLiteral("G"), QLatin1String(golflink)},
                 {QStringLiteral("T"), type}});
    }

    // Three competitions: the first with a mailable gap letter and one letter
    // of each kind that must not be mailed, the second with a name full of
    // markup, the third with a gap and a late-swipe letter.
    void threeCompetitions()
    {
        // Competition 200 has a NULL tee gap.
        competition(100, "2026-12-05", 8);
        competition(200, "2026-12-06", QVariant());
        competition(300, "2026-12-12", 8);
        // Mailable: Jo, the markup name and Sam. Member 6 is a deleted row with the same golflink
        // as Sam's live row 7.
        member(1, "G1", QStringLiteral("JO"), address("jo"));
        member(2, "G2", QStringLiteral("BLOCKED"), address("blocked"), QStringLiteral("Y"));
        member(3, "G3", QStringLiteral("NULLBLOCK"), address("nullblock"), QVariant());
        member(4, "G4", QStringLiteral("NOMAIL"), QStringLiteral(""));
        member(5, "G5", QStringLiteral("<B>&"), address("markup"));
        member(6, "G6", QStringLiteral("OLD ROW"), address("oldrow"), QStringLiteral("N"), "Y");
        member(7, "G6", QStringLiteral("SAM"), address("sam"));
        // Gap letters 1, 6 and 7 and late-swipe letter 8 are mailed, which gives the confirmation
        // counts of 3 and 1. Letter 2 is blocked, 3 has a NULL block, 4 has an empty address and 5
        // has no member; all four stay unprocessed.
        letter(1, 100, "G1", 0);
        letter(2, 100, "G2", 0);
        letter(3, 100, "G3", 0);
        letter(4, 100, "G4", 0);
        letter(5, 100, "G-NONE", 0);
        letter(6, 200, "G5", 0, QVariant());
        letter(7, 300, "G6", 0);
        letter(8, 300, "G1", 1);
    }

    // In the letter editor: the gap letter typed, what the clipboard holds
    // pasted after it, then "Save && Close".
    void pasteIntoGapLetter(QMimeData* pasted)
    {
        // The editor works on a connection of its own, closed at the end, so the fixture's
        // database is not changed until Save commits the letter.
        data::Connection c;
        db.configure(c);
        c.connect();
        auto* editor = new followup::TfrmLetterEdit(c, false);
        editor->RichViewEditGap->setPlainText(QStringLiteral("RUN-%1 Dear #FirstName#, #Graphic# ").arg(QString::fromLatin1(run)));
        // The cursor is moved to the end so the paste follows the typed text and does not replace
        // it.
        editor->RichViewEditGap->moveCursor(QTextCursor::End);
        // The clipboard takes ownership of pasted, so neither caller deletes it.
        QGuiApplication::clipboard()->setMimeData(pasted);
        editor->RichViewEditGap->paste();
        editor->BtnSave->click();
        // Any deferred deletion queued by Save and Close is delivered here, before the editor's
        // connection is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        c.disconnect();
    }
    // The same with a picture's pixels on the clipboard.
    void pasteIntoGapLetter(const QImage& picture)
    {
        // The pixels are pasted as image data, not as a file.
        auto* pasted = new QMimeData;
        pasted->setImageData(picture);
        pasteIntoGapLetter(pasted);
    }

    // A letter as the editor stores it; column "GAPLETTER" or "LSLETTER".
    void storeLetter(const char* column, const QString& html)
    {
        // The column name is put into the SQL text as given, so only GAPLETTER or LSLETTER make
        // sense here.
        db.exec(QStringLiteral("UPDATE CUSTID SET %1=:L WHERE ID=1").arg(QLatin1String(column)),
                {{QStringLiteral("L"), followup::LetterTemplates::encode(html)}});
    }

    // One gap letter to Jo of competition 100, broadcast: the mail Jo gets.
    MimeEntity mailedGapLetterToJo()
    {
        // Expects the single confirmation of the gap phase; a late-swipe box would need a second
        // answer.
        competition(100, "2026-12-05", 8);
        member(1, "G1", QStringLiteral("JO"), address("jo"));
        letter(1, 100, "G1", 0);
        presenter.answer(ui::mrOk);
        broadcast();
        const QList<QByteArray> jo = messagesWith(address("jo").toLatin1());
        // With no mail or more than one, the test is marked failed and an empty entity comes back,
        // so the caller's asserts on its children fail too.
        if (jo.size() != 1) {
            ADD_FAILURE() << jo.size() << " mails to Jo";
            return {};
        }
        // Records the raw size of the whole mail as it arrived, for the photo test's limit of
        // 1,000,000 bytes.
        mailBytes = jo[0].size();
        return test::parseMime(jo[0]);
    }

    // 'Y' once the letter is marked as mailed, 'N' otherwise.
    QString processed(int letterId) const
    {
        return db.scalar(QStringLiteral("SELECT PROCESSED FROM POPMEMBERLETTERS WHERE ID=:ID"),
                         {{QStringLiteral("ID"), letterId}})
            .toString();
    }
    // The competition's flag that the broadcast has gone through its letters.
    QString emailed(int batch) const
    {
        return db.scalar(QStringLiteral("SELECT EMAILPROCESSED FROM POPIMPORTBATCH WHERE ID=:ID"),
                         {{QStringLiteral("ID"), batch}})
            .toString();
    }

    // onProgress receives how many times the progress hook has run so far, not the percentage it
    // was given. The tests use that count to act between letters.
    void broadcast(const std::function<void(int)>& onProgress = {})
    {
        data::Connection c;
        db.configure(c);
        c.connect();
        followup::BroadcastHooks hooks;
        // saves counts the hook's Save requests, busy records each show and hide of the bar in
        // order, and progress records each value reported.
        hooks.save = [this] { ++saves; };
        hooks.busy = [this](bool b) { busy.append(b); };
        hooks.progress = [this, onProgress](int p) {
            progress.append(p);
            if (onProgress)
                onProgress(progress.size());
        };
        BroadcastService service(c, settings, graphs, hooks);
        // The connection is closed on every path; an exception thrown by the run is passed on, so
        // tests can expect it.
        try {
            service.run();
        } catch (...) {
            c.disconnect();
            throw;
        }
        c.disconnect();
    }

    static ClubDatabase* shared;
    // Bound when each fixture object is built, which is after SetUpTestSuite has created the
    // database.
    ClubDatabase& db = *shared;
    QByteArray run;
    QTemporaryDir exportDir, dataDir;
    BroadcastSettings settings;
    FakeGraphs graphs;
    test::ScriptedPresenter presenter;
    int saves = 0;
    qsizetype mailBytes = 0;  // of the last mailedGapLetterToJo
    QList<bool> busy;
    QList<int> progress;
};

ClubDatabase* Broadcast::shared = nullptr;

// Seeds the three competitions and checks every part of one full run.
TEST_F(Broadcast, ThreeCompetitionsMailTheRightLettersAndMarkEachOnce)
{
    threeCompetitions();
    // A stale graph of the third competition is sent as it is.
    QImage stale(10, 10, QImage::Format_RGB32);
    stale.fill(Qt::red);
    // Named like the graph drawn for competition 300, so the run finds one already there.
    ASSERT_TRUE(stale.save(QDir(exportDir.path()).filePath(QStringLiteral("Event-300-2.jpg")), "JPG"));
    // One answer for each of the two confirmations, gap and late swipe.
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    broadcast();

    // On failure the message shows the text of the last box shown.
    ASSERT_EQ(presenter.shown.size(), 2u) << presenter.shown.back().text().toStdString();
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Emails ready to Send"));
    EXPECT_EQ(presenter.shown[0].lines.value(0), QStringLiteral("There are 3 GAP emails to broadcast."));
    EXPECT_EQ(presenter.shown[1].lines.value(0), QStringLiteral("There are 1 Late Swipe emails to broadcast."));

    const QList<QByteArray> all = messagesWith("RUN-" + run);
    // Jo gets the gap letter of competition 100 and the late-swipe letter of competition 300; the
    // markup member and Sam get one letter each.
    EXPECT_EQ(all.size(), 4) << "jo twice, markup, sam";
    for (const char* absent : {"blocked", "nullblock", "oldrow"})
        EXPECT_TRUE(messagesWith(address(absent).toLatin1()).isEmpty()) << absent;

    // The gap letter of the first competition.
    QByteArray envelope;
    QList<QByteArray> jo = messagesWith(address("jo").toLatin1());
    ASSERT_EQ(jo.size(), 2);
    // The gap letter is told from Jo's late-swipe letter by its subject.
    const QByteArray gapRaw = jo[0].contains("Pace of Play") ? jo[0] : jo[1];
    const MimeEntity mail = test::parseMime(gapRaw);
    EXPECT_EQ(mail.mediaType, "multipart/related");
    EXPECT_EQ(mail.param("type"), QStringLiteral("multipart/alternative"));
    EXPECT_TRUE(mail.preamble.contains("If all you see is this text, then your email client is not capable of HTML email."));
    EXPECT_EQ(test::decodeWords(mail.header("subject")), QStringLiteral("Pace of Play - Saturday, December 5, 2026"));
    EXPECT_TRUE(mail.header("to").contains(address("jo").toLatin1()));
    EXPECT_TRUE(mail.header("to").contains("Jo Player"));
    EXPECT_TRUE(mail.header("cc").contains(address("office").toLatin1()));
    EXPECT_TRUE(mail.header("cc").contains(address("captain").toLatin1()));
    EXPECT_TRUE(mail.header("from").contains(address("captain").toLatin1()));
    EXPECT_EQ(mail.headerCount("bcc"), 0);
    EXPECT_EQ(mail.headerCount("organization"), 0);
    ASSERT_EQ(mail.children.size(), 2);
    const MimeEntity& alt = mail.children[0];
    ASSERT_EQ(alt.mediaType, "multipart/alternative");
    ASSERT_EQ(alt.children.size(), 2);
    EXPECT_EQ(alt.children[0].mediaType, "text/plain");
    EXPECT_EQ(alt.children[1].mediaType, "text/html");
    const QString html = QString::fromLatin1(alt.children[1].body);
    // "10 over" is the gap of 18 minus competition 100's tee gap of 8.
    EXPECT_TRUE(html.contains(QStringLiteral("Dear Jo Player, on Saturday, December 5, 2026 at 09:10 AM the gap was 18 (10 over)")))
        << html.toStdString();
    // The HTML names the graph by content id; the image part below carries that id.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"cid:Event-100-2.jpg\" border=\"0\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("Your group <i>09:10 AM</i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font color=blue>slow &lt;on&gt; 7</font>")));
    const MimeEntity& image = mail.children[1];
    EXPECT_EQ(image.mediaType, "image/jpeg");
    EXPECT_EQ(image.header("content-id"), "<Event-100-2.jpg>");
    QFile graph(QDir(exportDir.path()).filePath(QStringLiteral("Event-100-2.jpg")));
    ASSERT_TRUE(graph.open(QIODevice::ReadOnly));
    // The image part is the very file the fake graph maker wrote into the export folder.
    EXPECT_EQ(image.body, graph.readAll());
    EXPECT_EQ(QImage::fromData(image.body).size(), QSize(688, 320));

    // The envelope carries the three addresses.
    test::receivedMessage(address("jo").toLatin1(), 1000, &envelope);
    EXPECT_TRUE(envelope.contains(address("office").toLatin1())) << envelope.constData();

    // Markup in a name is shown, not obeyed; a NULL gap is empty and allows
    // minus the tee gap (the new competition takes the club's).
    const QList<QByteArray> markup = messagesWith(address("markup").toLatin1());
    ASSERT_EQ(markup.size(), 1);
    const MimeEntity markupMail = test::parseMime(markup[0]);
    const MimeEntity* markupHtml = findPart(markupMail, "text/html");
    ASSERT_TRUE(markupHtml);
    // The name "<B>&" comes through as escaped text.
    EXPECT_TRUE(markupHtml->body.contains("Dear &lt;B&gt;&amp; Player")) << markupHtml->body.constData();
    EXPECT_TRUE(markupHtml->body.contains("the gap was  (-8 over)"));

    // The renumbered member's live row gets the letter, once.
    EXPECT_EQ(messagesWith(address("sam").toLatin1()).size(), 1);

    // Graphs: drawn where missing, the stale one left alone.
    QStringList drawn;
    // Only competitions 100 and 200 needed a graph; 300 used the stale file laid down above.
    for (const auto& r : graphs.requests)
        drawn << r.graphic;
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("Event-100-2.jpg"), QStringLiteral("Event-200-2.jpg")}));

    // Letters 1, 6, 7 and 8 were mailed and are marked; the four that could not be mailed stay
    // 'N'.
    for (int id : {1, 6, 7, 8})
        EXPECT_EQ(processed(id), QStringLiteral("Y")) << id;
    for (int id : {2, 3, 4, 5})
        EXPECT_EQ(processed(id), QStringLiteral("N")) << id;
    // Each competition is flagged as gone through, 100 included, although four of its letters stay
    // unmailed.
    for (int batch : {100, 200, 300})
        EXPECT_EQ(emailed(batch), QStringLiteral("Y")) << batch;
    // Two saves and the bar shown then hidden once per phase: both phases ran.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(progress.back(), 100);
}

// Six gap letters are sent to a private peer that the test kills partway through the run.
TEST_F(Broadcast, APeerKilledMidRunLeavesExactlyTheMailedLettersMarked)
{
    // Members 1 to 6, each with golflink "G<i>", address "m<i>-<run>@club.test" and one gap
    // letter.
    competition(100, "2026-12-05", 8);
    for (int i = 1; i <= 6; ++i) {
        const QByteArray link = "G" + QByteArray::number(i);
        member(i, link.constData(), QStringLiteral("M%1").arg(i), address(QByteArray("m" + QByteArray::number(i)).constData()));
        letter(i, 100, link.constData(), 0);
    }
    QTemporaryDir inboxes;
    const QString firstInbox = QDir(inboxes.path()).filePath(QStringLiteral("first"));
    {
        // The private peer lives only in this block, so it has surely stopped before the second
        // run begins.
        PrivatePeer peer(firstInbox);
        ASSERT_TRUE(accepts(peer.port()));
        settings.smtpPort = peer.port();
        presenter.answer(ui::mrOk);
        // The progress hook runs once at the start and once after each letter.
        broadcast([&](int calls) {
            // Four progress calls are the start and the first three letters, so exactly three
            // letters are marked when the peer is killed.
            if (calls == 4) {
                peer.kill();
                // Seen at once by another attachment: committed, not pending.
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED='Y'")).toInt(), 3);
            }
        });
    }
    // Counted in the private peer's inbox, not the shared one.
    EXPECT_EQ(messagesWith("RUN-" + run, firstInbox).size(), 3);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(processed(i), i <= 3 ? QStringLiteral("Y") : QStringLiteral("N")) << i;
    int failures = 0;
    for (const auto& r : presenter.shown)
        failures += r.caption == QStringLiteral("SMTP Email Failure");
    // Letters 4, 5 and 6 each fail against the dead peer with a box of their own.
    EXPECT_EQ(failures, 3);

    const QString secondInbox = QDir(inboxes.path()).filePath(QStringLiteral("second"));
    // A second run against a new peer mails only the three letters the first run left unmarked.
    PrivatePeer fresh(secondInbox);
    settings.smtpPort = fresh.port();
    presenter.shown.clear();
    presenter.answer(ui::mrOk);
    broadcast();
    const QList<QByteArray> rest = messagesWith("RUN-" + run, secondInbox);
    ASSERT_EQ(rest.size(), 3);
    for (int i = 4; i <= 6; ++i) {
        EXPECT_EQ(messagesWith(address(QByteArray("m" + QByteArray::number(i)).constData()).toLatin1(), secondInbox).size(), 1) << i;
        EXPECT_EQ(processed(i), QStringLiteral("Y")) << i;
    }
}

TEST_F(Broadcast, AMarkThatFailsEndsTheRunWithNothingMailedAfterIt)
{
    competition(100, "2026-12-05", 8);
    for (int i = 1; i <= 6; ++i) {
        const QByteArray link = "G" + QByteArray::number(i);
        member(i, link.constData(), QStringLiteral("M%1").arg(i), address(QByteArray("m" + QByteArray::number(i)).constData()));
        letter(i, 100, link.constData(), 0);
    }
    // Another attachment holds an edit of the third letter's row: its mark
    // fails once its mail is accepted, while the fourth mail is on its way.
    data::Connection other;
    db.configure(other);
    other.connect();
    data::Transaction holder(other, data::Transaction::Isolation::ReadCommitted);
    data::Statement(holder, QStringLiteral("UPDATE POPMEMBERLETTERS SET PLAYER='held' WHERE ID=3")).execute();

    presenter.answer(ui::mrOk);
    // The run must end by throwing; finishing normally is itself a failure.
    try {
        broadcast();
        ADD_FAILURE() << "a failed mark must end the run";
    } catch (const data::FbError& e) {
        // The database error is passed on as it is, its message naming the lock conflict.
        EXPECT_TRUE(e.message().contains(QLatin1String("lock conflict"))) << e.what();
    }
    // Releases row 3 before the checks; later statements would otherwise wait on the lock.
    holder.rollback();
    other.disconnect();

    for (int i = 1; i <= 6; ++i) {
        const QByteArray who = "m" + QByteArray::number(i);
        EXPECT_EQ(messagesWith(address(who.constData()).toLatin1()).size(), i <= 3 ? 1 : 0) << i;
        // The third is mailed but not marked: the next run mails it again.
        EXPECT_EQ(processed(i), i <= 2 ? QStringLiteral("Y") : QStringLiteral("N")) << i;
    }
    // The competition is not flagged, so its letters are offered again by the next run.
    EXPECT_EQ(emailed(100), QStringLiteral("N"));
    ASSERT_EQ(presenter.shown.size(), 1u) << "no box for the abandoned fourth mail: "
                                          << presenter.shown.back().text().toStdString();
    // The bar is still hidden when the run ends by an exception, and the two saves still happen.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(saves, 2);
}

// Four of the six letters cannot be delivered; each failure gets a box in the letters' order, and
// the run carries on to the others.
TEST_F(Broadcast, FailedLettersShowTheirBoxesInTheLettersOrderAndTheRunGoesOn)
{
    competition(100, "2026-12-05", 8);
    const QString firstRefused = QStringLiteral("refused-first-%1@club.test").arg(QString::fromLatin1(run));
    const QString secondRefused = QStringLiteral("refused-second-%1@club.test").arg(QString::fromLatin1(run));
    // The refused addresses are turned away by the peer; "not an address" is not a plain address
    // at all.
    const QList<QVariant> emails = {address("m1"), firstRefused, QStringLiteral("not an address"), address("m4"),
                                    secondRefused, address("m6")};
    for (int i = 1; i <= 6; ++i) {
        const QByteArray link = "G" + QByteArray::number(i);
        member(i, link.constData(), QStringLiteral("M%1").arg(i), emails[i - 1]);
        letter(i, 100, link.constData(), 0);
    }
    presenter.answer(ui::mrOk);
    broadcast();

    QStringList boxes;
    for (const auto& r : presenter.shown)
        boxes << r.caption + QStringLiteral(": ") + r.lines.value(2);
    // The boxes are the confirmation, three failures for letters 2, 3 and 5, and the late-swipe
    // phase's empty box.
    ASSERT_EQ(boxes.size(), 5) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QLatin1String("Emails ready to Send")));
    EXPECT_TRUE(boxes[1].startsWith(QLatin1String("SMTP Email Failure: ")));
    EXPECT_TRUE(boxes[1].contains(firstRefused)) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[2].contains(QLatin1String("SMTP Email Failure: Not a plain e-mail address: \"not an address\"")))
        << boxes[2].toStdString();
    EXPECT_TRUE(boxes[3].startsWith(QLatin1String("SMTP Email Failure: ")));
    EXPECT_TRUE(boxes[3].contains(secondRefused)) << boxes[3].toStdString();
    EXPECT_TRUE(boxes[4].startsWith(QLatin1String("No Late Swipe Emails")));

    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(processed(i), (i == 1 || i == 4 || i == 6) ? QStringLiteral("Y") : QStringLiteral("N")) << i;
    for (const char* who : {"m1", "m4", "m6"})
        EXPECT_EQ(messagesWith(address(who).toLatin1()).size(), 1) << who;
    EXPECT_EQ(emailed(100), QStringLiteral("Y"));
    // Seven progress reports: one at the start and one after each of the six letters, failed ones
    // included.
    EXPECT_EQ(progress.size(), 7);
    EXPECT_EQ(progress.back(), 100);
}

// A letter that another run marks while this run is sending is skipped.
TEST_F(Broadcast, ALetterMarkedByAnotherRunMeanwhileIsNotMailed)
{
    // Four members and four gap letters, all selected when the run starts.
    competition(100, "2026-12-05", 8);
    for (int i = 1; i <= 4; ++i) {
        const QByteArray link = "G" + QByteArray::number(i);
        member(i, link.constData(), QStringLiteral("M%1").arg(i), address(QByteArray("m" + QByteArray::number(i)).constData()));
        letter(i, 100, link.constData(), 0);
    }
    presenter.answer(ui::mrOk);
    // After the second letter (the third's mail already on its way), another
    // broadcast marks the fourth.
    broadcast([&](int calls) {
        // The third call comes after the second letter. The update goes through the test's own
        // database attachment, standing for another broadcast.
        if (calls == 3)
            db.exec(QStringLiteral("UPDATE POPMEMBERLETTERS SET PROCESSED='Y' WHERE ID=4"));
    });
    // Letter 4 was selected at the start, but its mark stops its mail: only m1 to m3 receive one.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(messagesWith(address(QByteArray("m" + QByteArray::number(i)).constData()).toLatin1()).size(),
                  i <= 3 ? 1 : 0)
            << i;
    EXPECT_EQ(processed(4), QStringLiteral("Y"));
    EXPECT_EQ(emailed(100), QStringLiteral("Y"));
}

// Test mode: every letter goes to the test address and nothing is marked.
TEST_F(Broadcast, TestModeSendsAllToTheTestAddressAndWritesNothing)
{
    threeCompetitions();
    settings.testSend = true;
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    broadcast();
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].lines.value(3), QStringLiteral("Testing is ON - emails will not be sent to recipient."));
    const QList<QByteArray> all = messagesWith("RUN-" + run);
    EXPECT_EQ(all.size(), 4);
    // Each mail is addressed to "Test Recipient" at the test address. The Cc keeps the name
    // "Office" but not the office address.
    for (const QByteArray& raw : all) {
        const MimeEntity m = test::parseMime(raw);
        EXPECT_TRUE(m.header("to").contains("Test Recipient"));
        EXPECT_TRUE(m.header("to").contains(address("tester").toLatin1()));
        EXPECT_FALSE(m.header("cc").contains(address("office").toLatin1()));
        EXPECT_TRUE(m.header("cc").contains("Office"));
    }
    // Nothing is marked and no competition is flagged, so a real run afterwards still finds every
    // letter.
    for (int id : {1, 6, 7, 8})
        EXPECT_EQ(processed(id), QStringLiteral("N")) << id;
    EXPECT_EQ(emailed(100), QStringLiteral("N"));
}

TEST_F(Broadcast, ARefusedAddressFailsItsLetterOnlyAndTheNextMailCarriesItsOwnParts)
{
    competition(100, "2026-12-05", 8);
    // The refused address has no place in the fixture's address pattern, so it is written out
    // here.
    member(1, "G1", QStringLiteral("REFUSED"), QStringLiteral("refused-%1@club.test").arg(QString::fromLatin1(run)));
    member(2, "G2", QStringLiteral("NEXT"), address("next"));
    letter(1, 100, "G1", 0);
    letter(2, 100, "G2", 0);
    presenter.answer(ui::mrOk);  // confirmation
    presenter.answer(ui::mrOk);  // failure box
    broadcast();
    // At least the confirmation, the failure box and the late-swipe phase's box.
    ASSERT_GE(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[1].caption, QStringLiteral("SMTP Email Failure"));
    EXPECT_EQ(presenter.shown[1].lines.value(0), QStringLiteral("Server settings appear incorrect..."));
    EXPECT_EQ(presenter.shown[2].caption, QStringLiteral("No Late Swipe Emails"));
    EXPECT_EQ(processed(1), QStringLiteral("N"));
    // The refused letter stays 'N'; the next one is mailed and marked.
    EXPECT_EQ(processed(2), QStringLiteral("Y"));
    EXPECT_EQ(emailed(100), QStringLiteral("Y")) << "gone through, failures included";
    const QList<QByteArray> next = messagesWith(address("next").toLatin1());
    ASSERT_EQ(next.size(), 1);
    const MimeEntity m = test::parseMime(next[0]);
    // The next mail has just its alternative part and its graph, and the alternative has its plain
    // and HTML parts; nothing of the refused letter is carried over.
    ASSERT_EQ(m.children.size(), 2);
    EXPECT_EQ(m.children[0].children.size(), 2);
}

// An address with a line break and a second header line fails its letter.
TEST_F(Broadcast, AnAddressThatIsNotOnePlainAddressFailsItsLetter)
{
    competition(100, "2026-12-05", 8);
    // Passing this text as one address would add a header; instead nothing with the run token
    // arrives at all.
    member(1, "G1", QStringLiteral("EVIL"), QStringLiteral("a@b.test>\r\nBcc: x@y.test"));
    letter(1, 100, "G1", 0);
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    broadcast();
    ASSERT_GE(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].caption, QStringLiteral("SMTP Email Failure"));
    EXPECT_EQ(processed(1), QStringLiteral("N"));
    EXPECT_TRUE(messagesWith("RUN-" + run).isEmpty());
}

// The club's text is Windows text: a letter to "O’Brien" whose notes were
// pasted from a word processor arrives as typed, its HTML under the
// iso-8859-1 it declares, its plain text without a '?' or a control
// character in place of a typographic one.
TEST_F(Broadcast, WindowsTextInTheMergedFieldsArrivesAsTyped)
{
    // A right single quote, an en dash, a euro sign, an ellipsis and curly double quotes, none of
    // them in ISO-8859-1.
    const QString notes = QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d");
    competition(100, "2026-12-05", 8);
    db.exec(QStringLiteral("UPDATE POPPROCESSED SET ADDNOTES=:N WHERE BATCHID=100"), {{QStringLiteral("N"), notes}});
    // Written by hand so the last name holds the typographic apostrophe.
    db.exec(QStringLiteral("INSERT INTO MEMBERSIMPORT (ID, FIRSTNAME, LASTNAME, EMAIL, GOLFLINK, EMAILBLOCK, DELETED) "
                           "VALUES (1, 'PAT', :L, :E, 'G1', 'N', 'N')"),
            {{QStringLiteral("L"), QStringLiteral("O\u2019BRIEN")}, {QStringLiteral("E"), address("obrien")}});
    letter(1, 100, "G1", 0);
    settings.aName = QStringLiteral("Se\u00e1n O\u2019Neill");
    settings.aTitle = QStringLiteral("Captain \u2013 Men\u2019s");
    presenter.answer(ui::mrOk);
    broadcast();
    EXPECT_EQ(processed(1), QStringLiteral("Y"));

    const QList<QByteArray> mails = messagesWith(address("obrien").toLatin1());
    ASSERT_EQ(mails.size(), 1);
    const MimeEntity m = test::parseMime(mails[0]);
    // The stored capitals come out as "Pat O’Brien" in the To header, decoded from its encoded
    // words.
    EXPECT_EQ(test::decodeWords(m.header("to")), QStringLiteral("Pat O\u2019Brien <") + address("obrien") + '>');
    EXPECT_TRUE(test::decodeWords(m.header("from")).startsWith(QStringLiteral("Se\u00e1n O\u2019Neill <")));
    const MimeEntity* html = findPart(m, "text/html");
    const MimeEntity* plain = findPart(m, "text/plain");
    ASSERT_TRUE(html && plain);
    // The HTML is sent as ISO-8859-1, so each character outside it goes as a numeric reference:
    // U+2019 becomes &#8217; and U+20AC becomes &#8364;.
    EXPECT_EQ(html->param("charset"), QStringLiteral("iso-8859-1"));
    const QString htmlText = QString::fromLatin1(html->body);
    EXPECT_TRUE(htmlText.contains(QStringLiteral("It&#8217;s paid &#8211; &#8364;5 &#8230; &#8220;ok&#8221;")))
        << htmlText.toStdString();
    // The plain part is read as UTF-8 when it declares that charset, otherwise as Latin-1.
    const QString plainText = plain->param("charset") == QLatin1String("utf-8") ? QString::fromUtf8(plain->body)
                                                                                : QString::fromLatin1(plain->body);
    for (const QString& typed : {QStringLiteral("Dear Pat O\u2019Brien,"), notes, settings.aName, settings.aTitle})
        EXPECT_TRUE(plainText.contains(typed)) << typed.toStdString() << " in\n" << plainText.toStdString();
    // No character from 0x80 to 0x9F and no '?' may appear in either part, so no typographic
    // character was lost or replaced.
    for (const QChar c : htmlText + plainText)
        EXPECT_FALSE((c.unicode() >= 0x80 && c.unicode() < 0xA0) || c == QLatin1Char('?')) << int(c.unicode());
}

// A wrong password fails the log-in; the run throws before any mail is sent.
TEST_F(Broadcast, WrongPop3PasswordSendsNothingMarksNothingAndHidesTheBar)
{
    threeCompetitions();
    // The one password setting serves every log-in, so all of them fail.
    settings.smtpPassword = QStringLiteral("wrong");
    settings.detailedLog = true;
    presenter.answer(ui::mrOk);
    // The run throws; no box beyond the confirmation is expected.
    EXPECT_ANY_THROW(broadcast());
    EXPECT_TRUE(messagesWith("RUN-" + run).isEmpty());
    EXPECT_EQ(processed(1), QStringLiteral("N"));
    EXPECT_EQ(emailed(100), QStringLiteral("N"));
    // The bar is shown and hidden once, and both saves happen although the run threw.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(saves, 2);
    // With detailedLog on, the run writes this log in the data folder; the wrong password must not
    // appear in it.
    QFile log(QDir(dataDir.path()).filePath(QStringLiteral("TivraSMTPLogBroadcast.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("wrong"));
}

TEST_F(Broadcast, NoPasswordInTheLog)
{
    threeCompetitions();
    settings.detailedLog = true;
    presenter.answer(ui::mrOk);
    // Cancelling the late-swipe confirmation still leaves the gap phase's log to check.
    presenter.answer(ui::mrCancel);
    broadcast();
    QFile log(QDir(dataDir.path()).filePath(QStringLiteral("TivraSMTPLogBroadcast.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log must have been written, or the password check below would pass on nothing.
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(test::mailPeers().password.toLatin1()));
}

// Each case gives the answers for the confirmations, the boxes expected and the number of mails
// that arrive.
TEST_F(Broadcast, ConfirmationsAndEmptyRuns)
{
    struct Case {
        const char* what;
        bool lateSwipeOnly;
        QList<int> answers;
        QStringList captions;
        int mails;
    };
    // Cancel at the second box still mails the gap phase's three letters; late-swipe letters alone
    // give one mail after a confirmation that counts 0 gap emails.
    const QList<Case> cases = {
        {"cancel at the first confirmation asks nothing more", false, {ui::mrCancel},
         {QStringLiteral("Emails ready to Send")}, 0},
        {"cancel at the second keeps the first phase", false, {ui::mrOk, ui::mrCancel},
         {QStringLiteral("Emails ready to Send"), QStringLiteral("Emails ready to Send")}, 3},
        {"only late-swipe letters: the gap count is 0", true, {ui::mrOk, ui::mrOk},
         {QStringLiteral("Emails ready to Send"), QStringLiteral("Emails ready to Send")}, 1},
    };
    for (const Case& c : cases) {
        // SetUp again gives a new run token and empty tables; the presenter is cleared by hand
        // because SetUp leaves it.
        SetUp();
        presenter.shown.clear();
        threeCompetitions();
        if (c.lateSwipeOnly)
            db.exec(QStringLiteral("DELETE FROM POPMEMBERLETTERS WHERE LETTERTYPE=0"));
        for (int a : c.answers)
            presenter.answer(a);
        broadcast();
        QStringList captions;
        for (const auto& r : presenter.shown)
            captions << r.caption;
        EXPECT_EQ(captions, c.captions) << c.what;
        EXPECT_EQ(messagesWith("RUN-" + run).size(), c.mails) << c.what;
        if (c.lateSwipeOnly)
            EXPECT_EQ(presenter.shown[0].lines.value(0), QStringLiteral("There are 0 GAP emails to broadcast."));
    }

    // No letters at all: one box and no confirmation.
    SetUp();
    presenter.shown.clear();
    broadcast();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("No Gap Emails"));
    EXPECT_EQ(presenter.shown[0].lines, QStringList{QStringLiteral("No GAP emails to send.")});
    // The bar is either never shown or hidden at the end.
    EXPECT_TRUE(busy.isEmpty() || busy.back() == false);

    // No sender address: one box naming the setting, nothing else.
    SetUp();
    presenter.shown.clear();
    threeCompetitions();
    settings.aEmail.clear();
    broadcast();
    ASSERT_EQ(presenter.shown.size(), 1u);
    // By its label and tab, as the operator sees it, never by its key.
    EXPECT_TRUE(presenter.shown[0].text().contains(QStringLiteral("\"Email Address for Alerts\"")));
    EXPECT_TRUE(presenter.shown[0].text().contains(QStringLiteral("\"Performance\" tab")));
    EXPECT_FALSE(presenter.shown[0].text().contains(QStringLiteral("AEmail")));
    EXPECT_EQ(processed(1), QStringLiteral("N"));
}

// A template the broadcast cannot merge (empty, or no HTML) ends the run
// before the first confirmation when letters of its kind wait: one box names
// it, nothing is mailed or marked. A kind with no letter waiting is not
// looked at.
TEST_F(Broadcast, AnUnusableTemplateEndsTheRunBeforeAnythingIsSent)
{
    // A rich-text template, as an older installation keeps it.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Dear #FirstName#\\par}";
    const QByteArray plain = "Dear #FirstName#, your group took #GapMinutes# minutes.";
    // Paragraphs holding only a line break or a non-breaking space count as an empty letter.
    const QByteArray blank = "<html><body><p><br /></p>\n<p>&nbsp;</p></body></html>";
    const QString good = QStringLiteral("<html><body><p>RUN-%1 Dear #FirstName#</p></body></html>");
    // A null byte array and an empty non-null one (next line) give the NULL and '' cases.
    const QByteArray none;  // NULL
    const QByteArray emptyBytes("", 0);
    QByteArray dot;
    QBuffer dotBuffer(&dot);
    dotBuffer.open(QIODevice::WriteOnly);
    QImage dotImage(8, 8, QImage::Format_RGB32);
    dotImage.fill(Qt::darkGreen);
    dotImage.save(&dotBuffer, "PNG");
    // A letter that is only a picture has no text but is still usable.
    const QByteArray onlyAPicture =
        "<html><body><p><img src=\"data:image/png;base64," + dot.toBase64() + "\" /></p></body></html>";
    struct Case {
        const char* what;
        // An unset optional means the good template is stored for that kind.
        std::optional<QByteArray> gap, lateSwipe;  // unset: a good template
        bool gapWaits, lateSwipeWaits;
        QStringList named;  // the templates the box names; empty: no box, the run goes on
        // Late-swipe letters made by another workstation while the gap
        // letters are mailed: the box comes before the late-swipe phase.
        bool lateSwipeMadeMeanwhile = false;
    };
    const QString gapLine = QStringLiteral("The gap letter template cannot be used: ");
    const QString lsLine = QStringLiteral("The late swipe letter template cannot be used: ");
    const QList<Case> cases = {
        {"NULL gap letter", none, {}, true, true, {gapLine + QStringLiteral("it is empty.")}},
        {"empty gap letter", emptyBytes, {}, true, false, {gapLine + QStringLiteral("it is empty.")}},
        {"gap letter of empty paragraphs", blank, {}, true, false, {gapLine + QStringLiteral("it is empty.")}},
        {"rich-text gap letter", rtf, {}, true, false,
         {gapLine + QStringLiteral("it is rich text kept by an older installation, not HTML.")}},
        {"plain-text gap letter", plain, {}, true, false,
         {gapLine + QStringLiteral("it is plain text without any HTML.")}},
        {"rich-text late-swipe letter, gap letters good", {}, rtf, true, true,
         {lsLine + QStringLiteral("it is rich text kept by an older installation, not HTML.")}},
        {"both unusable, both named", plain, none, true, true,
         {gapLine + QStringLiteral("it is plain text without any HTML."), lsLine + QStringLiteral("it is empty.")}},
        {"rich-text gap letter, only late-swipe letters wait", rtf, {}, false, true, {}},
        {"empty late-swipe letter, only gap letters wait", {}, none, true, false, {}},
        {"a gap letter that is only a picture", onlyAPicture, {}, true, false, {}},
        {"rich-text late-swipe letter, its letters made during the gap phase", {}, rtf, true, false,
         {lsLine + QStringLiteral("it is rich text kept by an older installation, not HTML.")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        presenter.shown.clear();
        saves = 0;
        busy.clear();
        progress.clear();
        // The good template is built with the new run token after SetUp.
        const QByteArray goodBytes = followup::LetterTemplates::encode(good.arg(QString::fromLatin1(run)));
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:G, LSLETTER=:L WHERE ID=1"),
                {{QStringLiteral("G"), c.gap ? *c.gap : goodBytes}, {QStringLiteral("L"), c.lateSwipe ? *c.lateSwipe : goodBytes}});
        // NULL and '' are written again by SQL, so the column holds them as such whatever the
        // bound byte array is stored as.
        if (c.gap && c.gap->isNull())
            db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=NULL WHERE ID=1"));
        if (c.lateSwipe && c.lateSwipe->isNull())
            db.exec(QStringLiteral("UPDATE CUSTID SET LSLETTER=NULL WHERE ID=1"));
        if (c.gap && !c.gap->isNull() && c.gap->isEmpty())
            db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER='' WHERE ID=1"));
        competition(100, "2026-12-05", 8);
        member(1, "G1", QStringLiteral("JO"), address("jo"));
        member(2, "G2", QStringLiteral("SAM"), address("sam"));
        if (c.gapWaits)
            letter(1, 100, "G1", 0);
        if (c.lateSwipeWaits)
            letter(2, 100, "G2", 1);
        presenter.answer(ui::mrOk);
        presenter.answer(ui::mrOk);
        // The first progress call is at the start, before any letter, so the late-swipe letter
        // appears while the gap phase runs.
        broadcast([&](int calls) {
            if (c.lateSwipeMadeMeanwhile && calls == 1)
                letter(2, 100, "G2", 1);
        });
        const auto mailed = [&] {
            return messagesWith(address("jo").toLatin1()).size() + messagesWith(address("sam").toLatin1()).size();
        };

        // No box: the run goes on, and the one letter that waits is mailed.
        if (c.named.isEmpty()) {
            ASSERT_FALSE(presenter.shown.empty());
            EXPECT_EQ(presenter.shown[0].caption, QStringLiteral("Emails ready to Send"));
            EXPECT_EQ(mailed(), 1) << "the waiting kind is mailed";
            continue;
        }
        // With letters made meanwhile, the gap phase runs first.
        const size_t at = c.lateSwipeMadeMeanwhile ? 1 : 0;
        ASSERT_EQ(presenter.shown.size(), at + 1) << presenter.shown.back().text().toStdString();
        const ui::MessageRequest& box = presenter.shown[at];
        EXPECT_EQ(box.caption, QStringLiteral("Broadcast Letters"));
        EXPECT_EQ(box.type, ui::mtError);
        // The first lines of the box name the unusable templates in the order of the cases, gap
        // before late swipe.
        EXPECT_EQ(box.lines.mid(0, c.named.size()), c.named) << box.text().toStdString();
        EXPECT_TRUE(box.text().contains(QStringLiteral("\"Edit Broadcast Letters\""))) << box.text().toStdString();
        // The gap letter was mailed before the box; the late-swipe letter made meanwhile is
        // neither mailed nor marked.
        if (c.lateSwipeMadeMeanwhile) {
            EXPECT_EQ(messagesWith(address("jo").toLatin1()).size(), 1) << "the gap letter";
            EXPECT_TRUE(messagesWith(address("sam").toLatin1()).isEmpty());
            EXPECT_EQ(processed(2), QStringLiteral("N"));
            continue;
        }
        EXPECT_TRUE(messagesWith(address("jo").toLatin1()).isEmpty());
        EXPECT_TRUE(messagesWith(address("sam").toLatin1()).isEmpty());
        // No letter was marked in any way.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED<>'N'")).toInt(), 0);
        EXPECT_EQ(emailed(100), QStringLiteral("N"));
        // The bar was never shown.
        EXPECT_TRUE(busy.isEmpty());
        EXPECT_EQ(saves, 1) << "only the Save before the start";
    }
}

// A template whose HTML is damaged (elements and a comment left open) still
// merges, and its open elements end before the signature: the signature is
// shown, in its own font, outside the letter's table, colour and strike.
// A letter of any size, a photo of 9 MB in it, gives only its body to the
// mail: one document, the signature inside it.
TEST_F(Broadcast, ALetterDamagedOrLargeKeepsTheSignatureOutOfIt)
{
    // A noise PNG of 2100 by 1400 pixels, which does not shrink when encoded.
    const QByteArray photo = noisePicture(2100, 1400, "PNG");
    const QString large =
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><head><style>p { margin: 0 }</style>"
                       "</head><body style=\" font-family:'Tahoma'; font-size:10pt;\"><p>RUN-%1 Dear #FirstName#, "
                       "our new green: <img src=\"data:image/png;base64,%2\" /></p></body></html>")
            .arg(QString::fromLatin1(run), QString::fromLatin1(photo.toBase64()));
    // A table, a font, a strike-through and a comment are all left open at the end of the
    // template.
    const QString damaged = QStringLiteral(
        "<html><body><p>RUN-%1 Dear #FirstName#,<table><tr><td><font color=\"#ffffff\"><s>see you on the tee"
        "<!-- left open")
                                .arg(QString::fromLatin1(run));
    const std::pair<const char*, QString> letters[] = {{"a damaged letter", damaged}, {"a letter of 12 MB", large}};
    for (const auto& [what, letterHtml] : letters) {
        SCOPED_TRACE(what);
        SetUp();
        db.exec(QStringLiteral("UPDATE CUSTID SET GAPLETTER=:G WHERE ID=1"),
                {{QStringLiteral("G"), followup::LetterTemplates::encode(letterHtml)}});
        competition(100, "2026-12-05", 8);
        member(1, "G1", QStringLiteral("JO"), address("jo"));
        letter(1, 100, "G1", 0);
        presenter.answer(ui::mrOk);
        broadcast();
        EXPECT_EQ(processed(1), QStringLiteral("Y"));
        const QList<QByteArray> jo = messagesWith(address("jo").toLatin1());
        ASSERT_EQ(jo.size(), 1);
        const MimeEntity mail = test::parseMime(jo[0]);
        const MimeEntity* html = findPart(mail, "text/html");
        const MimeEntity* text = findPart(mail, "text/plain");
        ASSERT_TRUE(html && text);
        EXPECT_TRUE(text->body.contains("Dear Jo")) << text->body.constData();
        EXPECT_TRUE(text->body.contains("Pat Captain")) << text->body.constData();
        EXPECT_TRUE(text->body.contains("Club House")) << text->body.constData();
        // Each of these tags appears once, so the letter's own document is not nested inside the
        // mail's.
        for (const char* once : {"<html", "<body", "</body>", "</html>"})
            EXPECT_EQ(html->body.count(once), 1) << once << "\n" << html->body.left(2000).constData();
        // The signature lies inside the one document.
        EXPECT_LT(html->body.indexOf("Club House"), html->body.indexOf("</html>"));

        // Renders the HTML as Qt does, to check how the signature is shown.
        QTextDocument shown;
        shown.setHtml(QString::fromLatin1(html->body));
        // Each signature line is found outside any table, not struck through and not white.
        for (const char* signature : {"Pat Captain", "Club House"}) {
            const QTextCursor at = shown.find(QString::fromLatin1(signature));
            ASSERT_FALSE(at.isNull()) << signature << " is shown";
            EXPECT_EQ(at.currentTable(), nullptr) << signature;
            const QTextCharFormat f = at.charFormat();
            EXPECT_FALSE(f.fontStrikeOut()) << signature;
            EXPECT_NE(f.foreground().color(), QColor(Qt::white)) << signature;
        }
    }
}

// A picture pasted into a letter in the editor is saved with it and goes
// with every mail of that letter as an inline part, its bytes as pasted,
// after the letter graph. A late-swipe letter carries its own pictures, and
// a picture its letter names on the web or by content id stays named.
TEST_F(Broadcast, APicturePastedIntoTheLetterGoesInlineWithItsBytes)
{
    // A 40 by 24 picture in one colour, pasted as pixels through the editor.
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    pasteIntoGapLetter(picture);
    // The editor's saved letter keeps the picture as a data URL.
    const QString storedHtml = QString::fromUtf8(db.scalar(QStringLiteral("SELECT GAPLETTER FROM CUSTID WHERE ID=1")).toByteArray());
    const QRegularExpressionMatch dataUrl = QRegularExpression(QStringLiteral("src=\"(data:[^\"]*)\"")).match(storedHtml);
    ASSERT_TRUE(dataUrl.hasMatch()) << "the letter keeps its picture";
    // The picture's bytes as the letter keeps them, for comparing with the mail's part.
    const auto kept = followup::pictureOfDataUrl(dataUrl.captured(1));
    ASSERT_TRUE(kept);

    QImage own(30, 20, QImage::Format_RGB32);
    own.fill(QColor(20, 40, 220));
    QByteArray ownBytes;
    QBuffer ownBuffer(&ownBytes);
    ownBuffer.open(QIODevice::WriteOnly);
    own.save(&ownBuffer, "PNG");
    // The late-swipe letter has its own embedded PNG, a picture on the web and a picture named by
    // content id.
    const QString lateSwipe =
        QStringLiteral("<html><body><p>RUN-%1 Please swipe, #FirstName#. <img src=\"data:image/png;base64,%2\"> "
                       "<img src=\"https://example.test/crest.png\"> <img src=\"cid:crest@club.test\"></p></body></html>")
            .arg(QString::fromLatin1(run), QString::fromLatin1(ownBytes.toBase64()));
    storeLetter("LSLETTER", lateSwipe);

    competition(100, "2026-12-05", 8);
    member(1, "G1", QStringLiteral("JO"), address("jo"));
    member(2, "G2", QStringLiteral("SAM"), address("sam"));
    member(3, "G3", QStringLiteral("LEE"), address("lee"));
    letter(1, 100, "G1", 0);
    letter(2, 100, "G2", 0);
    // Letters 1 and 2 are gap letters; letter 3 is a late-swipe letter.
    letter(3, 100, "G3", 1);
    // One answer for each confirmation.
    presenter.answer(ui::mrOk);
    presenter.answer(ui::mrOk);
    broadcast();

    const QList<QByteArray> lee = messagesWith(address("lee").toLatin1());
    ASSERT_EQ(lee.size(), 1);
    const MimeEntity lsMail = test::parseMime(lee[0]);
    // The late-swipe mail's pictures are numbered on their own, so its PNG is also GRP1.png and
    // has its own bytes.
    ASSERT_EQ(lsMail.children.size(), 3) << "text, graph, its own picture";
    EXPECT_EQ(lsMail.children[2].header("content-id"), "<GRP1.png>");
    EXPECT_EQ(lsMail.children[2].body, ownBytes) << "its own picture, not the gap letter's";
    const MimeEntity* lsHtml = findPart(lsMail, "text/html");
    ASSERT_TRUE(lsHtml);
    // The web and content-id pictures keep their names; only the embedded one was replaced.
    for (const char* src : {"src=\"cid:GRP1.png\"", "src=\"https://example.test/crest.png\"", "src=\"cid:crest@club.test\""})
        EXPECT_TRUE(lsHtml->body.contains(src)) << src << "\n" << lsHtml->body.constData();

    // Both gap mails carry the same pasted picture after the graph.
    for (const char* who : {"jo", "sam"}) {
        SCOPED_TRACE(who);
        const QList<QByteArray> mails = messagesWith(address(who).toLatin1());
        ASSERT_EQ(mails.size(), 1);
        const MimeEntity mail = test::parseMime(mails[0]);
        ASSERT_EQ(mail.mediaType, "multipart/related");
        ASSERT_EQ(mail.children.size(), 3) << "text, graph, picture";
        EXPECT_EQ(mail.children[1].mediaType, "image/jpeg");
        const MimeEntity& inlined = mail.children[2];
        EXPECT_EQ(inlined.mediaType, "image/png");
        EXPECT_EQ(inlined.header("content-id"), "<GRP1.png>");
        EXPECT_TRUE(inlined.header("content-disposition").startsWith("inline")) << inlined.header("content-disposition").constData();
        EXPECT_EQ(inlined.body, kept->bytes) << "the bytes as pasted";
        // Decoded and converted back, the inline part has the pasted pixels.
        EXPECT_EQ(QImage::fromData(inlined.body).convertToFormat(QImage::Format_RGB32), picture);
        const MimeEntity* html = findPart(mail, "text/html");
        ASSERT_TRUE(html);
        EXPECT_TRUE(html->body.contains("src=\"cid:GRP1.png\"")) << html->body.constData();
        EXPECT_FALSE(html->body.contains("data:")) << "mail readers do not show data: pictures";
        EXPECT_TRUE(html->body.contains("Dear Jo") || html->body.contains("Dear Sam"));
    }
}

// A camera's photo (2400 x 1600, a JPEG of 3 MB) or a phone's photo of 48
// megapixels pasted into the letter goes with each mail as a JPEG of the
// letter's width: a mail of a few hundred kilobytes that any mail server
// takes, not one of 12 MB.
TEST_F(Broadcast, APastedPhotoGoesAsAJpegOfTheLettersWidth)
{
    // A noise JPEG at quality 90, asserted below to be at least 3,000,000 bytes.
    const QByteArray photo = noisePicture(2400, 1600, "JPEG", 90);
    ASSERT_GE(photo.size(), 3'000'000);
    QTemporaryDir dir;
    const QString phonePath = QDir(dir.path()).filePath(QStringLiteral("PXL_20250301_081512.jpg"));
    {
        // 8064 by 6048 pixels, about 48.8 megapixels, written as a file for the paste.
        const QByteArray phone = test::encodedPicture(test::photoPicture(8064, 6048), "JPEG", 92);
        QFile f(phonePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(phone) == phone.size());
    }
    struct Case {
        const char* what;
        std::function<QMimeData*()> pasted;
        // The expected height at the letter's width of 545 pixels.
        int height;  // at the letter's width
    };
    // The camera photo is pasted as pixels; the phone photo is pasted as a file URL.
    const Case cases[] = {
        {"a camera's photo, its pixels pasted",
         [&] {
             auto* m = new QMimeData;
             m->setImageData(QImage::fromData(photo));
             return m;
         },
         363},
        {"a phone's photo of 48 megapixels, its file pasted",
         [&] {
             auto* m = new QMimeData;
             m->setUrls({QUrl::fromLocalFile(phonePath)});
             return m;
         },
         409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        pasteIntoGapLetter(c.pasted());
        const MimeEntity mail = mailedGapLetterToJo();
        // Shrunk to the letter's width, the whole mail stays under 1,000,000 bytes.
        EXPECT_LT(mailBytes, 1'000'000);
        ASSERT_EQ(mail.children.size(), 3) << "text, graph, photo";
        const MimeEntity& inlined = mail.children[2];
        EXPECT_EQ(inlined.mediaType, "image/jpeg");
        EXPECT_EQ(inlined.header("content-id"), "<GRP1.jpg>");
        const QImage shown = QImage::fromData(inlined.body);
        // The height follows the aspect ratio: 545 × 1600 / 2400 ≈ 363.3, so 363, and 545 × 6048 /
        // 8064 ≈ 408.8, so 409.
        EXPECT_EQ(shown.size(), QSize(545, c.height));
        if (c.height == 409)
            EXPECT_TRUE(test::showsPhotoPicture(shown)) << "the whole photo, in its colours";
        const MimeEntity* html = findPart(mail, "text/html");
        ASSERT_TRUE(html);
        EXPECT_TRUE(html->body.contains("<img src=\"cid:GRP1.jpg\"")) << html->body.constData();
        EXPECT_EQ(html->body.count("<html"), 1);
        // With TIVRA_SCREENSHOTS set, the HTML and the shown picture are written there, numbered
        // by case, to be looked at by eye.
        if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty()) {
            const int n = int(&c - cases) + 1;
            QFile out(QDir(shots).filePath(QStringLiteral("broadcast-photo-mail-%1.html").arg(n)));
            if (out.open(QIODevice::WriteOnly))
                out.write(html->body);
            shown.save(QDir(shots).filePath(QStringLiteral("broadcast-photo-mail-%1.png").arg(n)));
        }
    }
}

// A phone held upright stores its photo lying on its side with a tag that
// says so, which many mail readers ignore. Pasted into the letter, or kept
// in a letter saved with its tag, the photo goes into every mail drawn
// upright.
TEST_F(Broadcast, APhoneHeldUprightGoesUprightInTheMail)
{
    // The sideways 400 by 300 picture gets tag 6, so it stands upright at 300 by 400 once turned.
    QTemporaryDir dir;
    // Orientation 6: to be turned 90 degrees clockwise.
    const QByteArray turned =
        test::withOrientationTag(test::encodedPicture(test::sidewaysPicture({400, 300}), "JPEG", 95), 6);
    const QString turnedPath = QDir(dir.path()).filePath(QStringLiteral("IMG_0500.JPG"));
    {
        QFile f(turnedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(turned) == turned.size());
    }
    // The same tagged photo is pasted as a file in one case and stored inside a saved letter in
    // the other.
    const std::pair<const char*, bool> cases[] = {{"pasted as a file", true}, {"kept in a saved letter", false}};
    for (const auto& [what, pasted] : cases) {
        SCOPED_TRACE(what);
        SetUp();
        if (pasted) {
            auto* m = new QMimeData;
            m->setUrls({QUrl::fromLocalFile(turnedPath)});
            pasteIntoGapLetter(m);
        } else {
            storeLetter("GAPLETTER",
                        QStringLiteral("<html><body><p>RUN-%1 Dear #FirstName#, #Graphic# "
                                       "<img src=\"data:image/jpeg;base64,%2\"></p></body></html>")
                            .arg(QString::fromLatin1(run), QString::fromLatin1(turned.toBase64())));
        }
        const MimeEntity mail = mailedGapLetterToJo();
        ASSERT_EQ(mail.children.size(), 3) << "text, graph, photo";
        const MimeEntity& photo = mail.children[2];
        EXPECT_EQ(photo.mediaType, "image/jpeg");
        EXPECT_EQ(photo.header("content-id"), "<GRP1.jpg>");
        // Read as a mail reader that ignores the tag reads it.
        const QImage shown = QImage::fromData(photo.body);
        // Read without its tag, the picture is already 300 wide and 400 high.
        EXPECT_EQ(shown.size(), QSize(300, 400));
        EXPECT_TRUE(test::standsUpright(shown)) << "the photo's pixels stand upright";
        if (const QString shots = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !shots.isEmpty())
            shown.save(QDir(shots).filePath(QStringLiteral("broadcast-upright-photo-%1.png").arg(pasted ? 1 : 2)));
    }
}

TEST_F(Broadcast, SecondCopyComesAndGoesWithCC2Email)
{
    // The second copy's name is set both times; only its address decides whether it is in the Cc
    // header.
    for (bool set : {true, false}) {
        SetUp();
        competition(100, "2026-12-05", 8);
        member(1, "G1", QStringLiteral("JO"), address("jo"));
        letter(1, 100, "G1", 0);
        settings.cc2Name = QStringLiteral("Second");
        settings.cc2Email = set ? address("second") : QString();
        presenter.answer(ui::mrOk);
        broadcast();
        const QList<QByteArray> jo = messagesWith(address("jo").toLatin1());
        ASSERT_EQ(jo.size(), 1);
        EXPECT_EQ(test::parseMime(jo[0]).header("cc").contains(address("second").toLatin1()), set);
    }
}

} // namespace
