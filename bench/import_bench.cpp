// tivra-import-bench: how the two imports scale with the size of their file.
//
//   tivra-import-bench [--members N] [--lines N] [--competitions N] [--runs N] [--part members|report]
//                      [--folder DIR] [--unrepaired] [--async-writes]
//
// Members: a member list of N members (default 2,000) is imported into a
// fresh embedded database, then the same list again into the database that
// now holds them, as the program does it (file, staging table, merge); the
// merge alone is timed as well.
// Competitions: a round-time report of many competitions (default 100,000
// lines of 625 competitions) is imported into a fresh database, and so are a
// quarter and a half of it with the same competitions' size, to show how the
// time grows with the file; the import procedure alone (on the same rows,
// before their commit) is timed as well.
// --unrepaired makes the databases as version 12 databases were made before
// the repair script, to compare with the procedures and indexes they had.
// --async-writes turns the databases' forced writes off (with gfix), which
// shows the work apart from the disk's synchronous page writes at commit.
#include "app/processing/CompetitionImportService.h"
#include "app/processing/MemberImportService.h"
#include "app/processing/Workspace.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaScripts.h"
#include "data/schema/SchemaSetup.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tivra;

namespace {

// No box is expected but the member import's own "Import Complete"; every
// box is answered OK, and any other is reported.
class PrintingPresenter : public ui::MessagePresenter
{
public:
    int present(const ui::MessageRequest &request) override
    {
        if (request.caption != QLatin1String("Import Complete"))
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.caption), qPrintable(request.text()));
        return ui::mrOk;
    }
};

// Answers every open-file prompt with path, so an import reads the generated file without asking.
class FixedFile : public app::FileChooser
{
public:
    QString path;
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return path; }
};

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Overwrites path with text and throws if the file cannot be opened or not every byte was written.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A comma-separated member list with CRLF line ends, 29 columns, one line per member.
QByteArray memberFile(int members)
{
    QByteArray out("Id,Surname,First Name,Gender,Age,Member No,Member Type,Golflink,Home Club,C10,C11,C12,C13,C14,"
                   "Street 1,Street 2,Street 3,Street 4,Suburb,State,Country,Postcode,Home,Mobile,Email,C26,C27,C28,"
                   "C29\r\n");
    for (int i = 0; i < members; ++i) {
        // Member i = 50 gives: Id 51, surname Player0050, first name Member13 (50 % 37), M, "No
        // DOB" (every 50th), member no. 10050, Senior (every 10th), Golflink 500050, and 51 Main
        // St. The member number also fills the phone numbers and the e-mail address; %6 is
        // replaced at each of its places.
        const QString line =
            QStringLiteral("%1,Player%2,Member%3,%4,%5,%6,%7,%8,Tivra GC,,,,,,%9 Main St,,,,Town,NSW,australia,2000,"
                           "02 9999 %6,0411 %6,member%6@example.com,,,,\r\n")
                .arg(i + 1)
                .arg(i, 4, 10, QLatin1Char('0'))
                .arg(i % 37)
                .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M"))
                .arg(i % 50 == 0 ? QStringLiteral("No DOB") : QString::number(20 + i % 60))
                .arg(10000 + i)
                .arg(i % 10 == 0 ? QStringLiteral("Senior") : QStringLiteral("Full"))
                .arg(500000 + i)
                .arg(i % 300 + 1);
        out += line.toLatin1();
    }
    return out;
}

// `competitions` competitions of `perCompetition` players each: groups of
// four from two tees, eight minutes apart, a different day or event each.
QByteArray roundTimeReport(int competitions, int perCompetition)
{
    const QStringList events = {QStringLiteral("Tuesday Social"), QStringLiteral("Thursday Stableford"),
                                QStringLiteral("Saturday Competition"), QStringLiteral("Sunday Fourball"),
                                QStringLiteral("Monthly Medal")};
    QByteArray out("Date,Event,Participant,Tee,Tee Time,Finish Time,Round Time,Raw Round Time\r\n");
    const QDate first(2015, 1, 3);
    // Competitions cycle through the five events, and the date moves on one day after every five:
    // competition 7 is a Saturday Competition on 04/01/2015.
    for (int c = 0; c < competitions; ++c) {
        const QString date = first.addDays(c / events.size()).toString(QStringLiteral("dd/MM/yyyy"));
        const QString &event = events[c % events.size()];
        for (int p = 0; p < perCompetition; ++p) {
            const int g = p / 4;
            const QTime tee = QTime(7, 0).addSecs(60 * 8 * (g / 2));
            // Finish is 230 to 269 minutes after tee: c = 0, p = 5 is group 1 on the 10th Tee at
            // 07:00, and (7 + 5) % 40 = 12 gives 242 minutes, finishing at 11:02.
            const QTime finish = tee.addSecs(60 * (230 + (g * 7 + p) % 40));
            // The player field is quoted because it holds a comma. Its number is p + c % 700, so
            // the same position p gets a different name in different competitions.
            out += QStringLiteral("%1,%2,\"PLAYER%3, MEMBER%4\",%5,%6,%7,4:00,4:00\r\n")
                       .arg(date, event)
                       .arg(p + c % 700, 4, 10, QLatin1Char('0'))
                       .arg(p % 37)
                       .arg(g % 2 ? QStringLiteral("10th Tee") : QStringLiteral("1st Tee"),
                            tee.toString(QStringLiteral("HH:mm")), finish.toString(QStringLiteral("HH:mm")))
                       .toLatin1();
        }
    }
    return out;
}

// A fresh embedded database with the program's workspace on it.
class Club
{
public:
    // Removes any file at path first, so each Club starts with a new database.
    Club(const QString &path, bool unrepaired, bool asyncWrites)
    {
        QFile::remove(path);
        // An unrepaired database is created with 8,192-byte pages, given every upgrade step with
        // SchemaRepair::None, then reset by RESETDATABASE(0) in one committed transaction.
        if (unrepaired) {
            data::Connection maker;
            maker.setProtocol(data::Connection::Protocol::Local);
            maker.setDatabasePath(path);
            maker.setUserName(QStringLiteral("SYSDBA"));
            maker.createDatabase(8192);
            data::applySchema(maker, data::UpgradeStepCount, data::SchemaRepair::None);
            data::Transaction tx(maker);
            data::Statement(tx, QStringLiteral("EXECUTE PROCEDURE RESETDATABASE(0)")).execute();
            tx.commit();
            maker.disconnect();
        } else {
            data::NewDatabaseSpec spec;
            spec.path = path;
            spec.user = QStringLiteral("SYSDBA");
            data::createNewDatabase(spec);
        }
        // gfix changes the file before this process connects to it. A non-zero exit, including
        // gfix failing to start, throws.
        if (asyncWrites
            && QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                          QStringLiteral("-write"), QStringLiteral("async"), path})
                   != 0)
            throw std::runtime_error("gfix -write async failed");
        connection.setProtocol(data::Connection::Protocol::Local);
        connection.setDatabasePath(path);
        connection.setUserName(QStringLiteral("SYSDBA"));
        connection.connect();
        // The workspace is built on the connection, a default transaction and a read-committed
        // one, all owned by this Club.
        defaultTx = std::make_unique<data::Transaction>(connection);
        workTx = std::make_unique<data::Transaction>(connection, data::Transaction::Isolation::ReadCommitted);
        ws = std::make_unique<app::Workspace>(connection, *defaultTx, *workTx);
    }
    // Destroys the workspace before the transactions it was built on, and both before the database
    // is dropped. A failed drop is printed rather than thrown, since this is a destructor.
    ~Club()
    {
        ws.reset();
        workTx.reset();
        defaultTx.reset();
        try {
            connection.dropDatabase();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tivra-import-bench: %s\n", e.what());
        }
    }

    // Runs a one-row query in its own transaction and returns its first column, or 0 when no row
    // comes back. The statement is closed before the commit.
    qint64 count(const QString &sql)
    {
        data::Transaction tx(connection);
        data::Statement st(tx, sql);
        const auto row = st.selectOne();
        const qint64 n = row ? row->value(0).toLongLong() : 0;
        st.close();
        tx.commit();
        return n;
    }
    // The time includes the commit, so the disk's synchronous page writes are counted unless
    // forced writes are off.
    double timeStatement(const QString &sql)
    {
        data::Transaction tx(connection);
        QElapsedTimer timer;
        timer.start();
        data::Statement(tx, sql).execute();
        tx.commit();
        return msSince(timer);
    }

    data::Connection connection;
    std::unique_ptr<data::Transaction> defaultTx, workTx;
    std::unique_ptr<app::Workspace> ws;
};

// Sorts a copy and takes the element at size/2, the upper of the middle two for an even count. It
// needs at least one value, which main's runs of at least 1 provides.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct MemberTiming
{
    double firstMs = 0, againMs = 0, mergeMs = 0;
};

struct Options
{
    bool unrepaired = false, asyncWrites = false;
};

MemberTiming timeMembers(const QString &folder, int members, const Options &o)
{
    // Each call works on a new database and a newly written list, and the database is dropped when
    // club leaves the function.
    Club club(QDir(folder).filePath(QStringLiteral("members.fdb")), o.unrepaired, o.asyncWrites);
    FixedFile file;
    file.path = QDir(folder).filePath(QStringLiteral("members.csv"));
    writeFile(file.path, memberFile(members));
    MemberTiming t;
    QElapsedTimer timer;
    // Each import builds a new service, and the timer starts after construction, so only run is
    // timed. Any outcome but Merged throws.
    auto import = [&] {
        app::MemberImportService service(*club.ws, file);
        timer.start();
        if (service.run() != app::MemberImportService::Outcome::Merged)
            throw std::runtime_error("the member import did not merge");
        return msSince(timer);
    };
    t.firstMs = import();
    t.againMs = import();
    // Runs the merge procedure once more, directly, on a database that already holds the list.
    t.mergeMs = club.timeStatement(QStringLiteral("EXECUTE PROCEDURE UPDATEMEMBERSIMPORT"));
    // Every member must have a LINKNAME after both imports; otherwise the bench stops instead of
    // reporting these times.
    if (club.count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE LINKNAME IS NOT NULL")) != members)
        throw std::runtime_error("the members are not all there");
    return t;
}

struct ReportTiming
{
    int lines = 0, competitions = 0;
    double importMs = 0, procedureMs = 0;
};

ReportTiming timeReport(const QString &folder, int competitions, int perCompetition, const Options &o)
{
    ReportTiming t;
    // Example: 625 competitions of 160 players give 100,000 lines.
    t.lines = competitions * perCompetition;
    t.competitions = competitions;
    const QByteArray report = roundTimeReport(competitions, perCompetition);
    FixedFile file;
    file.path = QDir(folder).filePath(QStringLiteral("rounds.csv"));
    writeFile(file.path, report);
    {
        Club club(QDir(folder).filePath(QStringLiteral("rounds.fdb")), o.unrepaired, o.asyncWrites);
        app::CompetitionImportService service(*club.ws, file);
        QElapsedTimer timer;
        timer.start();
        if (service.run() != app::CompetitionImportService::Outcome::Imported)
            throw std::runtime_error("the competition import did not run");
        t.importMs = msSince(timer);
        // Each competition has its own date and event pair, so the import must make exactly one
        // batch per competition.
        if (club.count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")) != competitions)
            throw std::runtime_error("not every competition was made");
    }
    {
        // The procedure alone, on the same rows put in by one prepared INSERT
        // in its transaction, as the import does it.
        Club club(QDir(folder).filePath(QStringLiteral("rounds.fdb")), o.unrepaired, o.asyncWrites);
        // A new database at the same path; the first Club dropped its database at the closing
        // brace above.
        data::Transaction tx(club.connection);
        data::Statement insert(tx, QStringLiteral("INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, "
                                                  "FINISHTIME) VALUES (:D, :E, :P, :T, :TT, :F)"));
        const QList<QByteArray> lines = report.split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const QString line = QString::fromLatin1(lines[i]).trimmed();
            if (line.isEmpty())
                continue;
            // The quoted player name holds a comma, so a plain split gives nine fields. f[2]
            // "\"PLAYER0005" and f[3] " MEMBER5\"" are joined again and the quotes dropped, giving
            // "PLAYER0005, MEMBER5"; tee, tee time and finish follow in f[4] to f[6].
            const QStringList f = line.split(QLatin1Char(','));
            insert.setParam(QStringLiteral("D"), QDate::fromString(f[0], QStringLiteral("dd/MM/yyyy")));
            insert.setParam(QStringLiteral("E"), f[1]);
            insert.setParam(QStringLiteral("P"), QString(f[2] + QLatin1Char(',') + f[3]).remove(QLatin1Char('"')));
            insert.setParam(QStringLiteral("T"), f[4]);
            insert.setParam(QStringLiteral("TT"), QTime::fromString(f[5], QStringLiteral("HH:mm")));
            insert.setParam(QStringLiteral("F"), QTime::fromString(f[6], QStringLiteral("HH:mm")));
            insert.execute();
        }
        // The insert is closed first, so the timer covers the procedure alone, and the commit
        // after it is not timed.
        insert.close();
        QElapsedTimer timer;
        timer.start();
        data::Statement(tx, QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORT")).execute();
        t.procedureMs = msSince(timer);
        tx.commit();
    }
    return t;
}

void reportMembers(const QString &folder, int members, int runs, const Options &options)
{
    std::vector<double> first, again, merge;
    // Every run imports into a new database, and each of the three figures is reported as its
    // median over the runs.
    for (int i = 0; i < runs; ++i) {
        const MemberTiming t = timeMembers(folder, members, options);
        first.push_back(t.firstMs);
        again.push_back(t.againMs);
        merge.push_back(t.mergeMs);
    }
    std::printf("Member list of %d members, median of %d runs (ms):\n", members, runs);
    std::printf("  %-52s %10.1f\n", "first import into an empty database", median(first));
    std::printf("  %-52s %10.1f\n", "import again into the database that holds them", median(again));
    std::printf("  %-52s %10.1f\n", "the merge alone, run once more, with its commit", median(merge));
    std::printf("  goal: import again under 1000 ms (%s)\n\n", median(again) < 1000 ? "met" : "NOT met");
    std::fflush(stdout);
}

void reportRoundTimes(const QString &folder, int competitions, int perCompetition, const Options &options)
{
    std::printf("Round-time report, %d players a competition (ms):\n", perCompetition);
    std::printf("  %8s %13s %12s %12s %14s\n", "lines", "competitions", "import", "procedure", "import/line");
    ReportTiming full;
    // The report is timed at a quarter, a half and its full count of competitions with the same
    // players each: 625 competitions of 160 give 156, 312 and 625 competitions, or 24,960, 49,920
    // and 100,000 lines.
    for (const int share : {4, 2, 1}) {
        const ReportTiming t = timeReport(folder, std::max(1, competitions / share), perCompetition, options);
        std::printf("  %8d %13d %12.1f %12.1f %14.4f\n", t.lines, t.competitions, t.importMs, t.procedureMs,
                    t.importMs / t.lines);
        std::fflush(stdout);
        // The last row, at share 1, is the full report that the goal line judges.
        full = t;
    }
    std::printf("  goal: %d lines under 10000 ms (%s)\n", full.lines, full.importMs < 10000 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the member import and the import of a large round-time "
                                                    "report."));
    parser.addHelpOption();
    const QCommandLineOption membersOption(QStringLiteral("members"), QStringLiteral("Members in the member list."),
                                           QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption linesOption(QStringLiteral("lines"), QStringLiteral("Lines of the round-time report."),
                                         QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption competitionsOption(QStringLiteral("competitions"),
                                                QStringLiteral("Competitions in the round-time report."),
                                                QStringLiteral("N"), QStringLiteral("625"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of the member import (median)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Folder for files and databases (default: a temporary one)."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption partOption(QStringLiteral("part"), QStringLiteral("Only \"members\" or \"report\"."),
                                        QStringLiteral("PART"));
    const QCommandLineOption unrepairedOption(
        QStringLiteral("unrepaired"), QStringLiteral("Databases as version 12 was made before the repair script."));
    const QCommandLineOption asyncOption(QStringLiteral("async-writes"),
                                         QStringLiteral("Forced writes off on the databases (needs gfix)."));
    parser.addOptions({membersOption, linesOption, competitionsOption, runsOption, partOption, folderOption,
                       unrepairedOption, asyncOption});
    parser.process(app);
    const int members = std::max(1, parser.value(membersOption).toInt());
    // At least 4 competitions, so that a quarter of them is still at least 1.
    const int competitions = std::max(4, parser.value(competitionsOption).toInt());
    // Players per competition are lines divided by competitions, at least 4: 1,000 lines over 625
    // competitions gives 1, raised to 4, so 2,500 lines are imported.
    const int perCompetition = std::max(4, parser.value(linesOption).toInt() / competitions);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    Options options;
    options.unrepaired = parser.isSet(unrepairedOption);
    options.asyncWrites = parser.isSet(asyncOption);
    // Empty runs both parts; "members" skips the report and "report" skips the members. Any other
    // value runs both.
    const QString part = parser.value(partOption);

    QTemporaryDir temp;
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : temp.path();
    // Creates a --folder that does not exist yet; the temporary folder already does.
    QDir().mkpath(folder);
    PrintingPresenter presenter;
    ui::setMessagePresenter(&presenter);
    // These global settings are set once, before any Club or import is made, and stay for every
    // part.
    settings::DataFolder = folder;
    settings::ImportFolder = folder;
    settings::SimulatedTeeBlocks = QStringLiteral("N");
    settings::PromptForTBSimulation = false;

    try {
        std::printf("Databases %s%s.\n\n", options.unrepaired ? "as made before the repair script" : "as made now",
                    options.asyncWrites ? ", forced writes off" : "");
        if (part != QLatin1String("report"))
            reportMembers(folder, members, runs, options);
        if (part != QLatin1String("members"))
            reportRoundTimes(folder, competitions, perCompetition, options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tivra-import-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
