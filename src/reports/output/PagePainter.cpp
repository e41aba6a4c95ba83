/*
 * Turns rendered pages into QPainter calls. Each item's millimetre rectangle is converted to
 * painter units, and paintPage scales the painter so those units land on device pixels.
 * paintReport chooses the page range and opens a device page between pages.
 */
#include "reports/output/PagePainter.h"

#include "reports/engine/TextMetrics.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace tivra::reports {

namespace {

QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

// Scales the image into the frame, keeping its aspect and pinning it top left: a 40×20 image in a
// 10×10 frame draws 10×5 at the frame's corner. An empty image size gets the whole frame.
QRectF fitted(const QRectF &frame, const QSizeF &imageSize)
{
    if (imageSize.isEmpty())
        return frame;
    const QSizeF size = imageSize.scaled(frame.size(), Qt::KeepAspectRatio);
    return QRectF(frame.topLeft(), size);
}

void paintItem(QPainter &p, const PageItem &item)
{
    const QRectF r = units(item.rect);
    switch (item.kind) {
    case ItemKind::Text: {
        p.setFont(unitFont(item.font));
        p.setPen(item.color.isValid() ? item.color : QColor(Qt::black));
        int flags = int(item.alignment);
        if (item.wordWrap)
            flags |= Qt::TextWordWrap;
        p.drawText(r, flags, item.text);
        break;
    }
    case ItemKind::Image:
        if (item.imageMissing || item.image.isNull()) {
            // A picture that could not be found shows as an empty frame.
            p.setPen(QPen(QColor(160, 160, 160), 0.2 * kUnitsPerMm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        } else {
            p.drawImage(item.stretch ? r : fitted(r, item.image.size()), item.image);
        }
        break;
    case ItemKind::Shape:
        p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        if (item.pen.isValid())
            p.setPen(QPen(item.pen, item.penWidth * kUnitsPerMm));
        else
            p.setPen(Qt::NoPen);
        if (item.shape == ShapeKind::Ellipse)
            p.drawEllipse(r);
        else
            p.drawRect(r);
        break;
    case ItemKind::Line:
        // Flat caps make the line end exactly at the rect's corners; without a pen colour it is
        // black.
        p.setPen(QPen(item.pen.isValid() ? item.pen : QColor(Qt::black), item.penWidth * kUnitsPerMm, Qt::SolidLine,
                      Qt::FlatCap));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
}

} // namespace

void paintPage(QPainter &painter, const RenderedPage &page, double pixelsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 600 dpi device, for example, gives about 23.6 pixels per mm, so the painter scales by 23.6
    // / kUnitsPerMm.
    painter.scale(pixelsPerMm / kUnitsPerMm, pixelsPerMm / kUnitsPerMm);
    for (const PageItem &item : page.items)
        paintItem(painter, item);
    painter.restore();
}

void paintReport(QPagedPaintDevice &device, QPainter &painter, const RenderedReport &report, int fromPage, int toPage)
{
    // Zero or negative bounds mean the first or last page. The end is clamped to the page count,
    // and a start past it draws nothing.
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? std::min(toPage, report.pageCount()) : report.pageCount();
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    for (int n = first; n <= last; ++n) {
        // The device already stands on its first page, so a new page is opened only before the
        // second and later ones.
        if (n > first)
            device.newPage();
        paintPage(painter, report.pages[n - 1], pixelsPerMm);
    }
}

} // namespace tivra::reports
