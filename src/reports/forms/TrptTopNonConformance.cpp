/*
 * Lists members who keep breaching the gap trigger. ownStatement builds SQL over GAPAVERAGE rows,
 * joined to members and to the settings row with ID 1. Correlated sub-selects supply the breach
 * ratio, the first and last letter dates, the last round, and the letter and breach counts within
 * DAYSCYCLE days. The constructor stores the statement and lays out a GENDER group header and the
 * detail band. open runs the statement and hands the rows to the base form.
 */
#include "reports/forms/TrptTopNonConformance.h"

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString TrptTopNonConformance::ownStatement()
{
    QStringList l;
    // BRATIO divides every recorded breach, not only those in the window, by RCOUNT. The cast to
    // NUMERIC(6,2) keeps this from being integer division, so 3 breaches over 8 rounds gives a
    // fraction instead of 0. FIRSTLETTER and LASTLETTER take the field date of the earliest and
    // latest type-0 letter in the window, ties broken by ID. GAPBREACHES and LETTERCOUNT skip
    // ignored batches, but the WHERE counts do not, and those counts filter letters on RCDCREATE
    // rather than on the batch date.
    for (const char *p : {
             "SELECT G.GOLFLINK, M.LINKNAME, M.GENDER, G.AVGAP, G.MINGAP, G.MAXGAP, G.RCOUNT",
             ", CAST((SELECT COUNT(*) FROM MEMBERGAPS MG WHERE MG.GOLFLINK=G.GOLFLINK",
             "    AND MG.GROUPGAP>C.GAPTRIGGER) AS NUMERIC(6,2))/G.RCOUNT BRATIO",
             ", (SELECT FIRST 1 B.FIELDDATE FROM POPMEMBERLETTERS L JOIN POPIMPORTBATCH B ON B.ID=L.BATCHID",
             "    WHERE L.GOLFLINK=G.GOLFLINK AND L.LETTERTYPE=0 AND B.FIELDDATE>CURRENT_TIMESTAMP-C.DAYSCYCLE",
             "    ORDER BY L.RCDCREATE, L.ID) FIRSTLETTER",
             ", (SELECT FIRST 1 B.FIELDDATE FROM POPMEMBERLETTERS L JOIN POPIMPORTBATCH B ON B.ID=L.BATCHID",
             "    WHERE L.GOLFLINK=G.GOLFLINK AND L.LETTERTYPE=0 AND B.FIELDDATE>CURRENT_TIMESTAMP-C.DAYSCYCLE",
             "    ORDER BY L.RCDCREATE DESC, L.ID DESC) LASTLETTER",
             ", (SELECT MAX(B.FIELDDATE) FROM MEMBERGAPS MG JOIN POPIMPORTBATCH B ON B.ID=MG.BATCHID",
             "    WHERE MG.GOLFLINK=G.GOLFLINK) LASTROUND",
             ", (SELECT COUNT(*) FROM POPMEMBERLETTERS L JOIN POPIMPORTBATCH B ON B.ID=L.BATCHID",
             "    WHERE L.GOLFLINK=G.GOLFLINK AND L.LETTERTYPE=0 AND B.IGNORE='N'",
             "    AND B.FIELDDATE>CURRENT_TIMESTAMP-C.DAYSCYCLE) LETTERCOUNT",
             ", (SELECT COUNT(*) FROM POPMEMBERLETTERS L JOIN POPIMPORTBATCH B ON B.ID=L.BATCHID",
             "    WHERE L.GOLFLINK=G.GOLFLINK AND L.LETTERTYPE=1",
             "    AND B.FIELDDATE>CURRENT_TIMESTAMP-C.DAYSCYCLE) LSLETTERCOUNT",
             ", (SELECT COUNT(*) FROM MEMBERGAPS MG JOIN POPIMPORTBATCH B ON B.ID=MG.BATCHID",
             "    WHERE MG.GOLFLINK=G.GOLFLINK AND MG.GROUPGAP>C.GAPTRIGGER AND B.IGNORE='N'",
             "    AND B.FIELDDATE>CURRENT_TIMESTAMP-C.DAYSCYCLE) GAPBREACHES",
             "FROM GAPAVERAGE G JOIN MEMBERSIMPORT M ",
             "ON M.GOLFLINK=G.GOLFLINK",
             "JOIN CUSTID C ON C.ID=1",
             "WHERE G.RCOUNT>1 and g.avgap>-1 AND G.MINGAP>0",
             "AND (SELECT COUNT(*) FROM MEMBERGAPS MG WHERE MG.GOLFLINK=G.GOLFLINK",
             "    AND MG.GROUPGAP>C.GAPTRIGGER)>2",
             "AND (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.GOLFLINK=G.GOLFLINK AND L.LETTERTYPE=0",
             "    AND L.RCDCREATE>CURRENT_TIMESTAMP-C.DAYSCYCLE)>2",
             // Gender, then letters, breaches and breach ratio, each the most first.
             "ORDER BY M.GENDER, LETTERCOUNT DESC, GAPBREACHES DESC, BRATIO DESC",
         })
        l << S(p);
    return l.join(QLatin1Char('\n'));
}

TrptTopNonConformance::TrptTopNonConformance()
{
    statement = ownStatement();
    buildFrame(S("Slow Play Non-Conformance"),
               {S("Top Performers - Non-Conformance"),
                {S("Rounds with GAPS > criteria"), S("GAP Letters sent > 2"), QString(), QString()}});

    // H4 spans 94 to 126, over the three gap fields of width 10 at 94, 105 and 116. H7 spans the
    // two letter counts at 174 and 183.
    report.columnHeader = columnHeadings({
        heading(S("H1"), 1, 54, S("Name")), heading(S("H2"), 56, 16, S("Rounds"), true, Qt::AlignRight),
        heading(S("H3"), 74, 18, S("Breaches"), true, Qt::AlignRight),
        heading(S("H4"), 94, 32, S("Min / Max / Avg"), true, Qt::AlignHCenter),
        heading(S("H5"), 131, 21, S("First Letter")), heading(S("H6"), 153, 20, S("Last Letter")),
        heading(S("H7"), 174, 16, S("GAP/Swipe"), false, Qt::AlignRight),
    });

    // The rows are ordered by GENDER first, so each gender's members sit together under one
    // header.
    GroupBands gender;
    gender.field = S("GENDER");
    gender.header = Band(S("QRGroup1"), 7);
    gender.header.add(ReportItem::label(S("GenderCaption"), {1, 1.5, 16, 5}, S("Gender:")));
    gender.header.add(field(S("QRDBTextGender"), 18, 40, S("GENDER"), {}, true));
    // items[1] is the gender field, the second add; moving it to 1.5 aligns it with its caption.
    gender.header.items[1].rect.moveTop(1.5);
    report.groups << gender;

    Band detail(S("DetailBand1"), 5);
    detail.add(field(S("QRDBText1"), 1, 54, S("LINKNAME"), {}, true));
    detail.add(field(S("QRDBText2"), 56, 16, S("RCOUNT"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText3"), 74, 18, S("GAPBREACHES"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText4"), 94, 10, S("MINGAP"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText5"), 105, 10, S("MAXGAP"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText6"), 116, 10, S("AVGAP"), {}, false, Qt::AlignRight));
    // The first letter's date stands well clear of the average before it:
    // closer, "22  27.06.2026" reads as one value.
    detail.add(field(S("QRDBText7"), 131, 21, S("FIRSTLETTER"), S("DD.MM.YYYY")));
    detail.add(field(S("QRDBText8"), 153, 20, S("LASTLETTER"), S("DD.MM.YYYY")));
    // The type-0 and type-1 letter counts print side by side under the GAP/Swipe heading.
    detail.add(field(S("QRDBText9"), 174, 7, S("LETTERCOUNT"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText10"), 183, 7, S("LSLETTERCOUNT"), {}, false, Qt::AlignRight));
    report.detail = detail;
}

void TrptTopNonConformance::open(data::Transaction &transaction)
{
    // The statement names no parameters; its window and limits all come from the settings row.
    setMainRows(readRows(transaction, statement, params));
}

} // namespace tivra::reports
