/*
 * Each report command of the main window builds its form and fills a LaunchValues with name,
 * subject, optional heading, replacement statement and parameters. It then passes these to
 * LaunchReport with the shared report transaction and parent widget. The two letter statements are
 * kept as static functions so they can be read and checked apart from a launch. Only the expansion
 * rates and top non-conformers commands return LaunchReport's result and can write a PDF.
 */
#include "reports/ReportLaunchers.h"

#include "reports/forms/SqlLines.h"

#include "reports/LaunchReport.h"
#include "reports/forms/TrptExpansionRates.h"
#include "reports/forms/TrptGapLetter.h"
#include "reports/forms/TrptPartners.h"
#include "reports/forms/TrptPlayHistory.h"
#include "reports/forms/TrptTopNonConformance.h"
#include "settings/vexoConst.h"

#include <QDateTime>

namespace tivra::reports {

namespace {

// Converts the Latin-1 literals used for names and parameter keys.
QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString ReportLaunchers::lettersForEventStatement()
{
    // Selects the letters stored for batch :ID with their processed group and batch. The member
    // join is LEFT, so a letter without a member still appears as "Visitor" with L.PLAYER in the
    // EMAIL column. ORDER BY 10, 8 sorts by column position: GRAPHIC, then GROUPSTART.
    return sqlLines({
        "SELECT COALESCE(M.FIRSTNAME, 'Visitor')||' '||COALESCE(M.LASTNAME,'') NAME ",
        ", L.GAP GAPTIME",
        ", B.FIELDDAY",
        ", CAST (B.FIELDDATE AS DATE) FIELDDATE",
        ", B.DESCRIPTION",
        ", P.GROUPTEE",
        ", L.LETTERTYPE",
        ", CAST (P.GROUPSTART AS TIME) GROUPSTART",
        ", CASE WHEN M.FIRSTNAME IS NULL THEN L.PLAYER ELSE M.EMAIL END EMAIL",
        ", 'Event-'||P.BATCHID||'-'||P.TEEBLOCK||'.jpg' GRAPHIC",
        ", M.EMAILBLOCK",
        "FROM POPMEMBERLETTERS L JOIN POPPROCESSED P",
        "ON L.EVENTID=P.ID LEFT JOIN MEMBERSIMPORT M",
        "ON M.GOLFLINK=L.GOLFLINK JOIN POPIMPORTBATCH B",
        "ON P.BATCHID=B.ID",
        "WHERE L.BATCHID=:ID",
        "ORDER BY 10, 8",
    });
}

QString ReportLaunchers::draftLettersStatement()
{
    // Builds letters from processed groups of batch :ID. Players are matched on batch, tee time
    // and tee, and members on LINKNAME case-insensitively. A row is kept when LATESWIPE > 0 or
    // when the CASE value is below 0. A gap over GAPTRIGGER, with the adjusted round time past
    // PARLIMIT (STROKE 'N') or STROKELIMIT (STROKE 'Y'), subtracts 1 from COALESCE(ISSUE,0). So a
    // null ISSUE gives -1 and is kept, while an ISSUE of 1 gives 0 and is dropped.
    return sqlLines({
        "SELECT ",
        "     COALESCE(M.FIRSTNAME, 'Visitor')||' '||COALESCE(M.LASTNAME,'') NAME",
        "     , P.GROUPGAP GAPTIME",
        "     , (SELECT FIELDDAY FROM POPIMPORTBATCH WHERE ID=P.BATCHID) FIELDDAY",
        "     , CAST((SELECT FIELDDATE FROM POPIMPORTBATCH WHERE ID=P.BATCHID) AS DATE) FIELDDATE",
        "     , (SELECT DESCRIPTION FROM POPIMPORTBATCH WHERE ID=P.BATCHID) DESCRIPTION",
        "     , P.GROUPTEE",
        "     , CASE WHEN P.LATESWIPE=1 THEN 1 ELSE 0 END LETTERTYPE",
        "     , P.GROUPSTART",
        "     , CASE WHEN M.FIRSTNAME IS NULL THEN I.PLAYER ELSE M.EMAIL END EMAIL",
        "     , 'Event-'||P.BATCHID||'-'||P.TEEBLOCK||'.jpg' GRAPHIC",
        "     , M.EMAILBLOCK",
        "FROM POPPROCESSED P JOIN POPIMPORT I ON I.BATCHID=P.BATCHID and P.GROUPSTART=I.TEETIME AND P.GROUPTEE=I.TEE",
        "LEFT JOIN MEMBERSIMPORT M ON UPPER(M.LINKNAME)=UPPER(I.PLAYER)",
        "WHERE P.BATCHID=:ID",
        "AND (( CASE WHEN P.GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1)",
        "          AND CAST(F_ADDMINUTE(P.GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) AS TIME)>(SELECT PARLIMIT FROM CUSTID WHERE ID=1)",
        "          AND (SELECT STROKE FROM POPIMPORTBATCH WHERE ID=P.BATCHID)='N'",
        "       THEN -1+COALESCE(ISSUE,0)",
        "          WHEN P.GROUPGAP>(SELECT GAPTRIGGER FROM CUSTID WHERE ID=1)",
        "          AND CAST(F_ADDMINUTE(GROUPROUND,-(SELECT GAPADJUST FROM CUSTID WHERE CUSTID.ID=1)) AS TIME)>(SELECT STROKELIMIT FROM CUSTID WHERE ID=1)",
        "          AND (SELECT STROKE FROM POPIMPORTBATCH WHERE ID=P.BATCHID)='Y'",
        "       THEN -1+COALESCE(ISSUE,0)",
        "       ELSE COALESCE(ISSUE,0)",
        "       END <0",
        ") OR (P.LATESWIPE>0))",
        "ORDER BY 10, P.TEEBLOCK, P.GROUPSTART",
    });
}

QString ReportLaunchers::fileSafeName(QString name)
{
    // Only forward slashes change, so "Smith/Jones" becomes "Smith_Jones"; backslashes are kept.
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

void ReportLaunchers::PlayHistory(const QString &golfLink, const QString &firstName, const QString &lastName)
{
    TrptPlayHistory form;
    LaunchValues v;
    v.reportName = fileSafeName(S("Playing History-") + firstName + S(" ") + lastName);
    v.reportSubject = S("Playing History");
    // The member's GOLFLINK is the only parameter; the form's own statement is used unchanged.
    v.params.insert(S("GOLFLINK"), golfLink);
    LaunchReport(form, v, m_transaction, m_parent);
}

void ReportLaunchers::Partners(const QString &golfLink, const QString &firstName, const QString &lastName)
{
    TrptPartners form;
    LaunchValues v;
    v.reportName = fileSafeName(S("Player Partners-") + firstName + S(" ") + lastName);
    v.reportSubject = S("Player Partners");
    // Unlike PlayHistory, this one sets the QRLabel7 heading.
    v.heading = S("Player Partners");
    v.params.insert(S("GOLFLINK"), golfLink);
    LaunchReport(form, v, m_transaction, m_parent);
}

void ReportLaunchers::GapReport()
{
    TrptGapLetter form(settings::ExportFolder);
    LaunchValues v;
    v.reportName = S("Slow Play Listing");
    v.reportSubject = S("Slow Play Listing - Gap/Late Swipe Outstanding Letters");
    // The heading repeats the full subject text.
    v.heading = v.reportSubject;
    LaunchReport(form, v, m_transaction, m_parent);
}

void ReportLaunchers::LettersThisEvent(const ReportEvent &event)
{
    TrptGapLetter form(settings::ExportFolder);
    LaunchValues v;
    v.reportName = fileSafeName(S("Letters for - ") + event.description);
    v.reportSubject = S("Slow Play Listing for selected event");
    // The form's statement is replaced, and ID selects the event's batch.
    v.statement = lettersForEventStatement();
    v.params.insert(S("ID"), event.id);
    LaunchReport(form, v, m_transaction, m_parent);
}

void ReportLaunchers::DraftLettersThisEvent(const ReportEvent &event)
{
    TrptGapLetter form(settings::ExportFolder);
    LaunchValues v;
    v.reportName = fileSafeName(S("Draft Letters for - ") + event.description);
    v.reportSubject = S("Slow Play Listing for selected event");
    v.heading = S("Provisional Letters");
    // Same form as LettersThisEvent, but with the draft statement and the "Provisional Letters"
    // heading.
    v.statement = draftLettersStatement();
    v.params.insert(S("ID"), event.id);
    LaunchReport(form, v, m_transaction, m_parent);
}

bool ReportLaunchers::ShowExpansionRatesReport(bool toPdf, const QString &pdfFile)
{
    TrptExpansionRates form(settings::ExportFolder);
    LaunchValues v;
    v.reportName = S("Monthly Expansion Rates");
    v.reportSubject = S("Expansion Rates");
    // The window starts DaysExpansion days before the launch moment, the same count that the
    // empty-report message names.
    v.params.insert(S("DAYS"), QDateTime::currentDateTime().addDays(-settings::DaysExpansion));
    v.refuseEmpty = true;
    // With toPdf false, pdfFile is ignored and the report is previewed.
    if (toPdf)
        v.pdfFile = pdfFile;
    // refuseEmpty makes an empty period show its message and return false, which
    // CompileMonthlyReport::run treats as a missing rates file.
    return LaunchReport(form, v, m_transaction, m_parent);
}

bool ReportLaunchers::ShowTopNonConformersReport(bool toPdf, const QString &pdfFile)
{
    // Not refused when empty, so an empty list is still previewed or written.
    TrptTopNonConformance form;
    LaunchValues v;
    v.reportName = S("Top Non-Conformers");
    v.reportSubject = S("Summary of rounds and breaches per player");
    if (toPdf)
        v.pdfFile = pdfFile;
    return LaunchReport(form, v, m_transaction, m_parent);
}

} // namespace tivra::reports
