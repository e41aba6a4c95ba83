// What the charts draw where a reader looks: every tee time and date under
// its own slot, whole and clear of the others, inside the image; the label
// boxes over the bars inside the image and apart, their late swipes and short
// comments whole; the trend's lines drawn left to right. Texts and rectangles are
// read from the items the chart draws. TIVRA_CHART_IMAGES names a folder to
// keep the images in for a look.
#include "reports/ChartFixtures.h"

#include "reports/charts/ChartWindow.h"
#include "reports/charts/DrawnAxisLabels.h"
#include "reports/charts/ExpansionChart.h"
#include "reports/charts/TeeBlockChart.h"
#include "reports/charts/TrendChart.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <gtest/gtest.h>

using namespace tivra::reports;
using tivra::reports::test::TrendAsDrawn;
using tivra::reports::test::trendAsDrawn;

namespace {

// Saves an image only when TIVRA_CHART_IMAGES is set, always as PNG under the given name.
void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("TIVRA_CHART_IMAGES");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name), "PNG");
}

// A tee block of `groups` groups from 07:00, eight minutes apart, whose first
// two start together (1st and 10th tee); some with comments and late swipes.
TeeBlockChartContent teeBlock(int groups)
{
    // The axis runs 03:40 to 04:55, and the bar width comes from barWidthOf, so 60 groups get 50.
    TeeBlockChartContent c;
    c.title = "Saturday Stableford.";
    c.subtitle = "Sat, 24.02.2018, 1st Tee";
    c.axisMin = QTime(3, 40);
    c.axisMax = QTime(4, 55);
    c.barColour = TeeBlockChart::parColour;
    c.barWidthPercent = TeeBlockChart::barWidthOf(groups);
    for (int i = 0; i < groups; ++i) {
        // max(0, i - 1) gives groups 0 and 1 the same 07:00 start, then 07:08, 07:16, and so on;
        // group 3 starts at 07:16.
        const QTime start = QTime(7, 0).addSecs(480 * std::max(0, i - 1));
        // Round times spread over 03:50 to 04:49 by (i * 17) % 60 minutes; group 2 gets 34
        // minutes, giving 04:24.
        const QTime round = QTime(3, 50).addSecs(60 * ((i * 17) % 60));
        // Groups 1, 4, 7 and so on carry a 20-character comment; groups 2, 7, 12 and so on are
        // late swipes.
        const QVariant comment = i % 3 == 1 ? QVariant(QString("Lost ball on the 7th")) : QVariant();
        const int late = i % 5 == 2 ? 1 : 0;
        c.bars.append({start, round, TeeBlockChart::labelOf(round, comment, late), QTime(4, 10), QTime(4, 30)});
    }
    return c;
}

// Compares every pair. On the first overlap it writes the two indices and returns false; when all
// are apart, a and b keep their values.
bool apart(const QVector<QRectF> &rects, int *a, int *b)
{
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j])) {
                *a = i;
                *b = j;
                return false;
            }
    return true;
}

} // namespace

TEST(TeeBlockLetterGraph, EveryTeeTimeWholeUnderItsOwnSlotInsideAndApart)
{
    for (int groups : {1, 8, 20, 40, 60}) {
        SCOPED_TRACE(testing::Message() << groups << " groups");
        const TeeBlockChartContent content = teeBlock(groups);
        // The image's own rectangle in scene coordinates, which every label and box must stay
        // inside.
        const QRectF image(QPointF(0, 0), QSizeF(TeeBlockChart::letterGraphSize));
        QStringList texts;
        QVector<QRectF> rects, boxes;
        QRectF plot;
        // The callback reads the chart after it is drawn, collecting visible axis labels and the
        // label boxes. Each box is shrunk by half a pixel on every side, so boxes whose outlines
        // only touch do not count as overlapping.
        const QImage drawn = ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize, &plot,
                                         [&](const QChart &chart) {
                                             for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(chart)) {
                                                 if (label->isVisible()) {
                                                     texts << label->text();
                                                     rects << label->sceneBoundingRect();
                                                 }
                                             }
                                             for (const QGraphicsRectItem *box : TeeBlockChart::labelBoxes(chart))
                                                 boxes << box->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
                                         });
        keep(drawn, QString("letter-graph-%1.png").arg(groups));

        // The two 07:00 groups still get one label each.
        ASSERT_EQ(texts.size(), groups) << "one label per group, repeated times included";
        for (int i = 0; i < groups; ++i) {
            EXPECT_EQ(texts[i], content.bars[i].groupStart.toString("HH:mm")) << "label " << i;
            EXPECT_TRUE(image.contains(rects[i])) << "label " << i << " leaves the image";
            // A label's top must be at or below the plot's bottom, so every label stands under the
            // plot.
            EXPECT_GE(rects[i].top(), plot.bottom()) << "label " << i << " over the plot";
            if (i > 0)
                EXPECT_GT(rects[i].center().x(), rects[i - 1].center().x()) << "labels out of start order at " << i;
        }
        int a = 0, b = 0;
        EXPECT_TRUE(apart(rects, &a, &b)) << texts.value(a).toStdString() << " and " << texts.value(b).toStdString();

        ASSERT_EQ(boxes.size(), groups) << "every group with a round has its box";
        for (int i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(image.contains(boxes[i])) << "box " << i << " leaves the image";
            // Strictly below the plot's top, so no box sits on the top border.
            EXPECT_GT(boxes[i].top(), plot.top()) << "box " << i << " on the plot's top border";
        }
        EXPECT_TRUE(apart(boxes, &a, &b)) << "boxes " << a << " and " << b << " overlap";
    }
}

TEST(TeeBlockLetterGraph, LateSwipeAndShortCommentsWholeInTheirBoxes)
{
    // Every kind of label in turn: the round alone, a late swipe, a comment
    // of ten characters without and with a late swipe, and a long comment
    // without and with one. Only a long comment may be shortened,
    // and a late swipe after it still reads whole.
    struct Kind { QVariant comment; int late; };
    // "Lost balls" and "Slow on 14" are exactly ten characters, the longest that must stay whole;
    // "Lost ball on the 7th" is twenty and may be shortened.
    const Kind kinds[] = {{QVariant(), 0}, {QVariant(), 1}, {QString("Lost balls"), 0}, {QString("Slow on 14"), 1},
                          {QString("Lost ball on the 7th"), 0}, {QString("Lost ball on the 7th"), 1}};
    for (int groups : {1, 8, 17, 20, 40}) {
        SCOPED_TRACE(testing::Message() << groups << " groups");
        TeeBlockChartContent content = teeBlock(groups);
        for (int i = 0; i < groups; ++i) {
            // Shifting by the group count gives each block size a different kind at each position:
            // with 8 groups, bar 0 gets kind 2.
            const Kind &kind = kinds[(i + groups) % 6];
            content.bars[i].label = TeeBlockChart::labelOf(content.bars[i].adjustedRound, kind.comment, kind.late);
        }
        const QRectF image(QPointF(0, 0), QSizeF(TeeBlockChart::letterGraphSize));
        QStringList shown;
        QVector<QRectF> boxes, texts;
        const QImage drawn = ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize, nullptr,
                                         [&](const QChart &chart) {
                                             for (const QGraphicsRectItem *box : TeeBlockChart::labelBoxes(chart)) {
                                                 // The box's first child is taken as its text item.
                                                 const auto *text = static_cast<const QGraphicsSimpleTextItem *>(
                                                     box->childItems().constFirst());
                                                 shown << text->text();
                                                 texts << text->sceneBoundingRect();
                                                 boxes << box->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
                                             }
                                         });
        keep(drawn, QString("letter-graph-labels-%1.png").arg(groups));

        ASSERT_EQ(shown.size(), groups);
        for (int i = 0; i < groups; ++i) {
            const QString &label = content.bars[i].label;
            const QString comment = kinds[(i + groups) % 6].comment.toString();
            // A comment of ten characters or fewer must be shown exactly as its label.
            if (comment.size() <= 10) {
                EXPECT_EQ(shown[i].toStdString(), label.toStdString()) << "box " << i;
            } else if (shown[i] != label) {
                // Cut inside the comment, with its late swipe after the cut.
                const QString lateSwipe = label.endsWith("-Late Swipe") ? QString("-Late Swipe") : QString();
                // Everything after the first line break is the comment part; the first line, the
                // round time, must stay unchanged.
                const QString cut = shown[i].section('\n', 1);
                EXPECT_TRUE(shown[i].startsWith(label.section('\n', 0, 0) + '\n')) << "box " << i;
                // The cut ends in the ellipsis followed by "-Late Swipe" when the label has one,
                // as in "Lost ball on…-Late Swipe".
                EXPECT_TRUE(cut.endsWith(QString(QChar(0x2026)) + lateSwipe)) << "box " << i << ": " << cut.toStdString();
                // The text before the ellipsis must be a prefix of the comment.
                EXPECT_TRUE(comment.startsWith(cut.left(cut.indexOf(QChar(0x2026))))) << "box " << i;
            }
            // A box may miss its text by at most one pixel on each side.
            EXPECT_TRUE(boxes[i].adjusted(-1, -1, 1, 1).contains(texts[i])) << "box " << i << " cuts its text";
            EXPECT_TRUE(image.contains(boxes[i])) << "box " << i << " leaves the image";
        }
        int a = 0, b = 0;
        EXPECT_TRUE(apart(boxes, &a, &b)) << "boxes " << a << " and " << b << " overlap";
    }
}

TEST(TeeBlockLetterGraph, ALabelSideBySideFitsItsSlotOrTheLabelsStandUpright)
{
    // Labels kept whole (the round, a late swipe, a comment of up to ten
    // characters with its late swipe) in blocks from few groups to many; a
    // box wider than its bar's slot would cover its neighbours' slots.
    struct Case { const char *name; int groups; QVariant comment; int late; bool sideBySide; };
    const Case cases[] = {
        {"the round alone in a wide slot", 4, QVariant(), 0, true},
        {"a short comment in a wide slot", 6, QString("Lost balls"), 0, true},
        {"a comment and its late swipe, wider than the slot", 8, QString("Slow on 14"), 1, false},
        {"a late swipe alone in narrower slots", 12, QVariant(), 1, false},
        {"a comment and its late swipe in narrow slots", 16, QString("Slow on 14"), 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeeBlockChartContent content = teeBlock(c.groups);
        for (TeeBlockBar &bar : content.bars)
            bar.label = TeeBlockChart::labelOf(bar.adjustedRound, c.comment, c.late);
        QVector<QRectF> slotRects, boxes;
        QVector<bool> upright;
        const QImage drawn = ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize, nullptr,
                                         [&](const QChart &chart) {
                                             const auto labels = drawnAxisLabels(chart);
                                             // A slot is the plot width divided by the group
                                             // count, centred on its axis label. The slot is only
                                             // 1 high because only left and right edges are
                                             // compared.
                                             const double pitch = chart.plotArea().width() / c.groups;
                                             for (const QGraphicsSimpleTextItem *label : labels) {
                                                 const double centre = label->sceneBoundingRect().center().x();
                                                 slotRects << QRectF(centre - pitch / 2, 0, pitch, 1);
                                             }
                                             for (const QGraphicsRectItem *box : TeeBlockChart::labelBoxes(chart)) {
                                                 boxes << box->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
                                                 // A text item with any rotation counts as an upright
                                                 // label.
                                                 upright << (static_cast<const QGraphicsSimpleTextItem *>(
                                                                 box->childItems().constFirst())->rotation() != 0);
                                             }
                                         });
        keep(drawn, QString("letter-graph-slots-%1.png").arg(c.groups));
        ASSERT_EQ(boxes.size(), c.groups);
        ASSERT_EQ(slotRects.size(), c.groups);
        for (int i = 0; i < c.groups; ++i) {
            // Upright labels are left out of the slot check, since only side-by-side boxes must
            // fit their slot.
            if (upright[i])
                continue;
            EXPECT_GE(boxes[i].left(), slotRects[i].left() - 0.5) << "box " << i << " reaches into the slot to its left";
            EXPECT_LE(boxes[i].right(), slotRects[i].right() + 0.5) << "box " << i << " reaches into the slot to its right";
        }
        // Side-by-side cases must have no upright label and the others at least one; the next
        // check requires every label to stand the same way.
        EXPECT_EQ(!upright.contains(true), c.sideBySide);
        EXPECT_TRUE(upright.count(true) == 0 || upright.count(false) == 0) << "one way for all labels";
    }
}

TEST(TeeBlockLetterGraph, GroupsStartingTogetherKeepTheirOwnSlotsAndBoxes)
{
    // 1st and 10th tee at 07:00: five groups are five slots, and the slow
    // 07:16 group's box stands over the 07:16 label.
    TeeBlockChartContent content = teeBlock(5);
    // Two groups at 07:00, then eight-minute steps. Every round is set to 04:00 except group 3,
    // the slow one.
    const char *starts[] = {"07:00", "07:00", "07:08", "07:16", "07:24"};
    for (int i = 0; i < 5; ++i) {
        content.bars[i].groupStart = QTime::fromString(starts[i], "HH:mm");
        content.bars[i].adjustedRound = QTime(4, 0);
        content.bars[i].label = TeeBlockChart::labelOf(QTime(4, 0), {}, 0);
    }
    content.bars[3].adjustedRound = QTime(4, 27);
    content.bars[3].label = "04:27";
    QVector<QRectF> labels;
    QVector<QPair<QString, QRectF>> boxes;
    ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize, nullptr, [&](const QChart &chart) {
        for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(chart))
            labels << label->sceneBoundingRect();
        for (const QGraphicsRectItem *box : TeeBlockChart::labelBoxes(chart))
            boxes << qMakePair(static_cast<const QGraphicsSimpleTextItem *>(box->childItems().constFirst())->text(),
                               box->sceneBoundingRect());
    });
    ASSERT_EQ(labels.size(), 5);
    ASSERT_EQ(boxes.size(), 5);
    // Pitch is measured between the two 07:00 labels. It must be over 50 pixels and match each
    // neighbouring pair within 1.5, so a shared start time neither merges slots nor changes their
    // width.
    const double pitch = labels[1].center().x() - labels[0].center().x();
    EXPECT_GT(pitch, 50);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(labels[i].center().x() - labels[i - 1].center().x(), pitch, 1.5) << "equal slots";
    EXPECT_EQ(boxes[3].first, "04:27");
    // The 04:27 box must be centred over the fourth label, the 07:16 group.
    EXPECT_NEAR(boxes[3].second.center().x(), labels[3].center().x(), 1.5);
}

TEST(TeeBlockLetterGraph, GroupsWithoutAFinishDrawNoEmptyBoxes)
{
    TeeBlockChartContent content = teeBlock(6);
    for (TeeBlockBar &bar : content.bars) {
        // A null round means the group has no finish; its label is built from a null round and a
        // null comment.
        bar.adjustedRound = QTime();
        bar.label = TeeBlockChart::labelOf(QVariant(), QVariant(), 0);
    }
    // Only group 2 has any text: a comment without a round.
    content.bars[2].label = TeeBlockChart::labelOf(QVariant(), QString("No card"), 0);
    QStringList shown;
    ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize, nullptr, [&](const QChart &chart) {
        for (const QGraphicsRectItem *box : TeeBlockChart::labelBoxes(chart))
            shown << static_cast<const QGraphicsSimpleTextItem *>(box->childItems().constFirst())->text().trimmed();
        // Axis labels stay one per group even when no group has a finish.
        EXPECT_EQ(drawnAxisLabels(chart).size(), 6);
    });
    // Exactly one box is drawn, and its text with the surrounding whitespace trimmed is the
    // comment alone.
    EXPECT_EQ(shown, QStringList{"No card"});
}

TEST(SeasonCharts, EveryDateWholeInsideTheImageAndApart)
{
    // A week day over a year: up to 52 competitions, two tee blocks each.
    for (int competitions : {1, 12, 30, 52}) {
        SCOPED_TRACE(testing::Message() << competitions << " competitions");
        TrendChartContent trend;
        trend.title = TrendChart::titleFor("Saturday");
        trend.subtitle = TrendChart::subtitleFor(false);
        ExpansionChartContent expansion;
        expansion.lines[0].title = "1st Tee AM";
        expansion.lines[0].active = true;
        QStringList expected;
        for (int i = 0; i < competitions; ++i) {
            // Weekly dates from 6 Jan 2018. Each competition gives the trend two points, ids 2i +
            // 1 and 2i + 2, with varying average and maximum times.
            const QDate date = QDate(2018, 1, 6).addDays(7 * i);
            expected << date.toString("dd.MM.yy");
            for (int block = 0; block < 2; ++block)
                trend.points.append({2 * i + block + 1, date, QTime(4, 0).addSecs(60 * ((i * 7) % 25)),
                                     QTime(4, 20).addSecs(60 * ((i * 11) % 30))});
            expansion.dates << date.toString("dd.MM.yy");
            expansion.averages << 0.5 + (i % 5) * 0.3;
            expansion.lines[0].points << QPointF(i, 0.4 + (i % 3) * 0.4);
        }
        // The trend of a single competition carries its date under each tee block.
        const QStringList trendDates = competitions == 1 ? QStringList(2, expected.front()) : expected;
        struct Chart { const char *name; ChartBuilder build; QSize size; QStringList expected; };
        // Both charts go through the same loop: the labels in drawn order must match the expected
        // dates, stay inside the image and keep apart.
        const Chart charts[] = {{"trend", TrendChart::builder(trend), TrendChart::jpegSize, trendDates},
                                {"expansion", ExpansionChart::builder(expansion), ExpansionChart::jpegSize, expected}};
        for (const Chart &chart : charts) {
            QStringList texts;
            QVector<QRectF> rects;
            QRectF plot;
            const QImage image = ChartToJpeg(chart.build, chart.size, &plot, [&](const QChart &drawn) {
                for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(drawn)) {
                    texts << label->text();
                    rects << label->sceneBoundingRect();
                }
            });
            keep(image, QString("%1-%2.png").arg(chart.name).arg(competitions));
            EXPECT_EQ(texts.join(' ').toStdString(), chart.expected.join(' ').toStdString()) << chart.name;
            for (int i = 0; i < rects.size(); ++i)
                EXPECT_TRUE(QRectF(image.rect()).contains(rects[i])) << chart.name << " " << texts[i].toStdString();
            int a = 0, b = 0;
            EXPECT_TRUE(apart(rects, &a, &b)) << chart.name << ": " << texts.value(a).toStdString() << " and "
                                              << texts.value(b).toStdString();
            // Even with 52 dates the plot must stay taller than 60 pixels.
            EXPECT_GT(plot.height(), 60) << chart.name << ": the plot keeps room to be read";
        }
    }
}

TEST(SeasonCharts, TrendJoinsItsPointsLeftToRightWithEachDateUnderItsFirstPoint)
{
    // Rows as the query may give them within a date and tee block: a
    // competition on three tees (3, 1, 2), one of two blocks on two tees each,
    // and one on a single tee.
    struct Row { qint64 myId; int day; };
    // Points arrive out of id order within each date: day offsets 0, 7 and 14 give the dates
    // 06.01.18, 13.01.18 and 20.01.18.
    const Row rows[] = {{3, 0}, {1, 0}, {2, 0}, {5, 7}, {4, 7}, {7, 7}, {6, 7}, {8, 14}};
    TrendChartContent trend;
    trend.title = TrendChart::titleFor("Saturday");
    trend.subtitle = TrendChart::subtitleFor(false);
    for (const Row &r : rows)
        trend.points.append({r.myId, QDate(2018, 1, 6).addDays(r.day), QTime(4, 0).addSecs(120 * ((r.myId * 5) % 7)),
                             QTime(4, 30).addSecs(60 * ((r.myId * 3) % 8))});
    const TrendAsDrawn drawn = trendAsDrawn(trend);
    keep(drawn.image, "trend-several-tees.png");

    // Both lines must visit the points in myId order 1 to 8, whatever order the rows arrived in.
    const QVector<double> inOrder{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(drawn.average, inOrder);
    EXPECT_EQ(drawn.maximum, inOrder);
    ASSERT_EQ(drawn.dates, QStringList({"06.01.18", "13.01.18", "20.01.18"}));
    // Each date label must sit within 1.5 pixels of the first point of its date.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(drawn.offsets[i], 0, 1.5) << drawn.dates[i].toStdString() << " not under its first point";
}

TEST(TeeBlockLetterGraph, TheWindowDrawsTheTeeTimesWholeAtItsSizeAndAfterAResize)
{
    const TeeBlockChartContent content = teeBlock(40);
    // Without a frame the chart fills the view. It is shown at the letter-graph size first, then
    // checked at that size, a larger one and a smaller one.
    QChartView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(TeeBlockChart::letterGraphSize);
    showChart(view, TeeBlockChart::builder(content));
    for (const QSize size : {QSize(688, 320), QSize(900, 420), QSize(600, 300)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        view.resize(size);
        const QImage shown = widgetImage(view);
        keep(shown, QString("window-40-%1.png").arg(size.width()));
        // The chart's own size bounds the labels, because their scene rectangles are in chart
        // coordinates.
        const QRectF inside(QPointF(0, 0), QSizeF(view.chart()->size()));
        QStringList texts;
        QVector<QRectF> rects;
        for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(*view.chart())) {
            texts << label->text();
            rects << label->sceneBoundingRect();
        }
        ASSERT_EQ(texts.size(), 40);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(texts[i], content.bars[i].groupStart.toString("HH:mm"));
            EXPECT_TRUE(inside.contains(rects[i])) << i;
            EXPECT_GE(rects[i].top(), view.chart()->plotArea().bottom()) << i;
        }
        int a = 0, b = 0;
        EXPECT_TRUE(apart(rects, &a, &b)) << texts.value(a).toStdString() << " and " << texts.value(b).toStdString();
    }
}
