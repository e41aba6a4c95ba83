/*
 * Helpers the report forms build on: a query's result read into an in-memory row source, items
 * found by name across a report's bands, and the common page frame. The frame's before-print hooks
 * resize the heading to its room and set the footer's page and date items a blank after their
 * captions, working on each printing's own copies of the items.
 */
#include "reports/forms/ReportForm.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reports/engine/FieldFormat.h"
#include "reports/engine/TextMetrics.h"

namespace tivra::reports {

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

// 210 mm page less the 10 mm left and right margins set in buildFrame().
constexpr double kWidth = 190.0; // printable width of A4 with the forms' margins

ReportItem *findIn(Band &band, const QString &name)
{
    // Depth first, own items before children's; the first item with the name wins.
    for (ReportItem &item : band.items)
        if (item.name == name)
            return &item;
    for (Band &child : band.children)
        if (ReportItem *found = findIn(child, name))
            return found;
    return nullptr;
}

ReportItem *findIn(std::optional<Band> &band, const QString &name)
{
    return band ? findIn(*band, name) : nullptr;
}

double blankWidth(const QFont &font)
{
    // The blank is measured between two letters, as the difference of "x x" and "xx", so it counts
    // as it does inside a line.
    return textSizeMm(QStringLiteral("x x"), font).width() - textSizeMm(QStringLiteral("xx"), font).width();
}

// The heading takes the width of its text; a heading longer than the room
// left of "Source:" (or the page, where that is not printed) is printed
// smaller until it fits, never cut.
void fitHeading(BandContext &band)
{
    ReportItem *heading = band.item(S("QRLabel7"));
    if (!heading)
        return;
    const ReportItem *source = band.item(S("QRLabel39"));
    // With the source caption shown at 132 mm, the heading may reach 131 mm; without it, the full
    // 190 mm.
    const double right = source && source->enabled ? source->rect.left() - 1 : kWidth;
    const double room = right - heading->rect.left();
    double width = textSizeMm(heading->text, heading->font).width();
    // Half a point at a time, from 13 points to no less than 7, where a still too wide heading
    // stays.
    while (width > room && heading->font.pointSizeF() > 7) {
        heading->font.setPointSizeF(heading->font.pointSizeF() - 0.5);
        width = textSizeMm(heading->text, heading->font).width();
    }
    heading->rect.setWidth(std::min(room, width + 0.5));
}

// "Page", the page's number and "of N" follow each other a blank apart,
// whatever the number's width; so do "Printed:" and its date.
void flowPageCount(BandContext &band)
{
    ReportItem *printed = band.item(S("PrintedCaption"));
    ReportItem *printedAt = band.item(S("PrintedAt"));
    if (printed && printedAt) {
        // The caption's trailing blank is trimmed because one measured blank is added after it
        // instead.
        const double left = printed->rect.left() + textSizeMm(printed->text.trimmed(), printed->font).width()
                            + blankWidth(printed->font);
        printedAt->rect = QRectF(left, printedAt->rect.top(), kWidth - left, printedAt->rect.height());
    }
    ReportItem *caption = band.item(S("PageCaption"));
    ReportItem *number = band.item(S("PageNumber"));
    ReportItem *count = band.item(S("QRLabelPCount"));
    if (!caption || !number || !count)
        return;
    const double blank = blankWidth(caption->font);
    const double numberLeft = caption->rect.left() + textSizeMm(caption->text, caption->font).width() + blank;
    // Outside page bands the number is 0 and measured as 1; page 12 gets a wider frame than page
    // 3, moving "of N" right.
    const double numberWidth = textSizeMm(QString::number(std::max(1, band.pageNumber())), number->font).width() + 0.2;
    number->rect = QRectF(numberLeft, number->rect.top(), numberWidth, number->rect.height());
    const double countLeft = number->rect.right() + blank;
    count->rect = QRectF(countLeft, count->rect.top(), std::max(1.0, kWidth - countLeft), count->rect.height());
}

} // namespace

// Design pixels to millimetres with 688 pixels across the 190 mm width; px(40) is about 11.05 mm.
double px(double designPixels) { return designPixels * kWidth / 688.0; }

std::unique_ptr<ListRowSource> readRows(data::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    auto rows = std::make_unique<ListRowSource>();
    // Blank SQL gives an empty source with no fields and no rows.
    if (sql.trimmed().isEmpty())
        return rows;
    data::Statement q(transaction, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    QStringList names;
    for (const data::Column &c : q.columns())
        names << c.name;
    QList<QVariantList> values;
    // All rows are copied into memory and the statement is closed before returning, so the
    // returned source holds no open statement.
    for (q.open(); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i)
            row << q.row().value(names[i]);
        values << row;
    }
    q.close();
    rows->setRows(names, values);
    return rows;
}

ReportItem *ReportForm::frameItem(const QString &name)
{
    if (ReportItem *i = findIn(report.pageHeader, name))
        return i;
    return findIn(report.pageFooter, name);
}

ReportItem *ReportForm::findItem(const QString &name)
{
    // Searched in this order, first match wins; of each sub-detail only its band is searched.
    for (std::optional<Band> *b : {&report.pageHeader, &report.titleBand, &report.columnHeader, &report.detail,
                                   &report.summary, &report.pageFooter})
        if (ReportItem *i = findIn(*b, name))
            return i;
    for (GroupBands &g : report.groups) {
        if (ReportItem *i = findIn(g.header, name))
            return i;
        if (ReportItem *i = findIn(g.footer, name))
            return i;
    }
    for (SubDetailBands &s : report.subDetails)
        if (ReportItem *i = findIn(s.band, name))
            return i;
    return nullptr;
}

void ReportForm::setMainRows(std::unique_ptr<ListRowSource> rows)
{
    m_main = std::move(rows);
    m_rows = 0;
    // Counts the rows by walking them once; rows must not be null. The form keeps ownership, the
    // report a plain pointer.
    if (m_main->first()) {
        do
            ++m_rows;
        while (m_main->next());
    }
    report.source = m_main.get();
}

Band ReportForm::columnHeadings(const QList<ReportItem> &labels, double height)
{
    Band band(S("ColumnHeader"), height);
    // A grey bar across the full width and height is the band's first item, the labels follow it.
    band.add(ReportItem::rectangle(S("ColumnBar"), {0, 0, kWidth, height}, QColor(192, 192, 192)));
    for (const ReportItem &l : labels)
        band.add(l);
    return band;
}

ReportItem ReportForm::heading(const QString &name, double left, double width, const QString &text, bool bold,
                               Qt::Alignment align)
{
    return ReportItem::label(name, {left, 1, width, 4}, text, reportFont(9, bold)).aligned(align | Qt::AlignTop);
}

ReportItem ReportForm::field(const QString &name, double left, double width, const QString &column,
                             const QString &mask, bool bold, Qt::Alignment align)
{
    ReportItem item = ReportItem::dataField(name, {left, 0.5, width, 4}, column, reportFont(9, bold));
    item.alignment = align | Qt::AlignTop;
    // Without a mask no format is set and the value prints as defaultFieldText() gives it.
    if (!mask.isEmpty())
        item.format = fieldFormat(mask);
    return item;
}

void ReportForm::buildFrame(const QString &title, const FrameOptions &options)
{
    report.title = title;
    // Left and right margins of 10 mm leave 210 − 20 = 190 mm, the kWidth the items are placed in.
    report.margins = QMarginsF(10, 12.7, 10, 12.7);

    Band header(S("PageHeader"), 10);
    header.add(ReportItem::label(S("QRLabel7"), {0, 1, 130, 7}, options.heading, reportFont(13, true)));
    ReportItem source = ReportItem::label(S("QRLabel39"), {132, 2, 14, 5}, S("Source:"), reportFont(8));
    // When the source is not printed both source items are disabled, and fitHeading() then lets
    // the heading use the whole width.
    source.enabled = options.sourcePrinted;
    header.add(source);
    ReportItem pc = ReportItem::label(S("QRLabel40"), {146, 2, 44, 5}, S("PCName"), reportFont(8));
    pc.enabled = options.sourcePrinted;
    header.add(pc);
    header.beforePrint = fitHeading;
    report.pageHeader = header;

    Band footer(S("PageFooter"), 24);
    footer.add(ReportItem::picture(S("QRImage1"), {0, 2, px(40), px(40)}, QString()));
    if (options.clubTitles) {
        footer.add(ReportItem::label(S("QRLabel11"), {14, 2, 110, 5}, S("Golf Club"), reportFont(10, true)));
        footer.add(ReportItem::label(S("QRLabel12"), {14, 7, 110, 5}, S("Slow Play Management"), reportFont(9, true)));
    }
    footer.add(ReportItem::label(S("QRLabel49"), {0, 19, 8, 3}, S("49"), reportFont(7)));
    footer.add(ReportItem::label(S("NotesCaption"), {14, 12, 12, 4}, S("Notes:"), reportFont(7, true)));
    for (int i = 0; i < 4; ++i) {
        const QString text = i < options.notes.size() ? options.notes[i] : QString();
        ReportItem note = ReportItem::label(QStringLiteral("QRLabel6%1").arg(i), {26, 12 + i * 3.0, 110, 3}, text,
                                            reportFont(7));
        note.enabled = !text.isEmpty();
        footer.add(note);
    }
    footer.add(ReportItem::label(S("PrintedCaption"), {140, 2, 14, 4}, S("Printed: "), reportFont(8)));
    footer.add(ReportItem::systemValue(S("PrintedAt"), {154, 2, 36, 4}, SystemField::PrintedDateTime, reportFont(8)));
    footer.add(ReportItem::label(S("PageCaption"), {140, 8, 10, 4}, S("Page"), reportFont(8)));
    // These frames are only starting positions: flowPageCount() moves the number and count for
    // each printing.
    footer.add(ReportItem::systemValue(S("PageNumber"), {150, 8, 8, 4}, SystemField::PageNumber, reportFont(8)));
    footer.add(ReportItem::label(S("QRLabelPCount"), {158, 8, 32, 4}, S("of 10"), reportFont(8)));
    footer.beforePrint = flowPageCount;
    report.pageFooter = footer;
}

} // namespace tivra::reports
