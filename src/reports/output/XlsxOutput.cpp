/*
 * Writes a report as one spreadsheet sheet through libxlsxwriter by turning item positions into a
 * grid. The left edges of texts and pictures across all pages are clustered into one shared set of
 * columns. The top edges of each page are clustered into that page's own rows, stacked below the
 * previous page with a page break between. Texts that land in one cell are joined, pictures are
 * inserted as PNG with offsets inside their cell, and Formats caches one cell format per distinct
 * look. Nothing reaches the file until workbook_close, whose error is the one reported.
 */
#include "reports/output/XlsxOutput.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tivra::reports {

namespace {

constexpr double kColumnTolerance = 2.0; // mm: texts this close start one column
constexpr double kRowTolerance = 1.0;    // mm: texts this close share one row

// Converts at 96 pixels per inch, with negative lengths giving 0: 25.4 mm gives 96, and 10 mm
// gives 37.8, rounded to 38.
uint32_t pixels(double mm) { return uint32_t(std::max(0L, std::lround(mm * 96.0 / 25.4))); }

// Sorts the values and keeps the first value of each run whose members lie within tolerance of the
// run's start, not of the previous value. With tolerance 2, the values 10, 11.5, 13 and 20 give
// the starts 10, 13 and 20. Empty input gives no starts.
std::vector<double> clusterStarts(std::vector<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    std::vector<double> starts;
    for (double v : values) {
        if (starts.empty() || v - starts.back() > tolerance)
            starts.push_back(v);
    }
    return starts;
}

// Returns the last start that is not beyond v + tolerance; an empty list, or a value below every
// start, gives 0. With starts 10, 13 and 20 and tolerance 2, the value 15 gives 1 and 20.5 gives
// 2.
size_t indexOf(const std::vector<double> &starts, double v, double tolerance)
{
    size_t index = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] <= v + tolerance)
            index = i;
    }
    return index;
}

// Only texts, and pictures that actually hold an image, take part in the grid. Shapes and lines
// only lend cells their background through backgroundOf.
bool isPlaced(const PageItem &item)
{
    return item.kind == ItemKind::Text || (item.kind == ItemKind::Image && !item.imageMissing && !item.image.isNull());
}

// Caches formats under a key built from every property a format sets, so identical looks share one
// format. The pointers come from the workbook, and the cache must not be used after
// workbook_close.
class Formats {
public:
    explicit Formats(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *get(const PageItem &item, const QColor &background)
    {
        // An invalid background leaves the last field empty, which no colour name matches.
        const QString key = item.font.family() + '|' + QString::number(item.font.pointSizeF()) + '|' +
                            QString::number(item.font.bold()) + QString::number(item.font.italic()) +
                            QString::number(item.font.underline()) + '|' + item.color.name() + '|' +
                            QString::number(int(item.alignment)) + '|' + QString::number(item.wordWrap) + '|' +
                            (background.isValid() ? background.name() : QString());
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it.value();
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_font_name(f, item.font.family().toUtf8().constData());
        format_set_font_size(f, item.font.pointSizeF() > 0 ? item.font.pointSizeF() : 9.0);
        if (item.font.bold())
            format_set_bold(f);
        if (item.font.italic())
            format_set_italic(f);
        if (item.font.underline())
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (item.color.isValid())
            format_set_font_color(f, lxw_color_t(item.color.rgb() & 0xFFFFFF));
        if (item.alignment & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (item.alignment & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        // This second call sets the vertical alignment, and the horizontal one chosen above stays.
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (item.wordWrap)
            format_set_text_wrap(f);
        if (background.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(background.rgb() & 0xFFFFFF));
        }
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

// Returns the fill of a filled shape that contains the text's centre; among several, the later one
// in item order wins. It gives an invalid colour when no shape contains the centre.
QColor backgroundOf(const RenderedPage &page, const PageItem &text)
{
    QColor found;
    for (const PageItem &item : page.items) {
        if (item.kind == ItemKind::Shape && item.fill.isValid() && item.rect.contains(text.rect.center()))
            found = item.fill; // the last one drawn is on top
    }
    return found;
}

} // namespace

bool writeXlsx(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error)
{
    // Columns: one per distinct left edge over all pages.
    std::vector<double> lefts;
    // rightmost decides the width of the last column.
    double rightmost = 0;
    for (const RenderedPage &page : report.pages) {
        for (const PageItem &item : page.items) {
            if (!isPlaced(item))
                continue;
            lefts.push_back(item.rect.left());
            rightmost = std::max(rightmost, item.rect.right());
        }
    }
    // Columns are shared by every page, so texts with the same left edge line up in one column
    // down the whole sheet.
    const std::vector<double> columns = clusterStarts(lefts, kColumnTolerance);

    // encodeName gives the path in the local 8-bit encoding used for opening files.
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(fileName.constData());
    if (!workbook) {
        if (error)
            *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    // title and subject live until the function returns, so the pointers stored in properties stay
    // valid through workbook_close.
    const QByteArray title = info.title.toUtf8();
    const QByteArray subject = info.subject.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(title.constData());
    properties.subject = const_cast<char *>(subject.constData());
    workbook_set_properties(workbook, &properties);

    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Report");
    worksheet_set_paper(sheet, 9); // A4
    worksheet_set_portrait(sheet);
    // Margins in inches, in the order left, right, top, bottom.
    worksheet_set_margins(sheet, 0.35, 0.35, 0.5, 0.5);
    for (size_t c = 0; c < columns.size(); ++c) {
        // Each column spans to the next start, and the last one to the rightmost edge but at least
        // 10 mm. Starts 10 and 60 with rightmost 150 give 50 and 90 mm, that is 189 and 340
        // pixels; no column is narrower than 8 pixels.
        const double next = c + 1 < columns.size() ? columns[c + 1] : std::max(rightmost, columns[c] + 10);
        worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), std::max<uint32_t>(8, pixels(next - columns[c])),
                                    nullptr);
    }

    Formats formats(workbook);
    std::vector<QByteArray> images; // must live until the workbook is closed
    std::vector<lxw_row_t> pageBreaks;
    // The sheet row where the current page begins; pages stack downwards.
    lxw_row_t firstRow = 0;
    for (const RenderedPage &page : report.pages) {
        std::vector<double> tops;
        double bottom = 0;
        for (const PageItem &item : page.items) {
            if (isPlaced(item)) {
                tops.push_back(item.rect.top());
                bottom = std::max(bottom, item.rect.bottom());
            }
        }
        // Unlike columns, rows are clustered per page.
        const std::vector<double> rows = clusterStarts(tops, kRowTolerance);
        // A break goes before every page except the first, at the row where that page starts.
        if (firstRow > 0)
            pageBreaks.push_back(firstRow);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Each row spans to the next start, and the last one to the page's lowest bottom but
            // at least 4 mm; no row is shorter than 4 pixels.
            const double next = r + 1 < rows.size() ? rows[r + 1] : std::max(bottom, rows[r] + 4);
            worksheet_set_row_pixels(sheet, lxw_row_t(firstRow + r), std::max<uint32_t>(4, pixels(next - rows[r])),
                                     nullptr);
        }

        // Keyed by (row, column), so cells are written row by row. Each cell holds the joined text
        // and its first item, whose format and background the whole cell takes.
        std::map<std::pair<size_t, size_t>, std::pair<QString, const PageItem *>> cells;
        for (const PageItem &item : page.items) {
            if (!isPlaced(item))
                continue;
            const size_t row = indexOf(rows, item.rect.top(), kRowTolerance);
            const size_t col = indexOf(columns, item.rect.left(), kColumnTolerance);
            if (item.kind == ItemKind::Text) {
                // Empty texts are skipped, so they neither create a cell nor join one.
                if (item.text.isEmpty())
                    continue;
                auto &cell = cells[{row, col}];
                if (cell.second) {
                    // Later texts in an occupied cell are appended after a space, in item order.
                    cell.first += ' ' + item.text;
                } else {
                    cell = {item.text, &item};
                }
                continue;
            }
            QImage image = item.image;
            image.setDotsPerMeterX(3780); // 96 dpi: the scale below is then in screen pixels
            image.setDotsPerMeterY(3780);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            images.push_back(png);
            QSizeF size = item.rect.size();
            if (!item.stretch)
                size = QSizeF(item.image.size()).scaled(size, Qt::KeepAspectRatio);
            lxw_image_options options{};
            // The offsets place the picture's top-left inside the cell it was assigned to, in
            // pixels from that cell's corner.
            options.x_offset = int32_t(pixels(item.rect.left() - columns[col]));
            options.y_offset = int32_t(pixels(item.rect.top() - rows[row]));
            // The scale turns the image's own pixels into the shown size: a 400-pixel-wide image
            // shown 50 mm (189 pixels) wide gets 0.4725. The max(1, …) guards against a zero-sized
            // image.
            options.x_scale = double(pixels(size.width())) / std::max(1, image.width());
            options.y_scale = double(pixels(size.height())) / std::max(1, image.height());
            // The picture moves with its cells but keeps its size when rows or columns change.
            options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            worksheet_insert_image_buffer_opt(sheet, lxw_row_t(firstRow + row), lxw_col_t(col),
                                              reinterpret_cast<const unsigned char *>(images.back().constData()),
                                              size_t(images.back().size()), &options);
        }
        for (const auto &[where, cell] : cells) {
            const QByteArray text = cell.first.toUtf8();
            worksheet_write_string(sheet, lxw_row_t(firstRow + where.first), lxw_col_t(where.second), text.constData(),
                                   formats.get(*cell.second, backgroundOf(page, *cell.second)));
        }
        // A page with no placed items still takes one row, so the next page's break falls on a
        // later row.
        firstRow += lxw_row_t(std::max<size_t>(rows.size(), 1));
    }
    // Breaks are written only when there are fewer than 1023 of them, and the list is closed with
    // the 0 that the call expects as its end.
    if (!pageBreaks.empty() && pageBreaks.size() < 1023) {
        pageBreaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, pageBreaks.data());
    }

    // Closing writes the whole file, so a failure to create or write it shows up here.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

} // namespace tivra::reports
