#pragma once
// The player history's two queries. Both find a player's member by name
// without regard to case: round files name players "ADAMS, Lucy" while the
// members' link names are in capitals. The group list keeps every player of
// the group, a player who matches no member (or a deleted one) included.
#include "data/store/GroupValues.h"

#include <QString>

namespace tivra::followup::historysql {

// Every round of the player (:LINKNAME), newest first. GROUPSTARTTIME is the
// group's start as stored: the group list is keyed on it, never on the
// "%H:%M %p" text shown.
inline QString rounds()
{
    using namespace data::groupvalues;
    return QStringLiteral(
               "SELECT I.EVENTDATE, I.BATCHID, I.MEMID, M.FIRSTNAME, M.LASTNAME, M.GOLFLINK, M.EMAIL, "
               "I.EVENT DESCRIPTION, P.GROUPTEE, F_DATETOSTR(P.GROUPSTART, '%H:%M %p') GROUPSTART, P.GROUPFINISH, "
               "P.TEEBLOCK, B.FIELDDAY, B.FIELDDATE, B.STROKE, B.IGNORE, ")
           + adjustedRound(QStringLiteral("P.GROUPROUND"))
           + QStringLiteral(" ADJUSTEDROUND, CASE WHEN P.GROUPGAP=0 THEN 'N/A' ELSE P.GROUPGAP END GROUPGAP, ")
           + shownIssueByClubLimits(QStringLiteral("P."))
           + QStringLiteral(
               " ISSUE, (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.BATCHID=I.BATCHID AND "
               "L.GOLFLINK=M.GOLFLINK AND L.LETTERTYPE=0) GAPLETTERCOUNT, (SELECT COUNT(*) FROM POPMEMBERLETTERS L "
               "WHERE L.BATCHID=I.BATCHID AND L.GOLFLINK=M.GOLFLINK AND L.LETTERTYPE=1) LSLETTERCOUNT, "
               "P.GROUPSTART GROUPSTARTTIME FROM POPIMPORT I JOIN POPPROCESSED P ON I.BATCHID=P.BATCHID AND "
               "I.TEETIME=P.GROUPSTART AND I.TEE=P.GROUPTEE JOIN POPIMPORTBATCH B ON B.ID=I.BATCHID JOIN "
               "MEMBERSIMPORT M ON UPPER(M.LINKNAME)=UPPER(I.PLAYER) WHERE UPPER(I.PLAYER)=UPPER(:LINKNAME) "
               "ORDER BY 1 DESC");
}

// The players of the selected round's group: :BATCHID, :GROUPSTART (the
// stored time), :GROUPTEE.
inline const QString group = QStringLiteral(
    "SELECT I.ID IID, I.PLAYER, I.TEETIME, I.FINISHTIME, COALESCE(I.IGNORE, 'N') IGNORE, M.EMAIL, M.MEMBERNO, "
    "M.ID, M.FIRSTNAME, M.LASTNAME, M.GOLFLINK, M.EMAILBLOCK, (SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE "
    "POPMEMBERLETTERS.GOLFLINK=M.GOLFLINK AND POPMEMBERLETTERS.LETTERTYPE=0 AND "
    "POPMEMBERLETTERS.RCDCREATE>(CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM CUSTID WHERE ID=1))) GAPLETTERCOUNT, "
    "(SELECT COUNT(*) FROM POPMEMBERLETTERS WHERE POPMEMBERLETTERS.GOLFLINK=M.GOLFLINK AND "
    "POPMEMBERLETTERS.LETTERTYPE=1 AND POPMEMBERLETTERS.RCDCREATE>(CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM "
    "CUSTID WHERE ID=1))) LSLETTERCOUNT FROM POPIMPORT I JOIN POPPROCESSED P ON P.BATCHID=I.BATCHID AND "
    "P.GROUPSTART=I.TEETIME AND P.GROUPTEE=I.TEE LEFT JOIN MEMBERSIMPORT M ON UPPER(M.LINKNAME)=UPPER(I.PLAYER) WHERE "
    "I.BATCHID=:BATCHID AND I.TEETIME=:GROUPSTART AND I.TEE=:GROUPTEE ORDER BY 3, 5, 4");

} // namespace tivra::followup::historysql
