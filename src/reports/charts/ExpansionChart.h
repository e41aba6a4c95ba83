#pragma once
// The expansion chart of the main window without widgets: for one week day,
// each tee block's expansion rate at every competition of that day within
// the club's statistics window (one line per tee block of the current
// competition, titled with the block's first tee) and each competition's
// average as a bar. The nine series are addressed by position: 0-3 tee
// blocks 1-4 (IBOQuery1-4), 4-7 tee blocks 5-8 (IBOQuery6-9), 8 the average
// (IBOQuery5). Each point stands above its own competition's bar.
#include "reports/charts/ChartImage.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>

namespace tivra::data {
class Dataset;
class Transaction;
}

namespace tivra::reports {

struct ExpansionLine
{
    QString title;
    bool active = false;
    QVector<QPointF> points; // X = the competition's place among the bars
};

struct ExpansionChartContent
{
    QStringList dates; // the bars' competitions, "dd.mm.yy"
    QVector<double> averages;
    std::array<ExpansionLine, 8> lines;
    QString averageTitle = QStringLiteral("Average");
    bool averageActive = true;
};

class ExpansionChart
{
public:
    static const QSize jpegSize; // 688 x 234
    // "Expansion Rates for " + day + ".bmp" and "Expansion-" + day + ".jpg".
    static QString bitmapName(const QString &day) { return QStringLiteral("Expansion Rates for ") + day + QStringLiteral(".bmp"); }
    static QString jpegName(const QString &day) { return QStringLiteral("Expansion-") + day + QStringLiteral(".jpg"); }

    // query(n): IBOQuery1..IBOQuery9 of the data store; expansionRates: the
    // current competition's tee blocks (IB_QExpansionRate).
    ExpansionChart(std::function<data::Dataset &(int n)> query, data::Dataset &expansionRates);

    // Reloads the nine queries for the day; the lines take their titles from
    // the current competition's tee blocks (the list is reopened when it was
    // closed).
    const ExpansionChartContent &refresh(const QString &day);
    // The same, with the titles from the tee blocks of the given competition.
    const ExpansionChartContent &refresh(const QString &day, data::Transaction &transaction, qint64 batchId);

    const ExpansionChartContent &content() const { return m_content; }

    static void build(QChart &chart, const ExpansionChartContent &content);
    static ChartBuilder builder(const ExpansionChartContent &content);

private:
    void reopen(const QString &day);
    void applyTitles(const QStringList &firstTees);
    void collect();

    std::function<data::Dataset &(int n)> m_query;
    data::Dataset &m_expansionRates;
    ExpansionChartContent m_content;
};

} // namespace tivra::reports
