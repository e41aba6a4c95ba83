// tivra-report-bench: how long "Outstanding Letters" takes to write as PDF.
//
//   tivra-report-bench [--letters N] [--blocks N] [--runs N]
//
// Builds a fresh embedded club database with N unsent letters (default 500)
// spread over tee blocks (default 40) of ten competitions, each block with
// its 688 x 320 chart image in the export folder, then launches the report
// to a PDF file several times and prints the median of each step: reading
// the letters, the two layout passes and writing the file, and the whole
// launch.
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "reports/LaunchReport.h"
#include "reports/forms/TrptGapLetter.h"
#include "reports/output/ReportExport.h"
#include "settings/vexoConst.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tivra;

namespace {

// Wraps a Latin-1 literal as a QString, for the SQL text, parameter names and file names below.
QString S(const char *text) { return QString::fromLatin1(text); }

// Sorts a copy and takes the element at size/2, so an even count gives the upper of the two middle
// values: runs of 12, 15, 11, 14 sort to 11, 12, 14, 15 and give 14. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Writes every row in one transaction that is committed only at the end. Block k's batch number,
// tee block number and event id are shared with writeCharts, so each block's letters and chart
// image line up.
void fill(data::Connection &c, int letters, int blocks)
{
    data::Transaction tx(c);
    // UPDATE OR INSERT matched on ID can run against whatever the new database already holds in
    // CUSTID row 1. Club 7 matches spec.clubId in main.
    data::Statement(tx, S("UPDATE OR INSERT INTO CUSTID (ID, CUSTID, GAPADJUST, GAPTRIGGER, STROKELIMIT, PARLIMIT, "
                          "DAYSCYCLE) VALUES (1, 7, 0, 10, '04:30', '04:10', 365) MATCHING (ID)"))
        .execute();
    data::Statement batch(tx, S("INSERT INTO POPIMPORTBATCH (ID, CUSTID, DESCRIPTION, FIELDDATE, STROKE, GAPPROCESSED) "
                                "VALUES (:ID, 7, :D, :F, :S, 'Y')"));
    const int competitions = 10;
    // Ten competitions, dated 3, 6, … 30 days back. Odd-numbered ones get STROKE 'N' and
    // even-numbered ones 'Y'.
    for (int b = 1; b <= competitions; ++b) {
        batch.setParam(S("ID"), b);
        batch.setParam(S("D"), S("Competition %1").arg(b));
        batch.setParam(S("F"), QDateTime(QDate::currentDate().addDays(-3 * b), QTime(0, 0)));
        batch.setParam(S("S"), b % 2 ? S("N") : S("Y"));
        batch.execute();
    }
    data::Statement group(tx, S("INSERT INTO POPPROCESSED (ID, CUSTID, BATCHID, GROUPTEE, GROUPSTART, GROUPROUND, "
                                "GROUPGAP, TEEBLOCK) VALUES (:ID, 7, :B, '1st Tee', :S, '04:20', 12, :K)"));
    // Block k belongs to competition k % 10 + 1 and has tee block k / 10 + 1, starting 8 minutes
    // later per tee block. For example, k = 23 gives competition 4, tee block 3 and a 07:16 start.
    for (int k = 0; k < blocks; ++k) {
        group.setParam(S("ID"), k + 1);
        group.setParam(S("B"), k % competitions + 1);
        group.setParam(S("S"), QTime(7, 0).addSecs(60 * 8 * (k / competitions)));
        group.setParam(S("K"), k / competitions + 1);
        group.execute();
    }
    data::Statement member(tx, S("INSERT INTO MEMBERSIMPORT (ID, CUSTID, GOLFLINK, FIRSTNAME, LASTNAME, LINKNAME, EMAIL) "
                                 "VALUES (:ID, 7, :G, 'First', :L, :L, 'member@club.test')"));
    // Only golf links 100000 to 100199 get a member row.
    for (int m = 0; m < 200; ++m) {
        member.setParam(S("ID"), m + 1);
        member.setParam(S("G"), QString::number(100000 + m));
        member.setParam(S("L"), S("Member %1").arg(m));
        member.execute();
    }
    data::Statement letter(tx, S("INSERT INTO POPMEMBERLETTERS (ID, CUSTID, BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, "
                                 "PLAYER, LETTERTYPE, PROCESSED) VALUES (:ID, 7, :B, :E, :K, 12, :G, 'Player', :T, 'N')"));
    // Letters go round the blocks in turn. Their golf links cycle through 250 values, so those
    // from 100200 to 100249 match no member. Every seventh letter (l = 0, 7, 14 …) has letter type
    // 1, and all letters stay unprocessed ('N').
    for (int l = 0; l < letters; ++l) {
        const int k = l % blocks;
        letter.setParam(S("ID"), l + 1);
        letter.setParam(S("B"), k % competitions + 1);
        letter.setParam(S("E"), k + 1);
        letter.setParam(S("K"), k / competitions + 1);
        letter.setParam(S("G"), QString::number(100000 + l % 250)); // some visitors
        letter.setParam(S("T"), l % 7 == 0 ? 1 : 0);
        letter.execute();
    }
    tx.commit();
}

void writeCharts(const QString &folder, int blocks)
{
    const int competitions = 10;
    // One chart per block, named Event-<competition>-<tee block>.jpg with the same numbering as
    // fill, so block 23 writes Event-4-3.jpg.
    for (int k = 0; k < blocks; ++k) {
        QImage image(688, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Sixteen bars, 40 pixels apart, stand on y = 300 with heights (bar*37 + k*11) % 260,
        // which stay within 0 to 259. For block 0, bar 1 is 37 high and starts at y = 263.
        for (int bar = 0; bar < 16; ++bar)
            p.fillRect(20 + bar * 40, 300 - (bar * 37 + k * 11) % 260, 30, (bar * 37 + k * 11) % 260,
                       QColor(40, 90 + bar * 8, 200));
        p.end();
        image.save(QDir(folder).filePath(S("Event-%1-%2.jpg").arg(k % competitions + 1).arg(k / competitions + 1)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform when none is set. This has to happen before
    // QGuiApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({S("letters"), S("Unsent letters."), S("N"), S("500")});
    parser.addOption({S("blocks"), S("Tee blocks with a chart."), S("N"), S("40")});
    parser.addOption({S("runs"), S("Timed launches."), S("N"), S("5")});
    parser.process(app);
    // A non-numeric value reads as 0. Blocks and runs are raised to at least 1, which keeps l %
    // blocks in fill and the medians defined; letters may be 0.
    const int letters = parser.value(S("letters")).toInt();
    const int blocks = std::max(1, parser.value(S("blocks")).toInt());
    const int runs = std::max(1, parser.value(S("runs")).toInt());

    // The database, the charts and both PDFs live in this directory, which is removed when dir
    // goes out of scope.
    QTemporaryDir dir;
    data::NewDatabaseSpec spec;
    spec.path = QDir(dir.path()).filePath(S("bench.fdb"));
    spec.user = S("VEXOCREATOR");
    spec.clubId = 7;
    data::createNewDatabase(spec);
    data::Connection c;
    c.setProtocol(data::Connection::Protocol::Local);
    c.setDatabasePath(spec.path);
    c.setUserName(S("SYSDBA"));
    c.connect();
    fill(c, letters, blocks);
    writeCharts(dir.path(), blocks);
    // Points the export folder at the charts just written.
    settings::ExportFolder = dir.path();

    data::Transaction report(c, data::Transaction::Isolation::Concurrency, true);
    std::vector<double> read, layout, write, launch;
    int pages = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        {
            reports::TrptGapLetter form(dir.path());
            // The timer starts after the form is built, so construction is not counted in the read
            // step.
            t.start();
            // Each run commits the previous run's transaction and starts a new one before reading
            // the letters.
            if (report.isActive())
                report.commit();
            report.start();
            form.open(report);
            read.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            // Two layout passes; the second is given the page count produced by the first. The
            // file is written from the second pass.
            const reports::RenderedReport first = form.report.prepareOnce(0);
            const reports::RenderedReport second = form.report.prepareOnce(first.pageCount());
            layout.push_back(t.nsecsElapsed() / 1e6);
            pages = second.pageCount();
            t.restart();
            reports::exportReport(second, reports::ExportFormat::Pdf, QDir(dir.path()).filePath(S("steps.pdf")), {});
            write.push_back(t.nsecsElapsed() / 1e6);
        }
        reports::TrptGapLetter form(dir.path());
        reports::LaunchValues v;
        v.reportName = S("Slow Play Listing");
        v.pdfFile = QDir(dir.path()).filePath(S("launch.pdf"));
        // The whole-launch time covers everything LaunchReport does with a new form and the same
        // transaction, writing launch.pdf.
        t.restart();
        reports::LaunchReport(form, v, report);
        launch.push_back(t.nsecsElapsed() / 1e6);
    }
    // The page count printed is the one from the last run's second pass.
    std::printf("Outstanding Letters: %d letters, %d tee blocks with charts, %d pages, median of %d runs\n", letters,
                blocks, pages, runs);
    std::printf("  read %8.1f ms\n  both passes %8.1f ms\n  write PDF %8.1f ms\n  whole launch %8.1f ms\n",
                median(read), median(layout), median(write), median(launch));
    return 0;
}
