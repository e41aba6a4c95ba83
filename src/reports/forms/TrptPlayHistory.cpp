/*
 * Builds the play history report for one member from imported rounds. ownStatement assembles the
 * SQL. It joins each imported player row to its processed group, to the member whose link name
 * matches the player without regard to case, to its batch and to the settings row with ID 1. It
 * keeps only the GOLFLINK parameter's rows from the last DAYSCYCLE days. The constructor stores
 * that statement, then lays out the frame, the headings, a GOLFLINK group header and a detail band
 * whose beforePrint callback styles each row from hidden columns.
 */
#include "reports/forms/TrptPlayHistory.h"

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString TrptPlayHistory::ownStatement()
{
    QStringList l;
    // ISSUE starts from P.ISSUE, with 0 when it is null. It drops by one when the gap exceeds
    // GAPTRIGGER and the round time less GAPADJUST minutes passes the batch's limit: PARLIMIT when
    // STROKE is 'N', STROKELIMIT when it is 'Y'. For example, a null ISSUE on a stroke batch, with
    // the gap over the trigger and the adjusted time past STROKELIMIT, gives -1, and the band
    // turns grey. A zero gap prints as 'N/A'.
    for (const char *p : {
             "SELECT I.EVENTDATE",
             ", M.FIRSTNAME||' '||M.LASTNAME FIRSTNAME, M.LASTNAME, M.GOLFLINK, M.EMAIL, I.MEMID",
             ", I.EVENT IEVENT, I.PLAYER, P.GROUPTEE, P.GROUPSTART, P.GROUPFINISH",
             ", B.STROKE, B.IGNORE",
             ", CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME) ADJUSTEDROUND",
             ", CASE WHEN P.GROUPGAP=0 THEN 'N/A' ELSE P.GROUPGAP END GROUPGAP",
             ", CASE WHEN P.GROUPGAP>C.GAPTRIGGER AND CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)>C.PARLIMIT",
             "    AND B.STROKE='N' THEN -1+COALESCE(P.ISSUE,0)",
             "  WHEN P.GROUPGAP>C.GAPTRIGGER AND CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)>C.STROKELIMIT",
             "    AND B.STROKE='Y' THEN -1+COALESCE(P.ISSUE,0)",
             "  ELSE COALESCE(P.ISSUE,0) END ISSUE",
             ", (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.BATCHID=I.BATCHID AND L.GOLFLINK=M.GOLFLINK",
             "    AND L.LETTERTYPE=0) LETTERCOUNT",
             ", (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.BATCHID=I.BATCHID AND L.GOLFLINK=M.GOLFLINK",
             "    AND L.LETTERTYPE=1) LSLETTERCOUNT",
             "FROM POPIMPORT I JOIN POPPROCESSED P",
             "ON I.BATCHID=P.BATCHID AND I.TEETIME=P.GROUPSTART AND I.TEE=P.GROUPTEE",
             "JOIN MEMBERSIMPORT M ON UPPER(M.LINKNAME)=UPPER(I.PLAYER)",
             "JOIN POPIMPORTBATCH B ON B.ID=I.BATCHID",
             "JOIN CUSTID C ON C.ID=1",
             "WHERE M.GOLFLINK=:GOLFLINK",
             "AND I.EVENTDATE>CURRENT_TIMESTAMP-(SELECT DAYSCYCLE FROM CUSTID WHERE ID=1)",
             "ORDER BY I.EVENTDATE DESC",
         })
        l << S(p);
    return l.join(QLatin1Char('\n'));
}

TrptPlayHistory::TrptPlayHistory()
{
    statement = ownStatement();
    buildFrame(S("Playing History"), {S("Playing History"),
                                      {S("Bold - Stroke Round"), S("Grey Band - Gap/Round Time Issue"),
                                       S("Bold red GAP - Letter sent"), S("X - Event ignored")}});
    // Each heading has the same left edge and width as the detail field beneath it, e.g. Date at 1
    // with width 18 over EVENTDATE.
    report.columnHeader = columnHeadings({
        heading(S("H1"), 1, 18, S("Date")), heading(S("H2"), 20, 14, S("Time")),
        heading(S("H3"), 35, 40, S("Group Tee")), heading(S("H4"), 76, 70, S("Event")),
        heading(S("H5"), 152, 20, S("Adj Round")), heading(S("H6"), 174, 15, S("GAP"), false, Qt::AlignRight),
    });

    // The WHERE clause fixes one golf link, so every row falls in this single group, headed by the
    // player's name and link.
    GroupBands member;
    member.field = S("GOLFLINK");
    member.header = Band(S("QRGroup1"), 7);
    member.header.add(ReportItem::label(S("PlayerCaption"), {1, 1.5, 14, 5}, S("Player:")));
    member.header.add(field(S("QRDBTextName"), 16, 90, S("FIRSTNAME"), {}, true));
    member.header.add(ReportItem::label(S("LinkCaption"), {130, 1.5, 20, 5}, S("Golf Link:")));
    member.header.add(field(S("QRDBTextLink"), 151, 38, S("GOLFLINK"), {}, true));
    // items[1] and items[3] are the two fields, by the order of the add calls above. Moving them
    // to 1.5 lines them up with their captions, so reordering the adds would move the wrong items.
    member.header.items[1].rect.moveTop(1.5);
    member.header.items[3].rect.moveTop(1.5);
    report.groups << member;

    Band detail(S("DetailBand1"), 5);
    detail.add(field(S("QRDBText1"), 1, 18, S("EVENTDATE"), S("DD.MM.YY")));
    detail.add(field(S("QRDBText2"), 20, 14, S("GROUPSTART"), S("HH:MM")));
    // A tee's name holds up to 30 characters, a competition's is mostly short.
    detail.add(field(S("QRDBText8"), 35, 40, S("GROUPTEE")));
    detail.add(field(S("QRDBText11"), 76, 70, S("IEVENT")));
    // An empty narrow label between the event and adjusted round columns; beforePrint writes "X"
    // into it for ignored batches.
    detail.add(ReportItem::label(S("QRDBText6"), {147, 0.5, 4, 4}, QString()));
    detail.add(field(S("QRDBText4"), 152, 20, S("ADJUSTEDROUND"), S("HH:MM")));
    detail.add(field(S("QRDBText5"), 174, 15, S("GROUPGAP"), {}, false, Qt::AlignRight));
    detail.beforePrint = [](BandContext &band) {
        // A null or non-negative ISSUE reads as 0 or more and gives white.
        band.background = band.value(S("ISSUE")).toInt() < 0 ? QColor(192, 192, 192) : QColor(Qt::white);
        // STROKE 'Y' bolds the event and the tee; any other value, null included, clears the bold.
        const bool stroke = band.value(S("STROKE")).toString() == QLatin1String("Y");
        band.item(S("QRDBText11"))->font.setBold(stroke);
        band.item(S("QRDBText8"))->font.setBold(stroke);
        ReportItem *gap = band.item(S("QRDBText5"));
        gap->text = gap->text.left(6);
        // Any type-0 letter for this batch and golf link turns the gap red and bold; otherwise it
        // is black and regular.
        const bool letter = band.value(S("LETTERCOUNT")).toInt() > 0;
        gap->color = letter ? QColor(255, 0, 0) : QColor(Qt::black);
        gap->font.setBold(letter);
        band.item(S("QRDBText6"))->text =
            band.value(S("IGNORE")).toString() == QLatin1String("Y") ? S("X") : QString();
    };
    report.detail = detail;
}

void TrptPlayHistory::open(data::Transaction &transaction)
{
    // The form's params must carry GOLFLINK, the statement's only parameter.
    setMainRows(readRows(transaction, statement, params));
}

} // namespace tivra::reports
