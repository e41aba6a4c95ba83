#pragma once
// How a playing group's values are shown, defined once for the whole system:
// the adjusted round, the gap display ('N/A' for no gap) and the shown ISSUE.
// Every query that shows or acts on these values uses these texts.
#include <QString>

namespace tivra::data::groupvalues {

// Round time less the club's gap adjustment, as a time (shown "HH:MM").
inline QString adjustedRound(const QString &groupRound = QStringLiteral("GROUPROUND"))
{
    return QStringLiteral("CAST(F_ADDMINUTE(%1,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) AS TIME)")
        .arg(groupRound);
}

// A stored gap of 0 is shown as 'N/A', any other as its number (text column).
inline QString gapDisplay()
{
    return QStringLiteral("CASE WHEN GROUPGAP=0 THEN 'N/A' ELSE GROUPGAP END");
}

// The ISSUE rule with the limits it compares against given: the stored value
// less 1 when the gap exceeds the club's trigger and the adjusted round
// exceeds the par limit (stroke limit for a stroke round). `group` qualifies
// POPPROCESSED's columns ("" when unqualified, else e.g. "P.").
inline QString issueRule(const QString &group, const QString &parLimit, const QString &strokeLimit)
{
    const QString batch = group.isEmpty() ? QStringLiteral("BATCHID") : group + QStringLiteral("BATCHID");
    const QString head = QStringLiteral("%1GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1) AND ").arg(group)
                         + adjustedRound(group + QStringLiteral("GROUPROUND"));
    const QString stroke = QStringLiteral("(SELECT STROKE FROM POPIMPORTBATCH WHERE ID=%1)").arg(batch);
    return QStringLiteral("CASE WHEN ") + head + QStringLiteral(">") + parLimit + QStringLiteral(" AND ") + stroke
           + QStringLiteral("='N' THEN -1+COALESCE(%1ISSUE,0) WHEN ").arg(group) + head + QStringLiteral(">")
           + strokeLimit + QStringLiteral(" AND ") + stroke
           + QStringLiteral("='Y' THEN -1+COALESCE(%1ISSUE,0) ELSE COALESCE(%1ISSUE,0) END").arg(group);
}

// The ISSUE shown and acted on: the rule against the competition's own par
// and stroke limits. Below 0 marks an issue. Used in POPPROCESSED's select
// list (BATCHID and ISSUE unqualified).
inline QString shownIssue()
{
    return issueRule({}, QStringLiteral("(SELECT PARLIMIT FROM POPIMPORTBATCH WHERE ID=POPPROCESSED.BATCHID)"),
                     QStringLiteral("(SELECT STROKELIMIT FROM POPIMPORTBATCH WHERE ID=POPPROCESSED.BATCHID)"));
}

// The same rule against the club's limits, for a group qualified by `group`
// (e.g. "P."): a player's history judges every round by today's club limits.
inline QString shownIssueByClubLimits(const QString &group)
{
    return issueRule(group, QStringLiteral("(SELECT PARLIMIT FROM CUSTID WHERE ID=1)"),
                     QStringLiteral("(SELECT STROKELIMIT FROM CUSTID WHERE ID=1)"));
}

// The "issues only" condition of the group list. It compares with the club's
// limits, not the competition's own ones as shownIssue() does, so for a
// competition whose limits were edited the two can disagree.
inline QString issuesOnlyCondition()
{
    return QStringLiteral("CASE WHEN GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1)")
           + QStringLiteral(" AND CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) "
                            "AS TIME)>(SELECT PARLIMIT FROM CUSTID WHERE ID=1)")
           + QStringLiteral(" AND (SELECT STROKE FROM POPIMPORTBATCH WHERE ID=BATCHID)='N'")
           + QStringLiteral("THEN -1+COALESCE(ISSUE,0)")
           + QStringLiteral(" WHEN GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1)")
           + QStringLiteral("  AND CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) "
                            "AS TIME)>(SELECT STROKELIMIT FROM CUSTID WHERE ID=1)")
           + QStringLiteral("  AND (SELECT STROKE FROM POPIMPORTBATCH WHERE ID=BATCHID)='Y'")
           + QStringLiteral("THEN -1+COALESCE(ISSUE,0) ELSE COALESCE(ISSUE,0)")
           + QStringLiteral("END<0");
}

} // namespace tivra::data::groupvalues
