/*
 * Loads the round time trend from the RTTRENDPROC procedure and turns it into a Qt chart. load
 * fills the content: one point per tee block that has a nonzero average and maximum time, keyed by
 * MYID on X, plus a fitted trend curve for each of the two series, stored as fractions of a day.
 * build converts all times to minutes of the day and sorts the points by MYID. It sets a date axis
 * whose own labels are hidden, leaving DrawnAxisLabels to draw them, and a time axis from
 * timeAxisOf. builder copies the content into a closure so the chart can be drawn again later.
 */
#include "reports/charts/TrendChart.h"

#include "data/fb/Statement.h"
#include "reports/charts/ChartStyle.h"
#include "reports/charts/ChartTitleLines.h"
#include "reports/charts/ChartWindow.h"
#include "reports/charts/CurveFit.h"
#include "reports/charts/DrawnAxisLabels.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

constexpr double kDayMs = 86400000.0;

// An invalid time counts as zero; e.g. 06:00 gives 21600000 / 86400000 = 0.25.
double dayFraction(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() / kDayMs : 0.0; }

// Minutes in a day: multiplying a day fraction by it gives minutes, e.g. 0.25 gives 360.
constexpr double kDayMinutes = 24 * 60;

// A round of no time at all is a block nobody finished: the procedure gives
// it 00:00 (or nothing) when none of its groups has a round time.
bool hasRound(const QTime &t) { return t.isValid() && t.msecsSinceStartOfDay() > 0; }

QLineSeries *lineSeries(const QString &name, const QColor &colour, int width)
{
    auto *s = new QLineSeries;
    s->setName(name);
    // The width 3 data lines get points of size 6, and the thinner trend lines size 3.
    chartstyle::squarePointLine(*s, colour, width, width == 3 ? 6 : 3);
    return s;
}

} // namespace

const QSize TrendChart::jpegSize(689, 334);

QVector<QPointF> TrendChart::trendOf(const QVector<QPointF> &points)
{
    // When PolynomialFit gives no fit, the curve is empty: build then draws an empty series and
    // timeAxisOf has nothing to take from it.
    const auto fit = PolynomialFit::fit(points, trendDegree);
    if (!fit)
        return {};
    // The curve spans from the smallest to the largest X, whatever the points' order, sampled at
    // 200 places.
    double lo = points.front().x(), hi = lo;
    for (const QPointF &p : points) {
        lo = std::min(lo, p.x());
        hi = std::max(hi, p.x());
    }
    return fit->sample(lo, hi, 200);
}

TrendChart::TrendChart(data::Transaction &equipment) : m_equipment(equipment)
{
}

const TrendChartContent &TrendChart::load(const QString &day, const QString &stroke, const QDateTime &after,
                                          const QString &title, const QString &subtitle)
{
    data::Statement q(m_equipment,
                      S("SELECT MYID, TEEDATE, BATCHID, TEEBLOCK, GROUPTEE, RMINIMUM, AVERAGE, RMAXIMUM, TEECOUNT "
                        "FROM RTTRENDPROC(:EDAY, :STROKE, :EDATE) ORDER BY TEEDATE, TEEBLOCK"));
    // EDAY gets three letters and STROKE one, e.g. "Sunday" and "Y" send "Sun" and "Y".
    q.setParam(S("EDAY"), dayParameter(day));
    q.setParam(S("STROKE"), stroke.left(1));
    q.setParam(S("EDATE"), after);
    // The content is reset before reading, so an empty result keeps no points from an earlier
    // load.
    m_content = {};
    m_content.title = title;
    m_content.subtitle = subtitle;
    QVector<QPointF> averages, maxima;
    for (q.open(); !q.eof(); q.next()) {
        const data::Row &r = q.row();
        TrendPoint p;
        p.myId = r.int64(S("MYID"));
        p.teeDate = r.value(S("TEEDATE")).toDate();
        p.average = timeValue(r.value(S("AVERAGE")));
        p.maximum = timeValue(r.value(S("RMAXIMUM")));
        // Rows lacking either round time are dropped from the points and from both fits.
        if (!hasRound(p.average) || !hasRound(p.maximum))
            continue;
        m_content.points.append(p);
        // The fits use MYID as X and the day fraction as Y, the same coordinates the stored curves
        // keep.
        averages.append({double(p.myId), dayFraction(p.average)});
        maxima.append({double(p.myId), dayFraction(p.maximum)});
    }
    m_content.averageTrend = trendOf(averages);
    m_content.maximumTrend = trendOf(maxima);
    return m_content;
}

TrendTimeAxis TrendChart::timeAxisOf(const TrendChartContent &content)
{
    // lo starts at a full day and hi at zero, so the first value taken sets both.
    double lo = kDayMinutes, hi = 0;
    const auto take = [&](double minutes) {
        lo = std::min(lo, minutes);
        hi = std::max(hi, minutes);
    };
    for (const TrendPoint &p : content.points) {
        take(p.average.msecsSinceStartOfDay() / 60000.0);
        take(p.maximum.msecsSinceStartOfDay() / 60000.0);
    }
    for (const QVector<QPointF> *curve : {&content.averageTrend, &content.maximumTrend})
        for (const QPointF &p : *curve)
            take(p.y() * kDayMinutes);
    // hi stays below lo only when there is no point and no curve value; the axis then shows 03:30
    // to 05:00.
    if (hi < lo) {
        lo = 3.5 * 60;
        hi = 5 * 60;
    }
    // A 10 minute margin on each side.
    lo -= 10;
    hi += 10;
    TrendTimeAxis axis;
    // The first step giving at most eight intervals wins. E.g. times of 210 to 280 minutes become
    // 200 to 290, which is too many steps at 5 and 10; at 15 the axis runs 195 to 300 in 7 steps.
    // If no step fits, the 60 minute step stays.
    for (double step : {5.0, 10.0, 15.0, 30.0, 60.0}) {
        axis.step = step;
        axis.min = std::floor(lo / step) * step;
        axis.max = std::ceil(hi / step) * step;
        if ((axis.max - axis.min) / step <= 8)
            break;
    }
    return axis;
}

void TrendChart::build(QChart &chart, const TrendChartContent &content)
{
    chartstyle::applyChartLook(chart);
    setTitleLines(chart, content.title, content.subtitle);

    auto *average = lineSeries(S("Ave Rnd Time"), QColor(0, 128, 0), 3);
    auto *averageTrend = lineSeries(S("Ave Rnd Time Trend"), chartstyle::transparent(QColor(68, 102, 163), 23), 2);
    auto *maximum = lineSeries(S("Max Rnd Time"), QColor(192, 0, 0), 3);
    auto *maximumTrend = lineSeries(S("Max Rnd Time Trend"), chartstyle::transparent(QColor(255, 128, 0), 23), 2);
    averageTrend->setPointsVisible(false);
    maximumTrend->setPointsVisible(false);

    // Each line runs left to right: the query orders by date and tee block
    // only, so the tees of one block come in any order.
    QVector<TrendPoint> points = content.points;
    std::stable_sort(points.begin(), points.end(),
                     [](const TrendPoint &a, const TrendPoint &b) { return a.myId < b.myId; });

    // The vertical axis counts minutes of the day.
    const auto minutes = [](const QTime &t) { return t.msecsSinceStartOfDay() / 60000.0; };
    for (const TrendPoint &p : points) {
        average->append(p.myId, minutes(p.average));
        maximum->append(p.myId, minutes(p.maximum));
    }
    for (const QPointF &p : content.averageTrend)
        averageTrend->append(p.x(), p.y() * kDayMinutes);
    for (const QPointF &p : content.maximumTrend)
        maximumTrend->append(p.x(), p.y() * kDayMinutes);

    for (QLineSeries *s : {average, averageTrend, maximum, maximumTrend})
        chart.addSeries(s);

    // The dates are drawn by the chart itself (whole, turned where they
    // crowd); the axis keeps a grid line at each date.
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QStringList dates;
    QVector<double> places;
    // One label per date, under its first point: the date's further tee
    // blocks and tees share it, up to the next date's label. A chart of a
    // single date has no next label to end its points, so each of them
    // carries the date and none stands unlabelled.
    const bool singleDate = std::all_of(points.begin(), points.end(), [&](const TrendPoint &p) {
        return p.teeDate == points.front().teeDate;
    });
    for (const TrendPoint &p : points) {
        const QString label = p.teeDate.toString(S("dd.MM.yy"));
        const bool first = !dates.contains(label);
        if (first || singleDate) {
            dates << label;
            places << double(p.myId);
        }
        if (first)
            x->append(label, p.myId);
    }
    // An empty chart still gets a valid range.
    if (points.isEmpty()) {
        x->setRange(0, 1);
    } else {
        // Half a unit of padding keeps the outer points off the axis ends, e.g. MYIDs 12 to 40
        // give a range of 11.5 to 40.5.
        x->setStartValue(points.front().myId - 0.5);
        x->setRange(points.front().myId - 0.5, points.back().myId + 0.5);
    }
    chartstyle::applyAxisLook(*x);
    // The axis's own labels stay hidden; DrawnAxisLabels draws the dates at the collected places
    // instead.
    x->setLabelsVisible(false);

    const TrendTimeAxis range = timeAxisOf(content);
    auto *y = new QCategoryAxis;
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setStartValue(range.min);
    // The extra half minute lets the top tick at range.max get its label despite rounding; labels
    // read HH:mm, e.g. 195 gives 03:15.
    for (double v = range.min; v <= range.max + 0.5; v += range.step)
        y->append(QTime(0, 0).addSecs(int(v * 60)).toString(S("HH:mm")), v);
    y->setRange(range.min, range.max);
    chartstyle::applyAxisLook(*y);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignRight);
    // Every series, the trend curves included, shares both axes.
    for (QAbstractSeries *s : chart.series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    QFont labelFont(S("Verdana"));
    labelFont.setPixelSize(10);
    // DrawnAxisLabels gets the average series together with the dates and their X places.
    DrawnAxisLabels::attach(chart, average, dates, places, labelFont);
}

ChartBuilder TrendChart::builder(const TrendChartContent &content)
{
    // The lambda holds its own copy of the content, so a later load does not change a chart drawn
    // from an earlier builder.
    return [content](QChart &chart) { build(chart, content); };
}

} // namespace tivra::reports
