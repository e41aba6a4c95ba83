#pragma once
// The tee block chart without widgets: for one competition and tee block,
// every playing group (not ignored) as a bar of its adjusted round at its
// start time, labelled with the round and its comment, against the
// competition's par and stroke limits; the vertical range from the raw
// rounds. The queries run in the store's read-committed working transaction,
// so the chart shows review edits not yet saved.
#include "reports/charts/ChartImage.h"

#include <QColor>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <optional>

QT_BEGIN_NAMESPACE
class QGraphicsRectItem;
QT_END_NAMESPACE

namespace tivra::data { class Transaction; }

namespace tivra::reports {

// The round a chart shows: one competition's tee block and its texts.
struct TeeBlockRound
{
    qint64 batchId = 0;
    int teeBlock = 0;
    QString description;
    QString fieldDay;
    QVariant fieldDate;
    QString groupTee;
    QVariant stroke; // the competition's stroke flag

    // FIELDDAY, ", ", FIELDDATE, ", ", GROUPTEE.
    QString subtitle() const;
    // A letter's graph: its long date text, ", ", GROUPTEE.
    QString letterSubtitle(const QString &longDate) const;
};

struct TeeBlockBar
{
    QTime groupStart;
    QTime adjustedRound;
    QString label;
    QTime parLimit;    // "Stableford/Par"
    QTime strokeLimit; // "Stroke"
};

struct TeeBlockChartContent
{
    QString title;
    QString subtitle;
    QVector<TeeBlockBar> bars;
    QTime axisMin, axisMax; // both invalid: 0 to 0
    QColor barColour;
    int barWidthPercent = 70;
};

class TeeBlockChart
{
public:
    static const QColor strokeColour; // orange (243, 156, 53)
    static const QColor parColour;    // blue (68, 102, 163)
    static const QSize letterGraphSize; // 688 x 320

    // Up to and including the full stop of the first ". ", else all of it.
    static QString titleOf(const QString &description);
    // "HH:MM", then a line break and the comment and/or the late swipe.
    static QString labelOf(const QVariant &adjustedRound, const QVariant &comments, const QVariant &lateSwipe);
    // Orange only for "Y".
    static QColor barColourOf(const QVariant &stroke);
    // 70 % for 16 bars or fewer, else 50 %.
    static int barWidthOf(int bars);
    // "Event-" + BATCHID + "-" + TEEBLOCK + ".jpg".
    static QString letterGraphName(qint64 batchId, int teeBlock);
    // FIELDDAY, ", ", FIELDDATE, ", ", GROUPTEE, ", Block ", n, ".bmp".
    static QString proposedFileName(const TeeBlockRound &round);

    explicit TeeBlockChart(data::Transaction &equipment);

    // The set-up: groups and range read anew, the title cut, the colour set
    // and, unless keepWidth, the bar width from the number of bars.
    const TeeBlockChartContent &load(const TeeBlockRound &round, const QString &subtitle, bool keepWidth = false);
    // A launcher on an open chart: only the groups are read again; the range
    // and the width come from the range read last, the title is the whole
    // description and the colour stays.
    const TeeBlockChartContent &reloadGroups(const TeeBlockRound &round, const QString &subtitle);

    const TeeBlockChartContent &content() const { return m_content; }

    // Draws the content into a chart (the window's and every image's).
    static void build(QChart &chart, const TeeBlockChartContent &content);
    static ChartBuilder builder(const TeeBlockChartContent &content);
    // The label boxes a built chart shows over its bars.
    static QVector<const QGraphicsRectItem *> labelBoxes(const QChart &chart);

private:
    void readGroups(const TeeBlockRound &round);
    void readRange(const TeeBlockRound &round);
    void applyRange();

    data::Transaction &m_equipment;
    TeeBlockChartContent m_content;
    QTime m_minRound, m_maxRound;
    int m_barCount = 0;
};

// The letter graph of a round (688 x 320) in the export folder, under its
// letter graph name, subtitled with the letter's long date and the round's
// tee; the chart is never shown. Returns the file written.
QString RenderTeeBlockGraph(data::Transaction &equipment, const TeeBlockRound &round, const QString &longDate);

} // namespace tivra::reports
