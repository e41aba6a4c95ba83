#pragma once
// The letter cursor of the broadcast and its count. A letter meets one member:
// when two member rows share a GOLFLINK (a renumbered member whose old row is
// kept as deleted) the live row wins, then the lowest ID; a plain join would
// mail the letter twice.
#include <QString>

namespace tivra::followup::sql {

inline const QString letterFrom = QStringLiteral(
    "FROM POPMEMBERLETTERS L JOIN POPPROCESSED P ON L.EVENTID=P.ID "
    "LEFT JOIN MEMBERSIMPORT M ON M.ID=(SELECT FIRST 1 M2.ID FROM MEMBERSIMPORT M2 WHERE M2.GOLFLINK=L.GOLFLINK "
    "ORDER BY CASE WHEN M2.DELETED='Y' THEN 1 ELSE 0 END, M2.ID) "
    "JOIN POPIMPORTBATCH B ON P.BATCHID=B.ID ");

// The letter type is bound, never written into the text.
inline const QString letterWhere = QStringLiteral(
    "WHERE M.EMAILBLOCK<>'Y' AND L.PROCESSED='N' AND (M.EMAIL<>'' AND M.EMAIL IS NOT NULL) "
    "AND L.LETTERTYPE=:LETTERTYPE ");

inline const QString letterCursor = QStringLiteral(
    "SELECT L.ID, P.BATCHID, L.GOLFLINK, L.PLAYER, M.EMAILBLOCK, P.ADJGROUPGAP, "
    "F_PROPERCASE(M.FIRSTNAME) FIRSTNAME, F_PROPERCASE(M.LASTNAME) LASTNAME, L.GAP, "
    "F_DATETOSTR(P.GROUPSTART, '%H:%M %p') GROUPSTART, B.DESCRIPTION, B.FIELDDAY, B.STROKE, P.TEEBLOCK, "
    "P.GROUPTEE, B.TEEGAP, "
    "F_CDOWLONG(B.FIELDDATE)||', '||F_CMONTHLONG(B.FIELDDATE)||' '||F_DAYOFMONTH(B.FIELDDATE)||', '||"
    "F_YEAR(B.FIELDDATE) FIELDDATE, M.EMAIL, P.ADDNOTES, 'Event-'||P.BATCHID||'-'||P.TEEBLOCK||'.jpg' GRAPHIC ")
    + letterFrom + letterWhere + QStringLiteral("ORDER BY 2, 1");

inline const QString letterCount = QStringLiteral("SELECT COUNT(*) LETTERCOUNT ") + letterFrom + letterWhere;

inline const QString markLetter = QStringLiteral("UPDATE POPMEMBERLETTERS SET PROCESSED='Y' WHERE ID=:ID");
inline const QString letterMarked = QStringLiteral("SELECT PROCESSED FROM POPMEMBERLETTERS WHERE ID=:ID");
inline const QString markCompetition = QStringLiteral("UPDATE POPIMPORTBATCH SET EMAILPROCESSED='Y' WHERE ID=:ID");

} // namespace tivra::followup::sql
