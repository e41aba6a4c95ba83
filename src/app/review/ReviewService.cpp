/*
 * Carries out review changes on the import register in one transaction. Reads fetch competition,
 * group or player rows by ID, and static rules derive flags, comments and filter conditions. A
 * change first checks the competition through refused, which shows a message and stops when it is
 * locked. It then runs its statements under the REVIEW_CHANGE savepoint and saves, through the
 * installed Save when set, otherwise with commitAndRefresh. Filter toggles flip a setting,
 * invalidate the affected list and commit with refresh.
 */
#include "app/review/ReviewService.h"

#include "data/fb/Savepoint.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/DisplayFormat.h"
#include "data/store/GroupValues.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"

namespace tivra::app {

namespace {

const QString S(const char *text) { return QString::fromLatin1(text); }

// Undoes the operation's own statements when one of them fails; pending
// edits of the lists and earlier work of the transaction stay.
const char *const SavepointName = "REVIEW_CHANGE";

} // namespace

ReviewService::ReviewService(data::Transaction &work) : m_work(work) {}

// ---- reads ----

std::optional<ReviewCompetition> ReviewService::competition(qint64 id)
{
    // No POPIMPORTBATCH row with this ID gives nothing; every text field except DESCRIPTION is
    // trimmed.
    data::Statement st(m_work, S("SELECT ID, DESCRIPTION, FIELDDATE, FIELDDAY, GAPPROCESSED, EMAILPROCESSED "
                                 "FROM POPIMPORTBATCH WHERE ID=:ID"));
    st.setParam(S("ID"), id);
    const auto row = st.selectOne();
    if (!row)
        return std::nullopt;
    ReviewCompetition c;
    c.id = row->int64(S("ID"));
    c.description = row->text(S("DESCRIPTION"));
    c.fieldDate = row->timestamp(S("FIELDDATE"));
    c.fieldDay = row->text(S("FIELDDAY")).trimmed();
    c.gapProcessed = row->text(S("GAPPROCESSED")).trimmed();
    c.emailProcessed = row->text(S("EMAILPROCESSED")).trimmed();
    return c;
}

std::optional<ReviewGroup> ReviewService::group(qint64 id)
{
    // GROUPGAP and ISSUE come from the groupvalues expressions under those aliases, and are read
    // into shownGap and issue.
    data::Statement st(m_work, S("SELECT ID, BATCHID, GROUPTEE, GROUPSTART, ") + data::groupvalues::gapDisplay()
                                   + S(" GROUPGAP, ") + data::groupvalues::shownIssue()
                                   + S(" ISSUE, LATESWIPE, ADJGROUPGAP, IGNORE FROM POPPROCESSED WHERE ID=:ID"));
    st.setParam(S("ID"), id);
    const auto row = st.selectOne();
    if (!row)
        return std::nullopt;
    ReviewGroup g;
    g.id = row->int64(S("ID"));
    g.batchId = row->int64(S("BATCHID"));
    g.groupTee = row->text(S("GROUPTEE"));
    g.groupStart = row->value(S("GROUPSTART"));
    g.shownGap = row->value(S("GROUPGAP"));
    g.issue = row->value(S("ISSUE"));
    g.lateSwipe = row->value(S("LATESWIPE"));
    g.adjGroupGap = row->value(S("ADJGROUPGAP"));
    g.ignore = row->text(S("IGNORE")).trimmed();
    return g;
}

std::optional<ReviewPlayer> ReviewService::player(qint64 roundId)
{
    // A NULL IGNORE reads as 'N'.
    data::Statement st(m_work, S("SELECT ID, BATCHID, COALESCE(IGNORE, 'N') IGNORE FROM POPIMPORT WHERE ID=:ID"));
    st.setParam(S("ID"), roundId);
    const auto row = st.selectOne();
    if (!row)
        return std::nullopt;
    return ReviewPlayer{row->int64(S("ID")), row->int64(S("BATCHID")), row->text(S("IGNORE")).trimmed()};
}

// ---- rules ----

int ReviewService::toggledSlowPlayIssue(const QVariant &shownIssue)
{
    // Only a shown ISSUE of -1 gives 1; NULL, 0, 1 or any other value gives 0.
    return !shownIssue.isNull() && shownIssue.toInt() == -1 ? 1 : 0;
}

QString ReviewService::confirmGapComment(const QVariant &shownGap)
{
    // Example: a shown gap of ' 12 ' gives 'Gap 12 Minutes'; a NULL gap gives 'Gap  Minutes'.
    return S("Gap ") + shownGap.toString().trimmed() + S(" Minutes");
}

bool ReviewService::hasAdjustedGap(const QVariant &adjGroupGap)
{
    // NULL and blank mean no adjusted gap; otherwise toInt decides, so '0' and non-numeric text
    // both count as none.
    if (adjGroupGap.isNull() || adjGroupGap.toString().trimmed().isEmpty())
        return false;
    return adjGroupGap.toInt() != 0;
}

QString ReviewService::dayAndDate(const ReviewCompetition &c)
{
    return c.fieldDay + S(", ") + data::formatDisplayValue(c.fieldDate);
}

std::optional<WhereItem> ReviewService::dayFilterItem(const QString &dayFilter)
{
    // An empty filter adds no condition, so every day shows.
    if (dayFilter.isEmpty())
        return std::nullopt;
    // Cast, so that a value longer than the column finds nothing instead of failing.
    return WhereItem{S("FIELDDAY=CAST(:DAYFILTER AS VARCHAR(50))"), {{S("DAYFILTER"), dayFilter}}};
}

std::optional<WhereItem> ReviewService::issuesFilterItem(bool issuesOnly)
{
    if (!issuesOnly)
        return std::nullopt;
    // Held to the club's limits, unlike the shown ISSUE, which takes the
    // competition's own.
    return WhereItem{data::groupvalues::issuesOnlyCondition(), {}};
}

// ---- the machinery of a change ----

std::optional<ReviewService::Result> ReviewService::refused(qint64 competitionId, Guard guard,
                                                            ReviewCompetition *out)
{
    // A missing competition stops the change with NotFound before any message.
    const auto c = competition(competitionId);
    if (!c)
        return Result::NotFound;
    // out is filled whether or not the change is refused, so callers can use it for messages and
    // the chart refresh.
    if (out)
        *out = *c;
    // Which state locks depends on the guard passed in; an unlocked competition returns nullopt
    // and the caller goes on.
    const bool locked = guard == Guard::E ? c->final() : c->processed();
    if (!locked)
        return std::nullopt;
    ui::ExecuteMessageDlg(S("Event Processed"), {S("OK")}, ui::mbOK, ui::mtInformation,
                          {S("Event:"), dayAndDate(*c), c->description,
                           S("has been processed and can no longer be edited.")});
    return Result::Refused;
}

void ReviewService::exec(const QString &sql, const QVariantMap &params)
{
    data::Statement st(m_work, sql);
    // Binds each map entry as the named parameter of the same key.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.setParam(it.key(), it.value());
    st.execute();
}

template <typename F> void ReviewService::changed(F &&work)
{
    // Every change uses the same savepoint name; a failure inside work undoes only this change's
    // statements and the error reaches the caller.
    data::runUnderSavepoint(m_work, S(SavepointName), std::forward<F>(work));
}

void ReviewService::save()
{
    if (m_save)
        m_save();
    else
        m_work.commitAndRefresh();
}

// ---- group list ----

ReviewService::Result ReviewService::confirmGap(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    const QString comment = confirmGapComment(g.shownGap);
    // With the list-edit callback, the comment goes into the current group row instead of a direct
    // UPDATE.
    if (m_editCurrentGroup)
        m_editCurrentGroup(S("COMMENTS"), comment);
    else
        changed([&] { exec(S("UPDATE POPPROCESSED SET COMMENTS=:COMMENTS WHERE ID=:ID"),
                           {{S("COMMENTS"), comment}, {S("ID"), g.id}}); });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::lessThan410(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    changed([&] {
        // Accepts the group: the fixed comment and ISSUE=1 are set in one statement.
        exec(S("UPDATE POPPROCESSED SET COMMENTS='Less than acceptable limit - OK', ISSUE=1 WHERE ID=:ID"),
             {{S("ID"), g.id}});
    });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::toggleSlowPlayStatus(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    // Example: a shown ISSUE of -1 writes ISSUE=1; NULL, 0 or 1 writes ISSUE=0.
    const QString sql = toggledSlowPlayIssue(g.issue) == 1 ? S("UPDATE POPPROCESSED SET ISSUE=1 WHERE ID=:ID")
                                                           : S("UPDATE POPPROCESSED SET ISSUE=0 WHERE ID=:ID");
    changed([&] { exec(sql, {{S("ID"), g.id}}); });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::createSlowPlayIssue(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    // A group needs a non-zero adjusted gap before it can be made an issue; without one the user
    // is told and nothing is written.
    if (!hasAdjustedGap(g.adjGroupGap)) {
        ui::ExecuteMessageDlg(S("Missing Gap Time"), {S("OK")}, ui::mbOK, ui::mtError,
                              {S("Tee Time: ") + g.groupTee,
                               S("has not adjusted gap time. Please enter adjusted gap time before continuing.")});
        return Result::Missing;
    }
    changed([&] { exec(S("UPDATE POPPROCESSED SET LATESWIPE=0, ISSUE=-1 WHERE ID=:ID"), {{S("ID"), g.id}}); });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::toggleLateSwipeStatus(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    // Switching it on also accepts the group, so it gets late-swipe letters
    // rather than gap letters.
    const bool on = !g.lateSwipe.isNull() && g.lateSwipe.toInt() != 0;
    const QString sql = on ? S("UPDATE POPPROCESSED SET LATESWIPE=0 WHERE ID=:ID")
                           : S("UPDATE POPPROCESSED SET LATESWIPE=1, ISSUE=1 WHERE ID=:ID");
    changed([&] { exec(sql, {{S("ID"), g.id}}); });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::resetAllIssues(const ReviewGroup &g)
{
    if (const auto r = refused(g.batchId, Guard::E))
        return *r;
    // Resets ISSUE on every group of the competition, not only the current one.
    changed([&] { exec(S("UPDATE POPPROCESSED SET ISSUE=0 WHERE BATCHID=:BATCHID"), {{S("BATCHID"), g.batchId}}); });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::deleteGroup(const ReviewGroup &g)
{
    ReviewCompetition c;
    if (const auto r = refused(g.batchId, Guard::G, &c))
        return *r;
    changed([&] {
        // Deletes the group's rounds by batch, tee time and tee, then the competition's MEMBERGAPS
        // and EXPANSIONRATES rows, then the group row, and last runs RECALCGAPS for the
        // competition; under one savepoint, a failure leaves none of them applied.
        exec(S("DELETE FROM POPIMPORT WHERE BATCHID=:BATCHID AND TEETIME=:TEETIME AND TEE=:TEE"),
             {{S("BATCHID"), g.batchId}, {S("TEETIME"), g.groupStart}, {S("TEE"), g.groupTee}});
        exec(S("DELETE FROM MEMBERGAPS WHERE BATCHID=:ID"), {{S("ID"), g.batchId}});
        exec(S("DELETE FROM EXPANSIONRATES WHERE BATCHID=:ID"), {{S("ID"), g.batchId}});
        exec(S("DELETE FROM POPPROCESSED WHERE ID=:ID"), {{S("ID"), g.id}});
        exec(S("EXECUTE PROCEDURE RECALCGAPS(:ID)"), {{S("ID"), g.batchId}});
    });
    save();
    // Runs after Save, with the day taken from the competition that refused filled in.
    if (m_refreshExpansionChart)
        m_refreshExpansionChart(c.fieldDay);
    return Result::Done;
}

ReviewService::Result ReviewService::toggleIgnoreGroup(const ReviewGroup &g)
{
    // Allowed in every state: ignoring changes no letter.
    if (!competition(g.batchId))
        return Result::NotFound;
    // A group without the flag is not ignored, so it counts as "N".
    const bool ignored = !(g.ignore.isEmpty() || g.ignore == QLatin1String("N"));
    // Example: 'Y' or any other non-N text writes 'N'; empty or 'N' writes 'Y'. Gaps are then
    // recalculated under the same savepoint.
    const QString sql = ignored ? S("UPDATE POPPROCESSED SET IGNORE='N' WHERE ID=:ID")
                                : S("UPDATE POPPROCESSED SET IGNORE='Y' WHERE ID=:ID");
    changed([&] {
        exec(sql, {{S("ID"), g.id}});
        exec(S("EXECUTE PROCEDURE RECALCGAPS(:ID)"), {{S("ID"), g.batchId}});
    });
    save();
    return Result::Done;
}

void ReviewService::toggleIssuesFilter()
{
    // Flipped before the invalidation, so the group list prepares with the new value;
    // commitAndRefresh also commits any other pending work of the transaction.
    settings::IssuesOnly = !settings::IssuesOnly;
    if (m_invalidateGroups)
        m_invalidateGroups();
    m_work.commitAndRefresh();
}

// ---- player list ----

ReviewService::Result ReviewService::toggleIgnorePlayer(const ReviewPlayer &p)
{
    if (const auto r = refused(p.batchId, Guard::G))
        return *r;
    // Same reading of the flag as for groups; player() reads a NULL IGNORE as 'N'.
    const bool ignored = !(p.ignore.isEmpty() || p.ignore == QLatin1String("N"));
    const QString sql = ignored ? S("UPDATE POPIMPORT SET IGNORE='N' WHERE ID=:ID")
                                : S("UPDATE POPIMPORT SET IGNORE='Y' WHERE ID=:ID");
    changed([&] {
        exec(sql, {{S("ID"), p.roundId}});
        exec(S("EXECUTE PROCEDURE RECALCGAPS(:ID)"), {{S("ID"), p.batchId}});
    });
    save();
    return Result::Done;
}

ReviewService::Result ReviewService::movePlayer(const ReviewPlayer &p, Move move)
{
    // Refused once processed: moving can delete a group that letters point to.
    ReviewCompetition c;
    if (const auto r = refused(p.batchId, Guard::G, &c))
        return *r;
    // Without the competition's tee gap there is no interval to move by (a
    // database upgraded from the first version has no stroke tee gap).
    data::Statement teeGap(m_work, S("SELECT TEEGAP FROM POPIMPORTBATCH WHERE ID=:ID"));
    // Read separately, since the competition read by refused does not select TEEGAP.
    teeGap.setParam(S("ID"), p.batchId);
    const auto row = teeGap.selectOne();
    if (!row || row->isNull(S("TEEGAP"))) {
        ui::ExecuteMessageDlg(S("Missing Tee Gap"), {S("OK")}, ui::mbOK, ui::mtError,
                              {S("Event:"), dayAndDate(c), c.description,
                               S("has no tee gap. Please enter its Tee Gap (minutes) under Settings before moving "
                                 "players.")});
        return Result::Missing;
    }
    changed([&] {
        // The Move value is passed as an int in the procedure's TEEGAP argument.
        exec(S("EXECUTE PROCEDURE MOVEPLAYERTEE(:IMPORTID, :TEEGAP)"),
             {{S("IMPORTID"), p.roundId}, {S("TEEGAP"), int(move)}});
    });
    save();
    return Result::Done;
}

// ---- competition list ----

void ReviewService::toggleDayFilter(const QString &currentFieldDay)
{
    // Any active filter is cleared whatever the current day; otherwise the trimmed current day
    // becomes the filter, and an empty day leaves it off.
    if (!settings::DayFilter.isEmpty())
        settings::DayFilter.clear();
    else
        settings::DayFilter = currentFieldDay.trimmed();
    if (m_invalidateCompetitions)
        m_invalidateCompetitions();
    m_work.commitAndRefresh();
}

} // namespace tivra::app
