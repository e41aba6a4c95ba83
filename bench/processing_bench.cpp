// tivra-processing-bench: how import and processing of one competition,
// and the program's start-up, scale with the club's history.
//
//   tivra-processing-bench [--years N] [--per-week N] [--players N] [--runs N] [--folder DIR] [--async-writes]
//
// Builds a club history in a fresh embedded database (by default 10 years,
// 3 competitions a week, 160 players each, every one imported and processed
// as the program does), then times one more competition: the import of its
// round-time report, its processing into letters, and both. The same is
// timed on an empty database, and against inserting the same rows with one
// prepared INSERT in one transaction. --async-writes turns the databases'
// forced writes off (with gfix), which shows the work apart from the disk's
// synchronous page writes at each commit.
//
// Start-up is timed on both databases as the program runs it: from the
// moment the login dialog is answered (by a script here) through the
// schema version check and the data store's datasets to the main window
// shown with its register filled.
#include "app/ProgramMainWindow.h"
#include "app/Startup.h"
#include "app/processing/CompetitionImportService.h"
#include "app/processing/CompetitionProcessingService.h"
#include "app/processing/Workspace.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/StatementLog.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tivra;

namespace {

// Member rows are made for indices 0 to 899; competitionRounds draws from 1000 indices, so the 100
// above this become visitors with no member row.
const int MemberCount = 900;

// No box is expected; one that comes is answered OK and reported.
class PrintingPresenter : public ui::MessagePresenter
{
public:
    // Logs the box's caption and text to stderr and answers OK, so a run never waits on a dialog;
    // the box still appears in the output for inspection.
    int present(const ui::MessageRequest &request) override
    {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.caption), qPrintable(request.text()));
        return ui::mrOk;
    }
};

// Stands in for the open-file dialog: whatever caption, folder or filter the import service
// passes, it returns the path set beforehand, so the import reads the report just written.
class FixedFile : public app::FileChooser
{
public:
    QString path;
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return path; }
};

// One line of the round-time report: who played, from which tee, when the group went off and when
// the player finished.
struct Round
{
    QString player, tee;
    QTime teeTime, finish;
};

QString memberName(int i)
{
    // Example: i = 5 gives "PLAYER0005, MEMBER5" and i = 40 gives "PLAYER0040, MEMBER3". The
    // number is zero-padded to four digits, and the second part repeats every 37 indices.
    return QStringLiteral("PLAYER%1, MEMBER%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 37);
}

// One competition: groups of four from two tees, eight minutes apart.
std::vector<Round> competitionRounds(int players, QRandomGenerator &rng)
{
    // The shuffled pool is read from the front, one index per round, so no player appears twice in
    // one competition.
    std::vector<int> pool(MemberCount + 100);
    for (int i = 0; i < int(pool.size()); ++i)
        pool[i] = i;
    std::shuffle(pool.begin(), pool.end(), rng);
    std::vector<Round> rounds;
    // Rounds up to whole groups: 160 players give 40 groups, and 162 give 41 groups whose last
    // holds two.
    const int groups = (players + 3) / 4;
    for (int g = 0; g < groups; ++g) {
        const bool second = g % 2 == 1;
        // Groups pair up across the two tees: groups 0 and 1 go off at 07:00, groups 2 and 3 at
        // 07:08, and so on.
        const QTime tee = QTime(7, 0).addSecs(60 * 8 * (g / 2));
        // Each group shares a base of 225 to 264 minutes, and each player adds 0 to 3 more. With
        // base 230 and a 07:00 tee, finishes fall between 10:50 and 10:53.
        const int base = 225 + int(rng.bounded(40));
        for (int p = 0; p < 4 && int(rounds.size()) < players; ++p) {
            const int who = pool[rounds.size()];
            // Above MemberCount: a visitor, no member row.
            rounds.push_back({memberName(who), second ? QStringLiteral("10th Tee") : QStringLiteral("1st Tee"), tee,
                              tee.addSecs(60 * (base + int(rng.bounded(4))))});
        }
    }
    return rounds;
}

void writeReport(const QString &path, const QDate &date, const QString &event, const std::vector<Round> &rounds)
{
    // Truncate lets a rerun overwrite the previous competition's report in the same folder.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the report file");
    // Header and rows end in CRLF. Both round-time columns are fixed at 4:00 in every row, so only
    // tee and finish times vary.
    f.write("Date,Event,Participant,Tee,Tee Time,Finish Time,Round Time,Raw Round Time\r\n");
    for (const Round &r : rounds) {
        // The player is quoted because every name contains a comma. Dates are day-first, e.g.
        // 24/02/2018.
        const QString line = QStringLiteral("%1,%2,\"%3\",%4,%5,%6,4:00,4:00\r\n")
                                 .arg(date.toString(QStringLiteral("dd/MM/yyyy")), event, r.player, r.tee,
                                      r.teeTime.toString(QStringLiteral("HH:mm")),
                                      r.finish.toString(QStringLiteral("HH:mm")));
        f.write(line.toLatin1());
    }
}

// The caller's prepared statement is rebound and executed once per round, so the SQL is prepared
// only once per batch.
void insertRounds(data::Statement &insert, const QDate &date, const QString &event, const std::vector<Round> &rounds)
{
    for (const Round &r : rounds) {
        insert.setParam(QStringLiteral("EVENTDATE"), date);
        insert.setParam(QStringLiteral("EVENT"), event);
        insert.setParam(QStringLiteral("PLAYER"), r.player);
        insert.setParam(QStringLiteral("TEE"), r.tee);
        insert.setParam(QStringLiteral("TEETIME"), r.teeTime);
        insert.setParam(QStringLiteral("FINISHTIME"), r.finish);
        insert.execute();
    }
}

// The fixed round times match the report's 4:00 columns. No BATCHID is set; rows stay without one
// until POPPROCESSIMPORT runs, which the delete in timeOneCompetition relies on.
const char *const InsertSql = "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME, "
                              "ROUNDTIMERAW) VALUES (:EVENTDATE, :EVENT, :PLAYER, :TEE, :TEETIME, :FINISHTIME, "
                              "'4:00', '4:00')";

class Club
{
public:
    // Makes a new database at path and keeps one connection to it for the Club's life. Workspace
    // and processing service hold references to the connection and both transactions, so these
    // must outlive them.
    Club(const QString &path, bool asyncWrites)
    {
        data::NewDatabaseSpec spec;
        spec.path = path;
        spec.user = QStringLiteral("SYSDBA");
        data::createNewDatabase(spec);
        // gfix runs before the bench connects. A nonzero exit aborts the bench rather than timing
        // with forced writes still on.
        if (asyncWrites
            && QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                                          QStringLiteral("-write"), QStringLiteral("async"), path})
                   != 0)
            throw std::runtime_error("gfix -write async failed");
        connection.setProtocol(data::Connection::Protocol::Local);
        connection.setDatabasePath(path);
        connection.setUserName(QStringLiteral("SYSDBA"));
        connection.connect();
        defaultTx = std::make_unique<data::Transaction>(connection);
        // The workspace gets two transactions: the default one, and a read-committed one for its
        // work.
        workTx = std::make_unique<data::Transaction>(connection, data::Transaction::Isolation::ReadCommitted);
        ws = std::make_unique<app::Workspace>(connection, *defaultTx, *workTx);
        processing = std::make_unique<app::CompetitionProcessingService>(*ws);

        // The member rows go in through their own short transaction, committed before any history
        // is built.
        data::Transaction tx(connection);
        data::Statement st(tx, QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, "
                                              "MEMBERNO, EMAIL) VALUES (:F, :L, :N, :G, :G, :E)"));
        for (int i = 0; i < MemberCount; ++i) {
            const QString name = memberName(i);
            // For "PLAYER0005, MEMBER5", the first name is "MEMBER5" and the last name is
            // "PLAYER0005".
            st.setParam(QStringLiteral("F"), name.section(QStringLiteral(", "), 1));
            st.setParam(QStringLiteral("L"), name.section(QStringLiteral(", "), 0, 0));
            st.setParam(QStringLiteral("N"), name);
            // :G fills both GOLFLINK and MEMBERNO, e.g. "100005" for i = 5.
            st.setParam(QStringLiteral("G"), QString::number(100000 + i));
            st.setParam(QStringLiteral("E"), QStringLiteral("m%1@example.com").arg(i));
            st.execute();
        }
        tx.commit();
    }
    // Teardown runs in reverse of dependency: the service goes before the workspace it uses, the
    // workspace before the transactions, and both transactions before the connection is dropped.
    ~Club()
    {
        processing.reset();
        ws.reset();
        workTx.reset();
        defaultTx.reset();
        connection.disconnect();
    }

    // The highest batch ID is taken as the competition the import just made; an empty table gives
    // 0.
    qint64 newestCompetition()
    {
        data::Transaction tx(connection);
        data::Statement st(tx, QStringLiteral("SELECT MAX(ID) FROM POPIMPORTBATCH"));
        const auto row = st.selectOne();
        const qint64 id = row ? row->value(0).toLongLong() : 0;
        tx.commit();
        return id;
    }

    // The history: a week's rounds go in at once and are grouped by the
    // import procedure; then each competition is processed.
    void buildHistory(int years, int perWeek, int players, QRandomGenerator &rng)
    {
        // Seven names, one per competition slot in a week; perWeek is clamped to 7, so names in a
        // week don't repeat.
        const QStringList names = {QStringLiteral("Tuesday Social"), QStringLiteral("Thursday Stableford"),
                                   QStringLiteral("Saturday Competition"), QStringLiteral("Sunday Fourball"),
                                   QStringLiteral("Wednesday Ladies"), QStringLiteral("Friday Twilight"),
                                   QStringLiteral("Monday Veterans")};
        // Competition c of week w falls on start + 7w + 2c days. For example, week 1, competition
        // 2 is 11 days after start.
        const QDate start = QDate::currentDate().addYears(-years);
        // Ten years give 520 weeks; at 3 a week that is 1560 competitions.
        const int weeks = years * 52;
        QElapsedTimer timer;
        timer.start();
        for (int w = 0; w < weeks; ++w) {
            {
                data::Transaction tx(connection);
                data::Statement insert(tx, QString::fromLatin1(InsertSql));
                for (int c = 0; c < perWeek; ++c)
                    insertRounds(insert, start.addDays(7 * w + 2 * c), names[c % names.size()],
                                 competitionRounds(players, rng));
                // The insert statement is closed before the import procedure runs in the same
                // transaction.
                insert.close();
                data::Statement(tx, QStringLiteral("EXECUTE PROCEDURE POPPROCESSIMPORT")).execute();
                tx.commit();
            }
            data::Transaction tx(connection);
            // Batches with GAPPROCESSED = 'N' are the ones not yet processed. Their IDs are
            // collected and the read is committed before processing, which then runs on the
            // workspace's own transactions.
            data::Statement ids(tx, QStringLiteral("SELECT ID FROM POPIMPORTBATCH WHERE GAPPROCESSED='N'"));
            std::vector<qint64> batch;
            for (ids.open(); !ids.eof(); ids.next())
                batch.push_back(ids.row().int64(QStringLiteral("ID")));
            tx.commit();
            for (qint64 id : batch)
                processing->process(id, false);
            // Progress prints after every 52nd week, with the seconds spent so far.
            if ((w + 1) % 52 == 0)
                std::printf("  history: %d of %d years (%.0f s)\n", (w + 1) / 52, years, timer.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }

    // Milliseconds, with fractions from nanosecond timer readings.
    struct Timing
    {
        double baselineMs = 0, importMs = 0, processMs = 0;
    };

    // One more competition: the prepared-INSERT baseline (rolled back), then
    // the program's import and its processing.
    Timing timeOneCompetition(const QString &folder, const QDate &date, int players, QRandomGenerator &rng)
    {
        // The same rounds feed the baseline INSERT and the report file, so both paths handle
        // identical rows.
        const std::vector<Round> rounds = competitionRounds(players, rng);
        const QString event = QStringLiteral("Timed Competition");
        Timing t;
        QElapsedTimer timer;
        {
            data::Transaction tx(connection);
            data::Statement insert(tx, QString::fromLatin1(InsertSql));
            // Only the row inserts are timed; preparing the statement is not.
            timer.start();
            insertRounds(insert, date, event, rounds);
            insert.close();
            tx.commit();
            // The commit is inside the baseline, so it includes the commit's disk write.
            t.baselineMs = timer.nsecsElapsed() / 1e6;
            // The baseline rows carry no BATCHID; deleting them keeps them out of the import that
            // follows.
            data::Statement del(tx, QStringLiteral("DELETE FROM POPIMPORT WHERE BATCHID IS NULL"));
            del.execute();
            tx.commit();
        }

        FixedFile file;
        file.path = QDir(folder).filePath(QStringLiteral("timed.csv"));
        writeReport(file.path, date, event, rounds);
        // The import service asks the FixedFile for its file, so it reads timed.csv without a
        // dialog.
        app::CompetitionImportService importer(*ws, file);
        timer.restart();
        if (importer.run() != app::CompetitionImportService::Outcome::Imported)
            throw std::runtime_error("the import did not run");
        t.importMs = timer.nsecsElapsed() / 1e6;

        // Looked up outside the timed span, so processing time excludes this query.
        const qint64 id = newestCompetition();
        timer.restart();
        if (processing->process(id, false) != app::CompetitionProcessingService::Result::Done)
            throw std::runtime_error("the processing did not run");
        t.processMs = timer.nsecsElapsed() / 1e6;
        return t;
    }

    data::Connection connection;
    std::unique_ptr<data::Transaction> defaultTx, workTx;
    std::unique_ptr<app::Workspace> ws;
    std::unique_ptr<app::CompetitionProcessingService> processing;
};

// The median is taken per field, so the result can mix fields from different runs. Index size/2
// picks the middle of 5 (index 2); for 4 runs it takes the upper of the two middle values.
Club::Timing median(std::vector<Club::Timing> runs)
{
    auto pick = [&](double Club::Timing::*m) {
        std::vector<double> v;
        for (const auto &r : runs)
            v.push_back(r.*m);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {pick(&Club::Timing::baselineMs), pick(&Club::Timing::importMs), pick(&Club::Timing::processMs)};
}

// Each timed run is dated i days back, and the warm-up run is dated runs days back, so no two of
// these competitions share a date.
std::vector<Club::Timing> timeRuns(Club &club, const QString &folder, int runs, int players, QRandomGenerator &rng)
{
    // One untimed competition first: the timed ones then meet the cache in
    // the state a working day leaves it.
    club.timeOneCompetition(folder, QDate::currentDate().addDays(-runs), players, rng);
    std::vector<Club::Timing> out;
    for (int i = 0; i < runs; ++i)
        out.push_back(club.timeOneCompetition(folder, QDate::currentDate().addDays(-i), players, rng));
    return out;
}

// ---- start-up --------------------------------------------------------------

// The login dialog, answered at once; the clock starts with the answer.
class AnsweringLogin : public data::LoginPrompt
{
public:
    // Started when the prompt is answered; timeStartup reads it as the start of the total.
    QElapsedTimer answered;
    std::optional<data::LoginAnswer> ask(const data::LoginRequest &) override
    {
        answered.start();
        // Answers as SYSDBA with an empty password and the role OPERATOR.
        return data::LoginAnswer{QStringLiteral("SYSDBA"), QString(), QStringLiteral("OPERATOR")};
    }
};

// Wraps the program's checker and keeps the last call's duration. The result passes through
// unchanged, so a failed check still stops the start.
class TimedVersionCheck : public app::VersionChecker
{
public:
    app::ProgramVersionChecker real;
    double ms = 0;
    bool DoVersionCheck(data::TdmLocalStore &store) override
    {
        QElapsedTimer t;
        t.start();
        const bool ok = real.DoVersionCheck(store);
        ms = t.nsecsElapsed() / 1e6;
        return ok;
    }
};

// Times only window creation on the store; showing the window is timed apart in timeStartup.
class TimedWindows : public app::MainWindowFactory
{
public:
    app::TMainWindowFactory real;
    double ms = 0;
    QWidget *createMainWindow(data::TdmLocalStore &store) override
    {
        QElapsedTimer t;
        t.start();
        QWidget *w = real.createMainWindow(store);
        ms = t.nsecsElapsed() / 1e6;
        return w;
    }
};

struct StartupTiming
{
    double totalMs = 0, versionMs = 0, windowMs = 0, showMs = 0;
    // The row count of IB_QEquipment after all rows are fetched.
    int competitions = 0;
};

// One start of the program on the database, up to its register on screen.
StartupTiming timeStartup(const QString &path)
{
    AnsweringLogin login;
    TimedVersionCheck versions;
    TimedWindows windows;
    StartupTiming t;
    {
        // The program, its store and its window live only in this block, so each start opens the
        // database anew and closes it at the block's end.
        app::Program program(login, versions, windows);
        QWidget *window = program.start({QStringLiteral("/em=1"), QStringLiteral("/db=") + path}, false);
        if (!window)
            throw std::runtime_error("the program did not start");
        QElapsedTimer shown;
        shown.start();
        window->show();
        // One pass of the event loop lets the shown window lay out and paint before the clocks are
        // read.
        QCoreApplication::processEvents();
        t.showMs = shown.nsecsElapsed() / 1e6;
        t.totalMs = login.answered.nsecsElapsed() / 1e6;
        // The rest of the register is read as it scrolls; counted after the timing.
        program.store().IB_QEquipment.fetchAll();
        t.competitions = program.store().IB_QEquipment.rowCount();
        if (!program.store().IB_QMaintEvents.isOpen())
            throw std::runtime_error("the register is not filled");
    }
    // The wrappers outlive the program's block, so their durations are read after it has closed.
    t.versionMs = versions.ms;
    t.windowMs = windows.ms;
    return t;
}

// One start with what the database layer did, in order: when each step
// ended (ms after the first) and how long its own call took.
void traceStartup(const QString &path)
{
    // Cleared first, so the log holds only the entries from this one start.
    data::StatementLog::instance().clear();
    timeStartup(path);
    QDateTime first;
    std::printf("\nStart-up on %s, step by step:\n", qPrintable(QFileInfo(path).fileName()));
    for (const data::StatementLogEntry &e : data::StatementLog::instance().entries()) {
        if (!first.isValid())
            first = e.when;
        // The first column is the offset from the first entry's time, the second is the call's own
        // duration. The SQL is collapsed to one line and cut to 80 characters.
        std::printf("%6lld ms %8.1f ms  %-10s %s\n", static_cast<long long>(first.msecsTo(e.when)),
                    e.durationMicros / 1000.0, qPrintable(e.operation), qPrintable(e.sql.simplified().left(80)));
    }
}

StartupTiming medianStartup(const QString &path, int runs)
{
    // Its result is discarded; the next runs find the database files already read once.
    timeStartup(path); // the files in the system's cache, as on a working day
    std::vector<StartupTiming> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(timeStartup(path));
    auto pick = [&](double StartupTiming::*m) {
        std::vector<double> v;
        for (const auto &r : all)
            v.push_back(r.*m);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    StartupTiming m;
    m.totalMs = pick(&StartupTiming::totalMs);
    m.versionMs = pick(&StartupTiming::versionMs);
    m.windowMs = pick(&StartupTiming::windowMs);
    m.showMs = pick(&StartupTiming::showMs);
    // The count is taken from the first run; it is not a median.
    m.competitions = all.front().competitions;
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    // The main window is made as in the program; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times import and processing of a competition against history."));
    parser.addHelpOption();
    const QCommandLineOption yearsOption(QStringLiteral("years"), QStringLiteral("Years of history."), QStringLiteral("N"),
                                         QStringLiteral("10"));
    const QCommandLineOption perWeekOption(QStringLiteral("per-week"), QStringLiteral("Competitions a week."),
                                           QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption playersOption(QStringLiteral("players"), QStringLiteral("Players a competition."),
                                           QStringLiteral("N"), QStringLiteral("160"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed competitions (median)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Folder for the databases (default: a temporary one)."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption asyncOption(QStringLiteral("async-writes"),
                                         QStringLiteral("Forced writes off on both databases (needs gfix)."));
    const QCommandLineOption startupOption(QStringLiteral("startup-only"),
                                           QStringLiteral("Time only the start-up (reuses full.fdb in --folder)."));
    const QCommandLineOption traceOption(QStringLiteral("trace-startup"),
                                         QStringLiteral("Print one start-up on each database step by step."));
    parser.addOptions(
        {yearsOption, perWeekOption, playersOption, runsOption, folderOption, asyncOption, startupOption, traceOption});
    parser.process(app);
    const int years = parser.value(yearsOption).toInt();
    // Clamped to the seven competition names; players is at least one group of four, and runs at
    // least one, so the median always has a value.
    const int perWeek = std::clamp(parser.value(perWeekOption).toInt(), 1, 7);
    const int players = std::max(4, parser.value(playersOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());

    // The temporary folder and everything in it are removed when main returns. A folder given with
    // --folder keeps its databases, which --startup-only reuses.
    QTemporaryDir temp;
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : temp.path();
    QDir().mkpath(folder);
    PrintingPresenter presenter;
    ui::setMessagePresenter(&presenter);
    // The bench's own settings file: the user's stays untouched. Its
    // databases belong to SYSDBA, who also runs the version check.
    settings::setSettingsFilePath(QDir(folder).filePath(QStringLiteral("bench-settings.ini")));
    {
        QSettings ini(settings::settingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("VersionOwner/OwnerUser"), QStringLiteral("SYSDBA"));
    }
    // Data and import folders point at the bench folder, so report files are looked for there.
    settings::DataFolder = folder;
    settings::ImportFolder = folder;
    settings::SimulatedTeeBlocks = QStringLiteral("N");
    settings::PromptForTBSimulation = false;
    // A fixed seed makes every bench run build the same history and the same timed rounds.
    QRandomGenerator rng(20180224);

    try {
        const bool startupOnly = parser.isSet(startupOption);
        const QString emptyPath = QDir(folder).filePath(QStringLiteral("empty.fdb"));
        const QString fullPath = QDir(folder).filePath(QStringLiteral("full.fdb"));
        std::printf("Empty database ...\n");
        // Removed so createNewDatabase always starts on an empty file, even in startup-only mode.
        QFile::remove(emptyPath);
        std::vector<Club::Timing> emptyRuns, fullRuns;
        {
            Club empty(emptyPath, parser.isSet(asyncOption));
            if (!startupOnly)
                emptyRuns = timeRuns(empty, folder, runs, players, rng);
        }
        // In startup-only mode an existing full.fdb is kept and its history is not rebuilt.
        if (!startupOnly || !QFile::exists(fullPath)) {
            std::printf("Full database: %d years, %d competitions a week, %d players each%s ...\n", years, perWeek,
                        players, parser.isSet(asyncOption) ? ", forced writes off" : "");
            QFile::remove(fullPath);
            Club full(fullPath, parser.isSet(asyncOption));
            full.buildHistory(years, perWeek, players, rng);
            if (!startupOnly)
                fullRuns = timeRuns(full, folder, runs, players, rng);
        }
        // Each start finds the database closed, as a new program run does.
        std::printf("Start-up ...\n");
        const StartupTiming se = medianStartup(emptyPath, runs);
        const StartupTiming sf = medianStartup(fullPath, runs);
        if (parser.isSet(traceOption)) {
            traceStartup(emptyPath);
            traceStartup(fullPath);
        }

        // Prints empty and full side by side with full/empty; a zero empty time prints 0 as the
        // ratio.
        auto line = [](const char *what, double a, double b) {
            std::printf("%-34s %10.1f %10.1f %8.2f\n", what, a, b, a > 0 ? b / a : 0.0);
        };
        if (!startupOnly) {
            const Club::Timing e = median(emptyRuns);
            const Club::Timing f = median(fullRuns);
            std::printf("\nOne competition of %d players, median of %d runs (ms):\n", players, runs);
            std::printf("%-34s %10s %10s %8s\n", "", "empty", "full", "full/empty");
            line("prepared INSERT, one transaction", e.baselineMs, f.baselineMs);
            line("import (file, groups, gaps)", e.importMs, f.importMs);
            line("processing (letters, gaps, rates)", e.processMs, f.processMs);
            line("import plus processing", e.importMs + e.processMs, f.importMs + f.processMs);
            // Subtracting the baseline leaves the time spent beyond plain row insertion.
            line("import and processing less INSERT", e.importMs + e.processMs - e.baselineMs,
                 f.importMs + f.processMs - f.baselineMs);
            // Full-database import plus processing over the same on the empty database; the goal
            // below checks it against 1.5.
            const double ratio = (f.importMs + f.processMs) / (e.importMs + e.processMs);
            std::printf("\nimport plus processing against the bare INSERT: %.1fx (full database)\n",
                        (f.importMs + f.processMs) / f.baselineMs);
            std::printf("goal: full within 1.5x of empty (%.2fx: %s), under 1000 ms on the full database (%s)\n",
                        ratio, ratio <= 1.5 ? "met" : "NOT met", f.importMs + f.processMs < 1000 ? "met" : "NOT met");
        }

        std::printf("\nStart-up from the login's OK to the register on screen, median of %d runs (ms):\n", runs);
        std::printf("%-34s %10s %10s %8s\n", "", "empty", "full", "full/empty");
        line("schema version check", se.versionMs, sf.versionMs);
        line("main window made on the store", se.windowMs, sf.windowMs);
        line("window shown", se.showMs, sf.showMs);
        line("login's OK to register shown", se.totalMs, sf.totalMs);
        std::printf("competitions in the register: %d and %d\n", se.competitions, sf.competitions);
        // The total runs from the login's answer to the window painted; the full database must
        // stay under 200 ms.
        std::printf("goal: under 200 ms on the full database (%s)\n", sf.totalMs < 200 ? "met" : "NOT met");
    } catch (const std::exception &e) {
        // Any failure along the way, from gfix to a start that returns no window, ends the bench
        // with exit code 1.
        std::fprintf(stderr, "tivra-processing-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
