/*
 * Lays out the listing of unsent gap and late-swipe letters: a column header, a group per GRAPHIC
 * file name, and one detail line per letter. The group header's hook shows the tee block's chart
 * when its file loads; otherwise it shows a caption with the block's day, date, tee and
 * competition. The detail hook marks email-blocked members and names the letter type. open() only
 * reads the rows.
 */
#include "reports/forms/TrptGapLetter.h"

#include "reports/forms/ChartPicture.h"

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

} // namespace

QString TrptGapLetter::ownStatement()
{
    // The left join keeps letters that have no member: NAME becomes 'Visitor ' and EMAIL becomes
    // the letter's PLAYER. GRAPHIC names one file per batch and tee block, so each block forms one
    // group. Sorting it first keeps a group's letters together, and because the sort is textual,
    // 'Event-10-1.jpg' comes before 'Event-9-1.jpg'.
    return QStringList{
        S("SELECT COALESCE(M.FIRSTNAME, 'Visitor')||' '||COALESCE(M.LASTNAME,'') NAME "),
        S(", L.GAP GAPTIME"),
        S(", B.FIELDDAY"),
        S(", CAST (B.FIELDDATE AS DATE) FIELDDATE"),
        S(", B.DESCRIPTION"),
        S(", P.GROUPTEE"),
        S(", L.LETTERTYPE"),
        S(", CAST (P.GROUPSTART AS TIME) GROUPSTART"),
        S(", CASE WHEN M.FIRSTNAME IS NULL THEN L.PLAYER ELSE M.EMAIL END EMAIL"),
        S(", 'Event-'||P.BATCHID||'-'||P.TEEBLOCK||'.jpg' GRAPHIC"),
        S(", M.EMAILBLOCK"),
        S("FROM POPMEMBERLETTERS L JOIN POPPROCESSED P"),
        S("ON L.EVENTID=P.ID LEFT JOIN MEMBERSIMPORT M"),
        S("ON M.GOLFLINK=L.GOLFLINK JOIN POPIMPORTBATCH B"),
        S("ON P.BATCHID=B.ID"),
        S("WHERE L.PROCESSED='N'"),
        // The image name as text, then date, week day, tee time, tee and competition.
        S("ORDER BY GRAPHIC, FIELDDATE, FIELDDAY, GROUPSTART, GROUPTEE, DESCRIPTION"),
    }.join(QLatin1Char('\n'));
}

TrptGapLetter::TrptGapLetter(QString exportFolder) : m_folder(std::move(exportFolder))
{
    statement = ownStatement();
    // The fourth note is an empty text, which leaves that footer line disabled.
    buildFrame(S("Gap Late Swipe Letters"),
               {S("Slow Play Listing - Gap/Late Swipe Non-Conformance Letters"),
                {S("Blue horizontal line denotes par/stableford round"),
                 S("Orange horizontal line denotes strokeplay round"),
                 S("* Denotes email blocked for this member"), QString()}});
    report.imageFolder = m_folder;

    report.columnHeader = columnHeadings({heading(S("HeadName"), 1, 50, S("Name")),
                                          heading(S("HeadTeeTime"), 56, 18, S("Tee Time")),
                                          heading(S("HeadGap"), 76, 20, S("Gap")),
                                          heading(S("HeadEmail"), 100, 60, S("Email")),
                                          heading(S("HeadLetterType"), 162, 28, S("Letter Type"), false)});

    GroupBands chart;
    chart.field = S("GRAPHIC");
    chart.header = Band(S("QRGroup1"), px(321));
    chart.header.add(ReportItem::picture(S("QRImage2"), {0, 0, px(688), px(320)}, QString()));
    chart.header.add(ReportItem::label(S("NoImageCaption"), {2, 2, 60, 5}, S("No image available for:"),
                                       reportFont(10, true)));
    chart.header.add(field(S("QRDBTextFieldDay"), 2, 12, S("FIELDDAY"), {}, true));
    chart.header.add(field(S("QRDBTextFieldDate"), 14, 30, S("FIELDDATE"), S("DD.MM.YYYY"), true));
    chart.header.add(field(S("QRDBTextGroupTee"), 2, 100, S("GROUPTEE"), {}, true));
    chart.header.add(field(S("QRDBTextDescription"), 2, 180, S("DESCRIPTION"), {}, true));
    // Week day and date on one line, tee and competition on the next two.
    chart.header.items[2].rect.moveTop(8);
    chart.header.items[3].rect.moveTop(8);
    chart.header.items[4].rect.moveTop(13);
    chart.header.items[5].rect.moveTop(18);
    const QString folder = m_folder;
    // With a picture, the text items are disabled and the band holds the 320-pixel image. Without
    // one, the picture shrinks to 0, the caption and the four fields show, and the band drops to
    // 80 design pixels.
    chart.header.beforePrint = [folder](BandContext &band) {
        const QImage image = loadChartPicture(folder, band.value(S("GRAPHIC")).toString());
        ReportItem *picture = band.item(S("QRImage2"));
        const bool found = !image.isNull();
        picture->enabled = found;
        picture->image = image;
        picture->rect.setHeight(found ? px(320) : 0);
        for (const char *name : {"NoImageCaption", "QRDBTextFieldDay", "QRDBTextFieldDate", "QRDBTextGroupTee",
                                 "QRDBTextDescription"})
            band.item(S(name))->enabled = !found;
        band.height = found ? px(321) : px(80);
    };
    report.groups << chart;

    Band detail(S("DetailBand1"), 5);
    detail.add(field(S("QRDBText1"), 1, 54, S("NAME"), {}, true));
    detail.add(field(S("QRDBText2"), 56, 18, S("GROUPSTART"), S("HH:MM")));
    detail.add(field(S("QRDBText3"), 76, 10, S("GAPTIME"), {}, false, Qt::AlignRight));
    detail.add(ReportItem::label(S("MinsCaption"), {87, 0.5, 10, 4}, S("Mins")));
    detail.add(field(S("QRDBText4"), 100, 60, S("EMAIL")));
    detail.add(field(S("QRDBText6"), 162, 28, S("LETTERTYPE")));
    detail.beforePrint = [](BandContext &band) {
        if (band.value(S("EMAILBLOCK")).toString() == QLatin1String("Y")) {
            ReportItem *name = band.item(S("QRDBText1"));
            // The mark follows the name's last letter, not the blanks a
            // padded last name ends in.
            while (name->text.endsWith(QLatin1Char(' ')))
                name->text.chop(1);
            name->text += QLatin1Char('*');
            name->keptEnd = 1; // a name too long for its box keeps the mark
        }
        ReportItem *type = band.item(S("QRDBText6"));
        // Compares the printed LETTERTYPE: "0" reads Gap, and any other text, an empty one
        // included, reads Late Swipe.
        type->text = type->text == QLatin1String("0") ? S("Gap") : S("Late Swipe");
    };
    report.detail = detail;
}

void TrptGapLetter::open(data::Transaction &transaction)
{
    setMainRows(readRows(transaction, statement, params));
}

} // namespace tivra::reports
