/*
 * Sets up, in a test database, the club that the existing comment below describes, and points the
 * application's folder and title settings at temporary directories and fixed texts.
 * CapturingViewer registers itself as the report viewer and keeps every rendered report with its
 * name and subject. ReportClub's constructor writes all rows through db before configuring and
 * connecting its own connection. The transaction is declared after the connection it is built on,
 * so members are initialised in a working order, and the destructor rolls it back if still active
 * before disconnecting. pdfLines and pdfPages read a produced PDF back through the pdftotext and
 * pdfinfo tools.
 */
#pragma once
// A club for the report forms: a par and a stroke competition of the last
// two weeks, members (one blocked), a visitor, sent and unsent letters, a
// late swipe, a tee block chart for one block and none for the other, and
// gap statistics for one member who is a top non-conformer and one who is
// not. Dates are relative to today.
#include "app/StoreTestSupport.h"
#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"
#include "reports/LaunchReport.h"
#include "reports/engine/FieldFormat.h"
#include "settings/vexoConst.h"
#include "ReportFixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tivra::reports::test {

using tivra::test::store::ClubDatabase;
using tivra::test::store::t;

// Turns UTF-8 C strings into QString; all the SQL and parameter names below go through it.
inline QString S(const char *text) { return QString::fromUtf8(text); }

// Keeps what would have been previewed.
class CapturingViewer : public ReportViewer {
public:
    // The registration lasts for this object's lifetime; the destructor sets the viewer back to
    // null.
    CapturingViewer() { setReportViewer(this); }
    ~CapturingViewer() override { setReportViewer(nullptr); }
    void show(RenderedReport report, const PreviewSettings &settings, QWidget *) override
    {
        shown.push_back(std::move(report));
        names.push_back(settings.reportName);
        subjects.push_back(settings.reportSubject);
    }
    // With -1 this returns the text of the last report shown, page by page; shown.at throws when
    // the index is out of range, including when nothing has been shown.
    QStringList lines(int i = -1) const
    {
        QStringList all;
        for (const RenderedPage &p : shown.at(i < 0 ? shown.size() - 1 : i).pages)
            all << p.texts();
        return all;
    }
    std::vector<RenderedReport> shown;
    QStringList names, subjects;
};

class ReportClub {
public:
    // These are the batch ids of the par and the stroke competition created in the constructor.
    static constexpr qint64 par = 1, stroke = 2;

    ReportClub()
    {
        exportDir.setAutoRemove(true);
        // These settings are global, so they point at directories that are removed together with
        // this object.
        settings::ExportFolder = exportDir.path();
        settings::DataFolder = dataDir.path();
        settings::AppFolder = appDir.path() + QLatin1Char('/');
        settings::DaysExpansion = 30;
        settings::RptTitle = S("Test Golf Club");
        settings::RptSubTitle = S("Pace of Play");

        // UPDATE OR INSERT ... MATCHING (ID) leaves exactly these values in row 1 whether or not
        // it already existed; CUSTID 7 is the customer every row below uses.
        db.exec(S("UPDATE OR INSERT INTO CUSTID (ID, CUSTID, GAPADJUST, GAPTRIGGER, STROKELIMIT, PARLIMIT, DAYSCYCLE) "
                  "VALUES (1, 7, 0, 10, '04:30', '04:10', 365) MATCHING (ID)"));
        const QDate today = QDate::currentDate();
        // The last argument is the STROKE flag: N for the par competition and Y for the stroke
        // one.
        competition(par, today.addDays(-5), "Par Stableford", "N");
        competition(stroke, today.addDays(-12), "Stroke Monthly Medal", "Y");

        member("1001", "Jane", "Smith", "jane@club.test", "Y", "F");
        member("1002", "Bob", "Brown", "bob@club.test", "N", "M");

        // Par block 1: first group 04:10:40 against 04:10, an issue, a late swipe.
        group(11, par, "1st Tee", "07:00", QTime(4, 10, 40), 0, 0, 0);
        // The group arguments are id, batch, tee, start, round, gap, late swipe and issue; group
        // 12 has a gap of 15 and issue -1, and group 13 has the late swipe.
        group(12, par, "1st Tee", "07:08", QTime(4, 25), 15, 0, -1);
        group(13, par, "1st Tee", "07:16", QTime(4, 5), 0, 1, 0);
        // Players are tied to a group only by batch, tee and start time, which must match the
        // group rows above.
        players(par, "1st Tee", "07:00", {"Al One", "Bo Two", "Cy Three"});
        players(par, "1st Tee", "07:08", {"Jane Smith", "Guest Player"});
        players(par, "1st Tee", "07:16", {"Bob Brown"});
        // Stroke block 1.
        group(21, stroke, "10th Tee", "07:00", QTime(4, 20), 0, 0, 0);
        group(22, stroke, "10th Tee", "07:08", QTime(4, 50), 12, 0, -1);
        players(stroke, "10th Tee", "07:00", {"Dee Four", "Ed Five"});
        players(stroke, "10th Tee", "07:08", {"Jane Smith", "Bob Brown"});

        // The letter arguments are id, batch, group id, member link, player, gap, letter type,
        // processed flag and creation date. Link 9999 has no member row.
        letter(101, par, 12, "1001", "Jane Smith", 15, 0, "N", today.addDays(-5));
        letter(102, par, 12, "9999", "Guest Player", 15, 0, "N", today.addDays(-5));
        letter(103, par, 13, "1002", "Bob Brown", 0, 1, "Y", today.addDays(-5));
        letter(104, par, 12, "1001", "Jane Smith", 15, 0, "Y", today.addDays(-4));
        letter(105, stroke, 22, "1001", "Jane Smith", 12, 0, "N", today.addDays(-12));

        // Jane breaches four times; Bob three times but with one letter only.
        gaps("1001", {{par, 12}, {par, 15}, {stroke, 20}, {stroke, 13}});
        gaps("1002", {{par, 15}, {par, 15}, {stroke, 15}});

        writePicture(QDir(exportDir.path()).filePath(S("Event-1-1.jpg")), QSize(688, 320));

        // The connection is configured and opened only after all rows are written through db.
        db.configure(connection);
        connection.connect();
    }
    ~ReportClub()
    {
        // A test may never start the transaction or may end it itself, so rollback happens only
        // while it is still active.
        if (transaction.isActive())
            transaction.rollback();
        connection.disconnect();
    }

    QString exportPath(const char *name) const { return QDir(exportDir.path()).filePath(S(name)); }
    QString dataPath(const char *name) const { return QDir(dataDir.path()).filePath(S(name)); }

    void competition(qint64 id, const QDate &date, const char *description, const QVariant &strokeFlag)
    {
        // Each competition gets the comment text "Comments of " followed by its description, with
        // GAPPROCESSED set to 'Y' and EMAILPROCESSED to 'N'.
        db.exec(S("INSERT INTO POPIMPORTBATCH (ID, CUSTID, DESCRIPTION, FIELDDATE, STROKE, PARLIMIT, STROKELIMIT, "
                  "GAPPROCESSED, EMAILPROCESSED, IGNORE, COMMENTS) VALUES (:ID, 7, :D, :F, :S, '04:10', '04:30', 'Y', "
                  "'N', 'N', :C)"),
                {{S("ID"), id}, {S("D"), S(description)}, {S("F"), QDateTime(date, QTime(0, 0))},
                 {S("S"), strokeFlag}, {S("C"), S("Comments of ") + S(description)}});
    }
    void member(const char *link, const char *first, const char *last, const char *email, const char *blocked,
                const char *gender)
    {
        // LINKNAME joins first and last name with a space, giving for example "Jane Smith", the
        // same text used as PLAYER in players and letters.
        db.exec(S("INSERT INTO MEMBERSIMPORT (ID, CUSTID, GOLFLINK, FIRSTNAME, LASTNAME, LINKNAME, EMAIL, EMAILBLOCK, "
                  "GENDER) VALUES (GEN_ID(GEN_MEMBERSIMPORT_ID, 1), 7, :G, :F, :L, :N, :E, :B, :X)"),
                {{S("G"), S(link)}, {S("F"), S(first)}, {S("L"), S(last)},
                 {S("N"), S(first) + QLatin1Char(' ') + S(last)}, {S("E"), S(email)}, {S("B"), S(blocked)},
                 {S("X"), S(gender)}});
    }
    void group(qint64 id, qint64 batch, const char *tee, const char *start, const QTime &round, int gap, int lateSwipe,
               int issue, int block = 1)
    {
        // The tee block defaults to 1, the only block the players and letter rows use.
        db.exec(S("INSERT INTO POPPROCESSED (ID, CUSTID, BATCHID, GROUPTEE, GROUPSTART, GROUPROUND, GROUPGAP, ISSUE, "
                  "LATESWIPE, TEEBLOCK) VALUES (:ID, 7, :B, :T, :S, :R, :G, :I, :L, :K)"),
                {{S("ID"), id}, {S("B"), batch}, {S("T"), S(tee)}, {S("S"), t(start)}, {S("R"), round},
                 {S("G"), gap}, {S("I"), issue}, {S("L"), lateSwipe}, {S("K"), block}});
    }
    void players(qint64 batch, const char *tee, const char *start, std::initializer_list<const char *> names)
    {
        // EVENTDATE and EVENT are copied from the batch row by subqueries, so competition must run
        // for the batch first; otherwise both come out NULL.
        for (const char *n : names)
            db.exec(S("INSERT INTO POPIMPORT (ID, CUSTID, BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, TEEBLOCK) "
                      "VALUES (GEN_ID(GEN_POPIMPORT_ID, 1), 7, :B, (SELECT CAST(FIELDDATE AS DATE) FROM POPIMPORTBATCH WHERE "
                      "ID=:B), (SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID=:B), :P, :T, :S, 1)"),
                    {{S("B"), batch}, {S("P"), S(n)}, {S("T"), S(tee)}, {S("S"), t(start)}});
    }
    void letter(qint64 id, qint64 batch, qint64 group, const char *link, const char *player, int gap, int type,
                const char *processed, const QDate &created)
    {
        // TEEBLOCK is fixed at 1 for every letter.
        db.exec(S("INSERT INTO POPMEMBERLETTERS (ID, CUSTID, BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, "
                  "LETTERTYPE, PROCESSED, RCDCREATE) VALUES (:ID, 7, :B, :E, 1, :G, :L, :P, :T, :X, :C)"),
                {{S("ID"), id}, {S("B"), batch}, {S("E"), group}, {S("G"), gap}, {S("L"), S(link)},
                 {S("P"), S(player)}, {S("T"), type}, {S("X"), S(processed)}, {S("C"), created}});
    }
    void gaps(const char *link, std::initializer_list<std::pair<qint64, int>> rows)
    {
        // Every gap row has EVENTID 0, so gaps are tied to a competition but not to any group.
        for (const auto &[batch, gap] : rows)
            db.exec(S("INSERT INTO MEMBERGAPS (CUSTID, BATCHID, EVENTID, GOLFLINK, GROUPGAP) VALUES (7, :B, 0, :L, :G)"),
                    {{S("B"), batch}, {S("L"), S(link)}, {S("G"), gap}});
    }

    ClubDatabase db;
    QTemporaryDir exportDir, dataDir, appDir;
    data::Connection connection;
    data::Transaction transaction{connection, data::Transaction::Isolation::Concurrency, true};
};

// Text lines of a PDF, as pdftotext lays them out.
inline QStringList pdfLines(const QString &path)
{
    // The -layout option keeps the page's columns, and "-" sends the text to standard output.
    // Blank lines are dropped and runs of whitespace collapse to single spaces.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QStringList lines;
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.simplified();
    return lines;
}

inline int pdfPages(const QString &path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // The result is -1 when pdfinfo's output has no Pages line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace tivra::reports::test
