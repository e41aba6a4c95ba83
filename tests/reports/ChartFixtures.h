#pragma once
// Chart tests: a club database filled with competitions, groups and
// expansion rates written directly, and readers of what an image shows.
#include "app/StoreTestSupport.h"
#include "reports/charts/ChartFileDialog.h"
#include "reports/charts/DrawnAxisLabels.h"
#include "reports/charts/TrendChart.h"

#include <QChart>
#include <QColor>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineSeries>
#include <QMap>
#include <QRectF>
#include <deque>
#include <gtest/gtest.h>

namespace tivra::reports::test {

using tivra::test::store::ClubDatabase;

// Pixels in `area` within `tolerance` (per channel) of `colour`.
inline int pixelsNear(const QImage &image, const QRectF &area, const QColor &colour, int tolerance = 18)
{
    int n = 0;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The colour drawn with the given transparency over white.
inline QColor overWhite(const QColor &c, int transparentPercent)
{
    const double a = 1.0 - transparentPercent / 100.0;
    const auto mix = [a](int v) { return int(v * a + 255 * (1 - a) + 0.5); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

// What the markers of a JPEG file say.
struct JpegFacts
{
    bool baseline = false;    // SOF0
    bool progressive = false; // SOF2
    int width = 0, height = 0, components = 0;
    bool allQuantisationOne = false;
    int quantisationTables = 0;
};

inline JpegFacts jpegFacts(const QString &path)
{
    QFile f(path);
    JpegFacts facts;
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray d = f.readAll();
    const auto u8 = [&](int i) { return i < d.size() ? int(uchar(d[i])) : 0; };
    bool allOne = true;
    int i = 2;
    while (i + 4 <= d.size() && u8(i) == 0xFF) {
        const int marker = u8(i + 1);
        const int len = (u8(i + 2) << 8) | u8(i + 3);
        if (marker == 0xDB) {
            for (int p = i + 4; p < i + 2 + len;) {
                const int precision = u8(p) >> 4;
                const int count = 64 * (precision ? 2 : 1);
                for (int k = 0; k < 64; ++k) {
                    const int v = precision ? ((u8(p + 1 + 2 * k) << 8) | u8(p + 2 + 2 * k)) : u8(p + 1 + k);
                    allOne = allOne && v == 1;
                }
                ++facts.quantisationTables;
                p += 1 + count;
            }
        } else if (marker == 0xC0 || marker == 0xC2) {
            facts.baseline = marker == 0xC0;
            facts.progressive = marker == 0xC2;
            facts.height = (u8(i + 5) << 8) | u8(i + 6);
            facts.width = (u8(i + 7) << 8) | u8(i + 8);
            facts.components = u8(i + 9);
        } else if (marker == 0xDA) {
            break;
        }
        i += 2 + len;
    }
    facts.allQuantisationOne = allOne && facts.quantisationTables > 0;
    return facts;
}

// What a trend chart draws: the X values (MYID) each line joins, in the order
// joined; the date labels; and how far each label's centre stands from its
// date's first point, in pixels.
struct TrendAsDrawn
{
    QVector<double> average, maximum;
    QStringList dates;
    QVector<double> offsets;
    QImage image;
    // Where each label's centre and each drawn X value stand, in pixels.
    QVector<double> labelCentres;
    QMap<double, double> placeOf;
};

inline TrendAsDrawn trendAsDrawn(const TrendChartContent &content)
{
    QMap<QString, qint64> firstOfDate;
    for (const TrendPoint &p : content.points) {
        const QString date = p.teeDate.toString(QStringLiteral("dd.MM.yy"));
        firstOfDate[date] = firstOfDate.contains(date) ? std::min(firstOfDate[date], p.myId) : p.myId;
    }
    TrendAsDrawn drawn;
    drawn.image = ChartToJpeg(TrendChart::builder(content), TrendChart::jpegSize, nullptr, [&](const QChart &c) {
        auto &chart = const_cast<QChart &>(c);
        QAbstractSeries *average = nullptr;
        for (QAbstractSeries *s : chart.series()) {
            QVector<double> *joined = s->name() == QStringLiteral("Ave Rnd Time")   ? &drawn.average
                                      : s->name() == QStringLiteral("Max Rnd Time") ? &drawn.maximum
                                                                                    : nullptr;
            if (joined)
                for (const QPointF &p : static_cast<QLineSeries *>(s)->points())
                    *joined << p.x();
            if (joined == &drawn.average)
                average = s;
        }
        for (QAbstractSeries *s : chart.series())
            for (const QPointF &p : static_cast<QLineSeries *>(s)->points())
                drawn.placeOf[p.x()] = chart.mapToPosition(p, s).x();
        for (const QGraphicsSimpleTextItem *label : drawnAxisLabels(chart)) {
            drawn.dates << label->text();
            const double first = chart.mapToPosition(QPointF(firstOfDate.value(label->text()), 0), average).x();
            drawn.offsets << label->sceneBoundingRect().center().x() - first;
            drawn.labelCentres << label->sceneBoundingRect().center().x();
        }
    });
    return drawn;
}

// The title and subtitle as the chart draws them (cut short when they do
// not fit), one line each.
inline QString drawnTitle(const QChart &chart)
{
    for (const QGraphicsItem *item : chart.childItems())
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item); text && text->isVisible())
            return text->toPlainText();
    return {};
}

// The rows above `bottom` holding dark text (a title's lines), as bands of
// rows next to each other, each with its columns from first to last ink.
struct InkBand
{
    int top = 0, bottom = 0, left = 0, right = 0;
};

inline QVector<InkBand> inkBands(const QImage &image, int bottom, int darkest = 110)
{
    QVector<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < std::min(bottom, image.height()); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < darkest && c.green() < darkest && c.blue() < darkest) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.append({y, y, left, right});
        InkBand &band = bands.last();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    return bands;
}

// A chart title as drawn (title and subtitle, one line each) against the
// title and subtitle it was given: the subtitle whole; the title whole or cut
// with "…" where its end gave way, keeping at least `kept` characters.
inline testing::AssertionResult titleLinesAre(const QString &drawn, const QString &title, const QString &subtitle,
                                              int kept = 40)
{
    const QStringList lines = drawn.split(QLatin1Char('\n'));
    if (lines.size() != 2)
        return testing::AssertionFailure() << "not two lines: \"" << drawn.toStdString() << '"';
    if (lines[1] != subtitle)
        return testing::AssertionFailure() << "subtitle \"" << lines[1].toStdString() << "\" instead of \""
                                           << subtitle.toStdString() << '"';
    if (lines[0] == title)
        return testing::AssertionSuccess() << "whole";
    const QString cut = lines[0].chopped(1);
    if (!lines[0].endsWith(QChar(0x2026)) || !title.startsWith(cut) || cut.size() < std::min<qsizetype>(kept, title.size()))
        return testing::AssertionFailure() << "title \"" << lines[0].toStdString() << "\" is not \""
                                           << title.toStdString() << "\" cut with an ellipsis";
    return testing::AssertionSuccess() << "cut";
}

// Answers the chart windows' save dialog from a queue; empty is Cancel.
class ScriptedChartDialog : public ChartFileDialog
{
public:
    ScriptedChartDialog() { setChartFileDialog(this); }
    ~ScriptedChartDialog() override { setChartFileDialog(nullptr); }
    QString chooseSaveFile(QWidget *, const ChartSaveRequest &request) override
    {
        asked.push_back(request);
        if (answers.empty())
            return {};
        const QString r = answers.front();
        answers.pop_front();
        return r;
    }
    std::deque<QString> answers;
    std::vector<ChartSaveRequest> asked;
};

// Rows written straight into the club's tables, with ids of their own.
class ChartRows
{
public:
    // Ids count up from `lastId`: a second set of rows in one database starts further on.
    explicit ChartRows(const ClubDatabase &db, qint64 lastId = 1000) : m_db(db), m_id(lastId) {}

    qint64 competition(const QDateTime &date, const QString &description, const QString &stroke,
                       const char *parLimit = "04:10", const char *strokeLimit = "04:30")
    {
        const qint64 id = ++m_id;
        m_db.exec(QStringLiteral("INSERT INTO POPIMPORTBATCH (ID, CUSTID, DESCRIPTION, FIELDDATE, STROKE, PARLIMIT, "
                                 "STROKELIMIT, GAPPROCESSED, EMAILPROCESSED) VALUES (:ID, 7, :D, :F, :S, :P, :SL, "
                                 "'Y', 'Y')"),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("D"), description}, {QStringLiteral("F"), date},
                   {QStringLiteral("S"), stroke}, {QStringLiteral("P"), tivra::test::store::t(parLimit)},
                   {QStringLiteral("SL"), tivra::test::store::t(strokeLimit)}});
        return id;
    }
    // A playing group: start and raw round as "HH:mm".
    qint64 group(qint64 batch, int block, const char *start, const char *round, const QVariant &comments = {},
                 int lateSwipe = 0, const char *tee = "1st Tee", const char *ignore = "N")
    {
        const qint64 id = ++m_id;
        m_db.exec(QStringLiteral("INSERT INTO POPPROCESSED (ID, BATCHID, GROUPTEE, GROUPSTART, GROUPROUND, COMMENTS, "
                                 "LATESWIPE, TEEBLOCK, IGNORE, GROUPGAP, ISSUE) VALUES (:ID, :B, :T, :S, :R, :C, :L, "
                                 ":K, :I, 0, 0)"),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("B"), batch}, {QStringLiteral("T"), QString::fromLatin1(tee)},
                   {QStringLiteral("S"), tivra::test::store::t(start)}, {QStringLiteral("R"), tivra::test::store::t(round)},
                   {QStringLiteral("C"), comments}, {QStringLiteral("L"), lateSwipe}, {QStringLiteral("K"), block},
                   {QStringLiteral("I"), QString::fromLatin1(ignore)}});
        return id;
    }
    // A NULL rate: a block whose rate could not be worked out.
    void rate(qint64 batch, int block, const QVariant &rate)
    {
        m_db.exec(QStringLiteral("INSERT INTO EXPANSIONRATES (ID, BATCHID, TEEBLOCK, EXPRATE) VALUES (:ID, :B, :K, :R)"),
                  {{QStringLiteral("ID"), ++m_id}, {QStringLiteral("B"), batch}, {QStringLiteral("K"), block},
                   {QStringLiteral("R"), rate}});
    }

private:
    const ClubDatabase &m_db;
    qint64 m_id;
};

} // namespace tivra::reports::test
