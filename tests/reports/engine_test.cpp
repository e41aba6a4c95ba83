/*
 * Checks the report engine by building Report objects from bands, groups, child bands, sub-details
 * and beforePrint hooks over in-memory row sources, calling prepare(), and reading the pages of
 * the RenderedReport that comes back. Each test looks at what was placed: the texts and their
 * order, the tops and sizes of items in millimetres, their fonts and colours, and the page count
 * and page numbers. Most tests build their own small report, and the rest use the fixtures
 * historyReport and roundsOf. The two helpers in the anonymous namespace read a page: textsNamed
 * gathers the texts of chosen items, and topOf finds where one item starts.
 */
#include "reports/ReportFixtures.h"
#include "reports/engine/TextMetrics.h"

#include <QFontMetricsF>

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// Names of the items on a page that have a given name prefix, in placing order.
QStringList textsNamed(const RenderedPage &page, const QStringList &names)
{
    // Keeps only Text items whose name equals one of the given names, in the order they appear in
    // page.items, so a list can be built up page by page.
    QStringList out;
    for (const PageItem &item : page.items) {
        if (item.kind == ItemKind::Text && names.contains(item.name))
            out << item.text;
    }
    return out;
}

// Returns the top of the first item that matches both name and text, or -1 when there is none.
double topOf(const RenderedPage &page, const QString &name, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.name == name && item.text == text)
            return item.rect.top();
    }
    return -1;
}

} // namespace

TEST(ReportEngine, EmptyReportIsOnePageWithHeadersAndFooters)
{
    // The source has the column the fixture groups on but no rows, so only bands that need no row
    // can print.
    ListRowSource none({QStringLiteral("GOLFLINK")}, {});
    Report report = historyReport(&none);
    Band title(QStringLiteral("Title"), 10);
    title.add(ReportItem::label(QStringLiteral("TitleText"), {0, 0, 50, 5}, QStringLiteral("Title band")));
    report.titleBand = title;
    Band summary(QStringLiteral("Summary"), 10);
    summary.add(ReportItem::label(QStringLiteral("SummaryText"), {0, 0, 50, 5}, QStringLiteral("Touch Rating:")));
    report.summary = summary;

    // Even with no rows, prepare() gives exactly one page, with page header, title, column header,
    // summary and page footer all on it.
    const RenderedReport out = report.prepare();
    ASSERT_EQ(out.pageCount(), 1);
    const QStringList texts = out.pages[0].texts();
    for (const char *expected : {"Playing History", "Title band", "Date", "Event", "GAP", "Touch Rating:",
                                 "Test Golf Club", "Page", "1", "of 1", "12.12.2026 10:30"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(texts.contains(QStringLiteral("Player:")));
    // Page header, then title, then column header; footer at the foot of the page.
    const RenderedPage &page = out.pages[0];
    // Tops increase down the page, so these two comparisons fix the order of page header, title
    // band and column header.
    EXPECT_LT(topOf(page, "QRLabel7", "Playing History"), topOf(page, "TitleText", "Title band"));
    EXPECT_LT(topOf(page, "TitleText", "Title band"), topOf(page, "HeadDate", "Date"));
    // The footer's text sits a fixed distance from the foot of the page, not just below the last
    // band: 297 - 12.7 - 22 + 2 = 264.3 mm.
    EXPECT_NEAR(topOf(page, "QRLabel11", "Test Golf Club"), 297 - 12.7 - 22 + 2, 0.01);
}

TEST(ReportEngine, NoSourceAtAllStillPrintsOnePage)
{
    // With no source at all, the report still prepares one page, and its page count reads "of 1".
    Report report = historyReport(nullptr);
    const RenderedReport out = report.prepare();
    ASSERT_EQ(out.pageCount(), 1);
    EXPECT_TRUE(out.pages[0].texts().contains(QStringLiteral("of 1")));
}

TEST(ReportEngine, GroupsSpanningPagesCountAndNumberEveryPage)
{
    // Four members with 30, 45, 25 and 12 rounds make 112 detail rows, which the test expects to
    // fill exactly three pages.
    auto rows = roundsOf({30, 45, 25, 12});
    Report report = historyReport(rows.get());
    const RenderedReport out = report.prepare();
    ASSERT_EQ(out.pageCount(), 3);
    for (int n = 0; n < 3; ++n) {
        const RenderedPage &page = out.pages[n];
        // Every page, the first included, must show the final total, so the count is known before
        // any page's label is filled in. find() is dereferenced without a check, so a missing
        // label would crash the test.
        EXPECT_EQ(page.find(QStringLiteral("QRLabelPCount"))->text, QStringLiteral("of 3")) << "page " << n + 1;
        EXPECT_EQ(page.find(QStringLiteral("PageNumber"))->text, QString::number(n + 1));
        EXPECT_EQ(page.find(QStringLiteral("QRLabel7"))->text, QStringLiteral("Playing History"));
        EXPECT_TRUE(page.find(QStringLiteral("HeadDate"))) << "column headings on every page";
    }
    // Every round printed once, in order, and one group header per member.
    QStringList events;
    QStringList players;
    for (const RenderedPage &page : out.pages) {
        events += textsNamed(page, {QStringLiteral("IEVENT")});
        players += textsNamed(page, {QStringLiteral("PlayerName")});
    }
    // Each round prints exactly once: no row is lost or repeated where a page breaks.
    EXPECT_EQ(events.size(), 30 + 45 + 25 + 12);
    EXPECT_EQ(events.first(), QStringLiteral("Event 1-1"));
    EXPECT_EQ(events.last(), QStringLiteral("Event 4-12"));
    // One header per member, even though members' rounds run across page breaks; the group header
    // does not repeat at the top of a page.
    EXPECT_EQ(players, (QStringList{"Member 1", "Member 2", "Member 3", "Member 4"}));
    // Nothing runs into the footer.
    for (const RenderedPage &page : out.pages) {
        // The footer text sits 2 mm into its band, so subtracting 2 gives the band's top, the
        // lowest point that rows and headers may reach.
        const double footerTop = page.find(QStringLiteral("QRLabel11"))->rect.top() - 2;
        for (const PageItem &item : page.items) {
            if (item.name == QLatin1String("IEVENT") || item.name == QLatin1String("PlayerName"))
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-6);
        }
    }
}

TEST(ReportEngine, GroupHeaderIsNotLeftAloneAtTheFootOfAPage)
{
    // 45 lines fill a page almost exactly: the second member's header must move on with its first round.
    for (int first = 38; first <= 46; ++first) {
        // Every count from 38 to 46 puts the end of the first member's rounds near the foot of the
        // first page, which is where the second member's header could end up alone.
        auto rows = roundsOf({first, 3});
        Report report = historyReport(rows.get());
        const RenderedReport out = report.prepare();
        for (const RenderedPage &page : out.pages) {
            // Both start at -1, so a page with no header passes. A page whose last header has no
            // round below it fails.
            double lastHeader = -1;
            double lastDetail = -1;
            for (const PageItem &item : page.items) {
                if (item.name == QLatin1String("PlayerName"))
                    lastHeader = std::max(lastHeader, item.rect.top());
                if (item.name == QLatin1String("IEVENT"))
                    lastDetail = std::max(lastDetail, item.rect.top());
            }
            // The last header on each page must be above at least one round, so a header always
            // goes to the next page together with its first detail row.
            EXPECT_LT(lastHeader, lastDetail) << first << " rounds: a header ends the page";
        }
    }
}

TEST(ReportEngine, GroupFootersCloseInnerGroupsFirst)
{
    // Two Sat rows share 01.11, then Sat changes date, then both day and date change on the last
    // row. This covers an inner break alone and both breaks at once.
    ListRowSource rows({QStringLiteral("DAY"), QStringLiteral("DATE"), QStringLiteral("TEE")},
                       {{"Sat", "01.11", "A"}, {"Sat", "01.11", "B"}, {"Sat", "08.11", "C"}, {"Sun", "02.11", "D"}});
    Report report;
    report.source = &rows;
    // Each band prints its field as "bandname:value", so the flat text list shows which band
    // printed and for which row.
    auto band = [](const QString &name, const QString &field) {
        Band b(name, 5);
        ReportItem item = ReportItem::dataField(QStringLiteral("T"), {0, 0, 50, 4}, field);
        item.format = [name](const QVariant &v) { return name + ':' + v.toString(); };
        b.add(item);
        return b;
    };
    GroupBands day{QStringLiteral("DAY"), band("DayHead", "DAY"), band("DayFoot", "DAY")};
    GroupBands date{QStringLiteral("DATE"), band("DateHead", "DATE"), band("DateFoot", "DATE")};
    // Groups are listed outermost first: DAY encloses DATE.
    report.groups << day << date;
    report.detail = band("Row", "TEE");
    const RenderedReport out = report.prepare();
    ASSERT_EQ(out.pageCount(), 1);
    // When both groups break, the inner footer closes before the outer one, and each footer shows
    // the value of the last row of its group (DateFoot:01.11, not 08.11).
    EXPECT_EQ(out.pages[0].texts(),
              (QStringList{"DayHead:Sat", "DateHead:01.11", "Row:A", "Row:B", "DateFoot:01.11", "DateHead:08.11",
                           "Row:C", "DateFoot:08.11", "DayFoot:Sat", "DayHead:Sun", "DateHead:02.11", "Row:D",
                           "DateFoot:02.11", "DayFoot:Sun"}));
}

TEST(ReportEngine, BeforePrintHookChangesItemsHeightAndSuppresses)
{
    // The second row is hidden by its HIDE flag. The third has a non-zero TYPE, so the hook
    // enlarges and shades its band.
    ListRowSource rows({QStringLiteral("NAME"), QStringLiteral("TYPE"), QStringLiteral("HIDE")},
                       {{"Ann", 0, "N"}, {"Bob", 1, "Y"}, {"Cy", 1, "N"}, {"Di", 0, "N"}});
    Report report;
    report.source = &rows;
    Band detail(QStringLiteral("Detail"), 5);
    detail.add(ReportItem::dataField(QStringLiteral("NAME"), {0, 0, 40, 4}, QStringLiteral("NAME")));
    detail.add(ReportItem::dataField(QStringLiteral("TYPE"), {50, 0, 40, 4}, QStringLiteral("TYPE")));
    // The hook runs once for each printing of the band, before it is placed, and can read the row
    // through band.value.
    detail.beforePrint = [](BandContext &band) {
        if (band.value(QStringLiteral("HIDE")).toString() == QLatin1String("Y")) {
            // With print false, the band is dropped and takes up no height, so Cy's row starts
            // where Bob's would have.
            band.print = false;
            return;
        }
        ReportItem *type = band.item(QStringLiteral("TYPE"));
        const bool lateSwipe = band.value(QStringLiteral("TYPE")).toInt() != 0;
        // Setting the item's text replaces the value of the TYPE field: the printed text is "Gap"
        // or "Late Swipe", never 0 or 1.
        type->text = lateSwipe ? QStringLiteral("Late Swipe") : QStringLiteral("Gap");
        if (lateSwipe) {
            type->font.setBold(true);
            type->color = QColor(255, 0, 0);
            // Height and background are changed on the context, for this printing only. Di's band
            // then goes back to the designed 5 mm with no fill.
            band.height = 12;
            band.background = QColor(192, 192, 192);
        }
    };
    report.detail = detail;
    const RenderedReport out = report.prepare();
    const RenderedPage &page = out.pages[0];
    EXPECT_EQ(page.texts(), (QStringList{"Ann", "Gap", "Cy", "Late Swipe", "Di", "Gap"}));
    const double top = report.margins.top();
    EXPECT_NEAR(topOf(page, "NAME", "Ann"), top, 1e-6);
    EXPECT_NEAR(topOf(page, "NAME", "Cy"), top + 5, 1e-6);  // Bob's band left no space
    EXPECT_NEAR(topOf(page, "NAME", "Di"), top + 17, 1e-6); // Cy's band was made 12 mm high
    const PageItem *late = nullptr;
    for (const PageItem &item : page.items) {
        if (item.text == QLatin1String("Late Swipe"))
            late = &item;
    }
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->font.bold());
    EXPECT_EQ(late->color, QColor(255, 0, 0));
    // The changed height and background belong to that printing only.
    int backgrounds = 0;
    // A band background is drawn as a Shape item filled with the colour. Exactly one such shape
    // shows that the fill was not carried over to Di's band.
    for (const PageItem &item : page.items)
        backgrounds += item.kind == ItemKind::Shape && item.fill == QColor(192, 192, 192);
    EXPECT_EQ(backgrounds, 1);
}

TEST(ReportEngine, ImagesAreLookedUpByNameAndMissingOnesShowAsMissing)
{
    QTemporaryDir dir;
    // Only the first row's picture exists in the folder. The second name is left missing on
    // purpose.
    ASSERT_TRUE(writePicture(dir.filePath(QStringLiteral("Event-7-1.jpg"))));
    ListRowSource rows({QStringLiteral("GRAPHIC")}, {{"Event-7-1.jpg"}, {"Event-7-2.jpg"}});
    Report report;
    report.source = &rows;
    report.imageFolder = dir.path();
    Band detail(QStringLiteral("Detail"), 40);
    // The picture has no file of its own. The hook names the file per row, and the engine looks it
    // up in report.imageFolder.
    detail.add(ReportItem::picture(QStringLiteral("Chart"), {0, 0, 100, 35}, QString()));
    detail.beforePrint = [](BandContext &band) {
        band.item(QStringLiteral("Chart"))->imageFile = band.value(QStringLiteral("GRAPHIC")).toString();
    };
    report.detail = detail;
    const RenderedReport out = report.prepare();
    QList<const PageItem *> charts;
    for (const PageItem &item : out.pages[0].items) {
        if (item.name == QLatin1String("Chart"))
            charts << &item;
    }
    ASSERT_EQ(charts.size(), 2);
    EXPECT_FALSE(charts[0]->imageMissing);
    // The picture is loaded at its own size in pixels (the fixture writes 160 by 80), and the
    // designed box is not applied to the image.
    EXPECT_EQ(charts[0]->image.size(), QSize(160, 80));
    EXPECT_TRUE(charts[1]->imageMissing);
    // A picture that could not be found keeps the file name it was asked for, so it can be
    // reported.
    EXPECT_EQ(charts[1]->imageFile, QStringLiteral("Event-7-2.jpg"));
    EXPECT_EQ(charts[1]->rect.size(), QSizeF(100, 35)); // an empty frame where the picture would be
}

TEST(ReportEngine, SubDetailFollowsItsMasterAndPrintsWhenEmptyIfAsked)
{
    // The master rows hold ANN and BOB. Grants also name CY, who has no master row and so is never
    // printed.
    ListRowSource users({QStringLiteral("UserName")}, {{"ANN"}, {"BOB"}});
    const QList<QVariantList> grants{{"ANN", "OPERATOR"}, {"ANN", "SUPERVISOR"}, {"CY", "MANAGER"}};
    ListRowSource roles;
    Report report;
    report.source = &users;
    Band detail(QStringLiteral("Detail"), 5);
    detail.add(ReportItem::dataField(QStringLiteral("User"), {0, 0, 40, 4}, QStringLiteral("USERNAME")));
    report.detail = detail;
    SubDetailBands sub;
    sub.source = &roles;
    // Called with each master row before its sub-detail prints. It refills the shared roles source
    // with that user's roles only.
    sub.open = [&roles, &grants](const Row &master) {
        QList<QVariantList> mine;
        for (const QVariantList &g : grants) {
            // The row's column is "UserName", but it is read here as "username" and by the data
            // field as "USERNAME", so lookups must ignore case for ANN's roles to be found.
            if (g[0] == master.value(QStringLiteral("username")))
                mine << QVariantList{g[1]};
        }
        roles.setRows({QStringLiteral("RDB$ROLE_NAME")}, mine);
    };
    sub.band = Band(QStringLiteral("Role"), 5);
    ReportItem role = ReportItem::dataField(QStringLiteral("Role"), {10, 0, 40, 4}, QStringLiteral("RDB$ROLE_NAME"));
    role.format = [](const QVariant &v) { return QStringLiteral("role:") + v.toString(); };
    sub.band.add(role);
    // With printIfEmpty, a master with no sub rows still gets one sub band with an empty value,
    // which shows as "role:" for BOB.
    sub.printIfEmpty = true;
    report.subDetails << sub;
    const RenderedReport out = report.prepare();
    EXPECT_EQ(out.pages[0].texts(), (QStringList{"ANN", "role:OPERATOR", "role:SUPERVISOR", "BOB", "role:"}));
}

TEST(ReportEngine, ChildBandsFollowTheirParentEachWithItsOwnHook)
{
    // The hook hides the group header band on Sat and shows it on Sun.
    ListRowSource rows({QStringLiteral("DAY"), QStringLiteral("TREND")}, {{"Sat", "N"}, {"Sun", "Y"}});
    Report report;
    report.source = &rows;
    Band trend(QStringLiteral("Trend"), 5);
    trend.add(ReportItem::dataField(QStringLiteral("T"), {0, 0, 40, 4}, QStringLiteral("DAY")));
    // Only the parent's own print flag is set here; the child bands have no hook, so they print
    // each time.
    trend.beforePrint = [](BandContext &band) { band.print = band.value(QStringLiteral("TREND")) == "Y"; };
    Band child(QStringLiteral("Expansion"), 5);
    child.add(ReportItem::label(QStringLiteral("C"), {0, 0, 40, 4}, QStringLiteral("expansion")));
    Band headings(QStringLiteral("Headings"), 5);
    headings.add(ReportItem::label(QStringLiteral("H"), {0, 0, 40, 4}, QStringLiteral("Tee Time")));
    // There is no detail band, so each new DAY prints only this header chain. The children follow
    // in the order they were added.
    trend.addChild(child).addChild(headings);
    report.groups << GroupBands{QStringLiteral("DAY"), trend, std::nullopt};
    const RenderedReport out = report.prepare();
    // On Sat the parent is suppressed, yet "expansion" and "Tee Time" still print. Hiding a parent
    // does not hide its children.
    EXPECT_EQ(out.pages[0].texts(), (QStringList{"expansion", "Tee Time", "Sun", "expansion", "Tee Time"}));
}

TEST(ReportEngine, WrappedTextStretchesItsBandAndAutoSizeFollowsTheText)
{
    // Sixty copies of "word " make a 300-character value, far wider than the 60 mm box, while
    // "next" fits on one line.
    ListRowSource rows({QStringLiteral("TEXT")}, {{QStringLiteral("word ").repeated(60)}, {"next"}});
    Report report;
    report.source = &rows;
    Band detail(QStringLiteral("Detail"), 5);
    ReportItem text = ReportItem::dataField(QStringLiteral("TEXT"), {0, 0, 60, 4}, QStringLiteral("TEXT"));
    // wordWrap breaks the value over several lines, and autoStretch lets the item, and so its
    // band, grow from 5 mm to hold them all. The next row then starts lower.
    text.wordWrap = true;
    text.autoStretch = true;
    detail.add(text);
    report.detail = detail;
    Band header(QStringLiteral("Head"), 6);
    ReportItem sized = ReportItem::label(QStringLiteral("Sized"), {100, 0, 80, 4}, QStringLiteral("Printed: "));
    // autoSize shrinks the box to the text. Right alignment keeps its right edge where it was
    // designed: 100 + 80 = 180 mm from the left margin.
    sized.autoSize = true;
    sized.alignment = Qt::AlignRight;
    header.add(sized);
    report.pageHeader = header;
    const RenderedReport out = report.prepare();
    const RenderedPage &page = out.pages[0];
    const double first = topOf(page, "TEXT", QStringLiteral("word ").repeated(60));
    const double second = topOf(page, "TEXT", "next");
    EXPECT_GT(second - first, 15.0); // many lines of 60 mm
    const PageItem *s = page.find(QStringLiteral("Sized"));
    // The right edge stays at the left margin plus 180 mm, and the shrunken width (under 30 mm)
    // shows that the 80 mm box was not kept.
    EXPECT_NEAR(s->rect.right(), report.margins.left() + 180, 1e-6);
    EXPECT_LT(s->rect.width(), 30.0);
}

TEST(ReportEngine, ReadsRowsFromATableModel)
{
    // The model's headers name the columns. The detail reads them as "name" and "Gap", so a
    // ModelRowSource also matches column names without regard to case.
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("NAME"), QStringLiteral("GAP")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Ann")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("12")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("Bob")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("0")));
    ModelRowSource source(&model);
    Report report;
    report.source = &source;
    Band detail(QStringLiteral("Detail"), 5);
    detail.add(ReportItem::dataField(QStringLiteral("n"), {0, 0, 40, 4}, QStringLiteral("name")));
    detail.add(ReportItem::dataField(QStringLiteral("g"), {50, 0, 40, 4}, QStringLiteral("Gap")));
    report.detail = detail;
    EXPECT_EQ(report.prepare().pages[0].texts(), (QStringList{"Ann", "12", "Bob", "0"}));
}

TEST(ReportEngine, AValueWiderThanItsBoxPrintsSmallerAndOnlyBelowSixPointsShortened)
{
    // This bold 9-point value is narrower than 90 mm but wider than 60 mm and 25 mm, which places
    // the cases between "fits", "shrinks" and "shortens".
    const QString whole = QStringLiteral("WILHELMINA HARGREAVES-LETHBRIDGE-MONTAGU");
    struct Case {
        const char *name;
        double width; // of the box, in millimetres
        int keptEnd;
        bool shrunk;
        bool shortened;
        int blanks = 0; // after the value, as a padded column gives it
    } cases[] = {
        {"room enough: as designed", 120, 0, false, false},
        {"a little short of room: smaller, whole", 60, 0, true, false},
        {"far too narrow: six points and shortened", 25, 0, true, true},
        {"far too narrow with a mark: the mark stays", 25, 1, true, true},
        {"padded with blanks past its box, its text fits: as designed", 90, 0, false, false, 30},
        {"padded with blanks, a little short of room: smaller, whole", 60, 0, true, false, 30},
    };
    // What shows of a text: its trailing blanks draw nothing.
    const auto shownWidth = [](const PageItem &item) {
        // Trailing blanks are trimmed before measuring, because only the drawn part has to fit
        // inside the box.
        QString shown = item.text;
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        return textSizeMm(shown, item.font).width();
    };
    // These two checks guard the table: the value alone fits 90 mm, and with 30 blanks it does
    // not. The padded 90 mm case therefore shows that trailing blanks do not cause shrinking.
    ASSERT_LT(textSizeMm(whole, reportFont(9, true)).width(), 90.0);
    ASSERT_GT(textSizeMm(whole + QString(30, QLatin1Char(' ')), reportFont(9, true)).width(), 90.0);
    for (const Case &c : cases) {
        // The kept mark "*" goes between the value and its padding, so it is the last visible
        // character.
        const QString text = whole + (c.keptEnd ? QStringLiteral("*") : QString()) + QString(c.blanks, QLatin1Char(' '));
        Report report;
        Band header(QStringLiteral("Head"), 8);
        ReportItem item = ReportItem::label(QStringLiteral("Value"), {0, 1, c.width, 5}, text, reportFont(9, true));
        // keptEnd gives how many characters at the end must survive shortening; 1 keeps the "*".
        item.keptEnd = c.keptEnd;
        header.add(item);
        // A neighbour on the same line in the designed size.
        header.add(ReportItem::label(QStringLiteral("Next"), {150, 1, 30, 5}, QStringLiteral("07:08")));
        report.pageHeader = header;
        // The "Next" label, at its designed size, gives the line that a shrunk value must share.
        const RenderedPage page = report.prepare().pages.at(0);
        const PageItem *printed = page.find(QStringLiteral("Value"));
        ASSERT_TRUE(printed) << c.name;
        EXPECT_LE(shownWidth(*printed), c.width + 0.01) << c.name;
        EXPECT_GE(printed->font.pointSizeF(), 6.0) << c.name;
        // The font is smaller exactly when the case expects shrinking, and never below 6 points.
        // Bold is kept either way.
        EXPECT_EQ(printed->font.pointSizeF() < 9.0, c.shrunk) << c.name;
        EXPECT_TRUE(printed->font.bold()) << c.name;
        if (!c.shortened) {
            EXPECT_EQ(printed->text.toStdString(), text.toStdString()) << c.name;
            continue;
        }
        // Shortening happens only once the font is down to its 6-point floor.
        EXPECT_EQ(printed->font.pointSizeF(), 6.0) << c.name;
        // The shortened text ends in the ellipsis character followed by the kept end, and what is
        // left before them is a leading part of the value.
        const QString end = QChar(0x2026) + (c.keptEnd ? QStringLiteral("*") : QString());
        EXPECT_TRUE(printed->text.endsWith(end)) << c.name << ": " << printed->text.toStdString();
        EXPECT_TRUE(whole.startsWith(printed->text.chopped(end.size()))) << c.name << ": " << printed->text.toStdString();
        // Smaller letters stand on the neighbour's line, not above it.
        const QFontMetricsF small(unitFont(printed->font)), designed(unitFont(page.find(QStringLiteral("Next"))->font));
        // Baselines are compared: top plus ascent, converted from font units to millimetres, must
        // match the neighbour's within 0.05 mm, so the smaller letters sit on the same line.
        EXPECT_NEAR(printed->rect.top() + small.ascent() / kUnitsPerMm,
                    page.find(QStringLiteral("Next"))->rect.top() + designed.ascent() / kUnitsPerMm, 0.05)
            << c.name;
    }
}

TEST(ReportEngine, AGroupsRepeatedHeadingsStartEveryFurtherPageOfTheGroup)
{
    // The first member's 100 rounds run over more than one page, which is what makes the headings
    // repeat.
    auto rows = roundsOf({100, 3, 60});
    Report report = historyReport(rows.get());
    // Without the report's column header, the only "Event" headings are the group's own child
    // band.
    report.columnHeader.reset();
    Band headings(QStringLiteral("GroupHeadings"), 6);
    headings.add(ReportItem::label(QStringLiteral("RoundHeading"), {0, 1, 40, 4}, QStringLiteral("Event")));
    // repeatOnNewPage reprints this child band at the top of each further page that the group's
    // rows continue on.
    headings.repeatOnNewPage = true;
    report.groups[0].header.addChild(headings);
    const RenderedReport out = report.prepare();
    ASSERT_GE(out.pageCount(), 4);
    for (int n = 0; n < out.pageCount(); ++n) {
        const RenderedPage &page = out.pages[n];
        // heading holds the top of the page's first heading, and firstRound the top of its highest
        // round. The 1e9 start makes a page without rounds compare as "after".
        double heading = -1, firstRound = 1e9;
        int headings = 0;
        for (const PageItem &item : page.items) {
            if (item.name == QLatin1String("RoundHeading")) {
                ++headings;
                if (heading < 0)
                    heading = item.rect.top();
            }
            if (item.name == QLatin1String("IEVENT"))
                firstRound = std::min(firstRound, item.rect.top());
        }
        // One heading per member started on the page, and one more where a member's rounds run on.
        const QStringList players = textsNamed(page, {QStringLiteral("PlayerName")});
        // A page runs on when its first round is not a member's first round, whose event text ends
        // in "-1".
        const bool runsOn = textsNamed(page, {QStringLiteral("IEVENT")}).constFirst().endsWith(QStringLiteral("-1")) == false;
        // Headings equal the number of member headers that start on the page, plus one repeated
        // heading when the page continues a member's rounds.
        EXPECT_EQ(headings, players.size() + (runsOn ? 1 : 0)) << "page " << n + 1;
        EXPECT_LT(heading, firstRound) << "page " << n + 1 << ": the headings come before the rounds";
    }
}
