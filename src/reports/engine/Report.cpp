/*
 * Turns a report definition into a RenderedReport in two stages, both held by Preparer. buildBody
 * reads every row of the source and walks them once. On that walk it turns the title, the group
 * headers and footers at key changes, and the detail, sub-detail and summary bands into a flat
 * list of Instances, with texts filled and heights final, each tagged with the repeating group
 * headings in force. paginate then places the list onto pages between page and column headers and
 * page footers, breaking before a band whose keep-with-next chain would run past the footer
 * reserve. prepare runs both stages twice so the page count is known on the second pass.
 */
#include "reports/engine/Report.h"

#include "reports/engine/TextFit.h"
#include "reports/engine/TextMetrics.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace tivra::reports {

ReportItem *BandContext::item(const QString &name)
{
    // Returns the first item in the context with that name, or null.
    for (ReportItem &item : m_items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QString defaultFieldText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Dates print as dd.MM.yyyy, date-times add hh:mm, and times print as hh:mm; anything else
    // uses QVariant's string conversion.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    default:
        return value.toString();
    }
}

namespace {

QList<Row> readAll(RowSource &source)
{
    QList<Row> rows;
    // An empty source gives no rows; otherwise each row is snapshotted before the source moves on.
    if (source.first()) {
        do {
            rows.append(Row::snapshot(source));
        } while (source.next());
    }
    return rows;
}

// A band made ready to print: hook run, field texts filled, height final.
struct Instance {
    QList<ReportItem> items;
    double height = 0;
    QColor background;
    bool keepWithNext = false;
    bool repeatOnNewPage = false;
    Row row;
    // The group headings in force where this band prints: put at the top of
    // the page when this band begins one.
    std::shared_ptr<const std::vector<Instance>> repeated;
};

class Preparer {
public:
    Preparer(Report &report, int pageCount) : m_report(report), m_pageCount(pageCount) {}

    RenderedReport run()
    {
        buildBody();
        return paginate();
    }

private:
    std::optional<Instance> instantiateOne(const Band &band, const Row &row, int pageNumber)
    {
        // Works on a copy of the band's items, so each row starts from the design. Field texts are
        // filled before the hook, so beforePrint sees and can change them, and its print flag can
        // drop the band.
        QList<ReportItem> items = band.items;
        for (ReportItem &item : items) {
            if (item.kind == ItemKind::Text && !item.field.isEmpty()) {
                const QVariant v = row.value(item.field);
                item.text = item.format ? item.format(v) : defaultFieldText(v);
            }
        }
        BandContext ctx(band, row, items, pageNumber, m_pageCount);
        if (band.beforePrint)
            band.beforePrint(ctx);
        if (!ctx.print)
            return std::nullopt;
        Instance inst;
        // A negative height from the hook is clamped to zero.
        inst.height = std::max(0.0, ctx.height);
        inst.background = ctx.background;
        inst.repeatOnNewPage = band.repeatOnNewPage;
        inst.row = row;
        const double designedHeight = inst.height;
        for (ReportItem &item : items) {
            if (!item.enabled)
                continue;
            if (item.kind == ItemKind::Text && item.wordWrap && item.autoStretch) {
                // Each further line makes the frame and the band that much
                // taller, so the room designed under one line stays under
                // the last: the next band's text never touches it.
                const double oneLine = textSizeMm(QStringLiteral("X"), item.font).height();
                const double lines = textSizeMm(item.text, item.font, item.rect.width()).height();
                const double slack =
                    item.rect.height() < 2 * oneLine ? std::max(0.0, item.rect.height() - oneLine) : 0.0;
                // E.g. one line of 4 mm in a 6 mm frame gives a slack of 2; three lines of 12 mm
                // grow the frame by 12 + 2 - 6 = 8, to 14 mm. A frame already two lines tall gets
                // no slack.
                const double grow = lines + slack - item.rect.height();
                if (grow > 0) {
                    item.rect.setHeight(item.rect.height() + grow);
                    // The band grows by the same amount, or down to the frame's bottom when that
                    // lies lower.
                    inst.height = std::max(inst.height, std::max(designedHeight + grow, item.rect.bottom()));
                }
            }
        }
        inst.items = std::move(items);
        return inst;
    }

    void instantiate(const Band &band, const Row &row, bool keepWithNext, std::vector<Instance> &out,
                     int pageNumber = 0)
    {
        if (auto inst = instantiateOne(band, row, pageNumber)) {
            inst->keepWithNext = keepWithNext;
            out.push_back(std::move(*inst));
        }
        // Children get the parent's row and keep-with-next, and are instantiated even when the
        // parent's hook dropped it.
        for (const Band &child : band.children)
            instantiate(child, row, keepWithNext, out, pageNumber);
    }

    void buildBody()
    {
        QList<Row> rows;
        if (m_report.source)
            rows = readAll(*m_report.source);
        // The title band sees the first row, or an empty one when there is none.
        const Row first = rows.isEmpty() ? Row() : rows.front();
        if (m_report.titleBand)
            instantiate(*m_report.titleBand, first, false, m_title);

        const auto &groups = m_report.groups;
        // One heading list per group level plus one past the innermost group; stampRepeated never
        // adds to that last list.
        m_running.assign(size_t(groups.size()) + 1, {});
        QVariantList previousKeys;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row &row = rows[i];
            QVariantList keys;
            for (const GroupBands &g : groups)
                keys << row.value(g.field);
            // level is the outermost group whose key changed; groups.size() means none changed, so
            // only the detail bands follow.
            qsizetype level = groups.size();
            if (i == 0) {
                level = 0;
            } else {
                for (qsizetype g = 0; g < groups.size(); ++g) {
                    if (keys[g] != previousKeys[g]) {
                        level = g;
                        break;
                    }
                }
                // Footers close from the innermost group out to the changed level, using the
                // previous row. E.g. with groups region and city, keys (A, X) followed by (A, Y)
                // print only the city footer.
                for (qsizetype g = groups.size() - 1; g >= level; --g) {
                    if (groups[g].footer)
                        instantiate(*groups[g].footer, rows[i - 1], false, m_body);
                }
                // The footers are stamped with the headings still in force before those headings
                // are cleared.
                stampRepeated(groups.size());
            }
            // Headings of the changed level and every deeper level no longer apply.
            for (qsizetype g = level; g < qsizetype(m_running.size()); ++g)
                m_running[size_t(g)].clear();
            collectRepeated();
            for (qsizetype g = level; g < groups.size(); ++g) {
                instantiate(groups[g].header, row, groups[g].keepWithNext, m_body);
                // Each header is stamped at its own level, so a repeating header joins that
                // level's headings.
                stampRepeated(g);
            }
            if (m_report.detail)
                instantiate(*m_report.detail, row, false, m_body);
            for (const SubDetailBands &sub : m_report.subDetails)
                buildSubDetail(sub, row);
            stampRepeated(groups.size());
            previousKeys = keys;
        }
        // After the last row every group footer closes, innermost first.
        if (!rows.isEmpty()) {
            for (qsizetype g = groups.size() - 1; g >= 0; --g) {
                if (groups[g].footer)
                    instantiate(*groups[g].footer, rows.back(), false, m_body);
            }
        }
        if (m_report.summary)
            instantiate(*m_report.summary, rows.isEmpty() ? Row() : rows.back(), false, m_body);
        stampRepeated(groups.size());
    }

    // Gives the bands added since the last call the group headings in force;
    // a band of the group header at `level` that repeats joins them.
    void stampRepeated(qsizetype level)
    {
        // m_stamped records how far the list is done, so each band is stamped only once.
        for (; m_stamped < m_body.size(); ++m_stamped) {
            Instance &inst = m_body[m_stamped];
            // A repeating header gets only the outer headings, so when it starts a page it is not
            // placed twice.
            inst.repeated = m_repeatedNow;
            if (inst.repeatOnNewPage && level < qsizetype(m_running.size()) - 1) {
                // The copy drops keepWithNext and its own headings, so repeating it adds only the
                // band itself.
                Instance heading = inst;
                heading.keepWithNext = false;
                heading.repeated.reset();
                m_running[size_t(level)].push_back(std::move(heading));
                collectRepeated();
            }
        }
    }

    void collectRepeated()
    {
        auto now = std::make_shared<std::vector<Instance>>();
        for (const std::vector<Instance> &levelHeadings : m_running)
            now->insert(now->end(), levelHeadings.begin(), levelHeadings.end());
        // Outer levels come first; the result is null when empty, so paginate skips the lookup.
        m_repeatedNow = now->empty() ? nullptr : std::move(now);
    }

    void buildSubDetail(const SubDetailBands &sub, const Row &master)
    {
        // The open hook runs with the master row before the source is read.
        if (sub.open)
            sub.open(master);
        QList<Row> rows;
        if (sub.source)
            rows = readAll(*sub.source);
        if (rows.isEmpty() && !sub.printIfEmpty)
            return;
        // The header is kept with the first band below it.
        if (sub.header)
            instantiate(*sub.header, master, true, m_body);
        if (rows.isEmpty()) {
            // With no rows, the band prints once on the master row.
            instantiate(sub.band, master, false, m_body);
        } else {
            for (const Row &row : rows)
                instantiate(sub.band, row.overlaying(master), false, m_body);
        }
        if (sub.footer)
            instantiate(*sub.footer, master, false, m_body);
    }

    QImage loadImage(const QString &file, bool *missing)
    {
        // Relative names resolve against imageFolder when one is set; absolute names are used as
        // they are.
        const QString path = QFileInfo(file).isAbsolute() || m_report.imageFolder.isEmpty()
                                 ? file
                                 : QDir(m_report.imageFolder).filePath(file);
        // Results are cached per path, failed loads included, so each file is looked up once.
        auto it = m_images.find(path);
        if (it == m_images.end()) {
            QImage image;
            if (QFileInfo(path).isFile())
                image.load(path);
            it = m_images.insert(path, image);
        }
        *missing = it->isNull();
        return *it;
    }

    QString systemText(SystemField field, int pageNumber) const
    {
        switch (field) {
        case SystemField::PageNumber:
            return QString::number(pageNumber);
        case SystemField::PageCount:
            // On the first pass the count is unknown, so the field prints blank.
            return m_pageCount > 0 ? QString::number(m_pageCount) : QString();
        case SystemField::PrintedDateTime:
            return m_report.printedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        case SystemField::None:
            break;
        }
        return {};
    }

    void place(const Instance &inst, int pageNumber)
    {
        // Items are offset from the left margin and the current height on the page.
        const QPointF origin(m_report.margins.left(), m_y);
        // A band colour becomes a shape across the full content width, appended before the band's
        // items.
        if (inst.background.isValid() && inst.height > 0) {
            PageItem bg;
            bg.kind = ItemKind::Shape;
            bg.rect = QRectF(origin, QSizeF(m_report.contentWidth(), inst.height));
            bg.fill = inst.background;
            m_page.items.append(bg);
        }
        for (const ReportItem &item : inst.items) {
            if (!item.enabled)
                continue;
            PageItem out;
            out.kind = item.kind;
            out.name = item.name;
            out.rect = item.rect.translated(origin);
            switch (item.kind) {
            case ItemKind::Text: {
                out.text = item.system == SystemField::None ? item.text : systemText(item.system, pageNumber);
                out.font = item.font;
                out.color = item.color;
                out.alignment = item.alignment;
                out.wordWrap = item.wordWrap;
                // An auto-sized single line takes its text's width, anchored at the right edge,
                // the centre or the left edge by its alignment.
                if (item.autoSize && !item.wordWrap) {
                    const double w = textSizeMm(out.text, out.font).width();
                    if (item.alignment & Qt::AlignRight)
                        out.rect.setLeft(out.rect.right() - w);
                    else if (item.alignment & Qt::AlignHCenter)
                        out.rect = QRectF(out.rect.center().x() - w / 2, out.rect.top(), w, out.rect.height());
                    else
                        out.rect.setWidth(w);
                } else if (!item.wordWrap) {
                    // Other single-line texts are fitted to the frame's width, keeping keptEnd;
                    // top-aligned text moves down by the fit's baseline drop.
                    const FittedText fitted = fitText(out.text, out.font, out.rect.width(), item.keptEnd);
                    out.text = fitted.text;
                    out.font = fitted.font;
                    if (item.alignment & Qt::AlignTop)
                        out.rect.translate(0, fitted.baselineDropMm);
                }
                break;
            }
            case ItemKind::Image:
                out.stretch = item.stretch;
                out.imageFile = item.imageFile;
                if (!item.image.isNull()) {
                    out.image = item.image;
                } else if (!item.imageFile.isEmpty()) {
                    out.image = loadImage(item.imageFile, &out.imageMissing);
                } else {
                    // An image item with neither an image nor a file is left off the page.
                    continue; // nothing to show
                }
                break;
            case ItemKind::Shape:
            case ItemKind::Line:
                out.shape = item.shape;
                out.fill = item.fill;
                out.pen = item.pen;
                out.penWidth = item.penWidth;
                break;
            }
            m_page.items.append(out);
        }
        // The next band starts below this band's full height, not below its items' extent.
        m_y += inst.height;
    }

    void startPage(const Row &row)
    {
        ++m_pageNumber;
        m_page = RenderedPage();
        m_y = m_report.margins.top();
        m_bodyOnPage = false;
        std::vector<Instance> top;
        // Page headers print from page two on, and on page one only when pageHeaderOnFirstPage is
        // set.
        if (m_report.pageHeader && (m_pageNumber > 1 || m_report.pageHeaderOnFirstPage))
            instantiate(*m_report.pageHeader, row, false, top, m_pageNumber);
        // The title sits below the page header on the first page only.
        if (m_pageNumber == 1)
            top.insert(top.end(), m_title.begin(), m_title.end());
        if (m_report.columnHeader)
            instantiate(*m_report.columnHeader, row, false, top, m_pageNumber);
        for (const Instance &inst : top)
            place(inst, m_pageNumber);
    }

    void finishPage(bool last)
    {
        // The last page gets the footer only when pageFooterOnLastPage is set.
        if (m_report.pageFooter && (!last || m_report.pageFooterOnLastPage)) {
            std::vector<Instance> foot;
            instantiate(*m_report.pageFooter, m_lastRow, false, foot, m_pageNumber);
            double total = 0;
            for (const Instance &inst : foot)
                total += inst.height;
            // The footer's bottom meets the bottom margin, e.g. a 297 mm page, a 10 mm margin and
            // an 8 mm footer start it at 279.
            m_y = m_report.pageSize.height() - m_report.margins.bottom() - total;
            for (const Instance &inst : foot)
                place(inst, m_pageNumber);
        }
        m_pages.append(m_page);
    }

    RenderedReport paginate()
    {
        // Body bands must end above the designed height of the page footer.
        const double footerReserve = m_report.pageFooter ? m_report.pageFooter->height : 0;
        const double limit = m_report.pageSize.height() - m_report.margins.bottom() - footerReserve;
        startPage(m_body.empty() ? Row() : m_body.front().row);
        for (size_t i = 0; i < m_body.size(); ++i) {
            double need = m_body[i].height;
            // A band needs room for itself and each following band chained by keepWithNext. E.g.
            // at 260 mm with a limit of 280, a 10 mm header kept with a 15 mm detail needs 25 mm
            // and moves to a new page.
            for (size_t j = i; j + 1 < m_body.size() && m_body[j].keepWithNext; ++j)
                need += m_body[j + 1].height;
            // A page with no body band yet takes the band regardless, so a band taller than a page
            // still prints; the 1e-6 absorbs rounding.
            if (m_bodyOnPage && m_y + need > limit + 1e-6) {
                finishPage(false);
                startPage(m_body[i].row);
                // On the new page, the headings in force for that band are placed above it.
                if (m_body[i].repeated)
                    for (const Instance &heading : *m_body[i].repeated)
                        place(heading, m_pageNumber);
            }
            place(m_body[i], m_pageNumber);
            // The page footer takes its values from the last body band placed.
            m_lastRow = m_body[i].row;
            m_bodyOnPage = true;
        }
        // The last page is finished even with no body bands, so every report has at least one
        // page.
        finishPage(true);

        RenderedReport out;
        out.title = m_report.title;
        out.pageSize = m_report.pageSize;
        out.pages = m_pages;
        return out;
    }

    Report &m_report;
    int m_pageCount;
    std::vector<Instance> m_title;
    std::vector<Instance> m_body;
    size_t m_stamped = 0;
    std::vector<std::vector<Instance>> m_running; // per group level, the headings that repeat
    std::shared_ptr<const std::vector<Instance>> m_repeatedNow;
    QHash<QString, QImage> m_images;

    QList<RenderedPage> m_pages;
    RenderedPage m_page;
    int m_pageNumber = 0;
    double m_y = 0;
    bool m_bodyOnPage = false;
    Row m_lastRow;
};

} // namespace

RenderedReport Report::prepareOnce(int knownPageCount)
{
    // The print time is set once, so both passes of prepare show the same time.
    if (!printedAt.isValid())
        printedAt = QDateTime::currentDateTime();
    return Preparer(*this, knownPageCount).run();
}

RenderedReport Report::prepare()
{
    // The first pass only counts pages, with PageCount fields printing blank; the second pass
    // fills them with that count.
    const RenderedReport first = prepareOnce(0);
    return prepareOnce(first.pageCount());
}

} // namespace tivra::reports
