// Import Competition and Import Member Records on a real database, from
// small files of both shapes.
#include "ProcessingFixture.h"

#include "app/processing/CompetitionImportService.h"
#include "app/processing/MemberImportService.h"
#include "app/processing/WorkingCopy.h"
#include "data/fb/WindowsText.h"
#include "import/ImportTypes.h"
#include "import/MemoryCap.h"
#include "ui/QtMessagePresenter.h"

#include <QFile>

using namespace tivra;
using namespace tivra::test;
using app::CompetitionImportService;
using app::MemberImportService;

namespace {

// Uses EXPECT rather than ASSERT, so an unreadable file yields an empty array and the test carries
// on to report the comparison that follows.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class CompetitionImportTest : public ProcessingTest
{
protected:
    // Queues the fixture's path as the answer to the next file question. It then runs a new
    // service, so each call uses up exactly one queued answer.
    CompetitionImportService::Outcome importFile(const char *fixture)
    {
        files.answers.push_back(fixturePath(fixture));
        CompetitionImportService service(*ws, files);
        return service.run();
    }
};

TEST_F(CompetitionImportTest, BothShapesMakeTheirCompetitionsFromTheCleanedCopy)
{
    EXPECT_EQ(importFile("round-time-report.csv"), CompetitionImportService::Outcome::Imported);

    // Exactly one file question was asked, and the filter is written as "caption|pattern".
    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].folder, settings::ImportFolder);
    EXPECT_EQ(files.asked[0].filter, QStringLiteral("Round Time Report|*.csv"));
    EXPECT_EQ(files.asked[0].ext, QStringLiteral("csv"));

    // Header lines (also inside other text) and empty lines are gone; the
    // rest is byte for byte, Windows letters included.
    const QByteArray copy = readAll(QDir(dataDir.path()).filePath(QStringLiteral("ImportFieldFile.csv")));
    // Six data lines remain in the working copy, matching the 4 + 2 rows the two competitions hold
    // below.
    EXPECT_EQ(copy.count('\n'), 6);
    EXPECT_FALSE(copy.contains("Date,Event,Participant"));
    // The name is still in the source's Windows bytes; the copy does not re-encode text that is
    // already Windows.
    EXPECT_TRUE(copy.contains("\"M\xdcLLER, JOS\xc9\""));
    EXPECT_FALSE(copy.contains("\n\n"));

    // N counts the imported rows per competition and G counts the processed rows per competition.
    // Ordering by date puts Saturday first.
    const auto batches = rows(QStringLiteral("SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, GAPPROCESSED, "
                                             "(SELECT COUNT(*) FROM POPIMPORT I WHERE I.BATCHID=B.ID) N, "
                                             "(SELECT COUNT(*) FROM POPPROCESSED P WHERE P.BATCHID=B.ID) G "
                                             "FROM POPIMPORTBATCH B ORDER BY FIELDDATE"));
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].text("DESCRIPTION"), QStringLiteral("Saturday Stableford"));
    EXPECT_EQ(batches[0].timestamp("FIELDDATE").date(), QDate(2018, 2, 24));
    EXPECT_EQ(batches[0].text("FIELDDAY"), QStringLiteral("Sat"));
    EXPECT_EQ(batches[0].integer("N"), 4);
    EXPECT_EQ(batches[0].integer("G"), 2);
    EXPECT_EQ(batches[1].text("DESCRIPTION"), QStringLiteral("Sunday Fourball"));
    EXPECT_EQ(batches[1].integer("N"), 2);
    EXPECT_EQ(batches[1].integer("G"), 1);

    const auto players = rows(QStringLiteral("SELECT PLAYER, TEE, TEETIME, FINISHTIME, ROUNDTIME FROM POPIMPORT "
                                             "WHERE EVENT='Saturday Stableford' ORDER BY ID"));
    ASSERT_EQ(players.size(), 4);
    EXPECT_EQ(players[0].text("PLAYER"), QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(players[1].text("PLAYER"), QStringLiteral("O'BRIEN, PAT"));
    EXPECT_EQ(players[2].text("PLAYER"), QString::fromUtf8("MÜLLER, JOSÉ"));
    EXPECT_EQ(players[2].text("TEE"), QStringLiteral("1st Tee"));
    // The times arrive parsed into TIME values. ROUNDTIME stays text: 11:30 − 7:08 = 4:22, just as
    // in the file.
    EXPECT_EQ(players[2].time("TEETIME"), QTime(7, 8));
    EXPECT_EQ(players[2].time("FINISHTIME"), QTime(11, 30));
    EXPECT_EQ(players[2].text("ROUNDTIME"), QStringLiteral("4:22"));

    // Every imported row is linked to a competition. One save is made and no box is shown on
    // success.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID IS NULL")), 0);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CompetitionImportTest, AWrongFieldCountLeavesNothingAndTheCorrectedFileGoesInOnce)
{
    EXPECT_EQ(importFile("round-time-bad.csv"), CompetitionImportService::Outcome::FileMistake);
    // The line of the user's file, its header and empty line counted.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].lines.contains(QStringLiteral("Wrong field count in ascii file, line (5)")));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 0);

    // The corrected file then goes in once: 4 rows, 1 competition and 2 processed rows. The
    // refused attempt left nothing behind that would double these counts.
    EXPECT_EQ(importFile("round-time-corrected.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPPROCESSED")), 2);
}

TEST_F(CompetitionImportTest, AUtf8FileWithoutByteOrderMarkKeepsItsLetters)
{
    EXPECT_EQ(importFile("round-time-utf8.csv"), CompetitionImportService::Outcome::Imported);
    // Row 1 in ID order is the accented player, whose letters arrive intact with no byte-order
    // mark to announce UTF-8.
    EXPECT_EQ(rows(QStringLiteral("SELECT PLAYER FROM POPIMPORT ORDER BY ID")).value(1).text("PLAYER"),
              QString::fromUtf8("MÜLLER, JOSÉ"));
}

TEST_F(CompetitionImportTest, AFileWithoutRowsSaysSoAndChangesNothing)
{
    // A first good import leaves 2 competitions and 6 rows, so the counts in the loop show that an
    // empty file removes or adds nothing. Resetting saves first means only the empty runs are
    // counted.
    EXPECT_EQ(importFile("round-time-report.csv"), CompetitionImportService::Outcome::Imported);
    saves = 0;
    for (const char *fixture : {"empty.csv", "round-time-header-only.csv"}) {
        SCOPED_TRACE(fixture);
        boxes.shown.clear();
        EXPECT_EQ(importFile(fixture), CompetitionImportService::Outcome::NoRows);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const ui::MessageRequest &box = boxes.shown[0];
        EXPECT_EQ(box.caption, QStringLiteral("Import File"));
        // The box names the file in the system's native separators, between a heading and a
        // closing line.
        EXPECT_EQ(box.lines, QStringList({QStringLiteral("The file chosen holds no rows to import:"),
                                          QDir::toNativeSeparators(fixturePath(fixture)),
                                          QStringLiteral("Nothing was imported and nothing was changed.")}));
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 6);
    }
}

TEST_F(CompetitionImportTest, ACompetitionAlreadyInTheRegisterIsImportedAgainOnlyOnYes)
{
    EXPECT_EQ(importFile("round-time-report.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_TRUE(boxes.shown.empty()) << "a new competition asks nothing";
    saves = 0;

    // Labels in the box follow the form "day, dd.mm.yyyy - description".
    const QString saturday = QStringLiteral("Sat, 24.02.2018 - Saturday Stableford");
    const QString sunday = QStringLiteral("Sun, 25.02.2018 - Sunday Fourball");
    // An answer of -1 queues nothing, which stands for the box being closed. The box's escape
    // result is No, so this ends like No. With "round-time-again.csv", Yes imports both of its
    // competitions, the present one again, taking the count from 2 to 4.
    const struct
    {
        const char *name;
        const char *fixture;
        int answer; // -1: the box is closed
        CompetitionImportService::Outcome outcome;
        QStringList named;
        int competitions;
    } cases[] = {
        {"the same report, No", "round-time-report.csv", ui::mrNo, CompetitionImportService::Outcome::AlreadyImported,
         {saturday, sunday}, 2},
        {"the same report, box closed", "round-time-report.csv", -1,
         CompetitionImportService::Outcome::AlreadyImported, {saturday, sunday}, 2},
        {"one of two competitions present, Yes", "round-time-again.csv", ui::mrYes,
         CompetitionImportService::Outcome::Imported, {sunday}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // A queued answer is consumed by the next box. Without one, the box falls back to its
        // escape result.
        if (c.answer >= 0)
            boxes.answer(c.answer);
        EXPECT_EQ(importFile(c.fixture), c.outcome);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const ui::MessageRequest &box = boxes.shown[0];
        EXPECT_EQ(box.caption, QStringLiteral("Competition Already Imported"));
        EXPECT_EQ(box.type, ui::mtConfirmation);
        EXPECT_EQ(box.lines.mid(1, c.named.size()), c.named);
        EXPECT_EQ(box.lines.value(1 + c.named.size()), QString()) << "only those already present are named";
        EXPECT_EQ(box.buttons, (QVector<ui::DialogButton>{{QStringLiteral("Yes"), ui::mrYes},
                                                          {QStringLiteral("No"), ui::mrNo}}));
        EXPECT_EQ(box.defaultResult, ui::mrNo);
        EXPECT_EQ(box.escapeResult, ui::mrNo);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), c.competitions);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID IS NULL")), 0);
        EXPECT_EQ(saves, c.outcome == CompetitionImportService::Outcome::Imported ? 1 : 0);
    }
    // 6 rows from the first import plus the 2 added by the Yes case. The No and closed cases added
    // none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 8);
}

// The question appears only when simulation is "N" and the prompt is on. OK goes ahead and Cancel
// refuses with nothing imported. "Y" and an empty setting import without asking.
TEST_F(CompetitionImportTest, SimulationQuestionAndProcedureFollowTheClubSetting)
{
    struct Case
    {
        const char *simulated;
        bool prompt;
        int answer; // -1: no question expected
        CompetitionImportService::Outcome outcome;
        int competitions;
    };
    const Case cases[] = {
        {"N", true, ui::mrCancel, CompetitionImportService::Outcome::Refused, 0},
        {"N", true, ui::mrOk, CompetitionImportService::Outcome::Imported, 2},
        {"N", false, -1, CompetitionImportService::Outcome::Imported, 2},
        {"Y", true, -1, CompetitionImportService::Outcome::Imported, 2},
        {"", true, -1, CompetitionImportService::Outcome::Imported, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("simulated '") + c.simulated + "' prompt " + (c.prompt ? "on" : "off"));
        // The two tables that carry a BATCHID are emptied before the competitions, so each case
        // counts only its own import.
        exec(QStringLiteral("DELETE FROM POPPROCESSED"));
        exec(QStringLiteral("DELETE FROM POPIMPORT"));
        exec(QStringLiteral("DELETE FROM POPIMPORTBATCH"));
        boxes.shown.clear();
        files.answers.clear();
        saves = 0;
        // These settings are globals that the service reads during run().
        settings::SimulatedTeeBlocks = QString::fromLatin1(c.simulated);
        settings::PromptForTBSimulation = c.prompt;
        if (c.answer >= 0)
            boxes.answer(c.answer);

        EXPECT_EQ(importFile("round-time-report.csv"), c.outcome);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), c.competitions);
        if (c.answer >= 0) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            const ui::MessageRequest &box = boxes.shown[0];
            EXPECT_EQ(box.caption, QStringLiteral("Tee Block Simulation"));
            EXPECT_EQ(box.type, ui::mtConfirmation);
            EXPECT_EQ(box.lines, QStringList({QStringLiteral("Tee Block Simulation is not set. Turn on simulation "),
                                              QStringLiteral("in the Preferences for this import if required.")}));
            ASSERT_EQ(box.buttons.size(), 2);
            EXPECT_EQ(box.buttons[0].caption, QStringLiteral("OK"));
            EXPECT_EQ(box.buttons[1].caption, QStringLiteral("Cancel"));
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
        // Only a refused import is held to zero saves, since the other outcomes here save once.
        if (c.outcome == CompetitionImportService::Outcome::Refused)
            EXPECT_EQ(saves, 0) << "a refused import saves nothing";
    }
}

// The same file is imported with simulation on and then off. The maximum block number shows
// whether the 70-minute gap split the groups: 1 with simulation, 2 without.
TEST_F(CompetitionImportTest, SimulatedTeeBlocksGoByCountNotByTeeTimeSteps)
{
    // A step of 70 minutes between two groups makes a new block only
    // without simulation.
    exec(QStringLiteral("DELETE FROM POPIMPORT"));
    settings::SimulatedTeeBlocks = QStringLiteral("Y");
    EXPECT_EQ(importFile("competition-states.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(TEEBLOCK) FROM POPPROCESSED")), 1);
    // The tables are cleared between the two runs, so the second MAX comes only from the run
    // without simulation.
    exec(QStringLiteral("DELETE FROM POPPROCESSED"));
    exec(QStringLiteral("DELETE FROM POPIMPORT"));
    exec(QStringLiteral("DELETE FROM POPIMPORTBATCH"));
    settings::SimulatedTeeBlocks = QStringLiteral("N");
    EXPECT_EQ(importFile("competition-states.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(TEEBLOCK) FROM POPPROCESSED")), 2);
}

TEST_F(CompetitionImportTest, ACancelledFileDialogOnlySaves)
{
    // No answer is queued, so the file question counts as cancelled. The service still saves once
    // and imports nothing.
    CompetitionImportService service(*ws, files);
    EXPECT_EQ(service.run(), CompetitionImportService::Outcome::Cancelled);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 0);
}

TEST_F(CompetitionImportTest, TheWorkingCopyItselfIsRefusedAndKept)
{
    EXPECT_EQ(importFile("round-time-report.csv"), CompetitionImportService::Outcome::Imported);
    // The path the service writes its cleaned copy to, which already exists after the first
    // import.
    const QString copy = CompetitionImportService::workingCopyPath();
    const QByteArray before = readAll(copy);
    ASSERT_FALSE(before.isEmpty());

    // Choosing the working copy as the source is refused with an error box. The copy's bytes and
    // the 2 competitions stay as they were.
    files.answers.push_back(copy);
    CompetitionImportService service(*ws, files);
    EXPECT_EQ(service.run(), CompetitionImportService::Outcome::WorkingCopy);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import File"));
    EXPECT_EQ(boxes.shown[0].type, ui::mtError);
    EXPECT_EQ(readAll(copy), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 2);
}

class MemberImportTest : public ProcessingTest
{
protected:
    MemberImportService::Outcome importFile(const char *fixture)
    {
        files.answers.push_back(fixturePath(fixture));
        MemberImportService service(*ws, files);
        return service.run();
    }
};

// Member 90 is put in beforehand and is absent from the file, so the merge has to mark it deleted
// rather than drop it.
TEST_F(MemberImportTest, MergeDropsVisitorsStoresNoDobAsNullAndLowersEmail)
{
    // A member no longer in the list is marked deleted.
    exec(QStringLiteral("INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, MEMBERNO, GOLFLINK) "
                        "VALUES ('OLD', 'TIMER', 'TIMER, OLD', '90', '0900')"));

    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    // New members come with their LINKNAME: their rounds find them at once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE LINKNAME IS NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE LINKNAME = 'SMITH, JOHN'")), 1);
    boxes.shown.clear();
    saves = 0;
    // A second run of the same file still merges and ends with the "Import Complete" confirmation
    // and one save.
    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    EXPECT_EQ(files.asked.at(0).filter, QStringLiteral("Member Records|*.csv"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import Complete"));
    EXPECT_EQ(boxes.shown[0].type, ui::mtConfirmation);
    EXPECT_EQ(boxes.shown[0].lines, QStringList({QStringLiteral("The import of new member records is now complete"),
                                                 QStringLiteral("or operation cancelled.")}));
    EXPECT_EQ(saves, 1);

    // All 5 lines of the file are staged, visitor 103 included. The merge keeps 4 of them plus
    // member 90.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSTAGING")), 5);
    // MEMBERNO sorts as text, so "90" comes after "104" and lands at index 4.
    const auto members = rows(QStringLiteral("SELECT MEMBERNO, LINKNAME, FIRSTNAME, LASTNAME, AGE, EMAIL, GOLFLINK, "
                                             "STREET1, COUNTRY, DELETED FROM MEMBERSIMPORT ORDER BY MEMBERNO"));
    ASSERT_EQ(members.size(), 5);
    EXPECT_EQ(members[0].text("MEMBERNO"), QStringLiteral("100"));
    EXPECT_EQ(members[0].text("LINKNAME"), QStringLiteral("SMITH, JOHN"));
    EXPECT_EQ(members[0].text("EMAIL"), QStringLiteral("john.smith@example.com"));
    EXPECT_EQ(members[0].text("AGE"), QStringLiteral("54"));
    EXPECT_EQ(members[0].text("GOLFLINK"), QStringLiteral("1001"));
    EXPECT_EQ(members[0].text("STREET1"), QStringLiteral("1 Main St"));
    EXPECT_EQ(members[0].text("COUNTRY"), QStringLiteral("AUSTRALIA"));
    EXPECT_EQ(members[1].text("LINKNAME"), QStringLiteral("O'BRIEN, PAT"));
    // The placeholder "No DOB" in the file becomes a NULL AGE, not the text itself.
    EXPECT_TRUE(members[1].isNull("AGE")) << "\"No DOB\" is stored as empty";
    EXPECT_EQ(members[1].text("EMAIL"), QStringLiteral("pat@example.com"));
    EXPECT_EQ(members[2].text("FIRSTNAME"), QString::fromUtf8("JOSÉ"));
    EXPECT_EQ(members[3].text("MEMBERNO"), QStringLiteral("104"));
    EXPECT_EQ(members[3].text("LASTNAME"), QStringLiteral("GREEN, JR"));
    EXPECT_EQ(members[4].text("MEMBERNO"), QStringLiteral("90"));
    EXPECT_EQ(members[4].text("DELETED"), QStringLiteral("Y"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE MEMBERNO='103'")), 0)
        << "the visitor is not kept";
}

TEST_F(MemberImportTest, ADuplicateMemberNumberRefusesTheMergeWithItsBox)
{
    // A good list is merged first, so the refusal can be shown to leave the previous members
    // untouched.
    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT"));
    boxes.shown.clear();
    saves = 0;

    // The box names the first duplicated number. A save still happens, nobody is marked deleted,
    // and the refused list's 3 rows stay staged.
    EXPECT_EQ(importFile("members-duplicate.csv"), MemberImportService::Outcome::Duplicates);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const ui::MessageRequest &box = boxes.shown[0];
    EXPECT_EQ(box.caption, QStringLiteral("Duplicate Members"));
    EXPECT_EQ(box.type, ui::mtError);
    EXPECT_EQ(box.lines, QStringList({QStringLiteral("There is at least one duplicate record in this import."),
                                      QStringLiteral("First Duplicate Member No: 200"),
                                      QStringLiteral("Correct this error before trying again.")}));
    ASSERT_EQ(box.buttons.size(), 1);
    EXPECT_EQ(box.buttons[0].caption, QStringLiteral("OK"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE DELETED='Y'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSTAGING")), 3) << "the refused list stays staged";
}

TEST_F(MemberImportTest, MembersWithoutANumberAreDuplicatesToo)
{
    // The members without a number form the first group: the box names an
    // empty number.
    EXPECT_EQ(importFile("members-no-number.csv"), MemberImportService::Outcome::Duplicates);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines.value(1), QStringLiteral("First Duplicate Member No: "));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT")), 0);
}

TEST_F(MemberImportTest, AListWithoutMembersSaysSoAndMarksNobodyDeleted)
{
    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    const auto before = rows(QStringLiteral("SELECT MEMBERNO, DELETED FROM MEMBERSIMPORT ORDER BY MEMBERNO"));
    saves = 0;
    // An empty file and a header-only file both give NoRows with one box and no "Import Complete".
    // Nobody is marked deleted and the 5 staged rows of the last good list remain.
    for (const char *fixture : {"empty.csv", "members-header-only.csv"}) {
        SCOPED_TRACE(fixture);
        boxes.shown.clear();
        EXPECT_EQ(importFile(fixture), MemberImportService::Outcome::NoRows);
        ASSERT_EQ(boxes.shown.size(), 1u) << "no \"Import Complete\"";
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import File"));
        EXPECT_EQ(boxes.shown[0].lines.value(0), QStringLiteral("The file chosen holds no rows to import:"));
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE DELETED='Y'")), 0);
        const auto after = rows(QStringLiteral("SELECT MEMBERNO, DELETED FROM MEMBERSIMPORT ORDER BY MEMBERNO"));
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSTAGING")), 5) << "the last list stays staged";
    }
}

// A mistake in the file (a value too long for its column or that does not
// convert, a character the database cannot store, a line with the wrong
// number of fields, a quote left open) is the user's file to mend, not an
// error of the program: one box, captioned after the import, names it; the
// program goes on and nothing of the file is kept.
class ImportFileMistakeTest : public ProcessingTest
{
protected:
    // Picks which service importRefused runs.
    enum class Import { Members, Rounds };
    // Whether the import ended as refused for a mistake in the file.
    bool importRefused(Import kind, const char *fixture)
    {
        files.answers.push_back(fixturePath(fixture));
        if (kind == Import::Members)
            return MemberImportService(*ws, files).run() == MemberImportService::Outcome::FileMistake;
        return CompetitionImportService(*ws, files).run() == CompetitionImportService::Outcome::FileMistake;
    }
};

// A file the system will not read, or a working copy it cannot write (the
// data folder gone or not a folder), is a plain box naming the file and the
// system's words; nothing is imported and the program goes on.
TEST_F(ImportFileMistakeTest, AFileOrACopyTheSystemCannotHandleIsNamedInABox)
{
    // Kept so the loop can put the data folder back after a case that points it at a plain file.
    const QString dataFolder = settings::DataFolder;
    const struct
    {
        const char *what;
        Import kind;
        QString chosen;  // the file chosen
        bool copyFails;  // the data folder is a file
        const char *caption;
        const char *named; // in the box's second line
    } cases[] = {
        {"a folder chosen as the member list", Import::Members, dataDir.path(), false, "Import Member Records",
         "Cannot open file"},
        {"a round-time file whose copy cannot be made", Import::Rounds, fixturePath("round-time-report.csv"), true,
         "Import Competition", "Cannot create file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.copyFails) {
            // Creates an ordinary file and makes it the data folder, so writing the working copy
            // beneath it fails.
            QFile blocker(dataDir.filePath(QStringLiteral("not-a-folder")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            settings::DataFolder = blocker.fileName();
        }
        boxes.shown.clear();
        files.answers.push_back(c.chosen);
        const bool refused = c.kind == Import::Members
                                 ? MemberImportService(*ws, files).run() == MemberImportService::Outcome::FileMistake
                                 : CompetitionImportService(*ws, files).run()
                                       == CompetitionImportService::Outcome::FileMistake;
        // Restored before the ASSERT below, so an early return cannot leave later cases with the
        // broken folder.
        settings::DataFolder = dataFolder;
        EXPECT_TRUE(refused);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        EXPECT_EQ(boxes.shown[0].lines.value(0), "The file could not be imported:");
        EXPECT_TRUE(boxes.shown[0].lines.value(1).contains(QLatin1String(c.named)))
            << boxes.shown[0].text().toStdString();
        // Nothing reached the import or staging tables of this fresh fixture.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM POPIMPORT").toInt(), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MEMBERSTAGING").toInt(), 0);
    }
}

TEST_F(ImportFileMistakeTest, AMistakeInTheFileIsNamedInOneBoxAndNothingIsImported)
{
    using Import = ImportFileMistakeTest::Import;
    // An unmatched quote would otherwise read the rest of the file as one
    // value without end; the cap makes that a failure here.
    test::MemoryCap cap(std::size_t(512) << 20);
    // Good data is imported first, so the unchanged-state check below has members, a staged list
    // and competitions to protect.
    files.answers.push_back(fixturePath("members.csv"));
    ASSERT_EQ(MemberImportService(*ws, files).run(), MemberImportService::Outcome::Merged);
    files.answers.push_back(fixturePath("round-time-report.csv"));
    ASSERT_EQ(CompetitionImportService(*ws, files).run(), CompetitionImportService::Outcome::Imported);
    // Joins the six counts with '/' into one string from Firebird's one-row RDB$DATABASE, so a
    // single comparison catches a change in any table.
    const QString state = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM MEMBERSTAGING) || '/' || (SELECT COUNT(*) FROM MEMBERSIMPORT) || '/' || "
        "(SELECT COUNT(*) FROM MEMBERSIMPORT WHERE DELETED='Y') || '/' || (SELECT COUNT(*) FROM POPIMPORT) || '/' || "
        "(SELECT COUNT(*) FROM POPIMPORTBATCH) || '/' || (SELECT COUNT(*) FROM POPPROCESSED) FROM RDB$DATABASE");
    const QString before = scalar(state).toString();

    const QString tooLong = QStringLiteral("A value in the file is too long for the database:");
    const QString shorten = QStringLiteral("Nothing of the file was imported. Shorten the value and import the file again.");
    const QString unreadable = QStringLiteral("A value in the file cannot be read:");
    const QString correct = QStringLiteral("Nothing of the file was imported. Correct the value and import the file again.");
    const QString notStored = QStringLiteral("A value in the file holds a character the database cannot store:");
    const QString replace =
        QStringLiteral("Nothing of the file was imported. Replace the character and import the file again.");
    const QString fieldCount = QStringLiteral("A line of the file does not hold the fields of the file's format:");
    const QString openQuote = QStringLiteral("A quote in the file is not closed:");
    const QString closeQuote = QStringLiteral("Nothing of the file was imported. Close the quote and import the file again.");
    // Each case gives the caption, the heading and the lines after the file name. Line numbers
    // count the header and empty lines of the user's file. The link name case is 55 characters of
    // surname, ", " and first name against a 50-character column. A value over 100 characters is
    // shown to 100 followed by "...". An emoji landing at the cut is kept whole, as are characters
    // beyond the first 65,536.
    const struct
    {
        const char *name;
        Import kind;
        const char *fixture;
        const char *caption;
        QString heading;
        QStringList facts; // the lines after the file's name
    } cases[] = {
        {"an e-mail of 51 characters on line 2", Import::Members, "members-long-email.csv", "Import Member Records",
         tooLong,
         {QStringLiteral("Line 2, column EMAIL: 51 characters; the column holds at most 50."),
          QStringLiteral("\"margaret.fitzwilliam-cavendish@tivragolfclub.com.au\""), shorten}},
        {"a Golflink number of 11 digits after an empty line", Import::Members, "members-too-long.csv",
         "Import Member Records", tooLong,
         {QStringLiteral("Line 4, column GOLFLINK: 11 characters; the column holds at most 10."),
          QStringLiteral("\"12345678901\""), shorten}},
        {"a surname and a first name that fit their columns but not the link name", Import::Members,
         "members-long-names.csv", "Import Member Records", tooLong,
         {QStringLiteral("Line 3, column LINKNAME (Surname, First Name): 55 characters; the column holds at most 50."),
          QStringLiteral("\"Montgomery-Fitzwilliam-Smythe, Alexandra Charlotte Jane\""), shorten}},
        {"a tee name of 51 characters", Import::Rounds, "round-time-long-tee.csv", "Import Competition", tooLong,
         {QStringLiteral("Line 3, column TEE: 51 characters; the column holds at most 50."),
          QStringLiteral("\"Championship Course 10th Tee - behind the clubhouse\""), shorten}},
        {"an event name of 101 characters, shown to its first 100", Import::Rounds, "round-time-too-long.csv",
         "Import Competition", tooLong,
         {QStringLiteral("Line 4, column EVENT: 101 characters; the column holds at most 100."),
          QStringLiteral("\"Saturday Stableford presented by the Greens Committee with thanks to the volunteers of the "
                         "Tivra GC!...\""),
          shorten}},
        {"a member line with one field too many", Import::Members, "members-field-count.csv",
         "Import Member Records", fieldCount,
         {QStringLiteral("Wrong field count in ascii file, line (3)"),
          QStringLiteral("Line 3 holds 30 fields; each line of the file holds 29."),
          QStringLiteral("Nothing of the file was imported. Give the line its 29 fields (a value holding a comma goes "
                         "in double quotes) and import the file again.")}},
        {"a player name without quotes after the header and an empty line", Import::Rounds, "round-time-bad.csv",
         "Import Competition", fieldCount,
         {QStringLiteral("Wrong field count in ascii file, line (5)"),
          QStringLiteral("Line 5 holds 9 fields; each line of the file holds 8."),
          QStringLiteral("Nothing of the file was imported. Give the line its 8 fields (a value holding a comma goes "
                         "in double quotes) and import the file again.")}},
        {"a date that is no day of the year", Import::Rounds, "round-time-bad-date.csv", "Import Competition",
         unreadable,
         {QStringLiteral("Line 3, column EVENTDATE: not a valid date (day/month/year)."),
          QStringLiteral("\"30/02/2018\""), correct}},
        {"a tee time written with a dot", Import::Rounds, "round-time-bad-time.csv", "Import Competition", unreadable,
         {QStringLiteral("Line 4, column TEETIME: not a valid time (hours:minutes)."), QStringLiteral("\"7.08\""),
          correct}},
        {"a first name with a letter no Windows byte holds", Import::Members, "members-not-latin1.csv",
         "Import Member Records", notStored,
         {QString::fromUtf8("Line 3, column FIRSTNAME: the character \"Ł\" (U+0141) is not a Western European "
                            "(Windows-1252) character."),
          QString::fromUtf8("\"Łukasz\""), replace}},
        {"a player name with a letter no Windows byte holds", Import::Rounds, "round-time-not-latin1.csv",
         "Import Competition", notStored,
         {QString::fromUtf8("Line 4, column PLAYER: the character \"Ł\" (U+0141) is not a Western European "
                            "(Windows-1252) character."),
          QString::fromUtf8("\"ŁUKASZ, PIOTR\""), replace}},
        {"an emoji beyond the first 65,536 characters in a suburb, named whole", Import::Members,
         "members-emoji.csv", "Import Member Records", notStored,
         {QString::fromUtf8("Line 3, column SUBURB: the character \"\U0001F3CC\" (U+1F3CC) is not a Western "
                            "European (Windows-1252) character."),
          QString::fromUtf8("\"Town \U0001F3CC\""), replace}},
        {"an emoji at the hundredth character of a long event name, shown whole", Import::Rounds,
         "round-time-emoji.csv", "Import Competition", notStored,
         {QString::fromUtf8("Line 3, column EVENT: the character \"\U0001F3CC\" (U+1F3CC) is not a Western "
                            "European (Windows-1252) character."),
          QString::fromUtf8("\"Saturday Stableford presented by the Greens Committee with thanks to the volunteers of "
                            "the Tivra GC\U0001F3CC...\""),
          replace}},
        {"a member's surname whose quote nothing closes", Import::Members, "members-unclosed-quote.csv",
         "Import Member Records", openQuote,
         {QStringLiteral("Line 3: a value opens a quote that nothing closes before the end of the file."),
          closeQuote}},
        {"a player name whose quote nothing closes", Import::Rounds, "round-time-unclosed-quote.csv",
         "Import Competition", openQuote,
         {QStringLiteral("Line 5: a value opens a quote that nothing closes before the end of the file."),
          closeQuote}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        saves = 0;
        bool refused = false;
        // Any exception escaping the service would reach the program's general error handling
        // instead of the single box expected here.
        EXPECT_NO_THROW(refused = importRefused(c.kind, c.fixture)) << "the error handling would offer to end";
        EXPECT_TRUE(refused);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const ui::MessageRequest &box = boxes.shown[0];
        EXPECT_EQ(box.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(box.type, ui::mtError);
        EXPECT_EQ(box.buttons, (QVector<ui::DialogButton>{{QStringLiteral("OK"), ui::mrOk}}));
        // The box holds the heading, then the native path of the file, then the case's facts, and
        // nothing more.
        EXPECT_EQ(box.lines, QStringList({c.heading, QDir::toNativeSeparators(fixturePath(c.fixture))}) + c.facts);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(scalar(state).toString(), before) << "the members, the staged list and the competitions as they were";
        // When TIVRA_SCREENSHOTS names a folder, each box is also rendered and saved as a PNG
        // numbered by its index in the table.
        if (const QString dir = qEnvironmentVariable("TIVRA_SCREENSHOTS"); !dir.isEmpty())
            ui::ConfigurableDialogForm(box).grab().save(
                QDir(dir).filePath(QStringLiteral("import-file-mistake-%1.png").arg(&c - cases)));
    }
}

TEST_F(MemberImportTest, AUtf8ListKeepsItsLetters)
{
    EXPECT_EQ(importFile("members-utf8.csv"), MemberImportService::Outcome::Merged);
    const auto members = rows(QStringLiteral("SELECT FIRSTNAME, LASTNAME FROM MEMBERSIMPORT"));
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].text("LASTNAME"), QString::fromUtf8("MÜLLER"));
    EXPECT_EQ(members[0].text("FIRSTNAME"), QString::fromUtf8("JOSÉ"));
}

// A member list as a club's system writes it on Windows and as it comes from
// the web (UTF-8, with or without a byte-order mark): the typographic
// characters of Windows text arrive as typed and are kept as the bytes a
// Windows workstation keeps; a character no Windows byte holds is no
// mistake where the import drops it; a link name of the column's full
// length is taken.
TEST_F(MemberImportTest, WindowsTextArrivesAsInTheFileWhateverItsEncoding)
{
    enum class Encoding { Utf8, Utf8WithMark, Windows };
    const QString header = QString::fromLatin1(MemberImportService::HeaderText);
    // 29 fields: Id, Surname, First Name, ..., Street 1 (15), Suburb (19), Email (25).
    const auto line = [](const QString &id, const QString &surname, const QString &first, const QString &street,
                         const QString &suburb, const QString &c10 = QStringLiteral("a")) {
        return id + QLatin1Char(',') + surname + QLatin1Char(',') + first + QStringLiteral(",M,40,") + id
               + QStringLiteral(",Full,") + id + QStringLiteral("1,Tivra GC,") + c10 + QStringLiteral(",b,c,d,e,")
               + street + QStringLiteral(",,,,") + suburb + QStringLiteral(",NSW,australia,2000,02 9999,0411,")
               + QStringLiteral("m") + id + QStringLiteral("@example.com,w,x,y,z");
    };
    // Typographic quotes and a dash, all of which Windows-1252 can encode, so the street has to
    // come back unchanged from every encoding.
    const QString pines = QStringLiteral("\u201cThe Pines\u201d \u2013 7 Ocean Pde");
    // "SURNAME, FIRST NAME" of 50 characters, 52 bytes in UTF-8.
    const QString longSurname = QStringLiteral("O\u2019Sullivan-Fitzgerald-Montmorency");
    const QString longFirst = QStringLiteral("D\u2019Arcy Rosaline");
    // Exactly 50 characters, the link name column's limit, so this member must be taken and not
    // refused as too long.
    ASSERT_EQ((longSurname + QStringLiteral(", ") + longFirst).size(), 50);
    const QStringList list = {
        header,
        line(QStringLiteral("201"), QStringLiteral("O\u2019Brien"), QStringLiteral("Pat"), pines,
             QStringLiteral("Zo\u00eb \u201cHill\u201d")),
        line(QStringLiteral("202"), QStringLiteral("D\u2019Arcy"), QStringLiteral("Kate"),
             QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d"), QStringLiteral("Town")),
        line(QStringLiteral("203"), longSurname, longFirst, QStringLiteral("1 Main St"), QStringLiteral("Town")),
    };
    // Only a file from the web can hold these; the import drops the fields
    // and lines they are in.
    const QStringList webOnly = {
        line(QStringLiteral("204"), QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("2 Main St"),
             QStringLiteral("Town"), QStringLiteral("\u0141\u00f3d\u017a \U0001F600")),
        QStringLiteral(";\u0141ukasz left the club"),
    };
    const struct
    {
        const char *name;
        Encoding encoding;
    } cases[] = {
        {"UTF-8 without a byte-order mark", Encoding::Utf8},
        {"UTF-8 with a byte-order mark", Encoding::Utf8WithMark},
        {"Windows text", Encoding::Windows},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM MEMBERSIMPORT"));
        boxes.shown.clear();
        const bool web = c.encoding != Encoding::Windows;
        // Lines are joined with CRLF and the text ends with one, as a file written on Windows
        // does.
        const QString text = (web ? list + webOnly : list).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QByteArray bytes = web ? text.toUtf8() : data::toWindows1252(text);
        if (c.encoding == Encoding::Utf8WithMark)
            bytes.prepend("\xEF\xBB\xBF");
        // A path per encoding, so each case writes its own file.
        const QString path = dir.filePath(QStringLiteral("members-%1.csv").arg(int(c.encoding)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        files.answers.push_back(path);
        EXPECT_EQ(MemberImportService(*ws, files).run(), MemberImportService::Outcome::Merged);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import Complete"));
        // Casting LASTNAME to OCTETS reads the stored bytes themselves, which shows the apostrophe
        // kept as a single Windows byte whatever the source encoding.
        const auto members =
            rows(QStringLiteral("SELECT LINKNAME, STREET1, SUBURB, CAST(LASTNAME AS VARCHAR(50) CHARACTER SET OCTETS) "
                                "RAW FROM MEMBERSIMPORT ORDER BY MEMBERNO"));
        // The web cases hold member 204 as well, giving 4 members against 3.
        ASSERT_EQ(members.size(), web ? 4 : 3);
        EXPECT_EQ(members[0].text("LINKNAME"), QStringLiteral("O\u2019BRIEN, PAT"));
        EXPECT_EQ(members[0].value("RAW").toByteArray(), QByteArray("O\x92" "BRIEN"));
        EXPECT_EQ(members[0].text("STREET1"), pines);
        EXPECT_EQ(members[0].text("SUBURB"), QStringLiteral("Zo\u00eb \u201cHill\u201d"));
        EXPECT_EQ(members[1].text("LINKNAME"), QStringLiteral("D\u2019ARCY, KATE"));
        EXPECT_EQ(members[1].text("STREET1"), QStringLiteral("It\u2019s paid \u2013 \u20ac5 \u2026 \u201cok\u201d"));
        // The expected link name is put in capitals with the same function the import uses, so it
        // matches the database's capitals for non-ASCII letters.
        EXPECT_EQ(members[2].text("LINKNAME"), data::upperLikeDatabase(longSurname + QStringLiteral(", ") + longFirst));
        if (web)
            EXPECT_EQ(members[3].text("LINKNAME"), QStringLiteral("NOWAK, ANNA"));
    }
}

TEST_F(MemberImportTest, ACancelledFileDialogStillReportsCompleteAndSaves)
{
    // With no answer queued, the cancelled member import still shows "Import Complete" and saves
    // once.
    MemberImportService service(*ws, files);
    EXPECT_EQ(service.run(), MemberImportService::Outcome::Cancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import Complete"));
    EXPECT_EQ(saves, 1);
}

TEST(WorkingCopy, DropsHeaderAndEmptyLinesOnly)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.csv"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Source lines: 1 holds the header text and 2 is empty; 3 is kept; 4 is empty; 5 holds the
    // header after other text; 6 is kept; 7 has the header in small letters and no line end. Only
    // 3, 6 and 7 survive, because the header match is case-sensitive.
    f.write("H,Date,Event,Participant\r\n\r\n a\xe9 \r\n\nx;Date,Event,Participant\nb,\"c\"\n date,event,participant");
    f.close();
    const app::WorkingCopyLines lines = app::writeWorkingCopy(src, dst, "Date,Event,Participant");
    EXPECT_EQ(lines.written(), 3);
    EXPECT_EQ(lines.sourceLines, (QList<int>{3, 6, 7}));
    EXPECT_EQ(lines.sourceLine(2), 6);
    // Line ends become LF and a last one is added. Spaces and Windows bytes are kept.
    EXPECT_EQ(readAll(dst), QByteArray(" a\xe9 \nb,\"c\"\n date,event,participant\n"));
    // A source that does not exist throws ImportFileError instead of producing an empty copy.
    EXPECT_THROW(app::writeWorkingCopy(dir.filePath(QStringLiteral("missing.csv")), dst, "x"), app::ImportFileError);
}

// The copy is Windows text whatever the source's encoding; without a field
// list a character no Windows byte holds is refused, named whole on its line.
TEST(WorkingCopy, IsWindowsTextWhateverTheSource)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.csv"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    // An empty `copy` marks a case that must be refused. `line` is 1-based, and `character` is
    // compared as a whole code point, so an emoji beyond the first 65,536 characters is one
    // character.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray copy;      // empty: refused
        int line;             // of the refused character
        QString character;
    } cases[] = {
        {"UTF-8", "O\xE2\x80\x99" "Brien,\xE2\x80\x9Cok\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC" "5\r\n",
         "O\x92" "Brien,\x93ok\x94 \x96 \x80" "5\n", 0, {}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFZo\xC3\xAB\nD\xE2\x80\x99" "Arcy\n", "Zo\xEB\nD\x92" "Arcy\n", 0, {}},
        {"Windows text", "O\x92" "Brien,\x93ok\x94\r\n", "O\x92" "Brien,\x93ok\x94\n", 0, {}},
        {"a Polish letter on the third line", "a\nb\n\xC5\x81ukasz\n", {}, 3, QStringLiteral("\u0141")},
        {"an emoji on the second line", "a\nok \xF0\x9F\x8F\x8C\n", {}, 2, QStringLiteral("\U0001F3CC")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        if (!c.copy.isEmpty()) {
            EXPECT_NO_THROW(app::writeWorkingCopy(src, dst, "Date,Event"));
            EXPECT_EQ(readAll(dst), c.copy);
            continue;
        }
        // Reaching ADD_FAILURE means writeWorkingCopy returned without throwing.
        try {
            app::writeWorkingCopy(src, dst, "Date,Event");
            ADD_FAILURE() << "not refused";
        } catch (const import::EIB_ImportContent &e) {
            EXPECT_EQ(e.rule(), import::EIB_ImportContent::Rule::NotWindows1252);
            EXPECT_EQ(e.line(), c.line);
            // Converts the refused code point to a QString so it compares with the expected one as
            // a single character.
            const char32_t named = e.character();
            EXPECT_EQ(QString::fromUcs4(&named, 1), c.character);
        }
    }
}

TEST(WorkingCopy, TellsAUtf8SourceFromAWindowsOne)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.csv"));
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Plain ASCII counts as not UTF-8. One later Windows byte, or a UTF-8 sequence cut short
        // by a line end or the file end, makes the whole source Windows. A byte-order mark alone
        // is enough for UTF-8.
        bool utf8;
    } cases[] = {
        {"plain ASCII", "a,b\r\nc,d\r\n", false},
        {"Windows letters", "M\xfcller,Jos\xe9 O\x92" "Brien\n", false},
        {"UTF-8 letters", "a\nM\xc3\xbcller,Jos\xc3\xa9\n", true},
        {"UTF-8 typographic quotes", "O\xe2\x80\x99" "Brien\n", true},
        {"byte-order mark", "\xef\xbb\xbfSurname\na,b\n", true},
        {"UTF-8 and later a Windows letter", "M\xc3\xbcller\nJos\xe9\n", false},
        {"a sequence cut by the line end", "M\xc3\nx\n", false},
        {"a sequence cut by the file end", "M\xc3", false},
    };
    for (const auto &c : cases) {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Only the returned utf8 flag is checked. The copy is rewritten for each case.
        EXPECT_EQ(app::writeWorkingCopy(src, dir.filePath(QStringLiteral("out.csv")), "Date,Event").utf8, c.utf8)
            << c.name;
    }
}

} // namespace
