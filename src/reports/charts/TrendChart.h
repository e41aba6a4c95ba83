#pragma once
// The round-time trend chart without widgets: for the competitions of one
// week day within the trend cycle (e-mails processed, one stroke flag), the
// average and the maximum adjusted round of each tee block, each with its
// least-squares polynomial trend of degree 10. A tee block without any
// finished round has no round time to show and gives no point. Each date
// stands under its first point; in a chart of a single date, under each.
#include "reports/charts/ChartImage.h"

#include <QDate>
#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QTime>
#include <QVector>

namespace tivra::data { class Transaction; }

namespace tivra::reports {

struct TrendPoint
{
    qint64 myId = 0;
    QDate teeDate;
    QTime average;
    QTime maximum;
};

// The time axis in minutes of the day: its ends and ticks on round values.
struct TrendTimeAxis
{
    double min = 0, max = 0, step = 0;
};

struct TrendChartContent
{
    QString title;
    QString subtitle;
    QVector<TrendPoint> points;
    // X = MYID, Y = the time as a fraction of a day; empty: no curve.
    QVector<QPointF> averageTrend, maximumTrend;
};

class TrendChart
{
public:
    static const QSize jpegSize; // 689 x 334
    static constexpr int trendDegree = 10;

    // The procedure's EDAY holds three characters: "Sunday" selects "Sun".
    static QString dayParameter(const QString &day) { return day.left(3); }
    static QString titleFor(const QString &longDay) { return QStringLiteral("Round Time Trend - ") + longDay; }
    static QString subtitleFor(bool stroke)
    {
        return stroke ? QStringLiteral("Average and Maximum Trend - Stroke") : QStringLiteral("Average and Maximum Trend");
    }
    // The trend curve through the points (X, Y), sampled over their X range.
    static QVector<QPointF> trendOf(const QVector<QPointF> &points);
    // The axis over the points' and the curves' times, with a margin, its
    // ends and ticks on 5, 10, 15, 30 or 60 minutes (at most eight steps).
    static TrendTimeAxis timeAxisOf(const TrendChartContent &content);

    explicit TrendChart(data::Transaction &equipment);

    // RTTRENDPROC for the day, stroke flag and start, ordered by date and tee block.
    const TrendChartContent &load(const QString &day, const QString &stroke, const QDateTime &after,
                                  const QString &title, const QString &subtitle);
    const TrendChartContent &content() const { return m_content; }

    static void build(QChart &chart, const TrendChartContent &content);
    static ChartBuilder builder(const TrendChartContent &content);

private:
    data::Transaction &m_equipment;
    TrendChartContent m_content;
};

} // namespace tivra::reports
