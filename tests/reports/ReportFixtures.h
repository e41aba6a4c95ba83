/*
 * Builds the fixtures shared by the report tests. roundsOf turns per-member round counts into a
 * five-column ListRowSource, and historyReport lays a report with one GOLFLINK group over any
 * RowSource. writePicture saves a small image that picture items can load, and runTool runs an
 * external program and captures what it prints. The report keeps only a pointer to its row source,
 * so the source must stay alive while the report is used. The print time and the event dates are
 * fixed, so the same input gives the same output on every run.
 */
#pragma once
// A small playing-history style report and helpers shared by the report tests.
#include "reports/engine/Report.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace tivra::reports::test {

// Members with a number of rounds each, ordered by member: GOLFLINK, FIRSTNAME, EVENTDATE, IEVENT, GROUPGAP.
inline std::unique_ptr<ListRowSource> roundsOf(const QList<int> &roundsPerMember)
{
    // Rows are appended member by member, so all rows of one member stay together for the group on
    // GOLFLINK.
    QList<QVariantList> rows;
    for (int m = 0; m < roundsPerMember.size(); ++m) {
        for (int r = 0; r < roundsPerMember[m]; ++r) {
            // GOLFLINK is "10" followed by the member number padded to three digits: member 1
            // gives "10001" and member 12 gives "10012". EVENTDATE steps back one day per round
            // from 30 Nov 2026. GROUPGAP is r % 7, so a member's eighth round gets 0 again.
            rows.append({QStringLiteral("10%1").arg(m + 1, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Member %1").arg(m + 1), QDate(2026, 11, 30).addDays(-r),
                         QStringLiteral("Event %1-%2").arg(m + 1).arg(r + 1), r % 7});
        }
    }
    // The column names must follow the order of the values in each row: value j of a row belongs
    // to column j.
    return std::make_unique<ListRowSource>(
        QStringList{QStringLiteral("GOLFLINK"), QStringLiteral("FIRSTNAME"), QStringLiteral("EVENTDATE"),
                    QStringLiteral("IEVENT"), QStringLiteral("GROUPGAP")},
        rows);
}

// The source is stored as a plain pointer and is not owned, so the caller must keep it alive for
// as long as the returned Report is used.
inline Report historyReport(RowSource *rows, const QString &imageFolder = {})
{
    Report r;
    r.title = QStringLiteral("Playing History");
    r.source = rows;
    r.imageFolder = imageFolder;
    // A fixed print time makes the footer's PrintedDateTime value render the same text on every
    // run.
    r.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 30));

    Band header(QStringLiteral("PageHeader"), 12);
    // Item rectangles are {x, y, width, height} in the same units as the band heights (12 here).
    header.add(ReportItem::label(QStringLiteral("QRLabel7"), {0, 2, 120, 7}, QStringLiteral("Playing History"),
                                 reportFont(14, true)));
    r.pageHeader = header;

    Band columns(QStringLiteral("ColumnHeader"), 6);
    // The bar covers the whole 6-high band from x 0 to 190, so every heading lies inside it; the
    // GAP heading at 160 with width 28 ends at 188.
    columns.add(ReportItem::rectangle(QStringLiteral("ColumnBar"), {0, 0, 190, 6}, QColor(192, 192, 192)));
    columns.add(ReportItem::label(QStringLiteral("HeadDate"), {2, 1, 25, 4}, QStringLiteral("Date"), reportFont(9, true)));
    columns.add(ReportItem::label(QStringLiteral("HeadEvent"), {40, 1, 60, 4}, QStringLiteral("Event"), reportFont(9, true)));
    // Right-aligned at the same x and width as the GROUPGAP detail field, so the heading lines up
    // with the numbers under it.
    columns.add(ReportItem::label(QStringLiteral("HeadGap"), {160, 1, 28, 4}, QStringLiteral("GAP"))
                    .aligned(Qt::AlignRight | Qt::AlignTop));
    r.columnHeader = columns;

    GroupBands group;
    // The group header shows FIRSTNAME and GOLFLINK taken from the rows of the current group.
    group.field = QStringLiteral("GOLFLINK");
    group.header = Band(QStringLiteral("GroupHeader"), 8);
    group.header.add(ReportItem::label(QStringLiteral("PlayerCaption"), {0, 2, 15, 5}, QStringLiteral("Player:")));
    group.header.add(ReportItem::dataField(QStringLiteral("PlayerName"), {16, 2, 80, 5}, QStringLiteral("FIRSTNAME"),
                                           reportFont(9, true)));
    group.header.add(ReportItem::label(QStringLiteral("LinkCaption"), {120, 2, 20, 5}, QStringLiteral("Golf Link:")));
    group.header.add(ReportItem::dataField(QStringLiteral("PlayerLink"), {142, 2, 46, 5}, QStringLiteral("GOLFLINK"),
                                           reportFont(9, true)));
    r.groups << group;

    Band detail(QStringLiteral("Detail"), 5);
    ReportItem date = ReportItem::dataField(QStringLiteral("EVENTDATE"), {2, 0.5, 30, 4}, QStringLiteral("EVENTDATE"));
    // Shows a QDate as day.month.two-digit year, so 2026-11-30 prints as "30.11.26".
    date.format = [](const QVariant &v) { return v.toDate().toString(QStringLiteral("dd.MM.yy")); };
    detail.add(date);
    detail.add(ReportItem::dataField(QStringLiteral("IEVENT"), {40, 0.5, 100, 4}, QStringLiteral("IEVENT")));
    detail.add(ReportItem::dataField(QStringLiteral("GROUPGAP"), {160, 0.5, 28, 4}, QStringLiteral("GROUPGAP"))
                   .aligned(Qt::AlignRight | Qt::AlignTop));
    r.detail = detail;

    Band footer(QStringLiteral("PageFooter"), 22);
    // The picture is named by file name only; a test can create that file with writePicture.
    ReportItem logo = ReportItem::picture(QStringLiteral("QRImage1"), {0, 2, 15, 15}, QStringLiteral("rptLogo.png"));
    footer.add(logo);
    footer.add(ReportItem::label(QStringLiteral("QRLabel11"), {20, 2, 100, 5}, QStringLiteral("Test Golf Club"),
                                 reportFont(10, true)));
    footer.add(ReportItem::label(QStringLiteral("Notes"), {20, 9, 15, 4}, QStringLiteral("Notes:"), reportFont(8, true)));
    footer.add(ReportItem::label(QStringLiteral("QRLabel60"), {36, 9, 80, 4}, QStringLiteral("Bold - Stroke Round"),
                                 reportFont(8)));
    footer.add(ReportItem::label(QStringLiteral("PrintedCaption"), {140, 2, 16, 4}, QStringLiteral("Printed: "),
                                 reportFont(8)));
    footer.add(ReportItem::systemValue(QStringLiteral("PrintedAt"), {156, 2, 34, 4}, SystemField::PrintedDateTime,
                                       reportFont(8)));
    footer.add(ReportItem::label(QStringLiteral("PageCaption"), {140, 8, 12, 4}, QStringLiteral("Page"), reportFont(8)));
    footer.add(ReportItem::systemValue(QStringLiteral("PageNumber"), {152, 8, 10, 4}, SystemField::PageNumber,
                                       reportFont(8)));
    // The text "of 10" is overwritten by the footer's beforePrint below, so the printed count
    // comes from the real page count.
    footer.add(ReportItem::label(QStringLiteral("QRLabelPCount"), {162, 8, 28, 4}, QStringLiteral("of 10"),
                                 reportFont(8)));
    // Runs before the footer prints. It finds the label by name and writes the page count into it,
    // so a three-page report shows "of 3". The lookup's result is dereferenced without a check, so
    // the label name must match the one added above.
    footer.beforePrint = [](BandContext &band) {
        band.item(QStringLiteral("QRLabelPCount"))->text = QStringLiteral("of %1").arg(band.pageCount());
    };
    r.pageFooter = footer;
    return r;
}

// A picture file for image items.
inline bool writePicture(const QString &path, QSize size = QSize(160, 80))
{
    // Fills the image blue and draws a yellow diagonal from the top-left corner. At the default
    // 160x80, column x gets y = x*80/160, so x 100 gives y 50; integer division keeps y below the
    // height.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    for (int x = 0; x < size.width(); ++x)
        image.setPixelColor(x, x * size.height() / size.width(), Qt::yellow);
    // Returns false when the image cannot be saved, for example when the path cannot be written or
    // its suffix names no known format.
    return image.save(path);
}

// Runs a program and returns what it printed; empty when it could not run.
inline QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    // Only standard output is returned; standard error is dropped.
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds. waitForFinished also returns false when the program fails to
    // start, so both cases return an empty string and leave *exitCode unchanged.
    if (!p.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace tivra::reports::test
