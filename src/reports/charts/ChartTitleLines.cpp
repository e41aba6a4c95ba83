#include "reports/charts/ChartTitleLines.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QTextDocument>

#include <cmath>

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

const QChar kEllipsis(0x2026);

QString sized(const QString &text, int pixels)
{
    const QString escaped = text.toHtmlEscaped();
    if (pixels <= 0)
        return escaped;
    return S("<span style=\"font-size:") + QString::number(pixels) + S("px\">") + escaped + S("</span>");
}

// The width the chart's own check gives the markup (Qt Charts measures its
// title as an item of the title's font and document margin).
double widthOf(const TitleLines &lines, const QFont &font, double margin)
{
    QGraphicsTextItem probe;
    probe.document()->setDocumentMargin(margin);
    probe.setFont(font);
    probe.setHtml(titleLinesHtml(lines));
    return probe.boundingRect().width();
}

int pixelsOf(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
}

// `text` cut after `n` characters (a pair of surrogates kept together), its
// trailing blanks dropped, and "…".
QString cutAfter(const QString &text, qsizetype n)
{
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    QString head = text.left(n);
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + kEllipsis;
}

// The longest cut of `text` for which `fits` holds; the bare "…" when none does.
template <typename Fits>
QString longestCut(const QString &text, Fits fits)
{
    qsizetype lo = 0, hi = text.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fits(cutAfter(text, mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    return cutAfter(text, lo);
}

// The room the chart's layout gives its title.
double titleRoom(const QChart &chart)
{
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (chart.layout())
        chart.layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QMargins margins = chart.margins();
    return chart.size().width() - left - right - margins.left() - margins.right();
}

double titleMargin(const QChart &chart)
{
    // The chart's own title item, made when the title was first set.
    for (const QGraphicsItem *child : chart.childItems())
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(child))
            return text->document()->documentMargin();
    return 4;
}

void applyLines(QChart &chart, const TitleLines &lines)
{
    // A chart not yet given a size has the lines whole.
    const double room = titleRoom(chart);
    const QString html = titleLinesHtml(room > 0 ? fitTitleLines(lines, chart.titleFont(), titleMargin(chart), room)
                                                 : lines);
    if (html != chart.title())
        chart.setTitle(html);
}

} // namespace

QString titleLinesHtml(const TitleLines &lines)
{
    return S("<div align=\"center\"><b>") + sized(lines.title, lines.titlePixels) + S("<br>")
           + sized(lines.subtitle, lines.subtitlePixels) + S("</b></div>");
}

TitleLines fitTitleLines(const TitleLines &lines, const QFont &font, double margin, double room)
{
    // A pixel to spare: the chart cuts a title that is wider by any fraction.
    const auto fits = [&](const TitleLines &l) { return widthOf(l, font, margin) <= room - 1; };
    if (room <= 0 || fits(lines))
        return lines;

    TitleLines fitted = lines;
    // The subtitle first, beside the least the title can become.
    TitleLines bare = lines;
    if (!bare.title.isEmpty())
        bare.title = QString(kEllipsis);
    if (!fits(bare)) {
        const int from = lines.titlePixels > 0 ? lines.titlePixels : pixelsOf(font);
        for (int pixels = from - 1; pixels >= kSmallestSubtitlePixels && !fits(bare); --pixels)
            bare.subtitlePixels = pixels;
        if (!fits(bare)) {
            bare.subtitle = longestCut(lines.subtitle, [&](const QString &cut) {
                TitleLines l = bare;
                l.subtitle = cut;
                return fits(l);
            });
        }
        fitted.subtitle = bare.subtitle;
        fitted.subtitlePixels = bare.subtitlePixels;
        if (fits(fitted))
            return fitted;
    }
    fitted.title = longestCut(lines.title, [&](const QString &cut) {
        TitleLines l = fitted;
        l.title = cut;
        return fits(l);
    });
    return fitted;
}

void setTitleLines(QChart &chart, const QString &title, const QString &subtitle, int titlePixels)
{
    const TitleLines lines{title, subtitle, titlePixels, 0};
    // Setting a title makes the chart's title item, whose margin the fit reads.
    chart.setTitle(titleLinesHtml(lines));
    applyLines(chart, lines);
    QChart *c = &chart;
    QObject::connect(&chart, &QGraphicsWidget::geometryChanged, &chart, [c, lines] { applyLines(*c, lines); });
}

} // namespace tivra::reports
