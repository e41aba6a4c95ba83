/*
 * Lays out and fills the expansion-rates report. The constructor builds a week-day group (trend
 * and expansion pictures, then column headings repeated on new pages), a competition group closed
 * by a summary footer, and one detail line per tee block; band hooks set pictures, summary texts
 * and bold marks while printing. open() reads the main rows, widens them with signed CRATE and
 * CEXPANSION, and reads one summary per distinct BATCHID into m_summaries, which the footer's hook
 * looks up, so open() must run before the report prints.
 */
#include "reports/forms/TrptExpansionRates.h"

#include "reports/engine/FieldFormat.h"
#include "reports/forms/ChartPicture.h"

#include <QTime>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

QString lines(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *p : parts)
        l << S(p);
    return l.join(QLatin1Char('\n'));
}

// A limit may arrive as a date-time, whose time part is used, or as a time; any other value goes
// through toTime, and an invalid result makes printedLater answer false.
QTime timeOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

// The rule compares what is printed: hours and minutes only.
bool printedLater(const QString &printed, const QTime &limit)
{
    // Seconds of the limit are dropped so both sides compare at minute level: against a limit of
    // 04:10:30, a printed "04:11" is later and "04:10" is not. Text that does not parse as hh:mm
    // is never later.
    const QTime shown = QTime::fromString(printed, QStringLiteral("hh:mm"));
    return shown.isValid() && limit.isValid() && shown > QTime(limit.hour(), limit.minute());
}

// An image band: printed with its picture, left out without one.
BandHook imageBand(const QString &folder, const char *column, const char *item, double height)
{
    // The lambda keeps the column and item names as the given pointers and converts the
    // design-pixel height with px. Without a picture, the item is disabled, its height is set to 0
    // and band.print is cleared, so a missing chart file leaves no blank space.
    return [folder, column, item, height](BandContext &band) {
        const QImage image = loadChartPicture(folder, band.value(S(column)).toString());
        ReportItem *picture = band.item(S(item));
        picture->image = image;
        picture->enabled = !image.isNull();
        picture->rect.setHeight(image.isNull() ? 0 : px(height));
        band.print = !image.isNull();
    };
}

} // namespace

QString TrptExpansionRates::ownStatement()
{
    // Each inner row is one tee block of a non-ignored competition dated after :DAYS. RTIMELIMIT
    // is the stroke or par limit, chosen by B.STROKE; ETIMELIMIT passes that limit and the block's
    // processed-group count to F_ADDMINUTE. ADJUSTEDROUND1 and ADJUSTEDROUND2 are the latest
    // GROUPROUND less CUSTID's GAPADJUST among non-ignored groups starting at the first and last
    // tee time. EXPAND is -1 when ADJUSTEDROUND2 is earlier than the limit, else 1. The ORDER BY
    // puts DAYNUM before BATCHID, the order in which the two groups nest.
    return lines({
        "SELECT T.*",
        ", CASE WHEN T.ADJUSTEDROUND2<T.RTIMELIMIT THEN -1 ELSE 1 END EXPAND",
        ", F_MINUTESBETWEEN(T.ADJUSTEDROUND2, T.RTIMELIMIT) EXPANSION",
        ", CAST(F_MINUTESBETWEEN(T.ADJUSTEDROUND2, T.RTIMELIMIT) AS NUMERIC(6,2))/T.TEECOUNT RATE",
        "FROM (SELECT TB.BATCHID, TB.TEEBLOCK, TB.FIRSTTEETIME, TB.LASTTEETIME",
        "  , CASE WHEN B.STROKE='Y' THEN B.STROKELIMIT ELSE B.PARLIMIT END RTIMELIMIT",
        "  , F_ADDMINUTE(CASE WHEN B.STROKE='Y' THEN B.STROKELIMIT ELSE B.PARLIMIT END,",
        "      (SELECT COUNT(*) FROM POPPROCESSED P WHERE P.BATCHID=TB.BATCHID AND P.TEEBLOCK=TB.TEEBLOCK)) ETIMELIMIT",
        "  , B.DESCRIPTION, B.COMMENTS, B.FIELDDAY, B.FIELDDATE",
        "  , F_DAYOFWEEK(B.FIELDDATE) DAYNUM",
        "  , (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.BATCHID=TB.BATCHID AND L.TEEBLOCK=TB.TEEBLOCK",
        "      AND L.LETTERTYPE=0) GAPLETTERS",
        "  , (SELECT COUNT(*) FROM POPMEMBERLETTERS L WHERE L.BATCHID=TB.BATCHID AND L.TEEBLOCK=TB.TEEBLOCK",
        "      AND L.LETTERTYPE=1) LSLETTERS",
        "  , (SELECT MAX(CAST(F_ADDMINUTE(P.GROUPROUND, -(SELECT GAPADJUST FROM CUSTID WHERE ID=1)) AS TIME))",
        "      FROM POPPROCESSED P WHERE P.BATCHID=TB.BATCHID AND P.TEEBLOCK=TB.TEEBLOCK",
        "      AND P.GROUPSTART=TB.FIRSTTEETIME AND P.IGNORE='N') ADJUSTEDROUND1",
        "  , (SELECT MAX(CAST(F_ADDMINUTE(P.GROUPROUND, -(SELECT GAPADJUST FROM CUSTID WHERE ID=1)) AS TIME))",
        "      FROM POPPROCESSED P WHERE P.BATCHID=TB.BATCHID AND P.TEEBLOCK=TB.TEEBLOCK",
        "      AND P.GROUPSTART=TB.LASTTEETIME AND P.IGNORE='N') ADJUSTEDROUND2",
        "  , (SELECT COUNT(*) FROM POPPROCESSED P WHERE P.BATCHID=TB.BATCHID AND P.TEEBLOCK=TB.TEEBLOCK) TEECOUNT",
        "  , 'Expansion-'||B.FIELDDAY||'.jpg' GRAPHIC",
        "  , 'Trend for '||F_CDOWLONG(B.FIELDDATE)||'.jpg' TREND",
        "  , (SELECT COUNT(*) FROM POPIMPORT I WHERE I.BATCHID=TB.BATCHID) PCOUNT",
        "  , (SELECT COUNT(*) FROM POPIMPORT I JOIN POPPROCESSED P ON P.BATCHID=I.BATCHID",
        "      AND P.GROUPSTART=I.TEETIME AND P.GROUPTEE=I.TEE",
        "      WHERE P.BATCHID=TB.BATCHID AND P.TEEBLOCK=TB.TEEBLOCK) TCOUNT",
        "  FROM TEEBLOCKTIMES TB JOIN POPIMPORTBATCH B ON B.ID=TB.BATCHID",
        "  WHERE B.FIELDDATE>:DAYS AND B.IGNORE='N') T",
        // Week day, newest date first; two competitions of one date stay apart.
        "ORDER BY T.DAYNUM, T.FIELDDATE DESC, T.BATCHID, T.FIRSTTEETIME",
    });
}

QString TrptExpansionRates::summaryStatement()
{
    // Every grouped column comes from the one batch bound to :BATCHID, so at most one row returns,
    // counting that batch's groups with LATESWIPE=0. PARCOUNT counts par groups whose adjusted
    // round is within CUSTID's PARLIMIT; STROKEPCOUNT and STROKECOUNT count stroke groups within
    // PARLIMIT and STROKELIMIT. A batch with no such group yields no row.
    return lines({
        "SELECT B.FIELDDAY, CAST(B.FIELDDATE AS DATE) FIELDDATE, B.DESCRIPTION, B.STROKE, COUNT(*) RCOUNT",
        ", SUM(CASE WHEN B.STROKE='N' AND CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)<=C.PARLIMIT",
        "    THEN 1 ELSE 0 END) PARCOUNT",
        ", SUM(CASE WHEN B.STROKE='Y' AND CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)<=C.PARLIMIT",
        "    THEN 1 ELSE 0 END) STROKEPCOUNT",
        ", SUM(CASE WHEN B.STROKE='Y' AND CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)<=C.STROKELIMIT",
        "    THEN 1 ELSE 0 END) STROKECOUNT",
        ", MAX(CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)) MAXROUND",
        ", MIN(CAST(F_ADDMINUTE(P.GROUPROUND, -C.GAPADJUST) AS TIME)) MINROUND",
        "FROM POPPROCESSED P JOIN POPIMPORTBATCH B ON B.ID=P.BATCHID JOIN CUSTID C ON C.ID=1",
        "WHERE P.BATCHID=:BATCHID AND P.LATESWIPE=0",
        "GROUP BY B.FIELDDAY, CAST(B.FIELDDATE AS DATE), B.DESCRIPTION, B.STROKE",
        "ORDER BY CAST(B.FIELDDATE AS DATE), B.DESCRIPTION DESC",
    });
}

void TrptExpansionRates::calculateRates(ListRowSource &rows)
{
    // Copies every field of every row and appends two values computed from that row, then replaces
    // the source's rows with the widened list; the appended values must follow the order of the
    // names added after the loop. Example: EXPAND -1, RATE 0.5 and EXPANSION 15 give CRATE -0.5
    // and CEXPANSION -15. A null EXPAND reads as 0 and zeroes both. An empty source still gains
    // both columns, with no rows.
    QStringList fields = rows.fieldNames();
    QList<QVariantList> values;
    if (rows.first()) {
        do {
            QVariantList row;
            for (const QString &f : fields)
                row << rows.value(f);
            const int expand = rows.value(S("EXPAND")).toInt();
            row << QVariant(expand * rows.value(S("RATE")).toDouble())
                << QVariant(rows.value(S("EXPANSION")).toInt() * expand);
            values << row;
        } while (rows.next());
    }
    fields << S("CRATE") << S("CEXPANSION");
    rows.setRows(fields, values);
}

QVariant TrptExpansionRates::percentPolicy(const Row &summary)
{
    // A missing or zero RCOUNT returns a null value instead of dividing. Stroke competitions
    // measure STROKECOUNT and others PARCOUNT: RCOUNT 30 with PARCOUNT 10 gives 33.33.
    const double count = summary.value(S("RCOUNT")).toDouble();
    if (count <= 0)
        return {};
    const bool stroke = summary.value(S("STROKE")).toString() == QLatin1String("Y");
    return summary.value(S(stroke ? "STROKECOUNT" : "PARCOUNT")).toDouble() / count * 100.0;
}

TrptExpansionRates::TrptExpansionRates(QString exportFolder) : m_folder(std::move(exportFolder))
{
    statement = ownStatement();
    buildFrame(S("Expansion Rates"),
               {S("Monthly Round Expansion Rates"),
                {S("GAP & Swipe refers to count of letters sent"),
                 S("Expansion is in minutes - Bold round times significant"), S("Target First Tee round 4:10"),
                 S("Target Last Tee round 4:10 plus tee count")}});
    report.imageFolder = m_folder;

    // Week day: the trend chart, the expansion chart, the column headings.
    GroupBands day;
    // The header is as tall as the trend picture; when its hook finds no file, the band is not
    // printed at all.
    day.field = S("DAYNUM");
    day.header = Band(S("QRGroup1"), px(334));
    day.header.add(ReportItem::picture(S("QRImageTrend"), {0, 0, px(689), px(334)}, QString()));
    day.header.beforePrint = imageBand(m_folder, "TREND", "QRImageTrend", 334);
    Band expansion(S("ChildBand1"), px(234));
    expansion.add(ReportItem::picture(S("QRImageExpansion"), {0, 0, px(688), px(234)}, QString()));
    expansion.beforePrint = imageBand(m_folder, "GRAPHIC", "QRImageExpansion", 234);
    day.header.addChild(expansion);
    // Each heading's left and width match the detail field under it; for example, "Rate" at 123
    // and 16 sits over CRATE. Moving a column means moving both.
    Band headings = columnHeadings({
        heading(S("H1"), 1, 20, S("Tee Time")), heading(S("H2"), 22, 18, S("Adj Round")),
        heading(S("H3"), 41, 20, S("Tee Time")), heading(S("H4"), 62, 18, S("Adj Round")),
        heading(S("H5"), 81, 20, S("Expansion"), true, Qt::AlignRight),
        heading(S("H6"), 103, 18, S("Tee Count"), true, Qt::AlignRight),
        heading(S("H7"), 123, 16, S("Rate"), true, Qt::AlignRight),
        heading(S("H8"), 141, 14, S("Field"), true, Qt::AlignRight),
        heading(S("H9"), 157, 14, S("Gap"), true, Qt::AlignRight),
        heading(S("H10"), 173, 16, S("Swipe"), true, Qt::AlignRight),
    });
    headings.name = S("ChildBand2");
    // A week day's rows running onto a further page keep their headings there.
    headings.repeatOnNewPage = true;
    day.header.addChild(headings);
    report.groups << day;

    // Competition: heading and comments, closed by its summary.
    GroupBands competition;
    competition.field = S("BATCHID");
    competition.header = Band(S("QRGroup2"), 6);
    competition.header.add(field(S("QRDBTextDay"), 1, 12, S("FIELDDAY"), {}, true));
    competition.header.add(field(S("QRDBTextDate"), 14, 22, S("FIELDDATE"), S("DD.MM.YYYY"), true));
    competition.header.add(field(S("QRDBTextDescription"), 38, 150, S("DESCRIPTION"), {}, true));
    // Word wrap with autoStretch lets a long comment grow this band beyond its height of 5 rather
    // than be cut.
    Band comments(S("ChildBand3"), 5);
    ReportItem commentText = field(S("QRDBTextComments"), 1, 188, S("COMMENTS"));
    commentText.wordWrap = true;
    commentText.autoStretch = true;
    comments.add(commentText);
    competition.header.addChild(comments);

    Band summary(S("QRBand1"), 7);
    // Captions are fixed bold labels; the value labels start empty and are filled by the summary
    // hook.
    const auto caption = [](const char *name, double left, double width, const char *text) {
        return ReportItem::label(S(name), {left, 1, width, 4}, S(text), reportFont(9, true));
    };
    const auto value = [](const char *name, double left, double width) {
        return ReportItem::label(S(name), {left, 1, width, 4}, QString());
    };
    summary.add(caption("RoundsCaption", 1, 14, "Rounds:")).add(value("QRDBText13", 17, 10));
    summary.add(caption("PolicyCaption", 28, 14, "Policy:")).add(value("QRDBText16", 42, 10));
    // The percentage stands against its "%" sign, one blank apart: "33 %".
    summary.add(value("QRDBText17", 52, 10).aligned(Qt::AlignRight | Qt::AlignTop))
        .add(ReportItem::label(S("PercentCaption"), {62.9, 1, 4, 4}, S("%")));
    summary.add(caption("MinCaption", 70, 22, "Min Round:")).add(value("QRDBText14", 92, 12));
    summary.add(caption("MaxCaption", 108, 22, "Max Round:")).add(value("QRDBText15", 130, 12));
    summary.add(caption("FieldCaption", 148, 12, "Field:")).add(value("QRDBText18", 160, 12));
    // Looks up the competition's summary by the band's BATCHID; a batch with no summary gets an
    // empty Row, so its texts stay blank. The policy count makes the same stroke or par choice as
    // percentPolicy. Field comes from the main row's PCOUNT, the batch's POPIMPORT count.
    summary.beforePrint = [this](BandContext &band) {
        const Row row = m_summaries.value(band.value(S("BATCHID")).toLongLong());
        const bool stroke = row.value(S("STROKE")).toString() == QLatin1String("Y");
        band.item(S("QRDBText13"))->text = defaultFieldText(row.value(S("RCOUNT")));
        band.item(S("QRDBText16"))->text = defaultFieldText(row.value(S(stroke ? "STROKECOUNT" : "PARCOUNT")));
        band.item(S("QRDBText17"))->text = formatField(percentPolicy(row), S("##"));
        band.item(S("QRDBText14"))->text = formatField(row.value(S("MINROUND")), S("HH:MM"));
        band.item(S("QRDBText15"))->text = formatField(row.value(S("MAXROUND")), S("HH:MM"));
        band.item(S("QRDBText18"))->text = defaultFieldText(band.value(S("PCOUNT")));
    };
    competition.footer = summary;
    report.groups << competition;

    Band detail(S("DetailBand1"), 5);
    detail.add(field(S("QRDBText1"), 1, 20, S("FIRSTTEETIME"), S("HH:MM ampm")));
    detail.add(field(S("QRDBText3"), 22, 18, S("ADJUSTEDROUND1"), S("HH:MM")));
    detail.add(field(S("QRDBText9"), 41, 20, S("LASTTEETIME"), S("HH:MM ampm")));
    detail.add(field(S("QRDBText10"), 62, 18, S("ADJUSTEDROUND2"), S("HH:MM")));
    detail.add(field(S("QRDBText4"), 81, 20, S("CEXPANSION"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText11"), 103, 18, S("TEECOUNT"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText5"), 123, 16, S("CRATE"), S("##0.#0"), false, Qt::AlignRight));
    detail.add(field(S("QRDBText12"), 141, 14, S("TCOUNT"), {}, false, Qt::AlignRight));
    detail.add(field(S("QRDBText7"), 157, 14, S("GAPLETTERS"), S("##"), false, Qt::AlignRight));
    detail.add(field(S("QRDBText8"), 173, 16, S("LSLETTERS"), S("##"), false, Qt::AlignRight));
    // Bold marks are set on every row, each from that row alone: the first adjusted round against
    // RTIMELIMIT, the last against ETIMELIMIT, and the rate whenever EXPAND is negative. The field
    // count is kept plain.
    detail.beforePrint = [](BandContext &band) {
        ReportItem *first = band.item(S("QRDBText3"));
        first->font.setBold(printedLater(first->text, timeOf(band.value(S("RTIMELIMIT")))));
        ReportItem *last = band.item(S("QRDBText10"));
        last->font.setBold(printedLater(last->text, timeOf(band.value(S("ETIMELIMIT")))));
        band.item(S("QRDBText5"))->font.setBold(band.value(S("EXPAND")).toInt() < 0);
        band.item(S("QRDBText12"))->font.setBold(false);
    };
    report.detail = detail;
}

// The rows are widened before the summaries are read, and m_summaries is cleared so that a
// repeated launch keeps none of the last batches. A competition with several tee blocks appears in
// several rows, and the contains check runs its summary query only once. A summary with no row is
// stored as an empty Row. The widened rows become the main source last.
void TrptExpansionRates::open(data::Transaction &transaction)
{
    auto rows = readRows(transaction, statement, params);
    calculateRates(*rows);
    m_summaries.clear();
    if (rows->first()) {
        do {
            const qint64 batch = rows->value(S("BATCHID")).toLongLong();
            if (m_summaries.contains(batch))
                continue;
            auto summary = readRows(transaction, summaryStatement(), {{S("BATCHID"), batch}});
            m_summaries.insert(batch, summary->first() ? Row::snapshot(*summary) : Row());
        } while (rows->next());
    }
    setMainRows(std::move(rows));
}

} // namespace tivra::reports
