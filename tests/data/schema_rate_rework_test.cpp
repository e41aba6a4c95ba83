// The repair's rework of the expansion rates a club stored before a two-tee
// start took its largest round: every such rate moves by the difference of
// the rounds, so it keeps the limit and gap adjust of its day whatever the
// club's settings say today; once, however often the program starts, stops
// on the way or is killed; never on a database the previous program reworked
// (repair level 3), nor on a competition whose players were moved after it
// was processed.
#include "SchemaTestSupport.h"

#include "data/fb/ScriptRunner.h"
#include "data/schema/UpgradePrompter.h"
#include "data/schema/VersionCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::data::VersionCheck;

namespace {

class SilentPrompter : public tivra::data::UpgradePrompter
{
public:
    bool confirmStep(const QString &, const QStringList &) override { return true; }
    void showUpgradeError(const QString &caption, const QStringList &lines) override { errors << caption << lines; }
    void showConnectionFailure(const QStringList &lines) override { errors << lines; }
    QStringList errors;
};

struct Group
{
    const char *tee;
    const char *start;
    const char *finish;  // "" no finish
    bool ignored = false;
};

// One competition of the season, as the program at repair level 2 stored
// its rates (par limit 04:10, gap adjust 5 on the day), and as the rework
// must leave them. Rounds are finish less start; adjusted rounds 5 minutes
// less. "10th Tee" sorts before "1st Tee", so the earlier rule took the
// 10th tee's group at a shared tee time. Each block: "round 1, round 2,
// expansion, rate".
struct Competition
{
    const char *event;
    QList<Group> groups;
    const char *asProcessed;
    const char *reworked;
};

const QList<Competition> &season()
{
    static const QList<Competition> competitions = {
        // 1st tee rounds 4:17 and 4:36, 10th tee 4:07 and 4:28. Processed:
        // 04:02, 04:23, 13 over 04:10, 13/4 = 3.25. Shifts +10 and +8:
        // 04:12, 04:31, 21, 21/4 = 5.25. (Worked out on today's 04:20 and 3,
        // as the previous program's repair did: 04:14, 04:33, 13, 3.25.)
        {"Second tee larger",
         {{"1st Tee", "07:00", "11:17"}, {"1st Tee", "07:08", "11:44"},
          {"10th Tee", "07:00", "11:07"}, {"10th Tee", "07:08", "11:36"}},
         "04:02 04:23 13 3.25",
         "04:12 04:31 21 5.25"},
        // A block of six under the limit, and a second block (12:00) of one.
        // First tee time: 1st 3:55, 10th 3:50 (taken: 03:45); last: 1st
        // 4:05, 10th 3:55 (taken: 03:50, 20 under, -20/6 = -3.33). Shifts +5
        // and +10: 03:50, 04:00, -10, -10/6 = -1.66 cut (rounded it would be
        // -1.67). The second block, 04:15, 5 over, stays.
        {"Under the limit",
         {{"1st Tee", "07:00", "10:55"}, {"1st Tee", "07:08", "11:08"}, {"1st Tee", "07:16", "11:21"},
          {"10th Tee", "07:00", "10:50"}, {"10th Tee", "07:08", "11:08"}, {"10th Tee", "07:16", "11:11"},
          {"10th Tee", "12:00", "16:20"}},
         "03:45 03:50 -20 -3.33; 04:15 04:15 5 5.00",
         "03:50 04:00 -10 -1.66; 04:15 04:15 5 5.00"},
        // Last tee time: 1st 4:18, 10th 4:07 (taken: 04:02, 8 under). Shift
        // +11: 04:13, 3 over, 3/4 = 0.75, the sign turned.
        {"Over the limit now",
         {{"1st Tee", "07:00", "11:10"}, {"1st Tee", "07:08", "11:26"},
          {"10th Tee", "07:00", "11:10"}, {"10th Tee", "07:08", "11:15"}},
         "04:05 04:02 -8 -2.00",
         "04:05 04:13 3 0.75"},
        // The largest group at the last tee time is ignored: the 10th tee's
        // 4:37 (taken: 04:32, 22 over, 5.50). The 1st tee's 4:25 counts:
        // shift -12, 04:20, 10 over, 10/4 = 2.50; the ignored group is still
        // one of the four.
        {"Ignored group largest",
         {{"1st Tee", "07:00", "11:10"}, {"1st Tee", "07:08", "11:33"},
          {"10th Tee", "07:00", "11:10"}, {"10th Tee", "07:08", "11:45", true}},
         "04:05 04:32 22 5.50",
         "04:05 04:20 10 2.50"},
        // An ignored group at the first tee time: the 10th tee's 4:20 (taken:
        // 04:15) gives way to the 1st tee's 4:00, shift -20: 03:55. Last tee
        // time: 1st 4:20, 10th 4:12 (taken: 04:07, 3 under), shift +8: 04:15,
        // 5 over, 1.25.
        {"Ignored group at the first tee time",
         {{"1st Tee", "07:00", "11:00"}, {"1st Tee", "07:08", "11:28"},
          {"10th Tee", "07:00", "11:20", true}, {"10th Tee", "07:08", "11:20"}},
         "04:15 04:07 -3 -0.75",
         "03:55 04:15 5 1.25"},
        // Nobody of the last tee time finished: no expansion, and the first
        // tee time (04:02 taken, the 1st tee's 04:12 larger) stays too.
        {"No round at the last tee time",
         {{"1st Tee", "07:00", "11:17"}, {"1st Tee", "07:08", ""},
          {"10th Tee", "07:00", "11:07"}, {"10th Tee", "07:08", ""}},
         "04:02 - - -",
         "04:02 - - -"},
        // One tee: nothing to move, not even a rate looked at since (0.33).
        {"One tee", {{"1st Tee", "07:00", "11:20"}}, "04:15 04:15 5 0.33", "04:15 04:15 5 0.33"},
    };
    return competitions;
}

// Processed as "Second tee larger", then a player of the 10th tee's 07:00
// group (finish 11:07) was moved to 07:08: the 07:00 group's round is 4:20
// now, the 07:08 group's 3:59. 4:20 less the stored 04:02 is no gap adjust
// that 3:59 less 04:23 is: the rounds no longer tell what was stored, so the
// rates stay, with a note for the log.
const char *const movedEvent = "Players moved";
const char *const movedRates = "04:02 04:23 13 3.25";

class RateReworkTest : public ::testing::Test
{
protected:
    // The season imported and processed on the level 2 program, with the
    // club's settings of the day, then the club's settings changed. Made once:
    // each test starts from a copy of the file.
    static void SetUpTestSuite()
    {
        if (made)
            return;
        made = new TestDatabase(QStringLiteral("made.fdb"));
        makeSeason(*made);
        made->connection().disconnect();
    }
    static void TearDownTestSuite()
    {
        delete made;
        made = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(made, nullptr);
        db.connection().disconnect();
        ASSERT_TRUE(QFile::remove(db.path()));
        ASSERT_TRUE(QFile::copy(made->path(), db.path()));
        db.connection().connect();
        ASSERT_EQ(figures(), asProcessed());
        memberGaps = scalar(db.connection(), "SELECT COUNT(*) FROM MEMBERGAPS").toInt();
        ASSERT_GT(memberGaps, 0);
    }

    static void makeSeason(TestDatabase &db)
    {
        buildRepairLevelTwo(db);
        auto &c = db.connection();
        for (const Competition &k : season())
            importCompetition(c, k.event, k.groups);
        importCompetition(c, movedEvent, {{"1st Tee", "07:00", "11:17"}, {"1st Tee", "07:08", "11:44"},
                                          {"10th Tee", "07:00", "11:07"}, {"10th Tee", "07:00", "11:20"},
                                          {"10th Tee", "07:08", "11:36"}});
        exec(c, "UPDATE POPPROCESSED SET GROUPGAP = 12");
        for (const auto &r : rows(c, "SELECT ID FROM POPIMPORTBATCH"))
            exec(c, "EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:B)", {{"B", r.value(0)}});
        exec(c, "UPDATE EXPANSIONRATES SET EXPRATE = 0.33 WHERE BATCHID = :B", {{"B", batch(c, "One tee")}});
        const QVariant moving = scalar(c, "SELECT I.ID FROM POPIMPORT I WHERE I.EVENT = :E AND I.TEE = '10th Tee' "
                                          "AND I.FINISHTIME = '11:07'",
                                       {{"E", QString::fromLatin1(movedEvent)}});
        exec(c, "EXECUTE PROCEDURE MOVEPLAYERTEE(:ID, 1)", {{"ID", moving}});
        clubSettings(c, "04:20", 3);
    }

    static void importCompetition(tivra::data::Connection &c, const char *event, const QList<Group> &groups)
    {
        int player = 0;
        for (const Group &g : groups)
            exec(c, "INSERT INTO POPIMPORT (EVENTDATE, EVENT, PLAYER, TEE, TEETIME, FINISHTIME) "
                    "VALUES (CURRENT_DATE, :E, :P, :T, :S, :F)",
                 {{"E", QString::fromLatin1(event)}, {"P", QStringLiteral("PLAYER, NO %1").arg(++player)},
                  {"T", QString::fromLatin1(g.tee)}, {"S", t(g.start)}, {"F", t(g.finish)}});
        exec(c, "EXECUTE PROCEDURE POPPROCESSIMPORT");
        for (const Group &g : groups)
            if (g.ignored)
                exec(c, "UPDATE POPPROCESSED SET IGNORE = 'Y' WHERE BATCHID = :B AND GROUPTEE = :T AND GROUPSTART = :S",
                     {{"B", batch(c, event)}, {"T", QString::fromLatin1(g.tee)}, {"S", t(g.start)}});
    }

    static QVariant batch(tivra::data::Connection &c, const char *event)
    {
        return scalar(c, "SELECT ID FROM POPIMPORTBATCH WHERE DESCRIPTION = :E", {{"E", QString::fromLatin1(event)}});
    }

    static void clubSettings(tivra::data::Connection &c, const char *parLimit, int gapAdjust)
    {
        if (!c.isConnected())
            c.connect();
        exec(c, "UPDATE CUSTID SET PARLIMIT = :L, STROKELIMIT = :L, GAPADJUST = :G",
             {{"L", t(parLimit)}, {"G", gapAdjust}});
    }
    void clubSettings(const char *parLimit, int gapAdjust) { clubSettings(db.connection(), parLimit, gapAdjust); }

    // Every competition's stored rates, block by block: a line each.
    std::string figures()
    {
        auto &c = db.connection();
        if (!c.isConnected())
            c.connect();
        const auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("-") : v.toString(); };
        QMap<QString, QString> out;
        for (const auto &r : rows(c, "SELECT B.DESCRIPTION, E.ADJUSTEDROUND1, E.ADJUSTEDROUND2, E.EXPANSION, "
                                     "E.EXPRATE, E.EXP FROM EXPANSIONRATES E JOIN POPIMPORTBATCH B ON B.ID = E.BATCHID "
                                     "ORDER BY B.DESCRIPTION, E.TEEBLOCK")) {
            QString &blocks = out[r.value(0).toString()];
            if (!blocks.isEmpty())
                blocks += QStringLiteral("; ");
            const QVariant rate = r.value(4);
            blocks += QStringLiteral("%1 %2 %3 %4")
                          .arg(r.value(1).isNull() ? QStringLiteral("-") : hhmm(r.value(1)),
                               r.value(2).isNull() ? QStringLiteral("-") : hhmm(r.value(2)), text(r.value(3)),
                               rate.isNull() ? QStringLiteral("-") : QString::number(rate.toDouble(), 'f', 2));
            // The sign is stored twice: EXP must agree with the expansion.
            if (!r.value(3).isNull())
                EXPECT_EQ(r.value(5).toInt(), r.value(3).toInt() < 0 ? -1 : 1) << blocks.toStdString();
        }
        return lines(out);
    }
    static std::string lines(const QMap<QString, QString> &rates)
    {
        QStringList out;
        for (auto it = rates.cbegin(); it != rates.cend(); ++it)
            out << it.key() + QStringLiteral(": ") + it.value();
        return out.join(QLatin1Char('\n')).toStdString();
    }
    static std::string expected(bool reworked)
    {
        QMap<QString, QString> out;
        for (const Competition &k : season())
            out[QString::fromLatin1(k.event)] = QString::fromLatin1(reworked ? k.reworked : k.asProcessed);
        out[QString::fromLatin1(movedEvent)] = QString::fromLatin1(movedRates);
        return lines(out);
    }
    static std::string asProcessed() { return expected(false); }
    static std::string reworked() { return expected(true); }

    struct Start
    {
        VersionCheck::Outcome outcome;
        bool repaired;
        QStringList notes;
        QStringList errors;
    };
    Start start()
    {
        SilentPrompter prompter;
        VersionCheck check(prompter, QStringLiteral("SYSDBA"), QString());
        const VersionCheck::Outcome outcome = check.run(db.connection());
        EXPECT_TRUE(check.stepsRun().isEmpty());
        return {outcome, check.repaired(), check.repairNotes(), prompter.errors};
    }

    int repairLevel()
    {
        if (!db.connection().isConnected())
            db.connection().connect();
        return scalar(db.connection(), "SELECT GEN_ID(SCHEMAREPAIR, 0) FROM RDB$DATABASE").toInt();
    }

    // The repair in a process of its own, killed where `where` says.
    void repairKilled(const char *where)
    {
        db.connection().disconnect();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TIVRA_REPAIR_DATABASE"), db.path());
        env.insert(QStringLiteral("TIVRA_REPAIR_KILL"), QString::fromLatin1(where));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RepairProcess.RunsUntilKilled")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    static TestDatabase *made;
    TestDatabase db{QStringLiteral("season.fdb")};
    int memberGaps = 0;
};
TestDatabase *RateReworkTest::made = nullptr;

const QString movedNote =
    QStringLiteral("): stored expansion rates left as they were. Its tee blocks do not agree on one limit and one gap "
                   "adjust, as when players are moved after processing; Reprocess Member Gaps works its rates out "
                   "with today's settings.");

void expectNotes(const QStringList &notes, int moved, int left)
{
    ASSERT_EQ(notes.size(), 1 + left) << notes.join('\n').toStdString();
    EXPECT_EQ(notes[0], QStringLiteral("Stored expansion rates of two-tee starts moved to the largest round of the "
                                       "groups not ignored: %1 tee blocks; %2 competitions left as they were.")
                            .arg(moved)
                            .arg(left));
    if (left > 0) {
        EXPECT_TRUE(notes[1].startsWith(QStringLiteral("Competition "))) << notes[1].toStdString();
        EXPECT_TRUE(notes[1].contains(QStringLiteral(" (Players moved, %1")
                                          .arg(QDate::currentDate().toString(Qt::ISODate))))
            << notes[1].toStdString();
        EXPECT_TRUE(notes[1].endsWith(movedNote)) << notes[1].toStdString();
    }
}

TEST_F(RateReworkTest, RatesMoveByTheRoundsNotByTodaysSettings)
{
    const Start s = start();
    EXPECT_EQ(s.outcome, VersionCheck::Outcome::Done);
    EXPECT_TRUE(s.repaired);
    EXPECT_TRUE(s.errors.isEmpty()) << s.errors.join('|').toStdString();
    EXPECT_EQ(repairLevel(), tivra::data::SchemaRepairLevel);
    EXPECT_EQ(figures(), reworked());
    // Five blocks moved (the other block of "Under the limit" and the
    // competitions without a shift stay); one competition left.
    expectNotes(s.notes, 5, 1);
    EXPECT_EQ(scalar(db.connection(), "SELECT COUNT(*) FROM MEMBERGAPS").toInt(), memberGaps);
}

TEST_F(RateReworkTest, StartingAgainMovesNothingWhateverTheSettingsSay)
{
    ASSERT_TRUE(start().repaired);
    ASSERT_EQ(figures(), reworked());

    clubSettings("04:00", 7);
    Start again = start();
    EXPECT_EQ(again.outcome, VersionCheck::Outcome::Done);
    EXPECT_FALSE(again.repaired);
    EXPECT_TRUE(again.notes.isEmpty()) << "each line once";
    EXPECT_EQ(figures(), reworked());

    // The script runs again (as a later repair level runs it): the record of
    // the rework keeps the rates where they are.
    clubSettings("04:15", 2);
    db.exec(QStringLiteral("SET GENERATOR SCHEMAREPAIR TO 2"));
    again = start();
    EXPECT_EQ(again.outcome, VersionCheck::Outcome::Done);
    EXPECT_TRUE(again.repaired);
    EXPECT_TRUE(again.notes.isEmpty());
    EXPECT_EQ(figures(), reworked());
}

TEST_F(RateReworkTest, RatesThePreviousProgramReworkedStayAsTheyAre)
{
    // The previous program's repair (level 3) worked the first block out
    // again on the club's settings of its day, 04:20 and 3: 04:14, 04:33,
    // 13 over 04:20, 3.25.
    auto &c = db.connection();
    exec(c, "UPDATE EXPANSIONRATES SET ADJUSTEDROUND1 = '04:14', ADJUSTEDROUND2 = '04:33' WHERE BATCHID = :B",
         {{"B", batch(c, "Second tee larger")}});
    db.exec(QStringLiteral("SET GENERATOR SCHEMAREPAIR TO 3"));
    const std::string before = figures();
    ASSERT_NE(before.find("Second tee larger: 04:14 04:33 13 3.25\n"), std::string::npos) << before;
    clubSettings("04:00", 7);

    const Start s = start();
    EXPECT_EQ(s.outcome, VersionCheck::Outcome::Done);
    EXPECT_TRUE(s.repaired);
    EXPECT_EQ(repairLevel(), tivra::data::SchemaRepairLevel);
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(s.notes, QStringList({"Stored expansion rates of two-tee starts: reworked by repair level 3 before, "
                                    "left as they are."}));

    // And later starts leave them too.
    db.exec(QStringLiteral("SET GENERATOR SCHEMAREPAIR TO 2"));
    EXPECT_TRUE(start().repaired);
    EXPECT_EQ(figures(), before);
}

TEST_F(RateReworkTest, AFailureInTheReworkLeavesEveryRateAndRunsAtTheNextStart)
{
    // Something refuses the record at the very end: every rate moved by then
    // goes back with it.
    db.exec(QStringLiteral("CREATE EXCEPTION E_NO_RECORD 'no record now'"));
    db.exec(QStringLiteral("CREATE TABLE SCHEMAREWORK (REWORK VARCHAR(31) NOT NULL, BATCHID BIGINT, NOTE "
                           "VARCHAR(500), LOGGED CHAR(1), RCDCREATE TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"));
    db.exec(QStringLiteral("CREATE TRIGGER SCHEMAREWORK_REFUSED FOR SCHEMAREWORK BEFORE INSERT AS "
                           "BEGIN IF (NEW.BATCHID IS NULL) THEN EXCEPTION E_NO_RECORD; END"));
    Start s = start();
    EXPECT_EQ(s.outcome, VersionCheck::Outcome::Failed);
    EXPECT_FALSE(s.repaired);
    EXPECT_EQ(s.errors, (QStringList{"Version update Error", "The database has not been updated.",
                                     "Please contact support for assistance."}));
    EXPECT_EQ(figures(), asProcessed());
    EXPECT_EQ(repairLevel(), 2);
    EXPECT_EQ(scalar(db.connection(), "SELECT COUNT(*) FROM SCHEMAREWORK").toInt(), 0);

    db.exec(QStringLiteral("DROP TRIGGER SCHEMAREWORK_REFUSED"));
    clubSettings("04:00", 7);
    s = start();
    EXPECT_EQ(s.outcome, VersionCheck::Outcome::Done);
    EXPECT_TRUE(s.repaired);
    EXPECT_EQ(figures(), reworked());
    expectNotes(s.notes, 5, 1);
}

// Where the repair process is killed, and whether the rework stays.
struct Kill
{
    const char *where;
    bool reworkStays;
};

void PrintTo(const Kill &kill, std::ostream *os) { *os << kill.where; }

class RepairKilledHalfWay : public RateReworkTest, public ::testing::WithParamInterface<Kill>
{
};

TEST_P(RepairKilledHalfWay, MovesEachRateOnceWhenStartedAgain)
{
    repairKilled(GetParam().where);
    EXPECT_EQ(figures(), GetParam().reworkStays ? reworked() : asProcessed());
    EXPECT_EQ(repairLevel(), 2);

    clubSettings("04:00", 7);
    const Start s = start();
    EXPECT_EQ(s.outcome, VersionCheck::Outcome::Done);
    EXPECT_TRUE(s.repaired);
    EXPECT_EQ(repairLevel(), tivra::data::SchemaRepairLevel);
    EXPECT_EQ(figures(), reworked());
    // A killed run's lines reach the log at the next start.
    expectNotes(s.notes, 5, 1);
}

INSTANTIATE_TEST_SUITE_P(Where, RepairKilledHalfWay,
                         ::testing::Values(
                             // After the rework ran, before its COMMIT: nothing of it stays.
                             Kill{"before-commit", false},
                             // After its COMMIT, before the level is raised: it stays, recorded.
                             Kill{"after-commit", true}),
                         [](const auto &info) {
                             return std::string(info.param.where) == "after-commit" ? "AfterTheReworksCommit"
                                                                                    : "BeforeTheReworksCommit";
                         });

// Not a test of its own: the repair script in a process of its own, killed
// where TIVRA_REPAIR_KILL says, for the test above.
TEST(RepairProcess, RunsUntilKilled)
{
    const QString path = qEnvironmentVariable("TIVRA_REPAIR_DATABASE");
    const QByteArray where = qgetenv("TIVRA_REPAIR_KILL");
    if (path.isEmpty())
        GTEST_SKIP() << "run by RepairKilledHalfWay";
    tivra::data::Connection c;
    c.setProtocol(tivra::data::Connection::Protocol::Local);
    c.setDatabasePath(path);
    c.setUserName(QStringLiteral("SYSDBA"));
    c.connect();
    tivra::data::Transaction tx(c);
    tivra::data::ScriptRunner runner(tx);
    QString script = tivra::data::schemaRepairScript();
    const int rework = script.lastIndexOf(QStringLiteral("'TWO-TEE RATES'"));
    ASSERT_GT(rework, 0);
    if (where == "before-commit") {
        // The script up to the rework, run; killed before its COMMIT.
        script.truncate(script.indexOf(QStringLiteral("COMMIT;"), rework));
        runner.setCommitAtEnd(false);
        runner.run(script);
        std::raise(SIGKILL);
    }
    // Killed as the statement after the rework's COMMIT begins.
    bool reworkRun = false;
    runner.setProgress([&](int, const QString &statement) {
        if (reworkRun)
            std::raise(SIGKILL);
        reworkRun = statement.contains(QStringLiteral("'TWO-TEE RATES'"));
    });
    runner.run(script);
    FAIL() << "not killed";
}

} // namespace
