// The administration window's lists and operations on a real database:
// boxes answered by a scripted presenter, results read back through a
// second connection.
#include "data/SchemaTestSupport.h"
#include "data/fb/Statement.h"
#include "followup/admin/SystemAdminService.h"
#include "settings/vexoConst.h"
#include "support/ScriptedPresenter.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QUrlQuery>
#include <functional>
#include <memory>

using namespace tivra;
using namespace tivra::test;
using namespace tivra::test::schema;
using tivra::followup::MemberFilter;
using tivra::followup::MemberSource;
using tivra::followup::SystemAdminService;

namespace {

// Returns midnight of the day the given number of days before today. Competitions and letters are
// dated relative to the run day, so ages such as 5, 30 or 400 days keep their place against the
// cycle whenever the tests run.
QDateTime daysAgo(int days)
{
    return QDateTime(QDate::currentDate().addDays(-days), QTime(0, 0));
}

// Each test gets a fresh database, a second connection (reader) for checking what reached the
// database, a scripted presenter that answers the service's boxes, and a record of the links
// opened.
class SystemAdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The filter flags are globals in settings that outlast a service, as the filter test
        // shows, so each test clears them before any list is read.
        settings::AdminFilterLetters = settings::AdminFilterDeleted = settings::AdminFilterLastImport = false;
        settings::AdminUnprocessedOnly = false;
        db = std::make_unique<TestDatabase>(QStringLiteral("admin.fdb"));
        buildSchema(*db);
        reader = db->newConnection();
        reader->connect();
    }
    // Teardown order: the service and statement go before the transaction they use, the
    // transaction is rolled back if still active, and then the reader and the database are
    // released.
    void TearDown() override
    {
        service.reset();
        cursor.reset();
        if (work && work->isActive())
            work->rollback();
        work.reset();
        reader->disconnect();
        reader.reset();
        db.reset();
    }

    data::Connection &c() { return db->connection(); }

    // readOnly goes to both the transaction and the service, so in the read-only test the refused
    // toggle comes back from the database as FbError.
    void openService(bool readOnly = false)
    {
        work = std::make_unique<data::Transaction>(c(), data::Transaction::Isolation::ReadCommitted, readOnly);
        cursor = std::make_unique<data::Statement>(*work);
        service = std::make_unique<SystemAdminService>(*work, *cursor, readOnly);
        // The save hook counts calls and then runs the service's own save. After an operation that
        // reports a change, the reader therefore sees its result and the count shows one save.
        service->setSave([this] {
            ++saves;
            service->save();
        });
        // Links are recorded in fully encoded form and reported as opened; nothing is launched.
        service->setUrlOpener([this](const QUrl &u) {
            opened.push_back(u.toString(QUrl::FullyEncoded));
            return true;
        });
        // open runs only after both hooks are in place.
        service->open();
    }

    // Each competition gets exactly one group, at 1st Tee 07:08 in tee block 1. ignore sets the
    // batch's IGNORE flag, which the statistics test uses for B3.
    qint64 competition(const QDateTime &date, const char *ignore = "N")
    {
        exec(c(), "INSERT INTO POPIMPORTBATCH (DESCRIPTION, FIELDDATE, IGNORE) VALUES ('Medal', :D, :I)",
             {{"D", date}, {"I", QString::fromLatin1(ignore)}});
        // The new ID is read back as MAX(ID), which relies on IDs rising and on no other insert
        // coming in between.
        const qint64 batch = scalar(c(), "SELECT MAX(ID) FROM POPIMPORTBATCH").toLongLong();
        exec(c(), "INSERT INTO POPPROCESSED (BATCHID, GROUPTEE, GROUPSTART, TEEBLOCK) VALUES (:B, '1st Tee', "
                  "'07:08:00', 1)",
             {{"B", batch}});
        return batch;
    }
    // Because competition inserts one group per batch, this returns that group's ID, which serves
    // as the EVENTID of letters and gaps.
    qint64 groupOf(qint64 batch) { return scalar(c(), "SELECT ID FROM POPPROCESSED WHERE BATCHID=:B", {{"B", batch}}).toLongLong(); }

    // MEMBERNO is bound to the golf link as well. emailBlock is a QVariant so that a null flag can
    // be stored.
    qint64 member(const char *first, const char *last, const char *golflink, const QVariant &emailBlock = "N",
                  const char *gender = "Male", const char *email = "")
    {
        exec(c(),
             "INSERT INTO MEMBERSIMPORT (FIRSTNAME, LASTNAME, LINKNAME, GOLFLINK, GENDER, EMAILBLOCK, EMAIL, "
             "MEMBERNO) VALUES (:F, :L, :N, :G, :S, :B, :E, :G)",
             {{"F", QString::fromLatin1(first)},
              {"L", QString::fromLatin1(last)},
              {"N", QString::fromLatin1(last) + ", " + QString::fromLatin1(first)},
              {"G", QString::fromLatin1(golflink)},
              {"S", QString::fromLatin1(gender)},
              {"B", emailBlock},
              {"E", QString::fromLatin1(email)}});
        return scalar(c(), "SELECT MAX(ID) FROM MEMBERSIMPORT").toLongLong();
    }

    // GAP is always 17, the value Insert Player is expected to copy. createdDaysAgo sets
    // RCDCREATE, which decides whether a letter counts within the cycle and gives the first and
    // last letter dates.
    qint64 letter(qint64 batch, const QString &player, const char *golflink, int type = 0,
                  const char *processed = "N", int createdDaysAgo = 1)
    {
        exec(c(),
             "INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, TEEBLOCK, GAP, GOLFLINK, PLAYER, LETTERTYPE, "
             "PROCESSED, RCDCREATE) VALUES (:B, :E, 1, 17, :G, :P, :T, :D, :C)",
             {{"B", batch},
              {"E", groupOf(batch)},
              {"G", QString::fromLatin1(golflink)},
              {"P", player},
              {"T", type},
              {"D", QString::fromLatin1(processed)},
              {"C", daysAgo(createdDaysAgo)}});
        return scalar(c(), "SELECT MAX(ID) FROM POPMEMBERLETTERS").toLongLong();
    }

    // Adds a MEMBERGAPS row for the batch's group; the statistics fixture builds each member's
    // gaps from these rows.
    void gap(qint64 batch, const char *golflink, int groupGap)
    {
        exec(c(), "INSERT INTO MEMBERGAPS (BATCHID, EVENTID, GOLFLINK, GROUPGAP) VALUES (:B, :E, :G, :V)",
             {{"B", batch}, {"E", groupOf(batch)}, {"G", QString::fromLatin1(golflink)}, {"V", groupGap}});
    }

    QVariant read(const QString &sql, const Params &params = {}) { return scalar(*reader, sql, params); }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<data::Connection> reader;
    std::unique_ptr<data::Transaction> work;
    std::unique_ptr<data::Statement> cursor;
    std::unique_ptr<SystemAdminService> service;
    // shown collects each box the service presents; answers is the queue of button results handed
    // back, one per question.
    ScriptedPresenter boxes;
    std::vector<QString> opened;
    int saves = 0;
};

// Collects a column's values in current row order; nulls come out as empty strings.
QStringList column(data::Dataset &d, const char *name)
{
    QStringList values;
    for (int r = 0; r < d.rowCount(); ++r)
        values << d.value(r, QString::fromLatin1(name)).toString();
    return values;
}

// ---- operations -----------------------------------------------------------

TEST_F(SystemAdminTest, OperationsWriteCommitAndAskAsTheTableSays)
{
    // smith starts with a null flag, jones with N, and brown with Y while marked deleted. The only
    // letter is smith's.
    const qint64 batch = competition(daysAgo(5));
    const qint64 smith = member("JOHN", "SMITH", "111", QVariant());
    const qint64 jones = member("ANN", "JONES", "222", "N");
    const qint64 brown = member("TOM", "BROWN", "333", "Y");
    const qint64 first = letter(batch, "SMITH, JOHN", "111");
    exec(c(), "UPDATE MEMBERSIMPORT SET DELETED='Y' WHERE ID=:ID", {{"ID", brown}});
    openService();

    // locate makes the row with that ID current in the members list, and the assertion fails the
    // case if it is missing.
    const auto atMember = [this](qint64 id) { ASSERT_TRUE(service->members().locate({id})); };
    const auto block = [this](qint64 id) {
        return read("SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", id}}).toString();
    };

    // answers are the button results queued for the questions in order, and the case texts pair 1
    // with Ok and 2 with Cancel or closing. captions lists every box expected, and changed is both
    // the expected return value and whether one save follows.
    struct Case
    {
        const char *does;
        std::function<void()> prepare;
        std::vector<int> answers;
        std::function<bool()> run;
        bool changed;
        std::vector<const char *> captions;
        std::function<void()> check;
    };
    // The cases run in order on shared data. jones's flag goes from N to Y and back, smith is
    // marked deleted before the two Delete Member cases find him marked, and the letter inserted
    // for jones is still present when the last cases act on smith's letter.
    const std::vector<Case> cases = {
        {"toggle email block from NULL sets N", [&] { atMember(smith); }, {}, [&] { return service->toggleEmailBlock(); },
         true, {}, [&] { EXPECT_EQ(block(smith), "N"); }},
        {"toggle email block from N sets Y", [&] { atMember(jones); }, {}, [&] { return service->toggleEmailBlock(); },
         true, {}, [&] { EXPECT_EQ(block(jones), "Y"); }},
        {"toggle email block from Y sets N", [&] { atMember(jones); }, {}, [&] { return service->toggleEmailBlock(); },
         true, {}, [&] { EXPECT_EQ(block(jones), "N"); }},
        {"delete of a current member asks Member Current and marks it on Ok", [&] { atMember(smith); }, {1},
         [&] { return service->deleteMember(); }, true, {"Member Current"},
         [&] { EXPECT_EQ(read("SELECT DELETED FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", smith}}).toString(), "Y"); }},
        {"closing Member Current changes nothing", [&] { atMember(jones); }, {2}, [&] { return service->deleteMember(); },
         false, {"Member Current"},
         [&] { EXPECT_EQ(read("SELECT DELETED FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}}).toString(), "N"); }},
        {"Cancel on Delete Member keeps the marked member", [&] { atMember(smith); }, {2},
         [&] { return service->deleteMember(); }, false, {"Delete Member"},
         [&] { EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", smith}}).toInt(), 1); }},
        {"a marked member is deleted after Delete Member, another marked member stays", [&] { atMember(smith); }, {1},
         [&] { return service->deleteMember(); }, true, {"Delete Member"},
         [&] {
             // smith's row is gone, while brown, also marked deleted, is left, so only the current
             // member is deleted.
             EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", smith}}).toInt(), 0);
             EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", brown}}).toInt(), 1);
         }},
        {"Cancel on Insert Player inserts nothing",
         [&] {
             atMember(jones);
             // The first row of the letters list, smith's letter, supplies the group the new
             // letter is copied from.
             service->letters().first();
         },
         {2}, [&] { return service->insertSelectedPlayer(); }, false, {"Insert Player"},
         [&] { EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS").toInt(), 1); }},
        {"Insert Player copies the letter's group and the member, the rest defaults",
         [&] {
             atMember(jones);
             service->letters().first();
         },
         {1}, [&] { return service->insertSelectedPlayer(); }, true, {"Insert Player"},
         [&] {
             // The new letter is found by jones's golf link.
             const auto r = rows(*reader, "SELECT BATCHID, EVENTID, TEEBLOCK, GAP, PLAYER, LETTERTYPE, PROCESSED, "
                                          "RCDCREATE, CUSTID FROM POPMEMBERLETTERS WHERE GOLFLINK='222'");
             ASSERT_EQ(r.size(), 1);
             EXPECT_EQ(r[0].value("BATCHID").toLongLong(), batch);
             EXPECT_EQ(r[0].value("EVENTID").toLongLong(), groupOf(batch));
             EXPECT_EQ(r[0].value("TEEBLOCK").toInt(), 1);
             // 17 is the GAP every fixture letter gets, so this value was copied from the current
             // letter.
             EXPECT_EQ(r[0].value("GAP").toInt(), 17);
             // PLAYER comes from the member's LINKNAME.
             EXPECT_EQ(r[0].value("PLAYER").toString(), "JONES, ANN");
             EXPECT_EQ(r[0].value("LETTERTYPE").toInt(), 0);
             EXPECT_EQ(r[0].value("PROCESSED").toString(), "N");
             EXPECT_FALSE(r[0].value("RCDCREATE").isNull());
             // RCDCREATE and CUSTID are filled in although the operation was not given them.
             EXPECT_FALSE(r[0].value("CUSTID").isNull());
         }},
        {"Cancel on Delete Letter keeps it", [&] { service->letters().locate({first}); }, {2},
         [&] { return service->deleteLetter(); }, false, {"Delete Letter"},
         [&] { EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE ID=:ID", {{"ID", first}}).toInt(), 1); }},
        {"Delete Letter deletes the current letter", [&] { service->letters().locate({first}); }, {1},
         [&] { return service->deleteLetter(); }, true, {"Delete Letter"},
         [&] { EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE ID=:ID", {{"ID", first}}).toInt(), 0); }},
    };
    // For each case: prepare the current rows, clear the recorded boxes, queue the answers, then
    // run the operation and compare the result, the captions and the saves.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.does);
        k.prepare();
        boxes.shown.clear();
        boxes.answers.assign(k.answers.begin(), k.answers.end());
        const int savesBefore = saves;
        EXPECT_EQ(k.run(), k.changed);
        ASSERT_EQ(boxes.shown.size(), k.captions.size());
        for (size_t i = 0; i < k.captions.size(); ++i)
            EXPECT_EQ(boxes.shown[i].caption, k.captions[i]);
        EXPECT_EQ(saves, savesBefore + (k.changed ? 1 : 0));
        k.check();
    }
}

TEST_F(SystemAdminTest, BoxTextsOfTheTwoDeleteStepsAndMissingRows)
{
    const qint64 batch = competition(daysAgo(5));
    const qint64 jones = member("ANN", "JONES", "222");
    openService();
    // No letter at all: nothing to delete.
    EXPECT_FALSE(service->deleteLetter());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines, QStringList{"No letter to delete..."});
    EXPECT_EQ(boxes.shown[0].type, ui::mtError);

    // Insert Player without a letter says what is missing and writes nothing.
    boxes.shown.clear();
    // jones is current, but there is no letter to copy a group from.
    service->members().locate({jones});
    EXPECT_FALSE(service->insertSelectedPlayer());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Insert Player");
    EXPECT_TRUE(boxes.shown[0].text().contains("letter"));

    // The member deleted elsewhere: the operation says so and the list catches up.
    letter(batch, "JONES, ANN", "222");
    service->save();
    service->members().locate({jones});
    // The member is deleted through the fixture connection after the list was read.
    exec(c(), "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}});
    boxes.shown.clear();
    // One answer is queued for the first question, so the service goes on to the delete and finds
    // the row missing.
    boxes.answer(1);
    EXPECT_FALSE(service->deleteMember());
    ASSERT_EQ(boxes.shown.size(), 2u);
    // jones is not marked deleted, so the first step is the marking question; the second box
    // reports the missing row.
    EXPECT_EQ(boxes.shown[0].lines,
              (QStringList{"Selected member is not marked as deleted.", "Mark this member as deleted?."}));
    EXPECT_TRUE(boxes.shown[1].text().contains("no longer exists"));
    // The members list was read again and is now empty.
    EXPECT_EQ(service->members().rowCount(), 0);

    // The letter deleted elsewhere likewise.
    service->letters().first();
    const QString player = service->letters().value("PLAYER").toString();
    // All letters are deleted behind the list after its first row was made current.
    exec(c(), "DELETE FROM POPMEMBERLETTERS");
    boxes.shown.clear();
    boxes.answer(1);
    EXPECT_FALSE(service->deleteLetter());
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The question names the letter's player, read from the list before the delete.
    EXPECT_EQ(boxes.shown[0].lines, (QStringList{"Confirm to delete letter to " + player, "from email list."}));
    EXPECT_EQ(boxes.shown[1].caption, "Delete Letter");
    EXPECT_EQ(service->letters().rowCount(), 0);
}

// Insert Selected Player writes a letter only for a member that can get
// one: a member without a link name is refused before the question, a
// member deleted by another workstation after it.
TEST_F(SystemAdminTest, InsertPlayerRefusesAMemberWithoutLinkNameOrDeletedElsewhere)
{
    const qint64 batch = competition(daysAgo(5));
    const qint64 nameless = member("ANN", "JONES", "222");
    const qint64 gone = member("TOM", "BROWN", "333");
    // A null LINKNAME is the first refused case.
    exec(c(), "UPDATE MEMBERSIMPORT SET LINKNAME=NULL WHERE ID=:ID", {{"ID", nameless}});
    // The only letter belongs to a player without a member row; it serves as the current letter in
    // every case.
    letter(batch, "SMITH, JOHN", "111");
    openService();
    service->letters().first();
    // Counts letters through the reader; the count must still be 1 after every case.
    const auto letters = [this] { return read("SELECT COUNT(*) FROM POPMEMBERLETTERS").toInt(); };

    struct Case
    {
        const char *does;
        qint64 member;
        std::function<void()> before, meanwhile;
        std::vector<int> answers;
        std::vector<QStringList> lines;
    };
    // before runs ahead of the save that refreshes the list, and meanwhile runs after the member
    // is made current. The first two cases expect one box and no question; the third expects the
    // question and then the refusal.
    const Case cases[] = {
        {"a member without a link name is refused with a box, no question", nameless, [] {}, [] {}, {},
         {{"This member has no link name.", "A letter cannot be addressed to the member."}}},
        {"a member with a blank link name likewise", nameless,
         [&] { exec(*reader, "UPDATE MEMBERSIMPORT SET LINKNAME='  ' WHERE ID=:ID", {{"ID", nameless}}); },
         [] {}, {}, {{"This member has no link name.", "A letter cannot be addressed to the member."}}},
        {"a member deleted elsewhere after the list was read gets no letter", gone, [] {},
         [&] { exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", gone}}); }, {1},
         {{"Confirm to insert BROWN, TOM into", "to currently selected tee group/event."},
          {"The member no longer exists."}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.does);
        k.before();
        // Save before locating, so that the list holds whatever before changed.
        service->save();
        ASSERT_TRUE(service->members().locate({k.member}));
        service->letters().first();
        // The change made after locate is one the list does not yet know about.
        k.meanwhile();
        boxes.shown.clear();
        boxes.answers.assign(k.answers.begin(), k.answers.end());
        EXPECT_FALSE(service->insertSelectedPlayer());
        ASSERT_EQ(boxes.shown.size(), k.lines.size());
        for (size_t i = 0; i < k.lines.size(); ++i) {
            EXPECT_EQ(boxes.shown[i].caption, "Insert Player");
            EXPECT_EQ(boxes.shown[i].lines, k.lines[i]);
        }
        EXPECT_EQ(letters(), 1);
    }
    // The list caught up with the deletion.
    EXPECT_FALSE(service->members().locate({gone}));
}

// A note typed on a member that another workstation deleted meanwhile is
// not lost without a word: Save and the operations say so and keep it.
TEST_F(SystemAdminTest, ANoteOnAMemberDeletedElsewhereStaysWithABox)
{
    const qint64 jones = member("ANN", "JONES", "222");
    member("TOM", "BROWN", "333");
    openService();
    ASSERT_TRUE(service->members().locate({jones}));
    data::Dataset &m = service->members();
    // Setting a value puts the members list into edit on jones's row.
    m.setValue("NOTES", "rang about the 9th");
    // The member is deleted through the reader after the typing.
    exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}});

    struct Case
    {
        const char *does;
        std::function<bool()> run;
        const char *caption;
    };
    // Each case must return false and show one error box with the caption given; the filter toggle
    // reports under the Save caption.
    const Case cases[] = {
        {"Save", [&] {
             service->save();
             return false;
         }, "Save"},
        {"Save again", [&] {
             service->save();
             return false;
         }, "Save"},
        {"Toggle Email Block", [&] { return service->toggleEmailBlock(); }, "Toggle Email Block"},
        {"Mark All as processed", [&] { return service->markAllProcessed(); }, "Mark All as processed"},
        {"a member filter", [&] {
             service->toggleMemberFilter(MemberFilter::Deleted);
             return false;
         }, "Save"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.does);
        boxes.shown.clear();
        const int savesBefore = saves;
        EXPECT_FALSE(k.run());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, k.caption);
        EXPECT_EQ(boxes.shown[0].type, ui::mtError);
        EXPECT_EQ(boxes.shown[0].lines.value(0), "The member no longer exists.");
        EXPECT_EQ(saves, savesBefore);
        // Still pending, on its row, as typed.
        EXPECT_EQ(m.state(), data::Dataset::State::Edit);
        EXPECT_EQ(m.value("NOTES").toString(), "rang about the 9th");
        EXPECT_EQ(m.rowCount(), 2);
    }
    // The refused save left the Deleted filter off.
    EXPECT_FALSE(service->memberFilter(MemberFilter::Deleted));

    // Closing the window discards it, and says so.
    boxes.shown.clear();
    // close discards the pending note and reports it in a two-line box.
    service->close();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].lines,
              (QStringList{"The member no longer exists.", "What was typed on it is discarded."}));
    // Only brown is left, and jones's row with the note is not written back.
    EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT").toInt(), 1);
}

// A note on a member that still exists is written by Save as before. On a
// gone member, moving to another member as the grid does (or reordering the
// list) says so and stays with the note; typed away again, the move goes
// through, and an edit with nothing typed does not hold Save up either.
TEST_F(SystemAdminTest, ANoteIsSavedAndLeavingTheGoneMemberKeepsIt)
{
    const qint64 jones = member("ANN", "JONES", "222");
    const qint64 brown = member("TOM", "BROWN", "333");
    const qint64 green = member("SUE", "GREEN", "444");
    openService();
    data::Dataset &m = service->members();
    // A selection model on the members list plays the grid. Once bound, current-index changes
    // reach the list as a grid click would, and after a refused move the model's current row
    // matches the list's again.
    QItemSelectionModel grid(&m);
    m.bindSelectionModel(&grid);
    // A click makes the member's row current through the selection model, as a grid click does.
    const auto click = [&](qint64 id) {
        grid.setCurrentIndex(m.index(m.findRow({id}), 0), QItemSelectionModel::ClearAndSelect);
    };
    click(brown);
    m.setValue("NOTES", "kept");
    // brown still exists, so save writes the note.
    service->save();
    EXPECT_EQ(read("SELECT NOTES FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", brown}}).toString(), "kept");

    click(jones);
    m.setValue("NOTES", "not lost with its member");
    exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}});
    // Three ways of leaving the edit are tried: a click on another member, a sort by first name,
    // and save.
    const std::function<void()> moves[] = {
        [&] { click(brown); },
        [&] { m.sort(m.columnIndex("FIRSTNAME")); },
        [&] { service->save(); },
    };
    for (const auto &move : moves) {
        boxes.shown.clear();
        move();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].lines,
                  (QStringList{"The member no longer exists.", "What was typed on it cannot be saved."}));
        EXPECT_EQ(m.value("ID").toLongLong(), jones);
        // The grid's current row is kept in step with the list's, which stays on jones.
        EXPECT_EQ(grid.currentIndex().row(), m.currentRow());
        EXPECT_EQ(m.state(), data::Dataset::State::Edit);
        EXPECT_EQ(m.value("NOTES").toString(), "not lost with its member");
    }

    // Clearing the note leaves nothing typed on jones, so the next click moves without a box.
    m.setValue("NOTES", QVariant());
    boxes.shown.clear();
    click(green);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(m.value("ID").toLongLong(), green);

    // An edit is begun with nothing typed, on a member who is then deleted elsewhere.
    m.edit();
    exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", green}});
    service->save();
    // No box appears: save goes through and the list is read again.
    EXPECT_TRUE(boxes.shown.empty());
    // jones and green are both gone, leaving only brown.
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(read("SELECT NOTES FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", brown}}).toString(), "kept");
}

// Typing on a member: written into the window's work at the end of the
// program, or refused there when another workstation deleted the member;
// and let go of (the list read again without the member) only then, while
// typing on a member still there stays.
TEST_F(SystemAdminTest, TheGoneMembersTypingIsRefusedAtTheEndAndCanBeLetGo)
{
    const qint64 jones = member("ANN", "JONES", "222");
    const qint64 brown = member("TOM", "BROWN", "333");
    openService();
    data::Dataset &m = service->members();
    // Each case types a note and then calls dropGoneMemberEdit, which returns true only for the
    // member deleted elsewhere.
    const struct
    {
        const char *what;
        qint64 id;
        bool deletedElsewhere;
    } cases[] = {
        {"a member still there", brown, false},
        {"a member deleted elsewhere", jones, true},
    };
    // Inside the loop, c names the case and hides the fixture's c(), which is why the writes here
    // go through reader.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m.locate({c.id}));
        m.setValue("NOTES", "rang about the 9th");
        if (c.deletedElsewhere)
            exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", c.id}});
        EXPECT_EQ(service->dropGoneMemberEdit(), c.deletedElsewhere);
        if (c.deletedElsewhere) {
            // Dropping the edit returns the list to browse and reads it again.
            EXPECT_EQ(m.state(), data::Dataset::State::Browse);
            EXPECT_EQ(m.findRow({c.id}), -1) << "the list is read again without the member";
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        EXPECT_EQ(m.value("NOTES").toString(), "rang about the 9th") << "the typing stays";
        // postMemberEdit writes the typing into the window's work and leaves browse state; save
        // then makes the note visible to the reader.
        service->postMemberEdit();
        EXPECT_EQ(m.state(), data::Dataset::State::Browse) << "written";
        service->save();
        EXPECT_EQ(read("SELECT NOTES FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", c.id}}).toString(), "rang about the 9th");
        // Typed again and deleted elsewhere: refused when written.
        m.setValue("NOTES", "and again");
        exec(*reader, "DELETE FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", c.id}});
        try {
            // The member is gone, so posting throws FbError with the box text rather than writing
            // to no row.
            service->postMemberEdit();
            ADD_FAILURE() << "written to no row";
        } catch (const data::FbError &e) {
            EXPECT_EQ(e.message(), "The member no longer exists.");
        }
        // The refused typing is still on the row, so it can now be dropped.
        EXPECT_EQ(m.value("NOTES").toString(), "and again");
        EXPECT_TRUE(service->dropGoneMemberEdit());
    }
}

TEST_F(SystemAdminTest, MarkAllAsProcessedAlsoMarksLettersNotShown)
{
    // Two unsent letters and one already processed; the fourth, inserted below with EVENTID -1,
    // has no group.
    const qint64 batch = competition(daysAgo(5));
    member("ANN", "JONES", "222");
    letter(batch, "JONES, ANN", "222");
    letter(batch, "JONES, ANN", "222", 1);
    letter(batch, "JONES, ANN", "222", 0, "Y");
    // A letter whose group is gone is not listed, but is still unsent.
    exec(c(), "INSERT INTO POPMEMBERLETTERS (BATCHID, EVENTID, GOLFLINK, PLAYER, LETTERTYPE) "
              "VALUES (:B, -1, '222', 'JONES, ANN', 0)",
         {{"B", batch}});
    openService();
    // Only the two unsent letters that have a group are listed.
    EXPECT_EQ(service->letters().rowCount(), 2);
    EXPECT_TRUE(service->markAllProcessed());
    // Every unsent row in the table is marked, including the one not listed.
    EXPECT_EQ(read("SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE PROCESSED='N'").toInt(), 0);
    EXPECT_EQ(service->letters().rowCount(), 0); // unsent only, and none is left
    EXPECT_TRUE(boxes.shown.empty());
}

// An operation right after an edit of the same member in the window's own
// list: the edit is written first instead of locking the operation out.
TEST_F(SystemAdminTest, AnOperationAfterTheWindowsOwnEditSucceeds)
{
    const qint64 jones = member("ANN", "JONES", "222");
    openService();
    ASSERT_TRUE(service->members().locate({jones}));
    service->members().setValue("NOTES", "rang about the 9th");
    // post writes the note into the window's work before the toggle runs.
    service->members().post();
    EXPECT_TRUE(service->toggleEmailBlock());
    // Both the note and the new flag are on the member's row.
    const auto r = rows(*reader, "SELECT NOTES, EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("NOTES").toString(), "rang about the 9th");
    EXPECT_EQ(r[0].value("EMAILBLOCK").toString(), "Y");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SystemAdminTest, ReadOnlyRoleRefusesChangesAndLeavesTheListsUsable)
{
    const qint64 jones = member("ANN", "JONES", "222");
    openService(true);
    ASSERT_TRUE(service->members().locate({jones}));
    // The read-only transaction refuses the write with FbError.
    EXPECT_THROW(service->toggleEmailBlock(), data::FbError);
    EXPECT_EQ(read("SELECT EMAILBLOCK FROM MEMBERSIMPORT WHERE ID=:ID", {{"ID", jones}}).toString(), "N");
    // Typing is refused as well, while save and the list still work.
    EXPECT_ANY_THROW(service->members().setValue("NOTES", "x"));
    EXPECT_NO_THROW(service->save());
    EXPECT_EQ(service->members().rowCount(), 1);
}

// ---- filters ----------------------------------------------------------------

TEST_F(SystemAdminTest, MemberFiltersCombineAndLastForTheRun)
{
    const qint64 batch = competition(daysAgo(5));
    member("ANN", "JONES", "222");
    const qint64 gone = member("TOM", "BROWN", "333");
    const qint64 goneWithLetter = member("SUE", "GREY", "444");
    // BROWN and GREY are marked deleted. GREY has a recent letter; JONES has only one dated 400
    // days back.
    exec(c(), "UPDATE MEMBERSIMPORT SET DELETED='Y' WHERE ID IN (:A, :B)", {{"A", gone}, {"B", goneWithLetter}});
    letter(batch, "GREY, SUE", "444");
    letter(batch, "JONES, ANN", "222", 1, "N", 400); // outside the cycle
    openService();
    // With no filter, all three members are listed in last-name order.
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"BROWN", "GREY", "JONES"}));

    service->toggleMemberFilter(MemberFilter::Letters);
    // Letters alone keeps only GREY, because JONES's letter is too old to count.
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"GREY"}));
    service->toggleMemberFilter(MemberFilter::Deleted);
    // With Letters and Deleted together, GREY is the only member matching both.
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"GREY"}));
    service->toggleMemberFilter(MemberFilter::Letters);
    // Deleted alone gives BROWN and GREY. The next toggle turns Letters back on, so both member
    // filters are on when the service closes.
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"BROWN", "GREY"}));
    service->toggleMemberFilter(MemberFilter::Letters);

    // Closed and opened again: the member filters stay, unsent-only is set again.
    settings::AdminUnprocessedOnly = false;
    service->close();
    service.reset();
    openService();
    // After closing and opening again, AdminUnprocessedOnly is true although it was cleared just
    // before the close.
    EXPECT_TRUE(settings::AdminUnprocessedOnly);
    EXPECT_TRUE(service->memberFilter(MemberFilter::Letters));
    EXPECT_TRUE(service->memberFilter(MemberFilter::Deleted));
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"GREY"}));

    // The last import: the members created on the latest day.
    service->toggleMemberFilter(MemberFilter::Letters);
    service->toggleMemberFilter(MemberFilter::Deleted);
    // Every member except BROWN is dated 30 days back, so BROWN alone was created on the latest
    // day.
    exec(c(), "UPDATE MEMBERSIMPORT SET RCDCREATE=:D WHERE ID<>:ID", {{"D", daysAgo(30)}, {"ID", gone}});
    service->toggleMemberFilter(MemberFilter::LastImport);
    EXPECT_EQ(column(service->members(), "LASTNAME"), (QStringList{"BROWN"}));
    service->toggleMemberFilter(MemberFilter::LastImport);
}

TEST_F(SystemAdminTest, UnprocessedOnlyAndTheItemsCaption)
{
    const qint64 batch = competition(daysAgo(5));
    // One unsent letter and one processed letter.
    letter(batch, "A, A", "1");
    letter(batch, "B, B", "2", 0, "Y");
    openService();
    EXPECT_EQ(service->letters().rowCount(), 1);
    // The caption names the other choice: while only unsent letters show, the item offers All
    // Letters.
    EXPECT_EQ(SystemAdminService::unprocessedItemCaption(settings::AdminUnprocessedOnly), "All Letters");
    service->toggleUnprocessedOnly();
    // Toggled off, both letters show and the item offers UnProcessed Letters.
    EXPECT_EQ(service->letters().rowCount(), 2);
    EXPECT_EQ(SystemAdminService::unprocessedItemCaption(settings::AdminUnprocessedOnly), "UnProcessed Letters");
}

TEST_F(SystemAdminTest, DuplicatesReplaceTheMembersAndTheMemberOperationsFindNoMember)
{
    // Smith and SMITH differ only in case, so they count as one duplicate name with two
    // occurrences; JONES is unique.
    member("John", "Smith", "1");
    member("JOHN", "SMITH", "2");
    member("ANN", "JONES", "3");
    openService();
    service->toggleDuplicates();
    ASSERT_TRUE(service->showingDuplicates());
    ASSERT_EQ(service->duplicates().rowCount(), 1);
    EXPECT_EQ(service->duplicates().value(0, "ULASTNAME").toString(), "SMITH");
    EXPECT_EQ(service->duplicates().value(0, "OCCURENCES").toInt(), 2);
    // While duplicates are shown, the toggle returns false and writes nothing.
    EXPECT_FALSE(service->toggleEmailBlock());
    EXPECT_EQ(read("SELECT COUNT(*) FROM MEMBERSIMPORT WHERE EMAILBLOCK='Y'").toInt(), 0);
    service->toggleDuplicates();
    EXPECT_FALSE(service->showingDuplicates());
    // Toggling back lists all three members again.
    EXPECT_EQ(service->members().rowCount(), 3);
}

TEST_F(SystemAdminTest, TitleClicksOrderTheListsAsTheirColumnsMean)
{
    const qint64 early = competition(daysAgo(20));
    const qint64 late = competition(daysAgo(5));
    const qint64 a = member("ANN", "ZED", "1");
    const qint64 b = member("BOB", "YOUNG", "2");
    const qint64 c3 = member("CAL", "XU", "3");
    // Member numbers are stored as text: ZED has 100, YOUNG 9 and XU 10.
    exec(c(), "UPDATE MEMBERSIMPORT SET MEMBERNO=CASE ID WHEN :A THEN '100' WHEN :B THEN '9' ELSE '10' END",
         {{"A", a}, {"B", b}});
    // c3 only creates XU, who gets '10' through the ELSE branch.
    Q_UNUSED(c3);
    // YOUNG gets a type 0 and a type 1 letter in the later batch, ZED a type 0 letter in the
    // earlier one, and XU none.
    letter(late, "YOUNG, BOB", "2");
    letter(late, "YOUNG, BOB", "2", 1);
    letter(early, "ZED, ANN", "1");
    openService();
    data::Dataset &m = service->members();
    EXPECT_EQ(column(m, "LASTNAME"), (QStringList{"XU", "YOUNG", "ZED"}));
    m.sort(m.columnIndex("MEMBERNO"), Qt::AscendingOrder);
    // The numbers sort as numbers; sorted as text, "10" and "100" would come before "9".
    EXPECT_EQ(column(m, "MEMBERNO"), (QStringList{"9", "10", "100"}));
    m.sort(m.columnIndex("MEMBERNO"), Qt::DescendingOrder);
    EXPECT_EQ(column(m, "MEMBERNO"), (QStringList{"100", "10", "9"}));
    // Whichever order is asked for, the count columns put the highest count first and break ties
    // in last-name order. Gap letters: YOUNG 1, ZED 1, XU 0. Swipe letters: YOUNG 1, then XU and
    // ZED with 0.
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        m.sort(m.columnIndex("GAPLETTERCOUNT"), order);
        EXPECT_EQ(column(m, "LASTNAME"), (QStringList{"YOUNG", "ZED", "XU"}));
        m.sort(m.columnIndex("LSLETTERCOUNT"), order);
        EXPECT_EQ(column(m, "LASTNAME"), (QStringList{"YOUNG", "XU", "ZED"}));
    }

    data::Dataset &l = service->letters();
    // By default the later batch's letters come first.
    EXPECT_EQ(column(l, "PLAYER"), (QStringList{"YOUNG, BOB", "YOUNG, BOB", "ZED, ANN"}));
    l.sort(l.columnIndex("FIELDDATE"), Qt::AscendingOrder);
    // Ascending by FIELDDATE, ZED's letter from the earlier competition comes first.
    EXPECT_EQ(column(l, "PLAYER").first(), "ZED, ANN");
    l.sort(l.columnIndex("PLAYER"), Qt::DescendingOrder);
    EXPECT_EQ(column(l, "PLAYER"), (QStringList{"ZED, ANN", "YOUNG, BOB", "YOUNG, BOB"}));
}

// ---- letters list ---------------------------------------------------------

TEST_F(SystemAdminTest, EachLetterIsListedOnceWithItsOwnMember)
{
    const qint64 batch = competition(daysAgo(5));
    // Two members share the name SMITH, JOHN and differ in golf link, block flag and address.
    member("JOHN", "SMITH", "S1", "N", "Male", "first@x.org");
    member("JOHN", "SMITH", "S2", "Y", "Male", "second@x.org");
    member("O'NEIL & <SONS>", "QUOTE", "Q1", "N", "Male", "q@x.org");
    // This letter matches S2 by golf link.
    const qint64 own = letter(batch, "Smith, John", "S2");
    // No member has golf link S9, so the letter is matched by name, and the first member, S1, is
    // expected.
    const qint64 other = letter(batch, "SMITH, JOHN", "S9");
    const qint64 none = letter(batch, "NOBODY, NO", "N1");
    // A name with an apostrophe, an ampersand and angle brackets must match as plain text.
    const qint64 quoted = letter(batch, "QUOTE, O'NEIL & <SONS>", "Q1");
    openService();
    data::Dataset &l = service->letters();
    // Four letters give four rows; two members with the same name do not double a letter.
    ASSERT_EQ(l.rowCount(), 4);
    const auto email = [&](qint64 id) {
        EXPECT_TRUE(l.locate({id}));
        return l.value("EMAIL");
    };
    EXPECT_EQ(email(own).toString(), "second@x.org");
    EXPECT_EQ(l.value("EMAILBLOCK").toString(), "Y");
    EXPECT_EQ(email(other).toString(), "first@x.org"); // no GOLFLINK match: the first member
    // With no member at all, the member columns stay null.
    EXPECT_TRUE(email(none).isNull());
    EXPECT_TRUE(l.value("FIRSTNAME").isNull());
    EXPECT_TRUE(l.value("LASTNAME").isNull());
    EXPECT_EQ(email(quoted).toString(), "q@x.org");
    EXPECT_EQ(l.value("PLAYER").toString(), "QUOTE, O'NEIL & <SONS>");
}

TEST_F(SystemAdminTest, LetterEditsWriteTheLetterRowOnly)
{
    const qint64 batch = competition(daysAgo(5));
    member("ANN", "JONES", "222", "N", "Female", "ann@x.org");
    const qint64 id = letter(batch, "JONES, ANN", "222");
    openService();
    data::Dataset &l = service->letters();
    ASSERT_TRUE(l.locate({id}));
    const int gapColumn = l.columnIndex("GAP");
    const int emailColumn = l.columnIndex("EMAIL");
    // GAP belongs to the letter and is editable; EMAIL comes from the member and is not.
    EXPECT_TRUE(l.flags(l.index(l.currentRow(), gapColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(l.flags(l.index(l.currentRow(), emailColumn)) & Qt::ItemIsEditable);
    l.setValue("GAP", 25);
    service->save();
    EXPECT_EQ(read("SELECT GAP FROM POPMEMBERLETTERS WHERE ID=:ID", {{"ID", id}}).toInt(), 25);
    // Saving the letter leaves the member's address untouched.
    EXPECT_EQ(read("SELECT EMAIL FROM MEMBERSIMPORT").toString(), "ann@x.org");
}

// ---- statistics ------------------------------------------------------------

// Trigger 14, cycle 183 days; the averages and round counts of the view
// leave out B0 (before the cycle) and the ignored B3. ALPHA: breaches in
// B1, B2 and B3, gap letters in B1 and B2, a late swipe in B3. BETA: one
// breach only. GAMMA: three breaches, gap letters in B1 to B3. EPSILON as
// GAMMA and a breach in B0, so its ratio (4/2) puts it before ALPHA (3/2).
// DELTA: one gap letter only.
TEST_F(SystemAdminTest, StatisticsRowsAndOrderFromAHandWorkedFixture)
{
    // B1, B2 and B3 are 10, 20 and 30 days back, and B0 is 400 days back.
    const qint64 b1 = competition(daysAgo(10));
    const qint64 b2 = competition(daysAgo(20));
    const qint64 b3 = competition(daysAgo(30), "Y");
    const qint64 b0 = competition(daysAgo(400));
    member("AL", "ALPHA", "A1", "N", "Male");
    member("BEA", "BETA", "B2", "N", "Female");
    member("GIL", "GAMMA", "C3", "N", "Female");
    member("DON", "DELTA", "D4", "N", "Male");
    member("ED", "EPSILON", "E5", "N", "Male");
    // The gaps are given in the order B1, B2, B3, B0. The expected rows below count gaps over 14
    // as breaches.
    gap(b1, "A1", 20), gap(b2, "A1", 18), gap(b3, "A1", 16), gap(b0, "A1", 5);
    letter(b1, "ALPHA, AL", "A1", 0, "N", 10), letter(b2, "ALPHA, AL", "A1", 0, "N", 20);
    letter(b3, "ALPHA, AL", "A1", 1, "N", 30);
    gap(b1, "B2", 20), gap(b2, "B2", 3);
    letter(b1, "BETA, BEA", "B2", 0, "N", 10), letter(b2, "BETA, BEA", "B2", 0, "N", 20);
    gap(b1, "C3", 25), gap(b2, "C3", 22), gap(b3, "C3", 30);
    letter(b1, "GAMMA, GIL", "C3", 0, "N", 10), letter(b2, "GAMMA, GIL", "C3", 0, "N", 20);
    letter(b3, "GAMMA, GIL", "C3", 0, "N", 30);
    gap(b1, "D4", 20), gap(b2, "D4", 21);
    letter(b1, "DELTA, DON", "D4", 0, "N", 10);
    gap(b1, "E5", 30), gap(b2, "E5", 30), gap(b3, "E5", 15), gap(b0, "E5", 40);
    letter(b1, "EPSILON, ED", "E5", 0, "N", 10), letter(b2, "EPSILON, ED", "E5", 0, "N", 20);
    letter(b3, "EPSILON, ED", "E5", 0, "N", 30);
    openService();
    data::Dataset &s = service->statistics();
    // BETA and DELTA are not listed.
    EXPECT_EQ(column(s, "GOLFLINK"), (QStringList{"C3", "E5", "A1"}));

    struct Expected
    {
        int rounds, breaches, minGap, maxGap, avgGap, gapLetters, swipes;
        double ratio;
        QDateTime first, last;
    };
    // C3: B1 25 and B2 22 are its rounds, so min is 22, max 25, and the average of 47 over 2
    // rounds shows as 23; three breaches over 2 rounds give 1.5. E5: two rounds of 30, and four
    // breaches over 2 rounds give 2.0. A1: 20 and 18 average 19, and three breaches give 1.5; its
    // type 1 letter is the swipe, so its first letter is the one 20 days back.
    const Expected expected[] = {
        {2, 2, 22, 25, 23, 2, 0, 1.5, daysAgo(30), daysAgo(10)},
        {2, 2, 30, 30, 30, 2, 0, 2.0, daysAgo(30), daysAgo(10)},
        {2, 2, 18, 20, 19, 2, 1, 1.5, daysAgo(20), daysAgo(10)},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const Expected &e = expected[r];
        EXPECT_EQ(s.value(r, "RCOUNT").toInt(), e.rounds);
        EXPECT_EQ(s.value(r, "GAPBREACHES").toInt(), e.breaches);
        EXPECT_EQ(s.value(r, "MINGAP").toInt(), e.minGap);
        EXPECT_EQ(s.value(r, "MAXGAP").toInt(), e.maxGap);
        EXPECT_EQ(s.value(r, "AVGAP").toInt(), e.avgGap);
        EXPECT_EQ(s.value(r, "LETTERCOUNT").toInt(), e.gapLetters);
        EXPECT_EQ(s.value(r, "LSLETTERCOUNT").toInt(), e.swipes);
        EXPECT_DOUBLE_EQ(s.value(r, "BRATIO").toDouble(), e.ratio);
        EXPECT_EQ(s.value(r, "FIRSTLETTER").toDateTime(), e.first);
        EXPECT_EQ(s.value(r, "LASTLETTER").toDateTime(), e.last);
    }
    // The figures are the view's.
    for (int r = 0; r < s.rowCount(); ++r) {
        // Each statistics row is checked against the GAPAVERAGE view, read through the reader.
        const auto view = rows(*reader, "SELECT AVGAP, MINGAP, MAXGAP, RCOUNT FROM GAPAVERAGE WHERE GOLFLINK=:G",
                               {{"G", s.value(r, "GOLFLINK")}});
        ASSERT_EQ(view.size(), 1);
        for (const char *c : {"AVGAP", "MINGAP", "MAXGAP", "RCOUNT"})
            EXPECT_EQ(s.value(r, c).toInt(), view[0].value(c).toInt()) << c;
    }
    // The grid's columns in their order.
    QStringList shown;
    // Only visible columns are collected, by title, in column order.
    for (int col = 0; col < s.columnCount(); ++col)
        if (s.isColumnVisible(col))
            shown << s.columnTitle(col);
    EXPECT_EQ(shown, (QStringList{"GolfLink", "Player", "Rounds", "Breaches", "Min Gap", "Max Gap", "Avg Gap",
                                  "First Letter", "Last Letter", "Gap", "Swipe"}));
}

// ---- links ------------------------------------------------------------------

TEST_F(SystemAdminTest, HandicapPageAndMailLinksEncodeTheirValues)
{
    struct Case
    {
        const char *site, *golflink, *expected;
    };
    // The site gives the same address with or without a trailing slash. The golf link is
    // percent-encoded as a single query value, and an empty site gives an empty URL.
    const Case cases[] = {
        {"https://hc.example.org", "1234567", "https://hc.example.org/handicap-history/?golflink_no=1234567"},
        {"https://hc.example.org/", "12&x=1", "https://hc.example.org/handicap-history/?golflink_no=12%26x%3D1"},
        {"https://hc.example.org", "1?2#3", "https://hc.example.org/handicap-history/?golflink_no=1%3F2%233"},
        {"https://hc.example.org", "12 34", "https://hc.example.org/handicap-history/?golflink_no=12%2034"},
        {"", "1234567", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.golflink);
        const QUrl url = SystemAdminService::handicapPageUrl(QString::fromLatin1(k.site), QString::fromLatin1(k.golflink));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(k.expected));
        // Decoding the query value gives back the golf link exactly.
        if (!url.isEmpty())
            EXPECT_EQ(QUrlQuery(url).queryItemValue("golflink_no", QUrl::FullyDecoded), k.golflink);
    }

    // An address containing '&', '?' and '=' must not turn into extra mailto headers.
    member("ANN", "JONES", "1&2", "N", "Female", "ann&co@x.org?cc=evil");
    member("TOM", "BROWN", "333", "N", "Male", "");
    openService();
    service->setHandicapSite("https://hc.example.org");
    // The list is in last-name order, so BROWN comes first.
    service->members().first(); // BROWN
    // BROWN has no address, so a box appears and nothing is opened.
    service->sendEmail();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "No Email Address");
    EXPECT_EQ(boxes.shown[0].lines, QStringList{"This member has no email address."});
    service->members().next(); // JONES
    service->sendEmail();
    service->openHandicapPage(MemberSource::Members);
    ASSERT_EQ(opened.size(), 2u);
    // The address's special characters are encoded, leaving no '?' to start headers.
    EXPECT_EQ(opened[0], "mailto:ann%26co@x.org%3Fcc%3Devil");
    EXPECT_EQ(opened[1], "https://hc.example.org/handicap-history/?golflink_no=1%262");

    // Without a site address a box says so and nothing opens.
    service->setHandicapSite(QString());
    boxes.shown.clear();
    // With an empty site nothing is opened, and a box says the site is not set.
    service->openHandicapPage(MemberSource::Members);
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text().contains("not set"));
}

} // namespace
