/*
 * Gathers a field day's expansion rates from nine numbered store queries and builds the chart that
 * shows them. refresh reopens the queries for the day and reads the first-tee names, either from
 * the rate list or for one batch. applyTitles then names and enables the lines, and collect turns
 * the rows into line points and average bars. builder copies that content, so the window and the
 * images draw the same chart.
 */
#include "reports/charts/ExpansionChart.h"

#include "data/fb/Statement.h"
#include "data/model/Dataset.h"
#include "data/store/StoreSql.h"
#include "reports/charts/ChartStyle.h"
#include "reports/charts/DrawnAxisLabels.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QHash>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

// The data store query behind each position.
constexpr int kQueryAt[9] = {1, 2, 3, 4, 6, 7, 8, 9, 5};

const QColor kLineColours[8] = {
    QColor(220, 0, 0),  QColor(0, 150, 0),   QColor(255, 140, 0), QColor(148, 0, 211),
    QColor(0, 170, 170), QColor(139, 69, 19), QColor(255, 0, 255), QColor(40, 40, 40),
};
const QColor kAverageColour(68, 102, 163);

QString chartDate(const QVariant &v)
{
    // A TIMESTAMP gives its date part, and anything else is read as a date. The date is shown as
    // day, month and two-digit year.
    const QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.toString(S("dd.MM.yy"));
}

} // namespace

const QSize ExpansionChart::jpegSize(688, 234);

ExpansionChart::ExpansionChart(std::function<data::Dataset &(int n)> query, data::Dataset &expansionRates)
    : m_query(std::move(query)), m_expansionRates(expansionRates)
{
    // Titles for the first four lines, used until applyTitles replaces them.
    const char *designTitles[4] = {"1st Tee AM", "1st Tee PM", "10th Tee AM", "10th Tee PM"};
    for (int k = 0; k < 4; ++k)
        m_content.lines[k].title = S(designTitles[k]);
}

void ExpansionChart::reopen(const QString &day)
{
    for (int n = 1; n <= 9; ++n) {
        data::Dataset &q = m_query(n);
        q.close();
        q.setParam(S("FIELDDAY"), day);
    }
    for (int n = 1; n <= 9; ++n)
        m_query(n).open();
}

void ExpansionChart::applyTitles(const QStringList &firstTees)
{
    // A ninth block and beyond has no line.
    for (int k = 0; k < 8; ++k) {
        // A line without a first tee keeps its old title but becomes inactive, so it is not drawn.
        if (k < firstTees.size())
            m_content.lines[k].title = firstTees[k];
        m_content.lines[k].active = k < firstTees.size();
    }
    m_content.averageActive = true;
}

void ExpansionChart::collect()
{
    data::Dataset &averages = m_query(5);
    m_content.dates.clear();
    m_content.averages.clear();
    // Each batch's row in the averages becomes its X, so a line's point sits over that batch's bar
    // and date. A repeated batch id keeps its last row.
    QHash<qint64, int> place;
    for (int r = 0; r < averages.rowCount(); ++r) {
        place.insert(averages.value(r, S("BATCHID")).toLongLong(), r);
        m_content.dates << chartDate(averages.value(r, S("FIELDDATE")));
        m_content.averages << averages.value(r, S("AVEXP")).toDouble();
    }
    for (int k = 0; k < 8; ++k) {
        data::Dataset &q = m_query(kQueryAt[k]);
        ExpansionLine &line = m_content.lines[k];
        line.points.clear();
        for (int r = 0; r < q.rowCount(); ++r) {
            const auto at = place.constFind(q.value(r, S("BATCHID")).toLongLong());
            // Batches missing from the averages and NULL rates are skipped, so a line can leave
            // gaps.
            if (at != place.cend() && !q.value(r, S("EXPRATE")).isNull())
                line.points.append({double(*at), q.value(r, S("EXPRATE")).toDouble()});
        }
        // Sorting by X draws each line left to right, whatever order its query returned.
        std::sort(line.points.begin(), line.points.end(),
                  [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    }
}

const ExpansionChartContent &ExpansionChart::refresh(const QString &day)
{
    reopen(day);
    // Processing closes the list; the chart opens it again.
    if (!m_expansionRates.isOpen())
        m_expansionRates.open();
    QStringList firstTees;
    for (int r = 0; r < m_expansionRates.rowCount(); ++r)
        firstTees << m_expansionRates.value(r, S("GROUPTEE")).toString();
    applyTitles(firstTees);
    collect();
    return m_content;
}

const ExpansionChartContent &ExpansionChart::refresh(const QString &day, data::Transaction &transaction,
                                                     qint64 batchId)
{
    reopen(day);
    // The first tees of one batch, read within the caller's transaction.
    data::Statement q(transaction, S("SELECT GROUPTEE FROM (") + data::storesql::expansionRateSql
                                       + S(") X WHERE X.BATCHID=:BATCHID"));
    q.setParam(S("BATCHID"), batchId);
    QStringList firstTees;
    for (q.open(); !q.eof(); q.next())
        firstTees << q.row().text(S("GROUPTEE"));
    applyTitles(firstTees);
    collect();
    return m_content;
}

void ExpansionChart::build(QChart &chart, const ExpansionChartContent &content)
{
    chartstyle::applyChartLook(chart);
    // The chart shares its tab with nothing but the Save button: little room to spare.
    chart.setMargins(QMargins(4, 0, 4, 0));
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    QFont title = chart.titleFont();
    title.setPointSize(9);
    chart.setTitleFont(title);
    chart.setTitle(S("Expansion Rate"));

    // The dates are drawn by the chart itself, whole (turned where they
    // crowd): the axis' own labels would be elided, and two competitions on
    // one date would share a slot. Its categories are the bars' places.
    auto *x = new QBarCategoryAxis;
    QStringList places;
    QVector<double> xValues;
    for (int i = 0; i < content.dates.size(); ++i) {
        places << QString::number(i + 1);
        xValues << i;
    }
    // With no dates the axis still gets one empty category.
    x->append(places.isEmpty() ? QStringList{QString()} : places);
    x->setGridLineVisible(false);
    chartstyle::applyAxisLook(*x);
    x->setLabelsVisible(false);
    auto *y = new QValueAxis;
    chartstyle::applyAxisLook(*y);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);

    // lo and hi start at 0, so the Y range always contains zero: rates from 2 to 5 give 0 to 5
    // before nice numbers.
    double lo = 0, hi = 0;
    for (int k = 0; k < 8; ++k) {
        const ExpansionLine &line = content.lines[k];
        if (!line.active)
            continue;
        auto *s = new QLineSeries;
        s->setName(line.title);
        chartstyle::squarePointLine(*s, kLineColours[k], 3, 6);
        for (const QPointF &p : line.points) {
            s->append(p);
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        chart.addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    if (content.averageActive) {
        auto *set = new QBarSet(content.averageTitle);
        const QColor fill = chartstyle::transparent(kAverageColour, 42);
        set->setColor(fill);
        set->setBorderColor(fill);
        for (double a : content.averages) {
            set->append(a);
            lo = std::min(lo, a);
            hi = std::max(hi, a);
        }
        auto *bars = new QBarSeries;
        bars->append(set);
        bars->setLabelsVisible(false);
        chart.addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    // When all values are equal, or there are none, the range is widened to lo + 1: all zeros give
    // 0 to 1.
    if (hi <= lo)
        hi = lo + 1;
    y->setRange(lo, hi);
    y->applyNiceNumbers();
    // Label positions are mapped through the first series' axes, so a chart without series gets no
    // date labels.
    if (!chart.series().isEmpty()) {
        QFont labelFont(S("Verdana"));
        labelFont.setPixelSize(10);
        DrawnAxisLabels::attach(chart, chart.series().constFirst(), content.dates, xValues, labelFont);
    }
}

ChartBuilder ExpansionChart::builder(const ExpansionChartContent &content)
{
    // The lambda copies the content, so the builder keeps drawing this state after later
    // refreshes.
    return [content](QChart &chart) { build(chart, content); };
}

} // namespace tivra::reports
