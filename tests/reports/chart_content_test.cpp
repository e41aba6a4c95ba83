// What the charts show, without a database: the tee block chart's title,
// labels, colour and width rules, the names of its files, the trend fit, and
// the images drawn from a chart's content.
#include "reports/ChartFixtures.h"

#include "reports/charts/ChartTitleLines.h"
#include "reports/charts/CurveFit.h"
#include "reports/charts/TeeBlockChart.h"
#include "reports/charts/TrendChart.h"

#include <QDateTime>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace tivra::reports;
using namespace tivra::reports::test;

namespace {

// One table row: the name printed when the case fails, a lambda that computes the actual value
// only when the loop calls it, and the expected text.
struct RuleCase
{
    const char *name;
    std::function<QString()> actual;
    QString expected;
};

// A null QVariant, the form a NULL column value takes. It differs from QString(""), which is empty
// but not null; the cases check that both give the same result.
QVariant none() { return QVariant(); }

} // namespace

TEST(TeeBlockChartRules, TitleLabelColourWidthAndNames)
{
    // The round time and the comment of a label are joined by a single line feed.
    const QString cr = QStringLiteral("\n");
    // Title case 1: in "Men's Comp. Stableford. Rain" the full stop of "Comp." is at index 10, so
    // the title keeps the first eleven characters, full stop included. The late-swipe cases show
    // that any non-zero late value (1 or 2) adds "Late Swipe", joined to a comment by "-". Only an
    // upper-case "Y" stroke flag gives orange. The bar width steps from 70 to 50 between 16 and 17
    // bars.
    const RuleCase cases[] = {
        {"a first '. ' at the eleventh character keeps eleven characters",
         [] { return TeeBlockChart::titleOf("Men's Comp. Stableford. Rain"); }, "Men's Comp."},
        {"a description without '. ' is the whole title",
         [] { return TeeBlockChart::titleOf("Saturday Stableford"); }, "Saturday Stableford"},
        {"a description starting with '. ' gives the full stop alone",
         [] { return TeeBlockChart::titleOf(". Stableford"); }, "."},
        {"a NULL comment gives the round alone",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), none(), 0); }, "04:12"},
        {"an empty comment is labelled like a NULL one",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), QString(""), 0); }, "04:12"},
        {"a comment follows a line break",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), QString("Lost ball"), 0); }, "04:12" + cr + "Lost ball"},
        {"a late swipe without a comment",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), none(), 1); }, "04:12" + cr + "Late Swipe"},
        {"a late swipe with a comment",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), QString("Rain"), 1); }, "04:12" + cr + "Rain-Late Swipe"},
        {"a late swipe with an empty comment",
         [] { return TeeBlockChart::labelOf(QTime(4, 12), QString(""), 2); }, "04:12" + cr + "Late Swipe"},
        {"stroke flag Y is orange", [] { return TeeBlockChart::barColourOf(QString("Y")).name(); }, "#f39c35"},
        {"stroke flag y is blue", [] { return TeeBlockChart::barColourOf(QString("y")).name(); }, "#4466a3"},
        {"an empty stroke flag is blue", [] { return TeeBlockChart::barColourOf(QString("")).name(); }, "#4466a3"},
        {"a NULL stroke flag is blue", [] { return TeeBlockChart::barColourOf(none()).name(); }, "#4466a3"},
        {"16 bars are 70 % wide", [] { return QString::number(TeeBlockChart::barWidthOf(16)); }, "70"},
        {"17 bars are 50 % wide", [] { return QString::number(TeeBlockChart::barWidthOf(17)); }, "50"},
        {"no bars are 70 % wide", [] { return QString::number(TeeBlockChart::barWidthOf(0)); }, "70"},
        {"the letter graph name", [] { return TeeBlockChart::letterGraphName(4711, 3); }, "Event-4711-3.jpg"},
        {"the proposed name, a '/' in the tee made '_'",
         [] {
             // proposedFileName joins day, date as dd.MM.yyyy, tee and "Block n" with ", " and
             // adds ".bmp". The "/" in the tee becomes "_" so the name holds no path separator.
             TeeBlockRound r;
             r.fieldDay = "Sat";
             r.fieldDate = QDateTime(QDate(2018, 2, 24), QTime(0, 0));
             r.groupTee = "1st/10th Tee";
             r.teeBlock = 2;
             return TeeBlockChart::proposedFileName(r);
         },
         "Sat, 24.02.2018, 1st_10th Tee, Block 2.bmp"},
        {"the trend's day parameter keeps three letters", [] { return TrendChart::dayParameter("Sunday"); }, "Sun"},
        {"a stroke trend's subtitle", [] { return TrendChart::subtitleFor(true); }, "Average and Maximum Trend - Stroke"},
    };
    // EXPECT_EQ does not stop the test, so every rule is checked and each failure is reported
    // under its case name.
    for (const RuleCase &c : cases)
        EXPECT_EQ(c.actual(), c.expected) << c.name;
}

TEST(TrendFit, RecoversACubicAndCopesWithFewPoints)
{
    // An exact cubic sampled at x 1 to 60. A degree-10 fit must reproduce it within 1e-9, both at
    // sample points and between them (7.5, 59.25).
    const auto cubic = [](double x) { return 0.02 * x * x * x - 0.5 * x * x + 3 * x + 170; };
    QVector<QPointF> points;
    for (int i = 1; i <= 60; ++i)
        points.append({double(i), cubic(i)});
    // The result is tested as a bool before it is used; 60 points allow the full degree 10.
    const auto fit = PolynomialFit::fit(points, 10);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->degree(), 10);
    for (double x : {1.0, 7.5, 30.0, 59.25, 60.0})
        EXPECT_NEAR((*fit)(x), cubic(x), 1e-9) << x;

    // 0 and 1 points: no curve; 5: degree 4 through them; 11 and 60: degree 10.
    for (int n : {0, 1, 5, 11, 60}) {
        // The first n samples, so n = 5 gives x 1 to 5.
        QVector<QPointF> some(points.begin(), points.begin() + n);
        const QVector<QPointF> curve = TrendChart::trendOf(some);
        // Fewer than two points give no curve at all.
        if (n < 2) {
            EXPECT_TRUE(curve.isEmpty()) << n;
            continue;
        }
        ASSERT_FALSE(curve.isEmpty()) << n;
        // The curve runs from the first sample's x to the last one's: for n = 5, from 1 to 5.
        EXPECT_DOUBLE_EQ(curve.front().x(), 1.0) << n;
        EXPECT_DOUBLE_EQ(curve.back().x(), double(n)) << n;
        // The degree is capped at one less than the number of points: 5 points give 4, and 11 or
        // 60 points give 10.
        EXPECT_EQ(PolynomialFit::fit(some, 10)->degree(), std::min(n - 1, 10)) << n;
        for (const QPointF &p : curve)
            EXPECT_TRUE(std::isfinite(p.y())) << n;
    }
}

TEST(TeeBlockChartImage, BarsInTheirColourOnlyWhereThereAreBars)
{
    // Six bars start eight minutes apart from 07:00, with rounds 04:10, 04:15, up to 04:35, all
    // inside the 03:40 to 04:55 axis.
    TeeBlockChartContent content;
    content.title = "Saturday Stableford.";
    content.subtitle = "Sat, 24.02.2018, 1st Tee";
    content.axisMin = QTime(3, 40);
    content.axisMax = QTime(4, 55);
    for (int i = 0; i < 6; ++i)
        content.bars.append({QTime(7, 0).addSecs(i * 480), QTime(4, 10 + 5 * i), TeeBlockChart::labelOf(QTime(4, 10 + 5 * i), {}, 0),
                             QTime(4, 10), QTime(4, 30)});

    // The colour the bars should have, the colour that must not appear, and whether the block has
    // any bars.
    struct Case { const char *name; QColor colour; QColor other; bool bars; };
    const Case cases[] = {
        {"stroke bars are orange", TeeBlockChart::strokeColour, TeeBlockChart::parColour, true},
        {"par bars are blue", TeeBlockChart::parColour, TeeBlockChart::strokeColour, true},
        {"an empty block has no bar", TeeBlockChart::parColour, TeeBlockChart::strokeColour, false},
    };
    for (const Case &c : cases) {
        TeeBlockChartContent k = content;
        k.barColour = c.colour;
        if (!c.bars) {
            k.bars.clear();
            // An empty block has no bars and null axis times.
            k.axisMin = k.axisMax = QTime();
        }
        QRectF plot;
        // Renders at the letter-graph size and returns the plot area through plot.
        const QImage image = ChartToJpeg(TeeBlockChart::builder(k), TeeBlockChart::letterGraphSize, &plot);
        EXPECT_EQ(image.size(), QSize(688, 320)) << c.name;
        ASSERT_TRUE(plot.isValid()) << c.name;
        // More than 2000 plot pixels near the bar colour count as bars drawn; an empty block must
        // have none. The next check allows no pixels of the other colour in either case.
        const int own = pixelsNear(image, plot, overWhite(c.colour, 28));
        if (c.bars)
            EXPECT_GT(own, 2000) << c.name;
        else
            EXPECT_EQ(own, 0) << c.name;
        EXPECT_EQ(pixelsNear(image, plot, overWhite(c.other, 28)), 0) << c.name;
    }
}

TEST(ChartTitleLines, TheTitleGivesWayFirstAndTheSubtitleOnlyBelowItsSmallestSize)
{
    // The 12-pixel bold font sets the title size that subtitle pixel sizes are compared with.
    QFont font("Verdana");
    font.setPixelSize(12);
    font.setBold(true);
    const QString name = "Riverside Golf and Country Club Mixed Foursomes Stableford Championship sponsored by Whitaker Motors";
    const QString date = "Saturday, March 3, 2018, 10th Tee";
    const QString longTee = "Saturday, March 3, 2018, 10th Tee - South Course Loop 12 (Shotgun Start B2)";
    struct Case
    {
        const char *name;
        QString title, subtitle;
        // Room is the width, in pixels, that the fitted lines may take.
        double room;
        bool titleWhole;
        bool subtitleSmaller; // than the title's 12 pixels
        bool subtitleWhole;
    };
    const Case cases[] = {
        {"both fit: as given", "Saturday Stableford Medal Play", date, 640, true, false, true},
        {"a long name is cut, the date and tee whole", name, date, 640, false, false, true},
        {"a long tee: the subtitle smaller, whole", name, longTee, 440, false, true, true},
        {"no room even at the smallest size: the subtitle cut too", name, longTee, 200, false, true, false},
    };
    // Measures the lines as they are drawn: the same font, the same margin of 4 that fitTitleLines
    // is given, and the HTML from titleLinesHtml.
    const auto widthOf = [&](const TitleLines &l) {
        QGraphicsTextItem probe;
        probe.document()->setDocumentMargin(4);
        probe.setFont(font);
        probe.setHtml(titleLinesHtml(l));
        return probe.boundingRect().width();
    };
    for (const Case &c : cases) {
        const TitleLines fitted = fitTitleLines({c.title, c.subtitle, 12, 0}, font, 4, c.room);
        EXPECT_LE(widthOf(fitted), c.room) << c.name;
        EXPECT_EQ(fitted.title == c.title, c.titleWhole) << c.name << ": " << fitted.title.toStdString();
        if (!c.titleWhole) {
            // A cut title ends in the ellipsis U+2026, and what comes before it is a prefix of the
            // original title.
            EXPECT_TRUE(fitted.title.endsWith(QChar(0x2026))) << c.name;
            EXPECT_TRUE(c.title.startsWith(fitted.title.chopped(1))) << c.name;
        }
        EXPECT_EQ(fitted.subtitlePixels > 0 && fitted.subtitlePixels < 12, c.subtitleSmaller) << c.name;
        // A subtitle of 0 pixels is read as 12; any other size must not fall below
        // kSmallestSubtitlePixels.
        EXPECT_GE(fitted.subtitlePixels == 0 ? 12 : fitted.subtitlePixels, kSmallestSubtitlePixels) << c.name;
        EXPECT_EQ(fitted.subtitle == c.subtitle, c.subtitleWhole) << c.name << ": " << fitted.subtitle.toStdString();
        // The title takes what room the subtitle leaves: one more letter would not fit.
        if (!c.titleWhole && fitted.title.size() > 1) {
            // Puts the next letter of the original back before the ellipsis. That must be wider
            // than room - 1, which shows the cut is as long as the room allows.
            TitleLines more = fitted;
            more.title = c.title.left(fitted.title.size()) + QChar(0x2026);
            if (!more.title.chopped(1).endsWith(' '))
                EXPECT_GT(widthOf(more), c.room - 1) << c.name;
        }
    }
}
