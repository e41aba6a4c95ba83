// Import Competition and Import Member Records on a real database, from
// small files of both shapes.
#include "ProcessingFixture.h"

#include "app/processing/CompetitionImportService.h"
#include "app/processing/MemberImportService.h"
#include "app/processing/WorkingCopy.h"
#include "import/ImportTypes.h"

#include <QFile>

using namespace tivra;
using namespace tivra::test;
using app::CompetitionImportService;
using app::MemberImportService;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class CompetitionImportTest : public ProcessingTest
{
protected:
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

    ASSERT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(files.asked[0].folder, settings::ImportFolder);
    EXPECT_EQ(files.asked[0].filter, QStringLiteral("Round Time Report|*.csv"));
    EXPECT_EQ(files.asked[0].ext, QStringLiteral("csv"));

    // Header lines (also inside other text) and empty lines are gone; the
    // rest is byte for byte, Latin-1 letters included.
    const QByteArray copy = readAll(QDir(dataDir.path()).filePath(QStringLiteral("ImportFieldFile.csv")));
    EXPECT_EQ(copy.count('\n'), 6);
    EXPECT_FALSE(copy.contains("Date,Event,Participant"));
    EXPECT_TRUE(copy.contains("\"M\xdcLLER, JOS\xc9\""));
    EXPECT_FALSE(copy.contains("\n\n"));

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
    EXPECT_EQ(players[2].time("TEETIME"), QTime(7, 8));
    EXPECT_EQ(players[2].time("FINISHTIME"), QTime(11, 30));
    EXPECT_EQ(players[2].text("ROUNDTIME"), QStringLiteral("4:22"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT WHERE BATCHID IS NULL")), 0);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CompetitionImportTest, AWrongFieldCountLeavesNothingAndTheCorrectedFileGoesInOnce)
{
    try {
        importFile("round-time-bad.csv");
        FAIL() << "no error";
    } catch (const import::EIB_Import &e) {
        // Line 3 of the working copy: the header and the empty line are gone.
        EXPECT_EQ(e.message(), QStringLiteral("Wrong field count in ascii file, line (3)"));
    }
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 0);

    EXPECT_EQ(importFile("round-time-corrected.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORTBATCH")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPPROCESSED")), 2);
}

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
        exec(QStringLiteral("DELETE FROM POPPROCESSED"));
        exec(QStringLiteral("DELETE FROM POPIMPORT"));
        exec(QStringLiteral("DELETE FROM POPIMPORTBATCH"));
        boxes.shown.clear();
        files.answers.clear();
        saves = 0;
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
        if (c.outcome == CompetitionImportService::Outcome::Refused)
            EXPECT_EQ(saves, 0) << "a refused import saves nothing";
    }
}

TEST_F(CompetitionImportTest, SimulatedTeeBlocksGoByCountNotByTeeTimeSteps)
{
    // A step of 70 minutes between two groups makes a new block only
    // without simulation.
    exec(QStringLiteral("DELETE FROM POPIMPORT"));
    settings::SimulatedTeeBlocks = QStringLiteral("Y");
    EXPECT_EQ(importFile("competition-states.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(TEEBLOCK) FROM POPPROCESSED")), 1);
    exec(QStringLiteral("DELETE FROM POPPROCESSED"));
    exec(QStringLiteral("DELETE FROM POPIMPORT"));
    exec(QStringLiteral("DELETE FROM POPIMPORTBATCH"));
    settings::SimulatedTeeBlocks = QStringLiteral("N");
    EXPECT_EQ(importFile("competition-states.csv"), CompetitionImportService::Outcome::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(TEEBLOCK) FROM POPPROCESSED")), 2);
}

TEST_F(CompetitionImportTest, ACancelledFileDialogOnlySaves)
{
    CompetitionImportService service(*ws, files);
    EXPECT_EQ(service.run(), CompetitionImportService::Outcome::Cancelled);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POPIMPORT")), 0);
}

TEST_F(CompetitionImportTest, TheWorkingCopyItselfIsRefusedAndKept)
{
    EXPECT_EQ(importFile("round-time-report.csv"), CompetitionImportService::Outcome::Imported);
    const QString copy = CompetitionImportService::workingCopyPath();
    const QByteArray before = readAll(copy);
    ASSERT_FALSE(before.isEmpty());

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
    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    EXPECT_EQ(files.asked.at(0).filter, QStringLiteral("Member Records|*.csv"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Import Complete"));
    EXPECT_EQ(boxes.shown[0].type, ui::mtConfirmation);
    EXPECT_EQ(boxes.shown[0].lines, QStringList({QStringLiteral("The import of new member records is now complete"),
                                                 QStringLiteral("or operation cancelled.")}));
    EXPECT_EQ(saves, 1);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSTAGING")), 5);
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
    EXPECT_EQ(importFile("members.csv"), MemberImportService::Outcome::Merged);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM MEMBERSIMPORT"));
    boxes.shown.clear();
    saves = 0;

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

TEST_F(MemberImportTest, ACancelledFileDialogStillReportsCompleteAndSaves)
{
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
    f.write("H,Date,Event,Participant\r\n\r\n a\xe9 \r\n\nx;Date,Event,Participant\nb,\"c\"\n date,event,participant");
    f.close();
    EXPECT_EQ(app::writeWorkingCopy(src, dst, "Date,Event,Participant"), 3);
    EXPECT_EQ(readAll(dst), QByteArray(" a\xe9 \nb,\"c\"\n date,event,participant\n"));
    EXPECT_THROW(app::writeWorkingCopy(dir.filePath(QStringLiteral("missing.csv")), dst, "x"), app::ImportFileError);
}

} // namespace
