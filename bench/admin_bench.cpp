// tivra-admin-bench: how the system administration window's lists scale
// with the club's history.
//
//   tivra-admin-bench [--years N] [--per-week N] [--players N] [--members N] [--runs N] [--folder DIR]
//
// Builds a club history in a fresh embedded database (by default 10 years,
// 3 competitions a week, 160 rounds each, 2,000 members), written straight
// as the processing leaves it: competitions, playing groups, rounds, gap
// and late-swipe letters and member gaps, every letter but the last month's
// sent. Then times, as medians: opening the window's lists (members, gap
// statistics, unsent letters), one "Toggle Email Block" with the refresh of
// every list that follows it, and "All Letters".
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/schema/SchemaSetup.h"
#include "followup/admin/SystemAdminService.h"
#include "settings/vexoConst.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tivra;

namespace {

// Builds the player name the history writes as LINKNAME and PLAYER, surname first: i = 42 gives
// "PLAYER0042, MEMBER5", since 42 % 37 is 5. The MEMBER suffix repeats every 37 members, and the
// zero-padded number keeps every name distinct.
QString memberName(int i)
{
    return QStringLiteral("PLAYER%1, MEMBER%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 37);
}

// The GOLFLINK of member i, also written as MEMBERNO: 100000 + i, so member 7 is "100007". Gaps
// and letters name their member by this value.
QString golfLink(int i)
{
    return QString::number(100000 + i);
}

// Runs a one-row query inside the given transaction and returns its first column as a number, or 0
// when no row comes back; the summary's COUNT(*) figures use it.
qint64 scalar(data::Transaction &tx, const QString &sql)
{
    data::Statement st(tx, sql);
    const auto row = st.selectOne();
    return row ? row->value(0).toLongLong() : 0;
}

void buildHistory(data::Connection &c, int years, int perWeek, int players, int members, QRandomGenerator &rng)
{
    data::Transaction tx(c);
    {
        // The members are written and committed before any competition, so every gap and letter
        // written below refers to a golf link that is already there.
        data::Statement st(tx, QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, "
                                              "MEMBERNO, EMAIL, GENDER) VALUES (:F, :L, :N, :G, :G, :E, :S)"));
        for (int i = 0; i < members; ++i) {
            const QString name = memberName(i);
            // section splits memberName at ", ": part 1 ("MEMBERn") becomes the first name and
            // part 0 ("PLAYERnnnn") the surname.
            st.setParam(QStringLiteral("F"), name.section(QStringLiteral(", "), 1));
            st.setParam(QStringLiteral("L"), name.section(QStringLiteral(", "), 0, 0));
            st.setParam(QStringLiteral("N"), name);
            st.setParam(QStringLiteral("G"), golfLink(i));
            st.setParam(QStringLiteral("E"), QStringLiteral("m%1@example.com").arg(i));
            // Members whose number is divisible by 3 are Female, all others Male.
            st.setParam(QStringLiteral("S"), i % 3 ? QStringLiteral("Male") : QStringLiteral("Female"));
            st.execute();
        }
    }
    tx.commit();

    // All four statements are prepared once and executed again with new parameters for every row.
    // Every batch is marked gap-processed; EMAILPROCESSED is chosen per competition below.
    data::Statement batch(tx, QStringLiteral("INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE, GAPPROCESSED, "
                                             "EMAILPROCESSED) VALUES ('Competition', :D, 'Y', :E) RETURNING ID"));
    data::Statement group(tx, QStringLiteral("INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART, GROUPGAP, "
                                             "TEEBLOCK) VALUES (:B, :T, :S, :G, :K) RETURNING ID"));
    data::Statement round(tx, QStringLiteral("INSERT INTO POPIMPORT (BATCHID, EVENTDATE, EVENT, PLAYER, TEE, TEETIME, "
                                             "ROUNDTIME, ROUNDTIMERAW) VALUES (:B, :D, 'Competition', :P, :T, :S, "
                                             "'4:00', '4:00')"));
    data::Statement letter(tx, QStringLiteral("INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, "
                                              "PLAYER, LETTERTYPE, PROCESSED, RCDCREATE) VALUES (:B, :E, :K, :G, :L, "
                                              ":P, :Y, :R, :C)"));
    data::Statement gap(tx, QStringLiteral("INSERT INTO MEMBERGAPS (BATCHID, EVENTID, GOLFLINK, GROUPGAP) "
                                           "VALUES (:B, :E, :L, :G)"));
    // Dates count back from the day the bench runs, so the 30-day window of unsent letters moves
    // with that day.
    const QDate today = QDate::currentDate();
    const QDate start = today.addYears(-years);
    // A year is taken as 52 weeks: 10 years give 520 weeks and, at 3 a week, 1,560 competitions.
    const int weeks = years * 52;
    for (int w = 0; w < weeks; ++w) {
        for (int k = 0; k < perWeek; ++k) {
            // Competitions of one week lie two days apart; with the default 3 a week they fall 0,
            // 2 and 4 days after the week's first day.
            const QDate date = start.addDays(7 * w + 2 * k);
            // Competitions less than 30 days before today stay unsent: their batch gets
            // EMAILPROCESSED 'N' and their letters PROCESSED 'N'.
            const bool recent = date.daysTo(today) < 30;
            batch.setParam(QStringLiteral("D"), QDateTime(date, QTime(0, 0)));
            batch.setParam(QStringLiteral("E"), recent ? QStringLiteral("N") : QStringLiteral("Y"));
            batch.execute();
            // RETURNING ID hands back the new batch's key, which every group, round, gap and
            // letter of this competition carries.
            const qint64 b = batch.row().value(0).toLongLong();
            // A fresh shuffle of all member numbers plus 100 more, for each competition. Because
            // it is a permutation, no player plays twice in one competition, and any pick at or
            // above members is a visitor.
            std::vector<int> pool(members + 100);
            for (int i = 0; i < int(pool.size()); ++i)
                pool[i] = i;
            std::shuffle(pool.begin(), pool.end(), rng);
            // Groups of four, rounded up: 160 players give 40 groups; 161 would give 41, the last
            // with one player.
            const int groups = (players + 3) / 4;
            // Two slow groups a competition: their players get letters and gaps.
            const int slowA = int(rng.bounded(groups)), slowB = int(rng.bounded(groups));
            for (int g = 0; g < groups; ++g) {
                // Two groups share each start time, one per tee, and pairs start 8 minutes apart:
                // groups 0 and 1 at 07:00, 2 and 3 at 07:08, 38 and 39 at 09:32.
                const QTime tee = QTime(7, 0).addSecs(60 * 8 * (g / 2));
                const QString teeText = g % 2 ? QStringLiteral("10th Tee") : QStringLiteral("1st Tee");
                // Slow groups get a gap of 15 to 24 minutes and all others 0 to 11, so the two
                // ranges never overlap.
                const int groupGap = g == slowA || g == slowB ? 15 + int(rng.bounded(10)) : int(rng.bounded(12));
                group.setParam(QStringLiteral("B"), b);
                group.setParam(QStringLiteral("T"), teeText);
                group.setParam(QStringLiteral("S"), tee);
                group.setParam(QStringLiteral("G"), groupGap);
                // Ten groups make a tee block: groups 0 to 9 are block 1 and 10 to 19 block 2, so
                // 40 groups fill blocks 1 to 4.
                group.setParam(QStringLiteral("K"), 1 + g / 10);
                group.execute();
                const qint64 e = group.row().value(0).toLongLong();
                // The second bound stops at the player count, so the last group can have fewer
                // than four.
                for (int p = 0; p < 4 && g * 4 + p < players; ++p) {
                    const int who = pool[g * 4 + p];
                    round.setParam(QStringLiteral("B"), b);
                    round.setParam(QStringLiteral("D"), date);
                    round.setParam(QStringLiteral("P"), memberName(who));
                    round.setParam(QStringLiteral("T"), teeText);
                    round.setParam(QStringLiteral("S"), tee);
                    round.execute();
                    // A visitor gets a round but no member gap or letter.
                    if (who >= members)
                        continue; // a visitor
                    gap.setParam(QStringLiteral("B"), b);
                    gap.setParam(QStringLiteral("E"), e);
                    gap.setParam(QStringLiteral("L"), golfLink(who));
                    gap.setParam(QStringLiteral("G"), groupGap);
                    gap.execute();
                    // Every member in every group gets a MEMBERGAPS row with the group's gap; only
                    // members of the slow groups go on to get a letter.
                    if (g != slowA && g != slowB)
                        continue;
                    letter.setParam(QStringLiteral("B"), b);
                    letter.setParam(QStringLiteral("E"), e);
                    letter.setParam(QStringLiteral("K"), 1 + g / 10);
                    letter.setParam(QStringLiteral("G"), groupGap);
                    letter.setParam(QStringLiteral("L"), golfLink(who));
                    letter.setParam(QStringLiteral("P"), memberName(who));
                    // The first slow group's letters get LETTERTYPE 0 and the second's 1; when
                    // both picks are the same group, all its letters get 0.
                    letter.setParam(QStringLiteral("Y"), g == slowA ? 0 : 1);
                    letter.setParam(QStringLiteral("R"), recent ? QStringLiteral("N") : QStringLiteral("Y"));
                    // The letter's RCDCREATE is 09:00 on the morning after the competition.
                    letter.setParam(QStringLiteral("C"), QDateTime(date.addDays(1), QTime(9, 0)));
                    letter.execute();
                }
            }
        }
        // Committing after every 52 weeks keeps each transaction to one year of rows and lets the
        // progress line show how far the build has got.
        if ((w + 1) % 52 == 0) {
            tx.commit();
            std::printf("  history: %d of %d years\n", (w + 1) / 52, years);
            std::fflush(stdout);
        }
    }
    tx.commit();
    // The counts come from the database, not from the loop, so they show what was actually
    // written, including how many letters fell in the unsent window.
    std::printf("  %lld competitions, %lld letters (%lld unsent), %lld member gaps, %lld rounds\n",
                scalar(tx, QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")),
                scalar(tx, QStringLiteral("SELECT COUNT(*) FROM POPMEMBERLETTERS")),
                scalar(tx, QStringLiteral("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED='N'")),
                scalar(tx, QStringLiteral("SELECT COUNT(*) FROM MEMBERGAPS")),
                scalar(tx, QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")));
    std::fflush(stdout);
    tx.commit();
}

// Sorts a copy and takes the element at size/2: the middle one for an odd count, the upper of the
// two middle ones for an even count. Times of 3, 5, 8 and 9 ms give 8. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption yearsOption(QStringLiteral("years"), QStringLiteral("Years of history."),
                                         QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption perWeekOption(QStringLiteral("per-week"), QStringLiteral("Competitions a week."),
                                           QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption playersOption(QStringLiteral("players"), QStringLiteral("Rounds a competition."),
                                           QStringLiteral("N"), QStringLiteral("160"));
    const QCommandLineOption membersOption(QStringLiteral("members"), QStringLiteral("Members of the club."),
                                           QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("N"),
                                        QStringLiteral("5"));
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Keep the database there (default: a temporary folder)."),
                                          QStringLiteral("DIR"));
    parser.addOptions({yearsOption, perWeekOption, playersOption, membersOption, runsOption, folderOption});
    parser.process(app);

    QTemporaryDir temporary;
    // Without --folder, the database lives in a temporary directory that is deleted when temporary
    // goes out of scope at the end of main.
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : temporary.path();
    const QString path = QDir(folder).filePath(QStringLiteral("admin-bench.fdb"));
    // Removes a database left by an earlier run in the same folder, so the history is always built
    // into a new file.
    QFile::remove(path);
    try {
        data::NewDatabaseSpec spec;
        spec.path = path;
        spec.user = QStringLiteral("SYSDBA");
        data::createNewDatabase(spec);
        data::Connection c;
        c.setProtocol(data::Connection::Protocol::Local);
        c.setDatabasePath(path);
        c.setUserName(QStringLiteral("SYSDBA"));
        c.connect();
        // A fixed seed gives the same shuffles, slow groups and gaps on every run with the same
        // options, so timings from different runs stay comparable.
        QRandomGenerator rng(15);
        std::printf("Building %d years, %d competitions a week, %d rounds each, %d members ...\n",
                    parser.value(yearsOption).toInt(), parser.value(perWeekOption).toInt(),
                    parser.value(playersOption).toInt(), parser.value(membersOption).toInt());
        buildHistory(c, parser.value(yearsOption).toInt(), parser.value(perWeekOption).toInt(),
                     parser.value(playersOption).toInt(), parser.value(membersOption).toInt(), rng);

        {
            // Each list on its own, once.
            data::Transaction work(c, data::Transaction::Isolation::ReadCommitted);
            data::Statement cursor(work);
            followup::SystemAdminService service(work, cursor, false);
            // The global setting is set before the lists open, so the letters list here opens with
            // unprocessed-only on.
            settings::AdminUnprocessedOnly = true;
            // Each list is opened and timed once on its own, with its row count printed. These
            // figures are separate from the medians below.
            for (data::Dataset *list : {&service.members(), &service.statistics(), &service.letters()}) {
                QElapsedTimer timer;
                timer.start();
                list->open();
                std::printf("  %-12s %5d rows %8.1f ms\n", qPrintable(list->objectName()), list->rowCount(),
                            timer.nsecsElapsed() / 1e6);
            }
            std::fflush(stdout);
            // The service is closed before the transaction it reads through commits.
            service.close();
            work.commit();
        }
        std::vector<double> opens, toggles, allLetters;
        // Each run starts with a new transaction and a new service, so every run repeats the same
        // work and no list is still open from the run before.
        for (int run = 0; run < parser.value(runsOption).toInt(); ++run) {
            data::Transaction work(c, data::Transaction::Isolation::ReadCommitted);
            data::Statement cursor(work);
            QElapsedTimer timer;
            // The open time covers constructing the service as well as opening all its lists.
            timer.start();
            auto service = std::make_unique<followup::SystemAdminService>(work, cursor, false);
            service->open();
            opens.push_back(timer.nsecsElapsed() / 1e6);
            if (run == 0)
                std::printf("  lists: %d members, %d statistics rows, %d unsent letters\n",
                            service->members().rowCount(), service->statistics().rowCount(),
                            service->letters().rowCount());
            std::fflush(stdout);
            // Makes the middle row of the members list current before the toggle is timed.
            service->members().setCurrentRow(service->members().rowCount() / 2);
            timer.restart();
            service->toggleEmailBlock();
            toggles.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            // This toggle's time is the one printed as "All Letters" below.
            service->toggleUnprocessedOnly();
            allLetters.push_back(timer.nsecsElapsed() / 1e6);
            service->close();
            // The service is destroyed before work commits, because it was built on work and
            // cursor. Holding it in a unique_ptr is what allows it to be destroyed at this point.
            service.reset();
            work.commit();
        }
        // With the default 5 runs, each median is the third fastest of the five.
        std::printf("Opening the window's lists:       %8.1f ms (median of %zu)\n", median(opens), opens.size());
        std::printf("Toggle Email Block with refresh:  %8.1f ms (median of %zu)\n", median(toggles), toggles.size());
        std::printf("\"All Letters\" (every letter):      %8.1f ms (median of %zu)\n", median(allLetters),
                    allLetters.size());
        c.disconnect();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
