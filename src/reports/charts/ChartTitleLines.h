#pragma once
// A chart's title over its subtitle, one line each, at every size the chart
// takes. The subtitle names what the chart shows (a date and a tee) and
// reads whole: when it is too wide at the title's size it is drawn smaller,
// and only below kSmallestSubtitlePixels cut. The title gives way first: a
// title too long for the room left is cut with "…" where its end gave way.
// Left to itself, Qt Charts cuts the two lines from their end, so a long
// event name pushes the date and the tee out of the chart.
#include <QFont>
#include <QString>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace tivra::reports {

constexpr int kSmallestSubtitlePixels = 8;

struct TitleLines
{
    QString title;
    QString subtitle;
    int titlePixels = 0;    // 0: the chart's title font as it is
    int subtitlePixels = 0; // 0: as the title's font
};

// The lines fitted to `room` pixels, measured as the chart measures its
// title (`font` the chart's title font, `margin` its title's document margin).
TitleLines fitTitleLines(const TitleLines &lines, const QFont &font, double margin, double room);

// The markup the chart is given for the lines.
QString titleLinesHtml(const TitleLines &lines);

// Sets the chart's title to the lines, and fits them again whenever the
// chart's size changes. Call it before anything else that follows the
// chart's size, so that it lays itself out under the fitted title.
void setTitleLines(QChart &chart, const QString &title, const QString &subtitle, int titlePixels = 0);

} // namespace tivra::reports
