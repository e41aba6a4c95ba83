#include "reports/charts/TrendChart.h"

#include "data/fb/Statement.h"
#include "reports/charts/ChartStyle.h"
#include "reports/charts/ChartWindow.h"
#include "reports/charts/CurveFit.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPen>
#include <QSet>
#include <algorithm>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

constexpr double kDayMs = 86400000.0;

double dayFraction(const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() / kDayMs : 0.0; }

// The vertical axis shows times of day: a day fraction as a moment of one fixed day.
qint64 axisValue(double fraction)
{
    static const qint64 base = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return base + qint64(fraction * kDayMs);
}

QLineSeries *lineSeries(const QString &name, const QColor &colour, int width)
{
    auto *s = new QLineSeries;
    s->setName(name);
    chartstyle::squarePointLine(*s, colour, width, width == 3 ? 6 : 3);
    return s;
}

} // namespace

const QSize TrendChart::jpegSize(689, 334);

QVector<QPointF> TrendChart::trendOf(const QVector<QPointF> &points)
{
    const auto fit = PolynomialFit::fit(points, trendDegree);
    if (!fit)
        return {};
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
    q.setParam(S("EDAY"), dayParameter(day));
    q.setParam(S("STROKE"), stroke.left(1));
    q.setParam(S("EDATE"), after);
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
        m_content.points.append(p);
        averages.append({double(p.myId), dayFraction(p.average)});
        maxima.append({double(p.myId), dayFraction(p.maximum)});
    }
    m_content.averageTrend = trendOf(averages);
    m_content.maximumTrend = trendOf(maxima);
    return m_content;
}

void TrendChart::build(QChart &chart, const TrendChartContent &content)
{
    chartstyle::applyChartLook(chart);
    chart.setTitle(S("<div align=\"center\"><b>%1<br>%2</b></div>")
                       .arg(content.title.toHtmlEscaped(), content.subtitle.toHtmlEscaped()));

    auto *average = lineSeries(S("Ave Rnd Time"), QColor(0, 128, 0), 3);
    auto *averageTrend = lineSeries(S("Ave Rnd Time Trend"), chartstyle::transparent(QColor(68, 102, 163), 23), 2);
    auto *maximum = lineSeries(S("Max Rnd Time"), QColor(192, 0, 0), 3);
    auto *maximumTrend = lineSeries(S("Max Rnd Time Trend"), chartstyle::transparent(QColor(255, 128, 0), 23), 2);
    averageTrend->setPointsVisible(false);
    maximumTrend->setPointsVisible(false);

    double lo = 1, hi = 0;
    const auto take = [&](QLineSeries *s, double x, double y) {
        s->append(x, double(axisValue(y)));
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    };
    for (const TrendPoint &p : content.points) {
        take(average, p.myId, dayFraction(p.average));
        take(maximum, p.myId, dayFraction(p.maximum));
    }
    for (const QPointF &p : content.averageTrend)
        take(averageTrend, p.x(), p.y());
    for (const QPointF &p : content.maximumTrend)
        take(maximumTrend, p.x(), p.y());

    for (QLineSeries *s : {average, averageTrend, maximum, maximumTrend})
        chart.addSeries(s);

    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QSet<QString> dates;
    for (const TrendPoint &p : content.points) {
        // One label per date: a date's further tee blocks share it.
        const QString label = p.teeDate.toString(S("dd.MM.yy"));
        if (!dates.contains(label)) {
            dates.insert(label);
            x->append(label, p.myId);
        }
    }
    if (content.points.isEmpty())
        x->setRange(0, 1);
    else
    {
        const auto [first, last] = std::minmax_element(
            content.points.begin(), content.points.end(),
            [](const TrendPoint &a, const TrendPoint &b) { return a.myId < b.myId; });
        x->setStartValue(first->myId - 0.5);
        x->setRange(first->myId - 0.5, last->myId + 0.5);
    }
    chartstyle::applyAxisLook(*x);

    auto *y = new QDateTimeAxis;
    y->setFormat(S("HH:mm"));
    if (hi < lo) {
        lo = 3.5 / 24;
        hi = 5.0 / 24;
    }
    const double margin = 10.0 / (24 * 60);
    y->setRange(QDateTime::fromMSecsSinceEpoch(axisValue(lo - margin)),
                QDateTime::fromMSecsSinceEpoch(axisValue(hi + margin)));
    chartstyle::applyAxisLook(*y);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignRight);
    for (QAbstractSeries *s : chart.series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

ChartBuilder TrendChart::builder(const TrendChartContent &content)
{
    return [content](QChart &chart) { build(chart, content); };
}

} // namespace tivra::reports
