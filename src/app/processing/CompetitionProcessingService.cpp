/*
 * Runs the operations on one whole competition against POPIMPORTBATCH and the tables keyed by its
 * BATCHID. Each public method first reloads the competition through competition() and returns
 * NotFound when the id comes back 0. It then asks or refuses with a box before any write, does its
 * statements inside m_ws.undoable on the work transaction, and calls m_ws.save() afterwards.
 * process claims the competition by setting GAPPROCESSED, has writeLetters build POPMEMBERLETTERS
 * rows from the group list and the member register, then runs the member-gap procedure. unprocess
 * undoes that work so process can claim the competition again.
 */
#include "app/processing/CompetitionProcessingService.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/fb/WindowsText.h"
#include "data/store/GroupValues.h"
#include "data/model/DisplayFormat.h"
#include "ui/MessageDialog.h"

#include <QHash>
#include <QVector>

namespace tivra::app {

using namespace tivra::ui;

namespace {

// One POPMEMBERLETTERS row as writeLetters collects it before inserting. golflink stays null for a
// player matching no member; letterType is 0 for an issue group and 1 for a late swipe.
struct Letter
{
    qint64 eventId;
    QVariant golflink;
    QString player;
    QVariant teeBlock;
    QVariant gap;
    int letterType;
};

// Prepares sql, binds id to its single named parameter and runs it; nothing is read back. param
// must match the name written in sql, so statements written with :BATCHID pass "BATCHID".
void exec(data::Transaction &tx, const QString &sql, qint64 id, const char *param = "ID")
{
    data::Statement st(tx, sql);
    st.setParam(QString::fromLatin1(param), id);
    st.execute();
}

// The opening lines of the e-mail toggle's boxes: a label, the day and date, then the event's
// description.
QStringList eventLines(const CompetitionFlags &c)
{
    return {QStringLiteral("Event:"), CompetitionProcessingService::dayAndDate(c), c.description};
}

// The engine compares texts with trailing blanks not counting.
QString withoutTrailingBlanks(QString s)
{
    // Only space characters are chopped, so "SMITH  " and "SMITH" give the same hash key, while a
    // trailing tab is kept.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// A one-button box; callers here ignore the returned dialog result.
int okBox(const QString &caption, const QStringList &lines, MsgDlgType type = mtInformation)
{
    // "Ok" is the dialog's Yes button.
    return ExecuteMessageDlg(caption, {QStringLiteral("Ok")}, mbYes, type, lines);
}

} // namespace

CompetitionProcessingService::CompetitionProcessingService(Workspace &workspace) : m_ws(workspace) {}

// Reads one POPIMPORTBATCH row by its id. When no row matches, the returned flags keep their
// default id of 0, which every caller here turns into NotFound.
CompetitionFlags CompetitionProcessingService::competition(qint64 id)
{
    data::Statement st(m_ws.workTransaction(),
                       QStringLiteral("SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, GAPPROCESSED, EMAILPROCESSED, "
                                      "IGNORE, STROKE FROM POPIMPORTBATCH WHERE ID=:ID"));
    st.setParam(QStringLiteral("ID"), id);
    CompetitionFlags c;
    if (const auto row = st.selectOne()) {
        c.id = row->int64(QStringLiteral("ID"));
        c.description = row->text(QStringLiteral("DESCRIPTION"));
        c.fieldDate = row->timestamp(QStringLiteral("FIELDDATE"));
        c.fieldDay = row->text(QStringLiteral("FIELDDAY"));
        c.gapProcessed = row->text(QStringLiteral("GAPPROCESSED"));
        c.emailProcessed = row->text(QStringLiteral("EMAILPROCESSED"));
        c.ignore = row->text(QStringLiteral("IGNORE"));
        c.stroke = row->text(QStringLiteral("STROKE"));
    }
    return c;
}

QString CompetitionProcessingService::dayAndDate(const CompetitionFlags &c)
{
    // Example: FIELDDAY "Sat" gives "Sat, " followed by FIELDDATE in the display format.
    return c.fieldDay + QStringLiteral(", ") + data::formatDisplayValue(c.fieldDate);
}

// Claims the competition, then detaches the charts, writes the letters and runs
// POPPROCESSMEMBERGAPS in one undoable block. If the claim matched no row it shows a box and does
// not save; otherwise it saves and refreshes the expansion chart.
CompetitionProcessingService::Result CompetitionProcessingService::process(qint64 id, bool issuesOnly,
                                                                           const ProcessHooks &hooks)
{
    data::Transaction &tx = m_ws.workTransaction();
    const CompetitionFlags c = competition(id);
    // Checked before Reattach exists, so an unknown id changes nothing and runs no hook.
    if (!c.id)
        return Result::NotFound;

    // The tee-block charts follow the group list again at the very end,
    // also after an error.
    struct Reattach
    {
        // The destructor runs on every exit from process after this point, an exception out of
        // undoable included. It calls reattachCharts only once detachCharts has been reached.
        const ProcessHooks &h;
        bool detached = false;
        ~Reattach()
        {
            if (detached && h.reattachCharts)
                h.reattachCharts();
        }
    } reattach{hooks};

    bool claimed = false;
    m_ws.undoable([&] {
        // The condition and the write are one statement: the first caller gets rowsAffected() 1
        // and any later one 0. IS DISTINCT FROM also lets a NULL GAPPROCESSED be claimed.
        data::Statement claim(tx, QStringLiteral("UPDATE POPIMPORTBATCH SET GAPPROCESSED='Y' WHERE ID=:ID "
                                                 "AND GAPPROCESSED IS DISTINCT FROM 'Y'"));
        claim.setParam(QStringLiteral("ID"), id);
        claim.execute();
        claimed = claim.rowsAffected() == 1;
        // Leaving here writes nothing; the claim matched no row, so the block has nothing to undo.
        if (!claimed)
            return;

        if (hooks.detachCharts)
            hooks.detachCharts();
        // Set only after detachCharts returns, so a throw inside detachCharts does not lead to
        // reattachCharts.
        reattach.detached = true;
        // The letters go in before the gap procedure runs, inside the same block as the claim.
        writeLetters(id, issuesOnly);
        exec(tx, QStringLiteral("EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:ID)"), id);
    });
    // The Refused path skips save().
    if (!claimed) {
        okBox(QStringLiteral("Already Processed"), {QStringLiteral("This event has already been processed.")});
        return Result::Refused;
    }
    m_ws.save();
    // Gets the FIELDDAY read before the work began.
    if (hooks.refreshExpansionChart)
        hooks.refreshExpansionChart(c.fieldDay);
    return Result::Done;
}

// Works in three passes. It picks the letter type and gap of each qualifying POPPROCESSED group,
// reads every named member once into a hash, then walks the round players of the batch and emits a
// letter per match. The letters are inserted only after all reading is done.
void CompetitionProcessingService::writeLetters(qint64 id, bool issuesOnly)
{
    data::Transaction &tx = m_ws.workTransaction();
    // The groups as the list shows them, and the letter each one gets: an
    // issue gets gap letters (also when it is a late swipe as well).
    struct Decision
    {
        int letterType;
        QVariant gap;
        QVariant teeBlock;
    };
    QHash<qint64, Decision> decisions;
    {
        QString sql = QStringLiteral("SELECT ID, TEEBLOCK, GROUPGAP, ADJGROUPGAP, LATESWIPE, ")
                      + data::groupvalues::shownIssue() + QStringLiteral(" ISSUE FROM POPPROCESSED WHERE BATCHID=:BATCHID");
        // The filter goes in parentheses so any OR inside it cannot escape the BATCHID condition.
        if (issuesOnly)
            sql += QStringLiteral(" AND (") + data::groupvalues::issuesOnlyCondition() + QLatin1Char(')');
        data::Statement groups(tx, sql);
        groups.setParam(QStringLiteral("BATCHID"), id);
        for (groups.open(); !groups.eof(); groups.next()) {
            const data::Row &g = groups.row();
            // -1 means no letter. The tee block is kept for every group.
            Decision d{-1, {}, g.value(QStringLiteral("TEEBLOCK"))};
            // Tested first, so a group with a negative ISSUE gets type 0 even when LATESWIPE is 1.
            // A null ISSUE falls through to the late-swipe test.
            if (!g.isNull(QStringLiteral("ISSUE")) && g.integer(QStringLiteral("ISSUE")) < 0) {
                d.letterType = 0;
                // A gap of 0 shows as "N/A": the letter takes the adjusted gap.
                const QVariant gap = g.value(QStringLiteral("GROUPGAP"));
                // Example: GROUPGAP 0 with ADJGROUPGAP 3 gives gap 3. GROUPGAP 5 stays 5, and a
                // null GROUPGAP stays null.
                d.gap = (!gap.isNull() && gap.toInt() == 0) ? g.value(QStringLiteral("ADJGROUPGAP")) : gap;
            } else if (g.integer(QStringLiteral("LATESWIPE")) == 1) {
                d.letterType = 1;
            }
            // Groups with neither an issue nor a late swipe are left out, so their players are
            // skipped below.
            if (d.letterType >= 0)
                decisions.insert(g.int64(QStringLiteral("ID")), d);
        }
    }
    // With no qualifying group, neither the member register nor the insert is touched.
    if (decisions.isEmpty())
        return;

    // The players of those groups as the player list shows them, from each
    // group's first player: ignored players included. A player is matched to
    // the members whose LINKNAME equals the name without regard to case (the
    // database's UPPER on both sides, trailing blanks not counting, as in a
    // comparison of the engine): a player matching no member gets a letter
    // without GOLFLINK, one matching two gets two, and matches with a deleted
    // member get none. The members are read once rather than joined per
    // round, so the work does not grow with the member list.
    struct Match
    {
        QVariant golflink;
        bool deleted;
    };
    QHash<QString, QVector<Match>> members;
    {
        // ORDER BY ID makes the matches under one name appear in member-id order, which is the
        // order their letters take.
        data::Statement m(tx, QStringLiteral("SELECT UPPER(LINKNAME) UNAME, GOLFLINK, DELETED FROM MEMBERSIMPORT "
                                             "WHERE LINKNAME IS NOT NULL ORDER BY ID"));
        for (m.open(); !m.eof(); m.next()) {
            const data::Row &r = m.row();
            const QString deleted = r.text(QStringLiteral("DELETED"));
            // The key is the database's UPPER of LINKNAME with trailing spaces removed, built the
            // same way as the player key below.
            members[withoutTrailingBlanks(r.text(QStringLiteral("UNAME")))].append(
                {r.value(QStringLiteral("GOLFLINK")), !(r.isNull(QStringLiteral("DELETED")) || deleted == QLatin1String("N"))});
        }
    }
    QVector<Letter> letters;
    {
        // A round belongs to a group when batch, tee time and tee all match. The ORDER BY fixes
        // the letters' order by tee block, group start and group, since the QHash gives no order.
        data::Statement players(
            tx, QStringLiteral("SELECT P.ID EVENTID, I.PLAYER, UPPER(I.PLAYER) UPLAYER FROM POPIMPORT I "
                               "JOIN POPPROCESSED P ON P.BATCHID=I.BATCHID AND P.GROUPSTART=I.TEETIME AND P.GROUPTEE=I.TEE "
                               "WHERE P.BATCHID=:BATCHID AND I.BATCHID=:BATCHID "
                               "ORDER BY P.TEEBLOCK, P.GROUPSTART, P.ID, I.TEETIME, COALESCE(I.IGNORE, 'N'), "
                               "I.FINISHTIME, I.ID"));
        players.setParam(QStringLiteral("BATCHID"), id);
        for (players.open(); !players.eof(); players.next()) {
            const data::Row &p = players.row();
            const qint64 eventId = p.int64(QStringLiteral("EVENTID"));
            // Players of groups without a decision get no letter.
            const auto d = decisions.constFind(eventId);
            if (d == decisions.cend())
                continue;
            const QString player = p.text(QStringLiteral("PLAYER"));
            const auto found = members.constFind(withoutTrailingBlanks(p.text(QStringLiteral("UPLAYER"))));
            // A null player or an unknown name still gets one letter, with a null GOLFLINK.
            if (p.isNull(QStringLiteral("UPLAYER")) || found == members.cend()) {
                letters.append({eventId, QVariant(), player, d->teeBlock, d->gap, d->letterType});
                continue;
            }
            // Only live matches give letters. A name matched only by deleted members gets none,
            // while two live matches give two letters with the same player text.
            for (const Match &m : *found)
                if (!m.deleted)
                    letters.append({eventId, m.golflink, player, d->teeBlock, d->gap, d->letterType});
        }
    }

    // One prepared INSERT is reused; every parameter is bound again for each letter.
    data::Statement insert(tx, QStringLiteral("INSERT INTO POPMEMBERLETTERS(BATCHID, EVENTID, GOLFLINK, PLAYER, "
                                              "TEEBLOCK, GAP, LETTERTYPE) VALUES (:BATCHID, :EVENTID, :GOLFLINK, "
                                              ":PLAYER, :TEEBLOCK, :GAP, :LETTERTYPE)"));
    for (const Letter &l : std::as_const(letters)) {
        insert.setParam(QStringLiteral("BATCHID"), id);
        insert.setParam(QStringLiteral("EVENTID"), l.eventId);
        insert.setParam(QStringLiteral("GOLFLINK"), l.golflink);
        insert.setParam(QStringLiteral("PLAYER"), l.player);
        insert.setParam(QStringLiteral("TEEBLOCK"), l.teeBlock);
        insert.setParam(QStringLiteral("GAP"), l.gap);
        insert.setParam(QStringLiteral("LETTERTYPE"), l.letterType);
        insert.execute();
    }
}

// Refused while EMAILPROCESSED is 'Y'. Otherwise it removes the batch's letters, member gaps and
// expansion rates and sets GAPPROCESSED back to 'N', so process can claim the competition again.
// POPPROCESSED and POPIMPORT rows are kept.
CompetitionProcessingService::Result
CompetitionProcessingService::unprocess(qint64 id, const std::function<void(const QString &)> &refreshExpansionChart)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    if (c.emailProcessed == QLatin1String("Y")) {
        okBox(QStringLiteral("Email Processed"),
              {QStringLiteral("Emails for this event have been processed."),
               QStringLiteral("Event must be unfinalised before being unprocessed."),
               QStringLiteral("See System Administration Menu.")});
        return Result::Refused;
    }
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        exec(tx, QStringLiteral("DELETE FROM POPMEMBERLETTERS WHERE BATCHID=:BATCHID"), id, "BATCHID");
        exec(tx, QStringLiteral("DELETE FROM MEMBERGAPS WHERE BATCHID=:BATCHID"), id, "BATCHID");
        exec(tx, QStringLiteral("DELETE FROM EXPANSIONRATES WHERE BATCHID=:BATCHID"), id, "BATCHID");
        exec(tx, QStringLiteral("UPDATE POPIMPORTBATCH SET GAPPROCESSED='N' WHERE ID=:ID"), id);
    });
    m_ws.save();
    if (refreshExpansionChart)
        refreshExpansionChart(c.fieldDay);
    return Result::Done;
}

// Member gaps are always deleted. When IGNORE is 'N' the procedure rebuilds them; with any other
// value the competition is only marked unprocessed. Letters are left as they are.
CompetitionProcessingService::Result CompetitionProcessingService::reprocessMemberGaps(qint64 id)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        exec(tx, QStringLiteral("DELETE FROM MEMBERGAPS WHERE BATCHID=:ID"), id);
        if (c.ignore != QLatin1String("N"))
            exec(tx, QStringLiteral("UPDATE POPIMPORTBATCH SET GAPPROCESSED='N' WHERE ID=:ID"), id);
        else
            exec(tx, QStringLiteral("EXECUTE PROCEDURE POPPROCESSMEMBERGAPS(:ID)"), id);
    });
    m_ws.save();
    return Result::Done;
}

// Flips on the value read before the block: 'N' becomes 'Y', and any other value, empty included,
// becomes 'N'.
CompetitionProcessingService::Result CompetitionProcessingService::toggleIgnore(qint64 id)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        exec(tx,
             c.ignore == QLatin1String("N") ? QStringLiteral("UPDATE POPIMPORTBATCH SET IGNORE='Y' WHERE ID=:ID")
                                            : QStringLiteral("UPDATE POPIMPORTBATCH SET IGNORE='N' WHERE ID=:ID"),
             id);
    });
    m_ws.save();
    return Result::Done;
}

// Any STROKE other than 'N' counts as on and is switched off. Turning it on copies CUSTID row 1's
// TEEGAPSTROKE into TEEGAP, and turning it off copies TEEGAP. Both directions copy STROKELIMIT and
// PARLIMIT from that row.
CompetitionProcessingService::Result CompetitionProcessingService::toggleStroke(qint64 id)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        exec(tx,
             c.stroke == QLatin1String("N")
                 ? QStringLiteral("UPDATE POPIMPORTBATCH SET STROKE='Y', TEEGAP=(SELECT TEEGAPSTROKE FROM CUSTID "
                                  "WHERE ID=1), STROKELIMIT=(SELECT STROKELIMIT FROM CUSTID WHERE ID=1), "
                                  "PARLIMIT=(SELECT PARLIMIT FROM CUSTID WHERE ID=1) WHERE ID=:ID")
                 : QStringLiteral("UPDATE POPIMPORTBATCH SET STROKE='N', TEEGAP=(SELECT TEEGAP FROM CUSTID WHERE "
                                  "ID=1), STROKELIMIT=(SELECT STROKELIMIT FROM CUSTID WHERE ID=1), "
                                  "PARLIMIT=(SELECT PARLIMIT FROM CUSTID WHERE ID=1) WHERE ID=:ID"),
             id);
    });
    m_ws.save();
    return Result::Done;
}

CompetitionProcessingService::Result CompetitionProcessingService::deleteCompetition(qint64 id)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    const int answer = ExecuteMessageDlg(
        QStringLiteral("Delete Event"), {QStringLiteral("OK"), QStringLiteral("Cancel")}, mbOK | mbCancel,
        mtConfirmation,
        {QStringLiteral("Delete event:"), dayAndDate(c), c.description,
         QStringLiteral("This action will remove the event and associated gap statistics and letter count records"),
         QStringLiteral("if present, Cancel or click OK to continue.")});
    // Only a Cancel answer stops the delete.
    if (answer == mrCancel)
        return Result::Cancelled;
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        // The batch row and every table keyed by its id go in the same undoable block, so a
        // failure keeps them all.
        exec(tx, QStringLiteral("DELETE FROM POPIMPORTBATCH WHERE ID=:ID"), id);
        exec(tx, QStringLiteral("DELETE FROM MEMBERGAPS WHERE BATCHID=:ID"), id);
        exec(tx, QStringLiteral("DELETE FROM POPMEMBERLETTERS WHERE BATCHID=:ID"), id);
        // Nothing of the competition is left orphaned.
        exec(tx, QStringLiteral("DELETE FROM EXPANSIONRATES WHERE BATCHID=:ID"), id);
        exec(tx, QStringLiteral("DELETE FROM POPPROCESSED WHERE BATCHID=:ID"), id);
        exec(tx, QStringLiteral("DELETE FROM POPIMPORT WHERE BATCHID=:ID"), id);
    });
    m_ws.save();
    return Result::Done;
}

// Needs GAPPROCESSED to be 'Y', then an OK on the confirmation. It flips EMAILPROCESSED from 'N'
// to 'Y', and from any other value to 'N'.
CompetitionProcessingService::Result CompetitionProcessingService::toggleEmailsProcessed(qint64 id)
{
    const CompetitionFlags c = competition(id);
    if (!c.id)
        return Result::NotFound;
    QStringList lines = eventLines(c);
    // The empty line separates the event lines from the message.
    lines << QString();
    if (c.gapProcessed != QLatin1String("Y")) {
        lines << QStringLiteral("Emails not processed, cannot toggle finalise status");
        ExecuteMessageDlg(QStringLiteral("Event not Processed"), {QStringLiteral("OK")}, mbOK, mtInformation, lines);
        return Result::Refused;
    }
    lines << QStringLiteral("Confirm to toggle emails processed?");
    // Anything but OK, closing the box included, returns Cancelled.
    if (ExecuteMessageDlg(QStringLiteral("Event Processed"), {QStringLiteral("OK"), QStringLiteral("Cancel")},
                          mbOK | mbCancel, mtConfirmation, lines)
        != mrOk)
        return Result::Cancelled;
    data::Transaction &tx = m_ws.workTransaction();
    m_ws.undoable([&] {
        exec(tx,
             c.emailProcessed == QLatin1String("N")
                 ? QStringLiteral("UPDATE POPIMPORTBATCH SET EMAILPROCESSED='Y' WHERE ID=:ID")
                 : QStringLiteral("UPDATE POPIMPORTBATCH SET EMAILPROCESSED='N' WHERE ID=:ID"),
             id);
    });
    m_ws.save();
    return Result::Done;
}

// Clears TOUCH and UNIQUES for all members and stamps TOUCHUPDATE on CUSTID row 1. It then runs
// UPDATEMEMBERSTOUCH for each member whose LINKNAME matches more than 25 POPIMPORT players by
// UPPER, reporting progress after each one.
int CompetitionProcessingService::updateTouchRating(const std::function<void(int percent)> &progress)
{
    ExecuteMessageDlg(QStringLiteral("Members Touch Rating"), {QStringLiteral("OK")}, mbOK, mtConfirmation,
                      {QStringLiteral("This process evaluates members' touch rating - refer to help"),
                       QStringLiteral("Please wait for completion message.")});
    data::Transaction &tx = m_ws.workTransaction();
    int done = 0;
    // Lets every report call go through even when no progress callback was given.
    const std::function<void(int)> report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    // The bar is hidden at the end, also after an error.
    struct HideBar
    {
        // The destructor sends -1 only if 0 was sent, on a normal exit or an exception alike.
        const std::function<void(int)> &report;
        bool shown = false;
        ~HideBar()
        {
            if (shown)
                report(-1);
        }
    } hideBar{report};
    m_ws.undoable([&] {
        data::Statement st(tx, QStringLiteral("UPDATE MEMBERSIMPORT SET TOUCH=NULL, UNIQUES=NULL"));
        st.execute();
        st.setSql(QStringLiteral("UPDATE CUSTID SET TOUCHUPDATE=CURRENT_TIMESTAMP(0) WHERE ID=1"));
        st.execute();

        struct Member
        {
            qint64 id;
            QString linkName;
        };
        QVector<Member> members;
        // Members with 25 or fewer matching rounds keep TOUCH and UNIQUES null after the clear
        // above.
        st.setSql(QStringLiteral("SELECT ID, LINKNAME FROM MEMBERSIMPORT\n"
                                 "  WHERE ((SELECT COUNT(*) FROM POPIMPORT WHERE "
                                 "UPPER(POPIMPORT.PLAYER)=UPPER(MEMBERSIMPORT.LINKNAME))>25)"));
        for (st.open(); !st.eof(); st.next())
            members.append({st.row().int64(QStringLiteral("ID")), st.row().text(QStringLiteral("LINKNAME"))});
        // The whole list is read and the cursor closed before any procedure call.
        st.close();

        report(0);
        // Set only after report(0), so a failure in the member query never hides a bar that was
        // not shown.
        hideBar.shown = true;
        data::Statement touch(tx, QStringLiteral("EXECUTE PROCEDURE UPDATEMEMBERSTOUCH(:PLINKNAME, :PID)"));
        for (const Member &m : std::as_const(members)) {
            touch.setParam(QStringLiteral("PID"), m.id);
            // The procedure finds the rounds by the database's UPPER: the name
            // is upper-cased the same way, so one holding ß or š still finds them.
            touch.setParam(QStringLiteral("PLINKNAME"), data::upperLikeDatabase(m.linkName));
            touch.execute();
            ++done;
            // Example: 3 members report 33, 66 and 100. The qint64 product avoids int overflow,
            // and an empty list never enters the loop, so there is no division by zero.
            report(int(qint64(done) * 100 / members.size()));
        }
    });
    m_ws.save();
    ExecuteMessageDlg(QStringLiteral("Members Touch Rating"), {QStringLiteral("OK")}, mbOK, mtInformation,
                      {QStringLiteral("Process Complete")});
    // The count of members whose procedure ran; after an exception nothing is returned and no
    // completion box shows.
    return done;
}

} // namespace tivra::app
