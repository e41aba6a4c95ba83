// tivra-broadcast-bench: the e-mail broadcast of 100 letters against curl.
//
//   tivra-broadcast-bench [--letters N] [--competitions N] [--host H] [--port P]
//                         [--user U] [--password PW] [--ca FILE] [--inbox DIR]
//
// A fresh embedded club database gets N unsent gap letters (default 100) of
// several competitions (default 10), their letter graphs drawn beforehand
// (the time to draw N graphs is printed too). The broadcast then mails them
// to the SMTP server (by default the test peer of scripts/test-services.sh:
// TIVRA_TEST_* variables) and is compared with sending the same N messages,
// built beforehand, over one connection with libcurl alone. It prints the
// shares of the log-ins, merge, marks and sending. The test peer keeps every
// message it accepts: the bench removes its own from the peer's inbox again.
#include "app/letters/TeeBlockLetterGraphs.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "followup/broadcast/BroadcastService.h"
#include "followup/letters/LetterTemplates.h"
#include "followup/mail/MimeBuilder.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>
#include <QUuid>
#include <cstdio>
#include <curl/curl.h>

using namespace tivra;

namespace {

// Answers every message box the broadcast shows with OK. Boxes captioned "Emails ready to Send" or
// "No Late Swipe Emails" pass silently; any other caption is printed to stderr with its text.
class OkPresenter : public ui::MessagePresenter
{
public:
    int present(const ui::MessageRequest &request) override
    {
        if (request.caption != QLatin1String("Emails ready to Send") && request.caption != QLatin1String("No Late Swipe Emails"))
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.caption), qPrintable(request.text()));
        return ui::mrOk;
    }
};

// Runs one statement with named parameters in a transaction of its own and commits it, so each
// setup row is committed before the next is written.
void exec(data::Connection &c, const QString &sql, const QList<QPair<QString, QVariant>> &params = {})
{
    data::Transaction tx(c);
    data::Statement st(tx, sql);
    for (const auto &[name, value] : params)
        st.setParam(name, value);
    st.execute();
    tx.commit();
}

// One prepared message and how far libcurl has read into it; at starts at 0 for every send.
struct Upload
{
    QByteArray data;
    qsizetype at = 0;
};

// libcurl's read callback: copies at most size*count bytes from the unread part, advances at and
// returns the count. Returning 0 once at reaches the end completes the upload. A 10,000-byte
// message read 4,096 at a time returns 4,096, 4,096, 1,808, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min<size_t>(size * count, size_t(u->data.size() - u->at));
    memcpy(buffer, u->data.constData() + u->at, n);
    u->at += qsizetype(n);
    return n;
}

// Converts QElapsedTimer nanoseconds to milliseconds: 2,500,000 ns is 2.5 ms.
double ms(qint64 ns) { return double(ns) / 1e6; }

// Removes the messages of this run (those written since it started that carry
// its mark) and their envelopes; returns how many.
int removeOwnMessages(const QString &inbox, const QDateTime &since, const QByteArray &mark)
{
    int removed = 0;
    QDirIterator it(inbox, {"*.eml"}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // Files last written before the run started are skipped without being read.
        if (it.fileInfo().lastModified() < since)
            continue;
        QFile f(it.filePath());
        // A file that cannot be opened, or that lacks this run's mark, is left in place.
        if (!f.open(QIODevice::ReadOnly) || !f.readAll().contains(mark))
            continue;
        f.close();
        // QFile::remove returns a bool, so each successful removal adds one to the count.
        removed += QFile::remove(it.filePath());
        // The envelope has the message's name with ".env" in place of ".eml"; chopped(4) drops the
        // four characters ".eml".
        QFile::remove(it.filePath().chopped(4) + ".env");
    }
    return removed;
}

} // namespace

int main(int argc, char **argv)
{
    // The letter graphs need a QApplication; the offscreen platform lets it start without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{"letters", "letters", "n", "100"}, {"competitions", "competitions", "n", "10"},
                  {"host", "SMTP/POP3 host", "h", qEnvironmentVariable("TIVRA_TEST_MAIL_HOST", "127.0.0.1")},
                  {"port", "SMTP port (STARTTLS)", "p", qEnvironmentVariable("TIVRA_TEST_SMTP_STARTTLS_PORT", "25")},
                  {"pop3-port", "POP3 port", "p", qEnvironmentVariable("TIVRA_TEST_POP3_PORT", "110")},
                  {"user", "login", "u", qEnvironmentVariable("TIVRA_TEST_MAIL_USER")},
                  {"password", "password", "pw", qEnvironmentVariable("TIVRA_TEST_MAIL_PASSWORD")},
                  {"ca", "CA file", "file", qEnvironmentVariable("TIVRA_TEST_MAIL_CA")},
                  {"inbox", "the peer's inbox, to remove this run's messages from", "dir",
                   qEnvironmentVariable("TIVRA_TEST_MAIL_INBOX")}});
    p.addHelpOption();
    p.process(app);
    const int letters = p.value("letters").toInt();
    // At least one competition, because letters and graphs are spread over the competitions with %
    // competitions.
    const int competitions = std::max(1, p.value("competitions").toInt());
    OkPresenter presenter;
    ui::setMessagePresenter(&presenter);

    QTemporaryDir dir;
    data::NewDatabaseSpec spec;
    spec.path = QDir(dir.path()).filePath("bench.fdb");
    spec.user = "SYSDBA";
    spec.clubId = 7;
    data::createNewDatabase(spec);
    data::Connection c;
    c.setDatabasePath(spec.path);
    c.setUserName("SYSDBA");
    c.connect();

    // Set one second before the start, as a margin for file times coarser than the clock, so a
    // message written in the run's first second is still found.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // A mark unique to this run, written into every letter's body, by which removeOwnMessages
    // tells this run's messages from any others in the peer's inbox.
    const QByteArray runMark = "bench-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    // The gap letter's template: its #...# fields are filled for each letter when the letters are
    // merged, and the run mark is its last paragraph.
    const QString gap = "<html><body style=\"font-family:'Tahoma'; font-size:10pt;\"><p>Dear #FirstName# #LastName#, "
                        "on #FieldDate# your group starting #GroupStart# left a gap of #GapMinutes# minutes "
                        "(#AllowMinutes# over).</p><p>#Graphic#</p><p>#GraphCaption#</p><p>#AddNotes#</p><p>"
                        + QString::fromLatin1(runMark) + "</p></body></html>";
    // The template is stored encoded in the CUSTID row with ID 1, together with the graph caption.
    exec(c, "UPDATE CUSTID SET GAPLETTER=:G, GRAPHCAPTION='Your group at #GroupStart#' WHERE ID=1",
         {{"G", followup::LetterTemplates::encode(gap)}});
    // Competition b gets one batch and one playing group, both with ID b, dated b days after 1
    // November 2026; the letters refer to the group through EVENTID = b.
    for (int b = 1; b <= competitions; ++b) {
        exec(c, "INSERT INTO POPIMPORTBATCH (ID, DESCRIPTION, FIELDDATE, TEEGAP, STROKE) VALUES (:ID, 'Stableford', :D, 8, 'N')",
             {{"ID", b}, {"D", QDateTime(QDate(2026, 11, 1).addDays(b), QTime(0, 0))}});
        exec(c, "INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, GROUPFINISH, GROUPROUND, GROUPGAP, TEEBLOCK) "
                "VALUES (:ID, :ID, '1st Tee', '07:00', '11:10', '04:10', 12, 1)",
             {{"ID", b}});
    }
    // Each letter gets its own member, with its own golf link and e-mail address, so no two
    // letters go to the same member.
    for (int i = 1; i <= letters; ++i) {
        const QString link = QString("G%1").arg(i);
        exec(c, "INSERT INTO MEMBERSIMPORT (ID, FIRSTNAME, LASTNAME, EMAIL, GOLFLINK) VALUES (:ID, 'MEMBER', :L, :E, :G)",
             {{"ID", i}, {"L", QString("NUMBER %1").arg(i)}, {"E", QString("member%1@members.test").arg(i)}, {"G", link}});
        // Letters go round the competitions in turn: with 100 letters and 10 competitions, letters
        // 1, 11, 21 and so on belong to competition 1, and each competition gets 10.
        const int b = 1 + (i - 1) % competitions;
        // Every letter is LETTERTYPE 0, in tee block 1, with a gap of 18.
        exec(c, "INSERT INTO POPMEMBERLETTERS (ID, BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, LETTERTYPE) "
                "VALUES (:ID, :B, :B, 1, 18, :G, 'x', 0)",
             {{"ID", i}, {"B", b}, {"G", link}});
    }

    settings::ExportFolder = dir.path();
    data::Transaction equipment(c, data::Transaction::Isolation::ReadCommitted);
    app::TeeBlockLetterGraphs graphs(equipment);
    QElapsedTimer clock;
    clock.start();
    // One graph is drawn per letter, but the file name depends only on the competition, so with
    // the defaults each of the 10 files Event-b-1.jpg is drawn 10 times. The printed time covers
    // all N draws.
    for (int i = 0; i < letters; ++i) {
        followup::LetterGraphRequest r;
        r.batchId = 1 + i % competitions;
        r.teeBlock = 1;
        r.description = "Stableford";
        r.groupTee = "1st Tee";
        r.stroke = "N";
        r.fieldDate = "Sunday, November 2, 2026";
        r.graphic = QString("Event-%1-1.jpg").arg(r.batchId);
        r.filePath = QDir(dir.path()).filePath(r.graphic);
        graphs.makeLetterGraph(r);
    }
    const qint64 drawNs = clock.nsecsElapsed();

    followup::BroadcastSettings s;
    s.exportFolder = dir.path();
    s.dataFolder = dir.path();
    s.smtpHost = p.value("host");
    s.smtpPort = p.value("port").toInt();
    s.pop3Port = p.value("pop3-port").toInt();
    s.smtpLogin = p.value("user");
    s.smtpPassword = p.value("password");
    s.caFile = p.value("ca");
    s.aName = "Pat Captain";
    s.aEmail = "captain@club.test";
    s.aTitle = "Captain";
    s.aContact = "Club House";
    s.ccName = "Office";
    s.ccEmail = "office@club.test";
    // The service writes its phase times into timings through the hooks; they are printed below.
    followup::BroadcastTimings timings;
    followup::BroadcastHooks hooks;
    hooks.timings = &timings;
    followup::BroadcastService service(c, s, graphs, hooks);
    clock.restart();
    // The whole broadcast, from log-ins to the last mark, is timed as one figure.
    service.run();
    const qint64 broadcastNs = clock.nsecsElapsed();

    // The same number of messages, built beforehand, over one libcurl connection.
    followup::MailMessage m = service.message(followup::LetterKind::Gap, {"Member", "Number 1", "Sunday, November 2, 2026",
                                                                          "07:00 AM", 18, 8, "", "Event-1-1.jpg", true},
                                              "member1@members.test", followup::mailHtml(gap, s.aName, s.aTitle, s.aContact),
                                              QDir(dir.path()).filePath("Event-1-1.jpg"));
    const QByteArray raw = followup::MimeBuilder::build(m);
    CURL *curl = curl_easy_init();
    const QByteArray url = QString("smtp://%1:%2").arg(s.smtpHost).arg(s.smtpPort).toUtf8();
    const QByteArray user = s.smtpLogin.toUtf8(), pw = s.smtpPassword.toUtf8(), ca = s.caFile.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The CA file and the log-in are set only when they were given; otherwise libcurl's defaults
    // apply.
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, pw.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<captain@club.test>");
    curl_slist *rcpt = nullptr;
    // Each message goes to the same three recipients: the member, the office and the captain.
    for (const char *a : {"<member1@members.test>", "<office@club.test>", "<captain@club.test>"})
        rcpt = curl_slist_append(rcpt, a);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    clock.restart();
    // Reusing one easy handle lets libcurl keep the connection open between transfers, which is
    // what "one connection" in the output refers to.
    for (int i = 0; i < letters; ++i) {
        // A new Upload for each send starts the read from the message's first byte again; it stays
        // alive while curl_easy_perform reads it.
        Upload u{raw, 0};
        curl_easy_setopt(curl, CURLOPT_READDATA, &u);
        if (const CURLcode rc = curl_easy_perform(curl); rc != CURLE_OK)
            std::fprintf(stderr, "curl: %s\n", curl_easy_strerror(rc));
    }
    const qint64 curlNs = clock.nsecsElapsed();
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    // Counts the letters marked sent through the transaction the graphs used, which is committed
    // afterwards.
    const int sent = data::Statement(equipment, "SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED='Y'").selectOne()->value(0).toInt();
    equipment.commit();
    std::printf("letters %d of %d competitions, %d marked sent\n", letters, competitions, sent);
    std::printf("draw %d letter graphs: %.0f ms\n", letters, ms(drawNs));
    std::printf("broadcast: %.0f ms  (log-ins %.0f, merge %.0f, marks %.0f, sending %.0f)\n", ms(broadcastNs),
                ms(timings.logins), ms(timings.merge), ms(timings.marks), ms(timings.sending));
    std::printf("  each mail goes out while the letter before it is marked and the next one merged:\n"
                "  the marks (checks and commits, %.0f ms in all) added %.0f ms to the run\n",
                ms(timings.marks), ms(timings.marksWaited));
    std::printf("curl alone, one connection: %.0f ms\n", ms(curlNs));
    // The divisor has a floor of 1 ns, so a zero curl time cannot divide by zero.
    std::printf("broadcast / curl: %.2f\n", double(broadcastNs) / double(std::max<qint64>(1, curlNs)));
    // This run's messages are removed from the peer's inbox only when an inbox folder was given.
    if (const QString inbox = p.value("inbox"); !inbox.isEmpty())
        std::printf("removed %d messages of this run from %s\n", removeOwnMessages(inbox, started, runMark),
                    qPrintable(inbox));
    c.disconnect();
    return 0;
}
