#pragma once
// A prepared report: pages of positioned items in millimetres. Every writer
// (screen, printer, PDF, RTF, XLSX) draws from this and nothing else.
#include "reports/engine/ReportItem.h"

#include <QList>
#include <QSizeF>
#include <QStringList>

namespace tivra::reports {

struct PageItem {
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect; // millimetres from the page's top-left corner; a line runs topLeft -> bottomRight

    QString text;
    QFont font;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;

    QImage image;
    QString imageFile;
    bool imageMissing = false; // looked up by name and not found: printed as an empty frame
    bool stretch = true;

    ShapeKind shape = ShapeKind::Rectangle;
    QColor fill;
    QColor pen;
    double penWidth = 0.2;
};

struct RenderedPage {
    QList<PageItem> items;
    // Texts in the order they were placed: for search and for tests.
    QStringList texts() const;
    const PageItem *find(const QString &name) const;
};

struct RenderedReport {
    QString title;
    QSizeF pageSize{210, 297}; // millimetres
    QList<RenderedPage> pages;
    int pageCount() const { return int(pages.size()); }
};

} // namespace tivra::reports
