#pragma once
// A band report: bands of items fed row by row from a RowSource, paged onto
// A4 in millimetres. prepare() lays the report out twice, so that page counts
// ("of N") are known on every page, and returns the pages for the writers.
#include "reports/engine/RenderedReport.h"
#include "reports/engine/ReportItem.h"
#include "reports/engine/RowSource.h"

#include <QDateTime>
#include <QHash>
#include <QMarginsF>

#include <functional>
#include <optional>
#include <vector>

namespace tivra::reports {

class BandContext;
using BandHook = std::function<void(BandContext &)>;

struct Band {
    QString name;
    double height = 6; // millimetres
    QColor background; // invalid: none
    QList<ReportItem> items;
    // Runs before each printing of the band; may change items, height,
    // background, or suppress the band.
    BandHook beforePrint;
    // Printed right after this band, each with its own hook, also when the
    // band itself was suppressed.
    std::vector<Band> children;
    // Of a group header (or its child): printed again at the top of every
    // further page its group runs onto, as column headings are.
    bool repeatOnNewPage = false;

    Band() = default;
    Band(QString bandName, double bandHeight) : name(std::move(bandName)), height(bandHeight) {}
    Band &add(ReportItem item)
    {
        items.append(std::move(item));
        return *this;
    }
    Band &addChild(Band child)
    {
        children.push_back(std::move(child));
        return *this;
    }
};

// What a before-print hook sees and may change.
class BandContext {
public:
    BandContext(const Band &band, const Row &row, QList<ReportItem> &items, int pageNumber, int pageCount)
        : height(band.height), background(band.background), m_band(band), m_row(row), m_items(items),
          m_pageNumber(pageNumber), m_pageCount(pageCount)
    {
    }

    QVariant value(const QString &field) const { return m_row.value(field); }
    const Row &row() const { return m_row; }
    // The band's own copy of an item, for this printing only; nullptr when absent.
    ReportItem *item(const QString &name);
    QList<ReportItem> &items() { return m_items; }
    const QString &bandName() const { return m_band.name; }
    // Page number: known for page header and footer bands only (0 otherwise).
    int pageNumber() const { return m_pageNumber; }
    // Pages of the whole report: 0 in the first pass, known in the second.
    int pageCount() const { return m_pageCount; }

    double height;
    QColor background;
    bool print = true;

private:
    const Band &m_band;
    const Row &m_row;
    QList<ReportItem> &m_items;
    int m_pageNumber;
    int m_pageCount;
};

struct GroupBands {
    QString field;  // a new group starts where this field's value changes
    Band header;
    std::optional<Band> footer;
    bool keepWithNext = true; // never left alone at the foot of a page
};

struct SubDetailBands {
    RowSource *source = nullptr;
    // Called with each master row before its sub-detail rows are read: a form
    // re-runs its detail query with the master's values here.
    std::function<void(const Row &master)> open;
    std::optional<Band> header;
    Band band;
    std::optional<Band> footer;
    bool printIfEmpty = false; // print the band once, with the master's values, when there is no row
};

class Report {
public:
    QString title; // the print job's and the documents' title
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 12.7, 10, 12.7}; // left, top, right, bottom
    QString imageFolder;                 // where image items' file names are looked up

    RowSource *source = nullptr; // no source: one page of headers and footers only

    std::optional<Band> pageHeader;
    std::optional<Band> titleBand;    // first page, after the page header
    std::optional<Band> columnHeader; // every page, after the page header (and title)
    QList<GroupBands> groups;         // outermost first
    std::optional<Band> detail;
    QList<SubDetailBands> subDetails;
    std::optional<Band> summary;
    std::optional<Band> pageFooter;
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;

    // Date and time printed by PrintedDateTime items; set by prepare() when empty.
    QDateTime printedAt;

    // Both passes: the second one knows the page count.
    RenderedReport prepare();
    // One pass with a page count given (0 when not known yet).
    RenderedReport prepareOnce(int knownPageCount);

    double contentWidth() const { return pageSize.width() - margins.left() - margins.right(); }
};

// How field values print unless an item brings its own format.
QString defaultFieldText(const QVariant &value);

} // namespace tivra::reports
