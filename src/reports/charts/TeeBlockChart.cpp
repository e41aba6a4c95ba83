/*
 * Builds the tee block chart from two queries on one transaction. load reads the groups (the
 * block's rows that are not ignored, in start order) and the range (padded round extremes and the
 * row count) into m_content. reloadGroups reads only the groups again and keeps the last range and
 * count. build turns the content into a QChart with par and stroke lines, one bar per group in
 * minutes since midnight, a category axis of slot numbers and a hidden value axis. It also adds
 * label boxes that placeBoxes lays out again each time DrawnAxisLabels places its labels. builder
 * copies the content, so a window and any image drawn from it match.
 */
#include "reports/charts/TeeBlockChart.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/model/DisplayFormat.h"
#include "data/store/GroupValues.h"
#include "reports/charts/BarLabelBoxes.h"
#include "reports/charts/ChartStyle.h"
#include "reports/charts/ChartTitleLines.h"
#include "reports/charts/DrawnAxisLabels.h"
#include "reports/charts/ChartWindow.h"
#include "settings/vexoConst.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

// Minutes since midnight, with fractions: 04:30:30 gives 270.5. An invalid time gives 0, so such a
// bar or point sits at the bottom of any range above zero.
double minutesOf(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() / 60000.0 : 0.0; }

// The adjusted round is an expression spliced in from groupvalues and aliased ADJUSTEDROUND. The
// par and stroke limits are subqueries on the competition, so every row of a block carries the
// same limits. The ORDER BY fixes the slot order that the bars, points and start labels share.
const QString kGroupsSql = S("SELECT ID, BATCHID, GROUPTEE, TEEBLOCK, GROUPSTART, ") + data::groupvalues::adjustedRound()
                           + S(" ADJUSTEDROUND, COMMENTS, LATESWIPE, "
                               "(SELECT PARLIMIT FROM POPIMPORTBATCH WHERE ID=BATCHID) STABLEFORD, "
                               "(SELECT STROKELIMIT FROM POPIMPORTBATCH WHERE ID=BATCHID) STROKE "
                               "FROM POPPROCESSED WHERE BATCHID=:BATCHID AND TEEBLOCK=:TEEBLOCK AND IGNORE='N' "
                               "ORDER BY TEEBLOCK, GROUPSTART");
// The range comes from the raw GROUPROUND, passed through F_ADDMINUTE with -15 for the minimum and
// 5 for the maximum, not from the adjusted round. A bar can therefore fall outside it. NBARS
// counts the same rows as the groups query, and with no rows MIN and MAX are NULL while COUNT is
// 0.
const QString kRangeSql = S("SELECT MIN(CAST(F_ADDMINUTE(GROUPROUND,-15) AS TIME)) MINROUND, "
                            "MAX(CAST(F_ADDMINUTE(GROUPROUND,5) AS TIME)) MAXROUND, COUNT(*) NBARS "
                            "FROM POPPROCESSED WHERE BATCHID=:BATCHID AND TEEBLOCK=:TEEBLOCK AND IGNORE='N'");

void bindRound(data::Statement &q, const TeeBlockRound &round)
{
    q.setParam(S("BATCHID"), round.batchId);
    q.setParam(S("TEEBLOCK"), round.teeBlock);
}

// Stored under DrawnAxisLabels::itemKey so that labelBoxes can tell the label boxes apart from the
// chart's other child items.
const QString kBoxTag = QStringLiteral("bar-label");

// A late swipe is the point of a label: its mark reads whole in any box.
QString lateSwipeMarkOf(const QString &label)
{
    // The mark is returned without its line break: "09:12\nLate Swipe" gives "Late Swipe", and
    // "09:12\nSlow-Late Swipe" gives "-Late Swipe". A label without either mark gives an empty
    // string.
    for (const QString &mark : {S("-Late Swipe"), S("\nLate Swipe")})
        if (label.endsWith(mark))
            return mark.mid(mark.startsWith(QLatin1Char('\n')) ? 1 : 0);
    return {};
}

// The label boxes sit over the bars (Qt Charts has no text per bar), laid
// out anew whenever the plot area settles.
void placeBoxes(QChart *chart, QBarSeries *bars, const QVector<QGraphicsRectItem *> &boxes,
                const TeeBlockChartContent &content, double pitch)
{
    const QRectF plot = chart->plotArea();
    QVector<BarLabel> labels;
    for (int i = 0; i < content.bars.size(); ++i) {
        const TeeBlockBar &b = content.bars[i];
        // The bar's top in chart coordinates: x is the slot index and y the adjusted round in
        // minutes, both mapped through the bar series' axes.
        const QPointF top = chart->mapToPosition(QPointF(i, minutesOf(b.adjustedRound)), bars);
        // A bar below the range (or none at all) has its label at the bottom.
        labels.append({top.x(), b.adjustedRound.isValid() ? std::min(top.y(), plot.bottom()) : plot.bottom(), b.label,
                        lateSwipeMarkOf(b.label)});
    }
    // Boxes may spread over the chart's whole width but stay 1 pixel inside the plot's top and
    // bottom.
    const QRectF region(0, plot.top() + 1, chart->size().width(), plot.height() - 2);
    // The pitch is the width of one slot, so the layout knows how much room each label has before
    // it has to shrink or turn its text.
    const BarLabelLayout layout = layoutBarLabels(labels, pitch, region, QFont(S("Verdana"), 7));
    for (int i = 0; i < boxes.size(); ++i) {
        QGraphicsRectItem *box = boxes[i];
        const QRectF r = layout.boxes.value(i);
        // layout.boxes.value gives a null rectangle past its end. Such boxes stay hidden, and so
        // does every box while the plot area is not yet valid.
        box->setVisible(!r.isNull() && plot.isValid());
        if (r.isNull())
            continue;
        box->setPos(r.topLeft());
        box->setRect(QRectF(QPointF(0, 0), r.size()));
        // Relies on build giving each box exactly one child, its text item.
        auto *text = static_cast<QGraphicsSimpleTextItem *>(box->childItems().constFirst());
        text->setFont(layout.font);
        text->setText(layout.texts.value(i));
        if (layout.upright) {
            // Turning the text by -90 degrees makes it read bottom to top about its origin. Its
            // origin therefore goes to the box's lower-left corner, inside the padding.
            text->setRotation(-90);
            text->setPos(kBoxPadding, r.height() - kBoxPadding);
        } else {
            text->setRotation(0);
            text->setPos(kBoxPadding, kBoxPadding);
        }
    }
}

} // namespace

const QColor TeeBlockChart::strokeColour(243, 156, 53);
const QColor TeeBlockChart::parColour(68, 102, 163);
const QSize TeeBlockChart::letterGraphSize(688, 320);

QString TeeBlockRound::subtitle() const
{
    return fieldDay + S(", ") + data::formatDisplayValue(fieldDate) + S(", ") + groupTee;
}

QString TeeBlockRound::letterSubtitle(const QString &longDate) const
{
    return longDate + S(", ") + groupTee;
}

QString TeeBlockChart::titleOf(const QString &description)
{
    const int at = description.indexOf(S(". "));
    // "Club Medal. Round 2" finds ". " at 10, and left(11) gives "Club Medal.". A description
    // without ". " is kept whole.
    return at < 0 ? description : description.left(at + 1);
}

QString TeeBlockChart::labelOf(const QVariant &adjustedRound, const QVariant &comments, const QVariant &lateSwipe)
{
    const QTime t = timeValue(adjustedRound);
    QString label = t.isValid() ? t.toString(S("HH:mm")) : QString();
    const QString comment = comments.isNull() ? QString() : comments.toString();
    // Only a LATESWIPE above 0 counts; NULL, 0 or negative values add no mark.
    const bool late = !lateSwipe.isNull() && lateSwipe.toInt() > 0;
    if (comment.isEmpty()) {
        if (late)
            label += S("\nLate Swipe");
    } else {
        // With round 04:05, comment "Slow" and a late swipe, the label is "04:05\nSlow-Late
        // Swipe". Without the comment it would be "04:05\nLate Swipe". An invalid round leaves the
        // time part empty but keeps the rest.
        label += QLatin1Char('\n') + comment;
        if (late)
            label += S("-Late Swipe");
    }
    return label;
}

QColor TeeBlockChart::barColourOf(const QVariant &stroke)
{
    // NULL and every value other than "Y" give the par colour.
    return (!stroke.isNull() && stroke.toString() == S("Y")) ? strokeColour : parColour;
}

int TeeBlockChart::barWidthOf(int bars)
{
    // 16 bars give 70 and 17 bars give 50.
    return bars <= 16 ? 70 : 50;
}

QString TeeBlockChart::letterGraphName(qint64 batchId, int teeBlock)
{
    // Batch 42, block 3 gives "Event-42-3.jpg".
    return S("Event-%1-%2.jpg").arg(batchId).arg(teeBlock);
}

QString TeeBlockChart::proposedFileName(const TeeBlockRound &round)
{
    // safeFileName is applied to the whole name, extension included.
    return safeFileName(round.subtitle() + S(", Block ") + QString::number(round.teeBlock) + S(".bmp"));
}

TeeBlockChart::TeeBlockChart(data::Transaction &equipment) : m_equipment(equipment)
{
}

void TeeBlockChart::readGroups(const TeeBlockRound &round)
{
    data::Statement q(m_equipment, kGroupsSql);
    bindRound(q, round);
    // Cleared first, so a block without groups ends with no bars rather than those of the previous
    // round.
    m_content.bars.clear();
    for (q.open(); !q.eof(); q.next()) {
        const data::Row &r = q.row();
        TeeBlockBar bar;
        bar.groupStart = timeValue(r.value(S("GROUPSTART")));
        bar.adjustedRound = timeValue(r.value(S("ADJUSTEDROUND")));
        bar.label = labelOf(r.value(S("ADJUSTEDROUND")), r.value(S("COMMENTS")), r.value(S("LATESWIPE")));
        bar.parLimit = timeValue(r.value(S("STABLEFORD")));
        bar.strokeLimit = timeValue(r.value(S("STROKE")));
        m_content.bars.append(bar);
    }
}

void TeeBlockChart::readRange(const TeeBlockRound &round)
{
    data::Statement q(m_equipment, kRangeSql);
    bindRound(q, round);
    const auto row = q.selectOne();
    // selectOne giving no row leaves both times invalid and the count at 0, the same as an empty
    // block.
    m_minRound = row ? timeValue(row->value(S("MINROUND"))) : QTime();
    m_maxRound = row ? timeValue(row->value(S("MAXROUND"))) : QTime();
    m_barCount = row ? row->integer(S("NBARS")) : 0;
}

void TeeBlockChart::applyRange()
{
    // An empty block has no rounds: its range reads as 0 to 0.
    m_content.axisMin = m_minRound;
    // Copies the range read last. reloadGroups depends on this, because it calls applyRange
    // without calling readRange.
    m_content.axisMax = m_maxRound;
}

const TeeBlockChartContent &TeeBlockChart::load(const TeeBlockRound &round, const QString &subtitle, bool keepWidth)
{
    readGroups(round);
    // The range must be read before the width is chosen, since barWidthOf uses the m_barCount that
    // readRange sets.
    readRange(round);
    m_content.title = titleOf(round.description);
    m_content.subtitle = subtitle;
    applyRange();
    m_content.barColour = barColourOf(round.stroke);
    if (!keepWidth)
        m_content.barWidthPercent = barWidthOf(m_barCount);
    return m_content;
}

const TeeBlockChartContent &TeeBlockChart::reloadGroups(const TeeBlockRound &round, const QString &subtitle)
{
    readGroups(round);
    // Unlike load, the description is not cut here, and barColour is left as the last load set it.
    m_content.title = round.description;
    m_content.subtitle = subtitle;
    applyRange();
    // m_barCount is still the count from the last readRange, not the number of groups just read.
    m_content.barWidthPercent = barWidthOf(m_barCount);
    return m_content;
}

void TeeBlockChart::build(QChart &chart, const TeeBlockChartContent &content)
{
    // The chart look is applied first; setTitleLines then uses the same size of 12.
    chartstyle::applyChartLook(chart, 12);
    // Before the axis labels, which lay the plot out under the title.
    setTitleLines(chart, content.title, content.subtitle, 12);

    QStringList starts;
    for (const TeeBlockBar &b : content.bars)
        starts << b.groupStart.toString(S("HH:mm"));

    auto *par = new QLineSeries;
    par->setName(S("Stableford/Par"));
    auto *stroke = new QLineSeries;
    stroke->setName(S("Stroke"));
    for (int i = 0; i < content.bars.size(); ++i) {
        // A slot with no limit gets no point, so the line runs straight between its neighbours.
        if (content.bars[i].parLimit.isValid())
            par->append(i, minutesOf(content.bars[i].parLimit));
        if (content.bars[i].strokeLimit.isValid())
            stroke->append(i, minutesOf(content.bars[i].strokeLimit));
    }
    chartstyle::squarePointLine(*par, QColor(0, 150, 0), 3, 7);
    chartstyle::squarePointLine(*stroke, QColor(200, 0, 0), 3, 7);

    auto *set = new QBarSet(S("Adjusted Round Times"));
    const QColor fill = chartstyle::transparent(content.barColour, 28);
    set->setColor(fill);
    set->setBorderColor(fill);
    for (const TeeBlockBar &b : content.bars)
        set->append(minutesOf(b.adjustedRound));
    auto *bars = new QBarSeries;
    bars->append(set);
    // The content holds a percentage, while QBarSeries takes a fraction, so 70 becomes 0.7.
    bars->setBarWidth(content.barWidthPercent / 100.0);

    chart.addSeries(par);
    chart.addSeries(stroke);
    chart.addSeries(bars);

    // One slot per group in start order, even where two groups start at the
    // same time: the categories are the slots' numbers, and the start times
    // are drawn under them by the chart itself.
    auto *x = new QBarCategoryAxis;
    QStringList numbers;
    QVector<double> places;
    for (int i = 0; i < content.bars.size(); ++i) {
        numbers << QString::number(i + 1);
        places << i;
    }
    // With no bars, a single empty category still gives the axis something to lay out.
    x->append(numbers.isEmpty() ? QStringList{QString()} : numbers);
    chartstyle::applyAxisLook(*x);
    x->setGridLineVisible(false);
    // The category labels stay hidden because DrawnAxisLabels draws the start times under the
    // slots instead.
    x->setLabelsVisible(false);
    auto *y = new QValueAxis;
    y->setVisible(false);
    // A range of 0 to 0 draws nothing; the axis itself needs some span.
    const double lo = minutesOf(content.axisMin), hi = minutesOf(content.axisMax);
    // Equal ends, such as 510 and 510, give 510 to 511; an empty block gives 0 to 1.
    y->setRange(lo, hi > lo ? hi : lo + 1);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    // Every series, the bars included, is attached to both axes, which must already have been
    // added to the chart.
    for (QAbstractSeries *s : chart.series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }

    QVector<QGraphicsRectItem *> boxes;
    for (int i = 0; i < content.bars.size(); ++i) {
        // Each box is parented to the chart and drawn above the series at z 20. It stays hidden
        // until placeBoxes gives it a rectangle.
        auto *box = new QGraphicsRectItem(&chart);
        new QGraphicsSimpleTextItem(box);
        box->setBrush(chartstyle::transparent(QColor(255, 255, 168), 10));
        box->setPen(QPen(QColor(128, 128, 128), 1));
        box->setZValue(20);
        box->setData(DrawnAxisLabels::itemKey, kBoxTag);
        box->setVisible(false);
        boxes.append(box);
    }
    QFont labelFont(S("Verdana"));
    labelFont.setPixelSize(10);
    DrawnAxisLabels *axisLabels = DrawnAxisLabels::attach(chart, bars, starts, places, labelFont);
    QChart *c = &chart;
    axisLabels->placed = [c, bars, boxes, content, axisLabels] {
        // Runs each time DrawnAxisLabels has placed its labels. The content and pointers are
        // captured by value, so the layout uses the bars the chart was built with, and a count of
        // at least 1 avoids dividing by zero.
        const double count = std::max<qsizetype>(1, content.bars.size());
        placeBoxes(c, bars, boxes, content, c->plotArea().width() / count);
        Q_UNUSED(axisLabels);
    };
}

QVector<const QGraphicsRectItem *> TeeBlockChart::labelBoxes(const QChart &chart)
{
    QVector<const QGraphicsRectItem *> found;
    // Only the visible boxes count, meaning those the last layout placed.
    for (const QGraphicsItem *child : chart.childItems())
        if (child->data(DrawnAxisLabels::itemKey).toString() == kBoxTag && child->isVisible())
            found << static_cast<const QGraphicsRectItem *>(child);
    return found;
}

ChartBuilder TeeBlockChart::builder(const TeeBlockChartContent &content)
{
    // Copies the content into the builder, so the builder can outlive the TeeBlockChart that made
    // it.
    return [content](QChart &chart) { build(chart, content); };
}

QString RenderTeeBlockGraph(data::Transaction &equipment, const TeeBlockRound &round, const QString &longDate)
{
    // A chart of its own on the given transaction, filled by a full load; no window is involved.
    TeeBlockChart chart(equipment);
    const TeeBlockChartContent &content = chart.load(round, round.letterSubtitle(longDate));
    const QString path = folderFile(settings::ExportFolder, TeeBlockChart::letterGraphName(round.batchId, round.teeBlock));
    writeJpeg(ChartToJpeg(TeeBlockChart::builder(content), TeeBlockChart::letterGraphSize), path);
    return path;
}

} // namespace tivra::reports
