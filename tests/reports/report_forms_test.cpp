// The report forms and their launchers on a real club database: what each
// prints (text lines, images, the print rules on the page items), and what a
// launch does with the logo, the names, empty data and a PDF it cannot write.
#include "ReportClub.h"
#include "data/fb/Statement.h"
#include "reports/ReportLaunchers.h"
#include "reports/engine/TextMetrics.h"
#include "reports/forms/TrptExpansionRates.h"
#include "reports/forms/TrptGapLetter.h"
#include "reports/forms/TrptUserList.h"
#include "support/ScriptedPresenter.h"

#include <QFontMetricsF>
#include <QLocale>
#include <map>
#include <gtest/gtest.h>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// Returns the short English weekday name of the date that lies daysAgo days before today, so the
// expectations follow the day the test runs; the fixed English locale keeps the name the same on
// any machine.
QString day(int daysAgo)
{
    return QLocale(QLocale::English).toString(QDate::currentDate().addDays(-daysAgo), QStringLiteral("ddd"));
}
// Formats the same day with a Qt date format; the default gives two-digit day and month and a
// four-digit year, while callers pass "dd.MM.yy" for the forms that print a two-digit year.
QString date(int daysAgo, const char *format = "dd.MM.yyyy")
{
    return QDate::currentDate().addDays(-daysAgo).toString(S(format));
}

// Each expected line must appear as a whole line of the printed text, in any order; extra printed
// lines are allowed, and a failure dumps everything that was printed so the mismatch can be seen.
void expectLines(const QStringList &printed, const QStringList &expected)
{
    for (const QString &line : expected)
        EXPECT_TRUE(printed.contains(line)) << "missing line: " << line.toStdString() << "\nprinted:\n"
                                            << printed.join(QLatin1Char('\n')).toStdString();
}

// Searches every page for the first item whose name and exact text both match. The pointer points
// into the report, so it is valid only while that report lives; nullptr means no such item, and
// callers assert on it.
const PageItem *itemWith(const RenderedReport &report, const QString &name, const QString &text)
{
    for (const RenderedPage &page : report.pages)
        for (const PageItem &item : page.items)
            if (item.name == name && item.text == text)
                return &item;
    return nullptr;
}

// One formatting case: a value, the mask as the forms spell it, and the text formatField must
// return for it.
struct FormatCase {
    QVariant value;
    const char *mask;
    const char *printed;
};

} // namespace

TEST(ReportFieldFormat, MasksPrintAsTheFormsShowThem)
{
    // "##" prints zero and a null value as empty and rounds 49.6 up to 50; "##0.#0" always keeps
    // two decimals, so 0.0 prints "0.00"; a date-time prints only its date; with "ampm", hour 0
    // reads as 12 am and hour 12 as 12 pm; an empty mask leaves a string as it is.
    const FormatCase cases[] = {
        {0, "##", ""},
        {3, "##", "3"},
        {49.6, "##", "50"},
        {QVariant(), "##", ""},
        {17.333, "##0.#0", "17.33"},
        {-1.6667, "##0.#0", "-1.67"},
        {0.0, "##0.#0", "0.00"},
        {QDate(2018, 3, 4), "DD.MM.YY", "04.03.18"},
        {QDateTime(QDate(2018, 3, 4), QTime(9, 5)), "DD.MM.YY", "04.03.18"},
        {QDate(2018, 3, 4), "DD.MM.YYYY", "04.03.2018"},
        {QTime(4, 10, 40), "HH:MM", "04:10"},
        {QTime(7, 5), "HH:MM ampm", "07:05 am"},
        {QTime(13, 30), "HH:MM ampm", "01:30 pm"},
        {QTime(0, 15), "HH:MM ampm", "12:15 am"},
        {QTime(12, 0), "HH:MM ampm", "12:00 pm"},
        {QString("text"), "", "text"},
    };
    // The failure message names the mask and the value, so a single failing row of the table can
    // be told apart from the others.
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatField(c.value, S(c.mask)), S(c.printed)) << c.mask << " of " << c.value.toString().toStdString();
}

// Where a text is drawn: its own width at its font (measured as the page
// draws it; a trailing blank shows nothing), placed in its box by its
// alignment; only as tall as one line.
QRectF drawnText(const PageItem &item)
{
    // Trailing blanks are dropped before measuring, so the rectangle ends at the last visible
    // glyph rather than at the end of the padding.
    QString shown = item.text;
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    // Measured in millimetres at the item's own font, the same unit the item rectangles use.
    const QSizeF size = textSizeMm(shown, item.font);
    // Left alignment starts at the box's left edge; right alignment ends the text at the box's
    // right edge; centring puts the middle of the text on the box's centre.
    double left = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        left = item.rect.right() - size.width();
    else if (item.alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - size.width() / 2;
    // Nor does a leading blank.
    const qsizetype leading = shown.size() - QString(shown).remove(QRegularExpression(S("^ +"))).size();
    // The width of one blank at this font, taken as the difference between "x x" and "xx" so that
    // side bearings cancel out; for example 3.1 mm minus 2.2 mm gives a 0.9 mm blank.
    const double blank = textSizeMm(S("x x"), item.font).width() - textSizeMm(S("xx"), item.font).width();
    // The drawn rectangle starts after the leading blanks and shrinks by the same amount; its
    // height is capped at the box height, which keeps it one line tall.
    return QRectF(left + leading * blank, item.rect.top(), size.width() - leading * blank,
                  std::min(item.rect.height(), size.height()));
}

// Every text of every page fits its box at its font, and stands at least
// half a millimetre clear of any other text on its line.
void expectTextsFitAndApart(const RenderedReport &report, const char *form)
{
    // Texts are only compared with others on the same page, never across pages.
    for (int p = 0; p < report.pageCount(); ++p) {
        QList<const PageItem *> texts;
        // Blank texts and word-wrapped texts are skipped, because a wrapped text's one-line width
        // says nothing about whether it fits its box.
        for (const PageItem &item : report.pages[p].items)
            if (item.kind == ItemKind::Text && !item.text.trimmed().isEmpty() && !item.wordWrap)
                texts << &item;
        // The 0.01 mm slack absorbs rounding between the measured width and the box width.
        for (const PageItem *t : texts)
            EXPECT_LE(textSizeMm(t->text, t->font).width(), t->rect.width() + 0.01)
                << form << ": \"" << t->text.toStdString() << "\" (" << t->name.toStdString() << ") is cut";
        // Each unordered pair of texts is checked once.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j) {
                const QRectF a = drawnText(*texts[i]), b = drawnText(*texts[j]);
                // Two texts share a line when their vertical ranges overlap strictly; boxes that
                // only touch top to bottom do not count.
                const bool sameLine = a.top() < b.bottom() && b.top() < a.bottom();
                // The larger of the two signed distances between the texts, which is negative when
                // they overlap sideways; if a ends at 50.0 mm and b starts at 50.3 mm, the gap is
                // 0.3 and the check fails.
                const double gap = std::max(b.left() - a.right(), a.left() - b.right());
                EXPECT_FALSE(sameLine && gap < 0.5)
                    << form << ": \"" << texts[i]->text.toStdString() << "\" and \"" << texts[j]->text.toStdString()
                    << "\" touch (" << gap << " mm apart)";
            }
    }
}

// Values that fit print in the size the form gives them, none smaller.
void expectDesignedSizes(const RenderedReport &report, const char *form)
{
    // Wrapped texts count here too. A value shrunk to fit its box would fail this check, so it is
    // run only on data whose values fit at the sizes the forms give them.
    for (const RenderedPage &page : report.pages)
        for (const PageItem &item : page.items)
            if (item.kind == ItemKind::Text && !item.text.trimmed().isEmpty())
                EXPECT_TRUE(QList<double>({7, 8, 9, 10, 13}).contains(item.font.pointSizeF()))
                    << form << ": \"" << item.text.toStdString() << "\" (" << item.name.toStdString() << ") at "
                    << item.font.pointSizeF() << " points";
}

// Every test gets a fresh club, viewer and presenter. The tests read the shown reports, their
// names, subjects and lines from viewer, and the shown messages from presenter.
class ReportForms : public ::testing::Test {
protected:
    ReportClub club;
    CapturingViewer viewer;
    tivra::test::ScriptedPresenter presenter;
    // Built from the club's transaction, so it relies on club being declared, and therefore
    // constructed, before it.
    ReportLaunchers launchers{club.transaction};
};

TEST_F(ReportForms, OutstandingLettersListUnsentLettersUnderTheirChartOrItsPlaceholder)
{
    // One launch must show exactly one report and also leave its name in the global ReportName
    // setting.
    launchers.GapReport();
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.names.last(), S("Slow Play Listing"));
    EXPECT_EQ(viewer.subjects.last(), S("Slow Play Listing - Gap/Late Swipe Outstanding Letters"));
    EXPECT_EQ(tivra::settings::ReportName, S("Slow Play Listing"));

    const QString pdf = club.dataPath("outstanding.pdf");
    // Exporting to PDF and reading the text back checks what is actually printed, not only the
    // page items.
    ASSERT_TRUE(exportReport(viewer.shown[0], ExportFormat::Pdf, pdf, {}).ok());
    expectLines(pdfLines(pdf), {
                                   S("Slow Play Listing - Gap/Late Swipe Outstanding Letters"),
                                   S("Name Tee Time Gap Email Letter Type"),
                                   S("Jane Smith* 07:08 15 Mins jane@club.test Gap"),
                                   S("Visitor 07:08 15 Mins Guest Player Gap"),
                                   S("No image available for:"),
                                   day(12) + S(" ") + date(12),
                                   S("10th Tee"),
                                   S("Stroke Monthly Medal"),
                                   S("Jane Smith* 07:08 12 Mins jane@club.test Gap"),
                                   S("Test Golf Club Printed: ") + QDate::currentDate().toString(S("dd.MM.yyyy")) + S(" ")
                                       + QTime::currentTime().toString(S("hh:mm")),
                                   S("Pace of Play Page 1 of 1"),
                                   S("Notes: Blue horizontal line denotes par/stableford round"),
                               });
    // Joined into one string for the substring checks that follow.
    const QString all = viewer.lines().join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(S("Bob Brown"))) << "a sent letter is not outstanding";
    // The visitor's name item keeps its trailing blank, so the whole line equals "Visitor " with
    // the blank.
    EXPECT_TRUE(viewer.lines().contains(S("Visitor "))) << "a visitor's name is \"Visitor \"";
    EXPECT_FALSE(all.contains(S("Source:"))) << "only the users report prints its source";
    // A single placeholder means exactly one of the two tee blocks has no chart.
    EXPECT_EQ(all.count(S("No image available for:")), 1) << "the par block has its chart";

    // The par block's chart at 320 design pixels, the stroke block's none.
    const QString images = runTool(S("pdfimages"), {S("-list"), pdf});
    // The tool's list output has two heading lines followed by one line per image, so a count of 2
    // + 1 means the PDF holds exactly one image.
    EXPECT_EQ(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 + 1) << images.toStdString();
    // Matches an image row whose listed width and height are 688 and 320.
    EXPECT_TRUE(images.contains(QRegularExpression(S("image\\s+688\\s+320")))) << images.toStdString();
}

TEST_F(ReportForms, LettersForAnEventIncludeSentOnesAndNameTheReportAfterTheEvent)
{
    // Unlike the outstanding listing, this one includes sent letters; only rows of the chosen
    // event are printed.
    launchers.LettersThisEvent({ReportClub::par, S("Par Stableford")});
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.names.last(), S("Letters for - Par Stableford"));
    EXPECT_EQ(viewer.subjects.last(), S("Slow Play Listing for selected event"));
    const QStringList lines = viewer.lines();
    EXPECT_TRUE(lines.contains(S("Slow Play Listing - Gap/Late Swipe Non-Conformance Letters"))) << "own heading stays";
    EXPECT_TRUE(lines.contains(S("Bob Brown"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(S("Late Swipe")));
    EXPECT_EQ(lines.count(S("Jane Smith*")), 2);
    EXPECT_FALSE(lines.contains(S("Stroke Monthly Medal")));

    // An empty event name still produces the prefix, trailing blank included.
    launchers.LettersThisEvent({ReportClub::par, QString()});
    EXPECT_EQ(viewer.names.last(), S("Letters for - "));
    launchers.LettersThisEvent({ReportClub::par, S("Mixed 4BBB 12/3")});
    // A slash in the event name becomes an underscore in the report name.
    EXPECT_EQ(viewer.names.last(), S("Letters for - Mixed 4BBB 12_3")) << "a file name holds no folder";
}

struct DraftCase {
    const char *name;
    qint64 batch;
    QVariant strokeFlag;
    int handSetIssue; // ISSUE of the stroke competition's second group
    int rows;
};

// Each case overwrites both the batch's stroke flag and the issue of processed row 22 before
// launching, so the cases do not depend on one another's leftovers. rows counts the printed "Mins"
// texts, one for each letter row.
TEST_F(ReportForms, DraftLettersCompareWithTheClubsLimitForTheEventsStrokeFlag)
{
    const DraftCase cases[] = {
        {"par event: the issue and the late swipe", ReportClub::par, S("N"), -1, 3},
        {"stroke event: computed issue", ReportClub::stroke, S("Y"), 0, 2},
        {"no flag: no computed issue", ReportClub::stroke, QVariant(), 0, 0},
        {"no flag: hand-set issue", ReportClub::stroke, QVariant(), -1, 2},
    };
    for (const DraftCase &c : cases) {
        // The named parameters are bound from the map, so a null QVariant stores a null flag.
        club.db.exec(S("UPDATE POPIMPORTBATCH SET STROKE=:S WHERE ID=:ID"), {{S("S"), c.strokeFlag}, {S("ID"), c.batch}});
        club.db.exec(S("UPDATE POPPROCESSED SET ISSUE=:I WHERE ID=22"), {{S("I"), c.handSetIssue}});
        launchers.DraftLettersThisEvent({c.batch, S("Event")});
        const QStringList lines = viewer.lines();
        EXPECT_EQ(viewer.names.last(), S("Draft Letters for - Event")) << c.name;
        EXPECT_TRUE(lines.contains(S("Provisional Letters"))) << c.name;
        // For example, the stroke batch with no flag and no hand-set issue prints no rows at all.
        EXPECT_EQ(lines.count(S("Mins")), c.rows) << c.name;
    }
    // Resets the stroke flag of batch 1 to 'N' before printing the par draft.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET STROKE='N' WHERE ID=1"));
    launchers.DraftLettersThisEvent({ReportClub::par, S("Par")});
    const QString pdf = club.dataPath("draft.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    // The par draft holds both the visitor's gap row and a late swipe row of 0 minutes.
    expectLines(pdfLines(pdf), {S("Visitor 07:08 15 Mins Guest Player Gap"),
                                S("Bob Brown 07:16 0 Mins bob@club.test Late Swipe")});
}

TEST_F(ReportForms, ExpansionRatesPrintSignedFiguresAndEachCompetitionsPolicy)
{
    // The trend chart is looked up by the full English weekday name of the competition five days
    // back, so the picture must carry exactly that name.
    const QString trend = QLocale(QLocale::English).toString(QDate::currentDate().addDays(-5), S("dddd"));
    // The picture is written at 689 by 334 so the PDF check below can recognise it by its size.
    writePicture(club.exportPath(qPrintable(S("Trend for ") + trend + S(".jpg"))), QSize(689, 334));
    // The expansion chart of that day is missing: its band is left out.
    ASSERT_TRUE(launchers.ShowExpansionRatesReport(false, {}));
    EXPECT_EQ(viewer.names.last(), S("Monthly Expansion Rates"));
    EXPECT_EQ(viewer.subjects.last(), S("Expansion Rates"));

    const QString pdf = club.dataPath("rates.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    // Signed figures keep their sign, as in the -5 expansion; the policy line prints the
    // competition's own percentage after its policy number.
    expectLines(pdfLines(pdf), {
                                   S("Monthly Round Expansion Rates"),
                                   S("Tee Time Adj Round Tee Time Adj Round Expansion Tee Count Rate Field Gap Swipe"),
                                   day(5) + S(" ") + date(5) + S(" Par Stableford"),
                                   S("Comments of Par Stableford"),
                                   S("07:00 am 04:10 07:16 am 04:05 -5 3 -1.66 6 3 1"),
                                   S("Rounds: 2 Policy: 0 % Min Round: 04:10 Max Round: 04:25 Field: 6"),
                                   day(12) + S(" ") + date(12) + S(" Stroke Monthly Medal"),
                                   S("07:00 am 04:20 07:08 am 04:50 20 2 10.00 4 1"),
                                   S("Rounds: 2 Policy: 1 50 % Min Round: 04:20 Max Round: 04:50 Field: 4"),
                               });
    // Again two heading lines plus one image: only the trend chart, with the missing expansion
    // chart's band left out.
    const QString images = runTool(S("pdfimages"), {S("-list"), pdf});
    EXPECT_EQ(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2 + 1) << images.toStdString();
    EXPECT_TRUE(images.contains(QRegularExpression(S("image\\s+689\\s+334")))) << images.toStdString();

    // The print rules, on the page items.
    struct Rule {
        const char *item, *text;
        bool bold;
    } rules[] = {
        {"QRDBText3", "04:10", false}, // 04:10:40 against 04:10 prints 04:10: not later
        {"QRDBText10", "04:05", false},
        {"QRDBText5", "-1.66", true}, // came in under the limit (the rate keeps two decimals, cut)
        {"QRDBText3", "04:20", false},
        {"QRDBText10", "04:50", true}, // later than 04:30 plus two groups
        {"QRDBText5", "10.00", false},
        {"QRDBText12", "6", false},
    };
    // Each rule finds the item by name and exact text, so the same item name can be checked on
    // both competitions' rows.
    for (const Rule &r : rules) {
        const PageItem *item = itemWith(viewer.shown.back(), S(r.item), S(r.text));
        ASSERT_TRUE(item) << r.item << " " << r.text;
        EXPECT_EQ(item->font.bold(), r.bold) << r.item << " " << r.text;
    }
}

TEST_F(ReportForms, ExpansionRatesPrintTwoLineCommentsWholeAndHeadEveryPageOfAWeekday)
{
    // A comment typed on two lines, and one that wraps onto a second.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET COMMENTS=:C WHERE ID=:ID"),
                 {{S("C"), S("Greens slow after the rain.\r\nTwo-tee start from the 1st and the 10th.")},
                  {S("ID"), ReportClub::par}});
    // Repeating the sentence five times makes the stroke batch's comment long enough to wrap.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET COMMENTS=:C WHERE ID=:ID"),
                 {{S("C"), S("Marshals out on the back nine all morning; ").repeated(5)}, {S("ID"), ReportClub::stroke}});
    // Twenty more weeks of the par competition's week day: several pages of it.
    tivra::settings::DaysExpansion = 200;
    for (int week = 1; week <= 20; ++week) {
        // Competition ids 101 to 120, each with groups 1001 to 1020 and 2001 to 2020; seven-day
        // steps keep every one on the par competition's weekday.
        const qint64 id = 100 + week;
        club.competition(id, QDate::currentDate().addDays(-5 - 7 * week), "Weekly Stableford", QStringLiteral("N"));
        club.group(1000 + week, id, "1st Tee", "07:00", QTime(4, 0), 0, 0, 0);
        club.group(2000 + week, id, "1st Tee", "07:08", QTime(4, 12), 0, 0, 0);
    }
    ASSERT_TRUE(launchers.ShowExpansionRatesReport(false, {}));
    const RenderedReport &report = viewer.shown.back();
    // At least three pages, so the check that every page repeats its headings has more than one
    // page to test.
    ASSERT_GE(report.pageCount(), 3);
    expectTextsFitAndApart(report, "expansion rates");

    int comments = 0;
    std::map<bool, double> closest; // by several lines or one: the least room to the next text
    for (int p = 0; p < report.pageCount(); ++p) {
        const RenderedPage &page = report.pages[p];
        // Each comment ends above what follows it.
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const PageItem &item = page.items[i];
            if (item.name != QLatin1String("QRDBTextComments") || item.text.isEmpty())
                continue;
            ++comments;
            // Measured in device units at unitFont and divided by kUnitsPerMm, the way the page
            // draws it.
            const QFontMetricsF metrics(unitFont(item.font));
            // The height of the comment word-wrapped in a box as wide as the item and of unlimited
            // height, which is how tall it is actually drawn.
            const double drawn = metrics.boundingRect(QRectF(0, 0, item.rect.width() * kUnitsPerMm, 1e9),
                                                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.text)
                                     .height() / kUnitsPerMm;
            // The default "Comments of …" texts are a single line; the two edited comments must
            // draw more than one and a half lines.
            if (!item.text.startsWith(S("Comments of ")))
                EXPECT_GT(drawn, 1.5 * metrics.lineSpacing() / kUnitsPerMm) << item.text.toStdString();
            // Finds the next non-empty text in item order and measures from the comment's drawn
            // bottom to that text's top.
            for (qsizetype j = i + 1; j < page.items.size(); ++j)
                if (page.items[j].kind == ItemKind::Text && !page.items[j].text.isEmpty()) {
                    const double room = page.items[j].rect.top() - (item.rect.top() + drawn);
                    const bool several = drawn > 1.5 * metrics.lineSpacing() / kUnitsPerMm;
                    // Keeps the least room seen for each kind of comment.
                    closest[several] = closest.count(several) ? std::min(closest[several], room) : room;
                    break;
                }
        }
        // Rows on a page carry the column headings above them.
        double heading = -1, firstRow = -1;
        // Only the first heading and the first row on each page count.
        for (const PageItem &item : page.items) {
            if (item.name == QLatin1String("H1") && heading < 0)
                heading = item.rect.top();
            if (item.name == QLatin1String("QRDBText1") && firstRow < 0)
                firstRow = item.rect.top();
        }
        // A page without rows is not required to carry headings.
        if (firstRow >= 0) {
            EXPECT_GE(heading, 0) << "page " << p + 1 << " has rows but no headings";
            EXPECT_LT(heading, firstRow) << "page " << p + 1;
        }
    }
    // Two edited comments plus the twenty added competitions' comments, each printed once.
    EXPECT_EQ(comments, 2 + 20);
    // The line below a comment of several lines stands as far from it as
    // from a comment of one.
    ASSERT_EQ(closest.size(), 2u);
    EXPECT_GT(closest[false], 1.0);
    // A multi-line comment must leave at least as much room below it as a single-line one, within
    // 0.01 mm.
    EXPECT_GE(closest[true], closest[false] - 0.01);

    const QString pdf = club.dataPath("rates pages.pdf");
    ASSERT_TRUE(exportReport(report, ExportFormat::Pdf, pdf, {}).ok());
    // When TIVRA_REPORT_PDFS is set, the PDF is also copied to that folder.
    const QString keep = qEnvironmentVariable("TIVRA_REPORT_PDFS");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(S("expansion rates over pages.pdf")));
    // Both halves of the CRLF comment come out as separate lines of the PDF.
    expectLines(pdfLines(pdf), {S("Greens slow after the rain."), S("Two-tee start from the 1st and the 10th.")});
}

TEST_F(ReportForms, ExpansionRatesWithoutActivityOnlySayHowFarTheyLooked)
{
    // Moving every batch's FIELDDATE 60 days back leaves no activity within the window.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET FIELDDATE=FIELDDATE-60"));
    // With nothing to print, a launch that should write a PDF returns false, shows one message,
    // shows no report and writes no file.
    EXPECT_FALSE(launchers.ShowExpansionRatesReport(true, club.dataPath("none.pdf")));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text(), S("No Activity in last 30 days"));
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_FALSE(QFile::exists(club.dataPath("none.pdf")));
}

TEST_F(ReportForms, TopNonConformersListOnlyMembersWhoKeepBreaching)
{
    // Bob breaches three times but has two gap letters only: still not enough.
    club.letter(106, ReportClub::par, 13, "1002", "Bob Brown", 15, 0, "Y", QDate::currentDate().addDays(-5));
    club.letter(107, ReportClub::stroke, 22, "1002", "Bob Brown", 15, 0, "Y", QDate::currentDate().addDays(-12));
    launchers.ShowTopNonConformersReport(false, {});
    EXPECT_EQ(viewer.names.last(), S("Top Non-Conformers"));
    EXPECT_EQ(viewer.subjects.last(), S("Summary of rounds and breaches per player"));
    const QString pdf = club.dataPath("top.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    const QStringList lines = pdfLines(pdf);
    // The member with link 1001 prints 4 rounds and 4 breaches, a minimum, maximum and average gap
    // of 12, 20 and 15, first and last letters 12 and 5 days back, 3 gap letters and 0 swipe
    // letters.
    expectLines(lines, {S("Top Performers - Non-Conformance"),
                        S("Name Rounds Breaches Min / Max / Avg First Letter Last Letter GAP/Swipe"), S("Gender: F"),
                        S("Jane Smith 4 4 12 20 15 ") + date(12) + S(" ") + date(5) + S(" 3 0")});
    EXPECT_FALSE(lines.join('\n').contains(S("Bob Brown"))) << "two letters are not enough";
}

TEST_F(ReportForms, LaunchPutsTheLogoTitlesAndPageCountOnEveryPage)
{
    // Without a logo file the picture stays empty.
    launchers.GapReport();
    // The logo item may be missing or present with an empty image; either case passes.
    const PageItem *logo = viewer.shown.back().pages[0].find(S("QRImage1"));
    EXPECT_TRUE(!logo || logo->image.isNull());

    // A 50 by 50 logo placed in AppFolder for the launch below.
    writePicture(QDir(tivra::settings::AppFolder).filePath(S("rptLogo.png")), QSize(50, 50));
    // Enough letters for three pages.
    {
        // 100 letters are inserted through one prepared statement and committed before the launch
        // reads them.
        tivra::data::Transaction tx(club.connection);
        tivra::data::Statement insert(tx, S("INSERT INTO POPMEMBERLETTERS (ID, CUSTID, BATCHID, EVENTID, TEEBLOCK, GAP, "
                                            "GOLFLINK, PLAYER, LETTERTYPE, PROCESSED) VALUES (:ID, 7, 1, 11, 1, 11, "
                                            "'1002', 'Bob Brown', 0, 'N')"));
        for (int i = 0; i < 100; ++i) {
            insert.setParam(S("ID"), 1000 + i);
            insert.execute();
        }
        tx.commit();
    }
    const QString pdf = club.dataPath("many.pdf");
    // Launched directly with a pdfFile set, so LaunchReport writes the PDF.
    TrptGapLetter form(tivra::settings::ExportFolder);
    LaunchValues v;
    v.reportName = S("Slow Play Listing");
    v.pdfFile = pdf;
    ASSERT_TRUE(LaunchReport(form, v, club.transaction));
    const int pages = pdfPages(pdf);
    EXPECT_EQ(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        // The tool extracts one page at a time, with -f and -l set to the same page; every page
        // must show the total count "of 3".
        const QString text = runTool(S("pdftotext"), {S("-f"), QString::number(p), S("-l"), QString::number(p),
                                                      S("-layout"), pdf, S("-")});
        EXPECT_TRUE(text.contains(S("of 3"))) << "page " << p;
    }
    // Renders the form again so its page items, and the logo among them, can be inspected.
    const RenderedReport rendered = form.report.prepareOnce(3);
    const PageItem *withLogo = rendered.pages[0].find(S("QRImage1"));
    ASSERT_TRUE(withLogo);
    EXPECT_FALSE(withLogo->image.isNull());
    // The logo box is 40 design pixels square, whatever the picture's own 50 by 50 size.
    EXPECT_NEAR(withLogo->rect.width(), px(40), 0.01);
    EXPECT_NEAR(withLogo->rect.height(), px(40), 0.01);
}

TEST_F(ReportForms, APdfThatCannotBeWrittenSaysSoAndTheNextLaunchWorks)
{
    const QString missing = club.dataPath("no such folder/rates.pdf");
    // A path inside a folder that does not exist makes the launch fail with a single message and
    // leave no file behind.
    EXPECT_FALSE(launchers.ShowTopNonConformersReport(true, missing));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text(), S("File must be open"));
    EXPECT_FALSE(QFile::exists(missing));

    const QString good = club.dataPath("rates.pdf");
    // The next launch writes its one-page PDF and adds no further message.
    EXPECT_TRUE(launchers.ShowTopNonConformersReport(true, good));
    EXPECT_EQ(pdfPages(good), 1);
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(ReportForms, PlayingHistoryMarksIssuesStrokeRoundsLettersAndIgnoredEvents)
{
    // Marks batch 2 as ignored.
    club.db.exec(S("UPDATE POPIMPORTBATCH SET IGNORE='Y' WHERE ID=2"));
    // A round older than the club's cycle (365 days) is history no more.
    club.competition(3, QDate::currentDate().addDays(-400), "Old Winter Cup", QStringLiteral("N"));
    club.group(31, 3, "1st Tee", "08:00", QTime(4, 40), 20, 0, 0);
    club.players(3, "1st Tee", "08:00", {"Jane Smith"});
    launchers.PlayHistory(S("1001"), S("Jane"), S("Smith"));
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.names.last(), S("Playing History-Jane Smith"));
    EXPECT_EQ(viewer.subjects.last(), S("Playing History"));
    const QString pdf = club.dataPath("history.pdf");
    ASSERT_TRUE(exportReport(viewer.shown[0], ExportFormat::Pdf, pdf, {}).ok());
    const QStringList lines = pdfLines(pdf);
    expectLines(lines, {S("Playing History"), S("Player: Jane Smith Golf Link: 1001"),
                        S("Date Time Group Tee Event Adj Round GAP"),
                        date(5, "dd.MM.yy") + S(" 07:08 1st Tee Par Stableford 04:25 15"),
                        date(12, "dd.MM.yy") + S(" 07:08 10th Tee Stroke Monthly Medal X 04:50 12"),
                        S("Notes: Bold - Stroke Round")});
    EXPECT_FALSE(lines.join('\n').contains(S("Old Winter Cup"))) << "older than the cycle";
    // Newest round first.
    EXPECT_LT(lines.indexOf(date(5, "dd.MM.yy") + S(" 07:08 1st Tee Par Stableford 04:25 15")),
              lines.indexOf(date(12, "dd.MM.yy") + S(" 07:08 10th Tee Stroke Monthly Medal X 04:50 12")));

    struct Rule {
        const char *item, *text;
        bool bold;
        QColor color;
    } rules[] = {
        {"QRDBText11", "Stroke Monthly Medal", true, Qt::black},
        {"QRDBText11", "Par Stableford", false, Qt::black},
        {"QRDBText8", "10th Tee", true, Qt::black},
        {"QRDBText5", "15", true, QColor(255, 0, 0)}, // a letter was written
        {"QRDBText6", "X", false, Qt::black},
    };
    // Checks font weight and colour: the stroke event and its tee are bold, and a gap that
    // produced a letter is bold and red.
    for (const Rule &r : rules) {
        const PageItem *item = itemWith(viewer.shown[0], S(r.item), S(r.text));
        ASSERT_TRUE(item) << r.item << " " << r.text;
        EXPECT_EQ(item->font.bold(), r.bold) << r.item << " " << r.text;
        EXPECT_EQ(item->color, r.color) << r.item << " " << r.text;
    }

    // Bob's rounds have no letter of type 0 on the par competition and no issue there.
    launchers.PlayHistory(S("1002"), S("Bob"), S("Brown"));
    // For link 1002 the gap reads "N/A" and is not bold.
    const PageItem *gap = itemWith(viewer.shown.back(), S("QRDBText5"), S("N/A"));
    ASSERT_TRUE(gap);
    EXPECT_FALSE(gap->font.bold());

    // A member without rounds, or no golf link at all, still prints the frame.
    for (const QString &link : {S("4242"), QString()}) {
        launchers.PlayHistory(link, S("No"), S("Body"));
        EXPECT_EQ(viewer.shown.back().pageCount(), 1);
        EXPECT_TRUE(viewer.lines().contains(S("Date")));
        EXPECT_FALSE(viewer.lines().contains(S("Player:")));
    }
}

TEST_F(ReportForms, PartnersListWhomTheMemberPlayedWithMostFirst)
{
    // UNIQUES and TOUCH feed the partner row's figures; a touch of 2.5 prints as "2.50".
    club.db.exec(S("UPDATE MEMBERSIMPORT SET UNIQUES=5, TOUCH=2.5 WHERE GOLFLINK='1002'"));
    club.db.exec(S("UPDATE MEMBERSIMPORT SET UNIQUES=2, TOUCH=1 WHERE GOLFLINK='1001'"));
    // A second round with the guest: the partner played with most comes first, before the alphabet.
    club.competition(3, QDate::currentDate().addDays(-20), "Spring Foursomes", QStringLiteral("N"));
    club.group(31, 3, "1st Tee", "08:00", QTime(4, 0), 0, 0, 0);
    club.players(3, "1st Tee", "08:00", {"Jane Smith", "Guest Player"});
    launchers.Partners(S("1001"), S("Jane"), S("Smith"));
    EXPECT_EQ(viewer.names.last(), S("Player Partners-Jane Smith"));
    const QString pdf = club.dataPath("partners.pdf");
    ASSERT_TRUE(exportReport(viewer.shown.back(), ExportFormat::Pdf, pdf, {}).ok());
    const QStringList lines = pdfLines(pdf);
    expectLines(lines, {S("Player Partners"), S("Player: Jane Smith"), S("Rounds Unique Partners Rating Golf Link"),
                        S("3 2 1 1001"), S("Play Count Rounds Uniques Rating"), S("Bob Brown 1 2 5 2.50"),
                        S("Guest Player 2 2"), S("Touch Rating:"),
                        S("A touch rating is only calculated after a player has played 25 rounds")});
    // The partner played with most comes first, ahead of alphabetical order.
    EXPECT_LT(lines.indexOf(S("Guest Player 2 2")), lines.indexOf(S("Bob Brown 1 2 5 2.50")));
}

TEST_F(ReportForms, UsersReportListsEachUsersRolesAndAnEmptyLineForNone)
{
    club.db.exec(S("CREATE ROLE OPERATOR_A"));
    club.db.exec(S("CREATE ROLE MANAGER_B"));
    club.db.exec(S("GRANT OPERATOR_A TO \"0P0ALICE\""));
    club.db.exec(S("GRANT MANAGER_B TO \"0P0ALICE\""));
    club.db.exec(S("GRANT RDB$ADMIN TO \"0P0ALICE\"")); // the server's own role is never listed
    // Two audit rows 3 and 9 days back; the report prints 3, from the newest one.
    club.db.exec(S("INSERT INTO USERAUDIT (ID, USER_NAME, RCDCREATE) VALUES (1, '0P0ALICE', CURRENT_TIMESTAMP-3)"));
    club.db.exec(S("INSERT INTO USERAUDIT (ID, USER_NAME, RCDCREATE) VALUES (2, '0P0ALICE', CURRENT_TIMESTAMP-9)"));

    TrptUserList form;
    // Given in reverse order; the report sorts on last name without regard to case, so "Able"
    // comes before "zulu".
    form.setUsers({{S("0P0ZED"), S("ZED"), S("Zed"), S("zulu"), S("zed@club.test")},
                   {S("0P0ALICE"), S("ALICE"), S("Alice"), S("Able"), S("alice@club.test")}});
    form.setRoleFilter(S("MANAGER_B"));
    LaunchValues v;
    v.reportName = S("Users and Roles");
    const QString pdf = club.dataPath("users.pdf");
    v.pdfFile = pdf;
    ASSERT_TRUE(LaunchReport(form, v, club.transaction));
    const QStringList lines = pdfLines(pdf);
    expectLines(lines, {S("Tivra Manager Users and DB Roles Source: ") + computerName(),
                        S("Users / Roles Granted Days since last update"),
                        S("ALICE Alice Able alice@club.test 3"), S("MANAGER_B"), S("OPERATOR_A"),
                        S("ZED Zed zulu zed@club.test"), S("49 Filtered on Role: MANAGER_B")});
    // Sorted on last name without regard to case; a user without roles is followed by one empty role line.
    EXPECT_LT(lines.indexOf(S("OPERATOR_A")), lines.indexOf(S("ZED Zed zulu zed@club.test")));
    EXPECT_FALSE(lines.join('\n').contains(S("RDB$ADMIN")));
    EXPECT_FALSE(lines.join('\n').contains(S("Test Golf Club"))) << "no club titles on this form";
    const RenderedReport rendered = form.report.prepareOnce(1);
    QStringList roleTexts;
    for (const PageItem &item : rendered.pages[0].items)
        if (item.name == S("QRDBTextRole"))
            roleTexts << item.text;
    // The roles of the user who has them print in alphabetical order, followed by one empty role
    // text for the user with none.
    EXPECT_EQ(roleTexts, (QStringList{S("MANAGER_B"), S("OPERATOR_A"), QString()}));
}

TEST_F(ReportForms, EveryTitleHeadingAndValueFitsItsBoxAndStandsClearOfItsNeighbours)
{
    writePicture(club.exportPath(qPrintable(S("Trend for ")
                                            + QLocale(QLocale::English).toString(QDate::currentDate().addDays(-5), S("dddd"))
                                            + S(".jpg"))),
                 QSize(689, 334));
    launchers.GapReport();
    launchers.LettersThisEvent({ReportClub::par, S("Par Stableford")});
    ASSERT_TRUE(launchers.ShowExpansionRatesReport(false, {}));
    launchers.ShowTopNonConformersReport(false, {});
    launchers.PlayHistory(S("1001"), S("Jane"), S("Smith"));
    launchers.Partners(S("1001"), S("Jane"), S("Smith"));
    // Six launches, six shown reports, in the same order as the names in forms.
    ASSERT_EQ(viewer.shown.size(), 6u);
    const char *forms[] = {"outstanding letters", "letters of an event", "expansion rates", "top non-conformers",
                           "playing history", "player partners"};
    // TIVRA_REPORT_PDFS names a folder to keep the forms' PDFs in for a look.
    const QString keep = qEnvironmentVariable("TIVRA_REPORT_PDFS");
    // Every form is checked both for fit and for designed sizes; the PDFs are written only when a
    // folder to keep them is given.
    for (size_t i = 0; i < viewer.shown.size(); ++i) {
        expectTextsFitAndApart(viewer.shown[i], forms[i]);
        expectDesignedSizes(viewer.shown[i], forms[i]);
        if (!keep.isEmpty())
            exportReport(viewer.shown[i], ExportFormat::Pdf, QDir(keep).filePath(S(forms[i]) + S(".pdf")), {});
    }

    TrptUserList users;
    users.setUsers({{S("0P0ALICE"), S("ALICE"), S("Alice"), S("Able"), S("alice@club.test")}});
    LaunchValues v;
    v.reportName = S("Users and Roles");
    ASSERT_TRUE(LaunchReport(users, v, club.transaction));
    expectTextsFitAndApart(viewer.shown.back(), "users and roles");
    expectDesignedSizes(viewer.shown.back(), "users and roles");
    if (!keep.isEmpty())
        exportReport(viewer.shown.back(), ExportFormat::Pdf, QDir(keep).filePath(S("users and roles.pdf")), {});

    // The top non-conformers' average and first letter's date are two
    // values: further apart than two blanks.
    const RenderedReport &top = viewer.shown[3];
    // Average and first letter date are looked up by item name on the first page of the top
    // non-conformers report.
    const PageItem *average = top.pages[0].find(S("QRDBText6"));
    const PageItem *firstLetter = top.pages[0].find(S("QRDBText7"));
    ASSERT_TRUE(average && firstLetter);
    ASSERT_EQ(firstLetter->text, date(12));
    // At least 4 mm between them, more than two blanks at these sizes.
    EXPECT_GE(drawnText(*firstLetter).left() - drawnText(*average).right(), 4.0);

    // A percentage stands a blank before its sign: "50 %".
    const RenderedReport &rates = viewer.shown[2];
    const PageItem *percent = itemWith(rates, S("QRDBText17"), S("50"));
    ASSERT_TRUE(percent);
    const PageItem *sign = rates.pages[0].find(S("PercentCaption"));
    ASSERT_TRUE(sign);
    // A blank at the sign's own font, measured the same way drawnText measures one.
    const double rateBlank = textSizeMm(S("x x"), sign->font).width() - textSizeMm(S("xx"), sign->font).width();
    // The sign stands one blank after the number, within 0.3 mm.
    EXPECT_NEAR(drawnText(*sign).left() - drawnText(*percent).right(), rateBlank, 0.3);

    // The footer reads "Page 1 of 1" with single blanks.
    const RenderedReport &one = viewer.shown.front();
    const PageItem *page = one.pages[0].find(S("PageCaption"));
    const PageItem *number = one.pages[0].find(S("PageNumber"));
    const PageItem *count = one.pages[0].find(S("QRLabelPCount"));
    ASSERT_TRUE(page && number && count);
    // The page count text carries its own "of ", so a single blank separates each of the three
    // parts.
    EXPECT_EQ(count->text, S("of 1"));
    const double blank = textSizeMm(S("x x"), page->font).width() - textSizeMm(S("xx"), page->font).width();
    EXPECT_NEAR(drawnText(*number).left() - drawnText(*page).right(), blank, 0.3);
    EXPECT_NEAR(drawnText(*count).left() - drawnText(*number).right(), blank, 0.3);
}

// The longest values the columns hold: a name of 40 characters, an e-mail
// address of 50, a tee of 30, and the users report's 32-character fields.
TEST_F(ReportForms, TheLongestValuesPrintWholeInASmallerSizeNeverCut)
{
    const QString name = S("WILHELMINA HARGREAVES-LETHBRIDGE-MONTAGU");
    const QString visitor = S("MAXIMILIAN VANDERBILT-ASHWORTH-PEMBERTON");
    const QString email = S("wilhelmina.hargreaves-lethbridge@riverside-gcc.com");
    const QString firstTee = S("1st Tee - North Course Loop 2A");
    const QString tenthTee = S("10th Tee - South Course Loop 1");
    // The length checks pin each value to the column size it stands for.
    ASSERT_EQ(name.size(), 40);
    ASSERT_EQ(visitor.size(), 40);
    ASSERT_EQ(email.size(), 50);
    ASSERT_EQ(firstTee.size(), 30);
    ASSERT_EQ(tenthTee.size(), 30);
    club.db.exec(S("UPDATE MEMBERSIMPORT SET FIRSTNAME='WILHELMINA', LASTNAME='HARGREAVES-LETHBRIDGE-MONTAGU', "
                   "LINKNAME=:N, EMAIL=:E WHERE GOLFLINK='1001'"),
                 {{S("N"), name}, {S("E"), email}});
    club.db.exec(S("UPDATE POPIMPORT SET PLAYER=:N WHERE PLAYER='Jane Smith'"), {{S("N"), name}});
    club.db.exec(S("UPDATE POPIMPORT SET PLAYER=:N WHERE PLAYER='Guest Player'"), {{S("N"), visitor}});
    club.db.exec(S("UPDATE POPMEMBERLETTERS SET PLAYER=:N WHERE PLAYER='Guest Player'"), {{S("N"), visitor}});
    // Renames each tee in both tables so the processed groups and the imported players stay
    // matched.
    for (const auto &[tee, longTee] : {std::pair{S("1st Tee"), firstTee}, std::pair{S("10th Tee"), tenthTee}}) {
        club.db.exec(S("UPDATE POPPROCESSED SET GROUPTEE=:L WHERE GROUPTEE=:T"), {{S("L"), longTee}, {S("T"), tee}});
        club.db.exec(S("UPDATE POPIMPORT SET TEE=:L WHERE TEE=:T"), {{S("L"), longTee}, {S("T"), tee}});
    }
    // Without its chart the par block prints its tee under "No image available for:".
    QFile::remove(club.exportPath("Event-1-1.jpg"));

    launchers.GapReport();
    launchers.PlayHistory(S("1001"), S("Wilhelmina"), S("Hargreaves"));
    launchers.Partners(S("1002"), S("Bob"), S("Brown"));
    launchers.ShowTopNonConformersReport(false, {});
    TrptUserList users;
    const QString first = S("Alexandrina-Josephine-Catherine"), last = S("Montgomery-Fitzgerald-Whittakers"),
                  userEmail = S("alexandrina.montgomery@club.test"), login = S("MONTGOMERYFITZGERALDWHITTAKE");
    users.setUsers({{S("0P0") + login, login, first, last, userEmail}});
    LaunchValues v;
    v.reportName = S("Users and Roles");
    ASSERT_TRUE(LaunchReport(users, v, club.transaction));
    // The order of listings must match the order of these five launches.
    ASSERT_EQ(viewer.shown.size(), 5u);

    struct Listing {
        const char *form;
        QStringList values; // each printed whole, in one text (a print rule's mark may follow)
    } listings[] = {
        {"outstanding letters", {name + S("*"), email, visitor, firstTee, tenthTee}},
        {"playing history", {name, firstTee, tenthTee}},
        {"player partners", {name}},
        {"top non-conformers", {name}},
        {"users and roles", {login, first, last, userEmail}},
    };
    const QString keep = qEnvironmentVariable("TIVRA_REPORT_PDFS");
    for (size_t i = 0; i < std::size(listings); ++i) {
        const Listing &l = listings[i];
        const RenderedReport &report = viewer.shown[i];
        expectTextsFitAndApart(report, l.form);
        for (const QString &value : l.values) {
            // Keeps the last matching text item, searching every page.
            const PageItem *printed = nullptr;
            for (const RenderedPage &page : report.pages)
                for (const PageItem &item : page.items)
                    if (item.kind == ItemKind::Text && item.text == value)
                        printed = &item;
            ASSERT_TRUE(printed) << l.form << ": \"" << value.toStdString() << "\" not printed whole";
            // Shrinking stops at 6 points; the value has to fit whole at that size or above.
            EXPECT_GE(printed->font.pointSizeF(), 6.0) << l.form << ": " << value.toStdString();
            EXPECT_LE(textSizeMm(value, printed->font).width(), printed->rect.width() + 0.01)
                << l.form << ": " << value.toStdString();
        }
        const QString pdf = keep.isEmpty() ? club.dataPath("long.pdf")
                                           : QDir(keep).filePath(S("longest values - ") + S(l.form) + S(".pdf"));
        ASSERT_TRUE(exportReport(report, ExportFormat::Pdf, pdf, {}).ok());
        // -raw keeps the text in stream order, and simplified() folds the whitespace so each value
        // can be found whole.
        const QString text = runTool(S("pdftotext"), {S("-raw"), pdf, S("-")}).simplified();
        for (const QString &value : l.values)
            EXPECT_TRUE(text.contains(value)) << l.form << ": \"" << value.toStdString() << "\" not in\n"
                                              << text.toStdString();
    }
}

// The letter listing's names: one too long for its box even at six points
// is shortened and keeps the blocked e-mail's "*" after the "…"; a name
// padded with blanks (a last name as a fixed-width file leaves it) prints
// in the designed size when its letters fit.
TEST_F(ReportForms, ALongNameKeepsItsBlockedMarkAndAPaddedNamePrintsAtItsSize)
{
    const QString first = S("ALEXANDRINA-JOSEPHINE-CATHERINE-WILHELMINA");
    const QString last = S("MONTGOMERY-FITZGERALD-WHITTAKER-HARGREAVES-SMYTHES");
    // "BROWN" followed by 45 blanks: 50 characters, like the longest last name.
    const QString padded = S("BROWN") + QString(45, QLatin1Char(' '));
    ASSERT_EQ(last.size(), 50);
    ASSERT_EQ(padded.size(), 50);
    struct Case {
        const char *name;
        const char *link;
        QString firstName, lastName;
        const char *blocked;
        QString printed;   // the value as printed: whole, or its start before the "…"
        QString end;       // what ends the printed value
        double points;
    } cases[] = {
        {"a blocked member's long name keeps its mark", "1001", first, last, "Y", first + S(" ") + last,
         QString(QChar(0x2026)) + S("*"), 6},
        {"a long name without a block has no mark", "1001", first, last, "N", first + S(" ") + last,
         QString(QChar(0x2026)), 6},
        {"a padded name prints whole at its size", "1002", S("Bob"), padded, "N", S("Bob ") + padded, QString(), 9},
        {"a padded blocked name prints at its size, the mark after its last letter", "1001", S("Jane"), padded, "Y",
         S("Jane BROWN*"), QString(), 9},
    };
    const QString keep = qEnvironmentVariable("TIVRA_REPORT_PDFS");
    // Each case rewrites the member's names and EMAILBLOCK flag before the launch, so the cases do
    // not depend on their order.
    for (const Case &c : cases) {
        club.db.exec(S("UPDATE MEMBERSIMPORT SET FIRSTNAME=:F, LASTNAME=:L, EMAILBLOCK=:B WHERE GOLFLINK=:G"),
                     {{S("F"), c.firstName}, {S("L"), c.lastName}, {S("B"), S(c.blocked)}, {S("G"), S(c.link)}});
        launchers.LettersThisEvent({ReportClub::par, S("Par Stableford")});
        const RenderedReport &report = viewer.shown.back();
        const PageItem *printed = nullptr;
        // The name item is recognised by its item name and by starting with the first name.
        for (const RenderedPage &page : report.pages)
            for (const PageItem &item : page.items)
                if (item.name == S("QRDBText1") && item.text.startsWith(c.firstName))
                    printed = &item;
        ASSERT_TRUE(printed) << c.name;
        EXPECT_EQ(printed->font.pointSizeF(), c.points) << c.name;
        // Measured without trailing blanks, so padding does not count as being cut by the box.
        EXPECT_TRUE(drawnText(*printed).right() <= printed->rect.right() + 0.01) << c.name << ": cut by its box";
        const QString text = printed->text;
        // With no ending expected, the text must equal the printed value exactly; a padded blocked
        // name gets its mark straight after its last letter.
        if (c.end.isEmpty()) {
            EXPECT_EQ(text.toStdString(), c.printed.toStdString()) << c.name;
            continue;
        }
        EXPECT_TRUE(text.endsWith(c.end)) << c.name << ": " << text.toStdString();
        // The part before the ending must begin the full name and be longer than 30 characters,
        // which keeps most of the name.
        const QString start = text.chopped(c.end.size());
        EXPECT_TRUE(c.printed.startsWith(start) && start.size() > 30) << c.name << ": " << text.toStdString();
        // Only the blocked case may print a "*", and only one of them.
        EXPECT_EQ(text.count(QLatin1Char('*')), QString(c.end).count(QLatin1Char('*'))) << c.name;

        // The PDF holds the name as printed, its mark included.
        const QString pdf = keep.isEmpty() ? club.dataPath("names.pdf")
                                           : QDir(keep).filePath(S("letter names - ") + S(c.name) + S(".pdf"));
        ASSERT_TRUE(exportReport(report, ExportFormat::Pdf, pdf, {}).ok());
        EXPECT_TRUE(runTool(S("pdftotext"), {S("-raw"), pdf, S("-")}).contains(text)) << c.name;
    }
}

// Every heading the forms print is narrower than its design box; one wider
// takes the width it needs up to "Source:" or the page's edge, and only then
// a smaller size, always whole.
TEST_F(ReportForms, AHeadingWiderThanItsDesignBoxPrintsWhole)
{
    const QString wider = S("Slow Play Listing - Gap/Late Swipe Letters for the Spring Foursomes");
    const QString widest = wider + S(" played on the North and South Courses");
    // The heading's designed font: 13 points, bold.
    const QFont designed = reportFont(13, true);
    // These checks pin the test strings between the design box and the page width, so each case
    // tests what it says.
    ASSERT_GT(textSizeMm(wider, designed).width(), 130.0) << "wider than the design box";
    ASSERT_LT(textSizeMm(wider, designed).width(), 185.0) << "narrower than the page";
    ASSERT_GT(textSizeMm(widest, designed).width(), 195.0) << "wider than the page";
    struct Case {
        const char *name;
        bool usersForm; // prints "Source:" to the right of the heading
        QString heading;
        bool designedSize;
    } cases[] = {
        {"wider than its box: the designed size, wider", false, wider, true},
        {"wider than the page: smaller", false, widest, false},
        {"wider than the room left of Source: smaller", true, wider, false},
    };
    for (const Case &c : cases) {
        TrptGapLetter letters(tivra::settings::ExportFolder);
        TrptUserList users;
        // Both forms are built on every pass; the reference picks one of them through their common
        // base.
        ReportForm &form = c.usersForm ? static_cast<ReportForm &>(users) : letters;
        LaunchValues v;
        v.reportName = S("Heading");
        v.heading = c.heading;
        ASSERT_TRUE(LaunchReport(form, v, club.transaction)) << c.name;
        const RenderedReport &report = viewer.shown.back();
        expectTextsFitAndApart(report, c.name);
        // The heading is found as QRLabel7 on the first page.
        const PageItem *heading = report.pages[0].find(S("QRLabel7"));
        ASSERT_TRUE(heading) << c.name;
        EXPECT_EQ(heading->text, c.heading) << c.name << ": printed whole";
        EXPECT_EQ(heading->font.pointSizeF() == 13.0, c.designedSize) << c.name << ": " << heading->font.pointSizeF();
        EXPECT_GE(heading->font.pointSizeF(), 7.0) << c.name;
        EXPECT_LE(textSizeMm(heading->text, heading->font).width(), heading->rect.width() + 0.01) << c.name;
        // QRLabel39, the source text, is present only on the users form.
        const PageItem *source = report.pages[0].find(S("QRLabel39"));
        EXPECT_EQ(source != nullptr, c.usersForm) << c.name;
        // The heading must end at least 0.5 mm before the source text, or within 200 mm when there
        // is none.
        EXPECT_LE(drawnText(*heading).right(), source ? drawnText(*source).left() - 0.5 : 200.0) << c.name;
        const QString pdf = club.dataPath("heading.pdf");
        ASSERT_TRUE(exportReport(report, ExportFormat::Pdf, pdf, {}).ok());
        EXPECT_TRUE(runTool(S("pdftotext"), {S("-raw"), pdf, S("-")}).simplified().contains(c.heading)) << c.name;
    }
}

TEST_F(ReportForms, APdfsTextIsSearchableAsTypedInTheReportFace)
{
    // An address containing "fi" shows whether that letter pair reaches the PDF as two letters.
    club.db.exec(S("UPDATE MEMBERSIMPORT SET EMAIL='fiona@example.org' WHERE GOLFLINK='1001'"));
    launchers.GapReport();
    ASSERT_EQ(viewer.shown.size(), 1u);
    const QString pdf = club.dataPath("fiona.pdf");
    ASSERT_TRUE(exportReport(viewer.shown[0], ExportFormat::Pdf, pdf, {}).ok());
    const QString text = runTool(S("pdftotext"), {pdf, S("-")});
    EXPECT_TRUE(text.contains(S("fiona@example.org"))) << text.toStdString();
    // U+FB01 is the single "fi" ligature character.
    EXPECT_FALSE(text.contains(QChar(0xFB01))) << "\"fi\" printed as one ligature";
    const QString fonts = runTool(S("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(S("Tahoma"))) << fonts.toStdString();
    // Skips the two heading lines of the font list; each font row must show it embedded and
    // carrying a Unicode map, with its object numbers at the end of the row.
    for (const QString &line : fonts.split(QLatin1Char('\n')).mid(2))
        if (!line.trimmed().isEmpty())
            EXPECT_TRUE(line.contains(QRegularExpression(S("\\byes\\s+(yes|no)\\s+yes\\s+\\d+\\s+\\d+\\s*$"))))
                << "a face not embedded or without its letters' code points: " << line.toStdString();
}
