#include "reports/engine/ReportItem.h"

#include "ui/TahomaFace.h"

#include <QGuiApplication>

namespace tivra::reports {

QString reportFontFamily()
{
    // The forms are laid out for Tahoma. Its metric twin is registered here
    // too, so that reports made outside the program (tools, benches) print
    // in it as well; without it they fall back to a wider face.
    const bool tahoma = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && ui::registerTahomaFace();
    return tahoma ? QStringLiteral("Tahoma") : QStringLiteral("DejaVu Sans");
}

QFont reportFont(double pointSize, bool bold)
{
    QFont font(reportFontFamily());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Letters as typed: a ligature ("fi" as one glyph) can be neither found
    // nor copied out of a PDF.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

ReportItem ReportItem::label(const QString &name, const QRectF &rect, const QString &text, const QFont &font)
{
    ReportItem item;
    item.name = name;
    item.rect = rect;
    item.text = text;
    item.font = font;
    return item;
}

ReportItem ReportItem::dataField(const QString &name, const QRectF &rect, const QString &field, const QFont &font)
{
    ReportItem item = label(name, rect, QString(), font);
    item.field = field;
    return item;
}

ReportItem ReportItem::systemValue(const QString &name, const QRectF &rect, SystemField system, const QFont &font)
{
    ReportItem item = label(name, rect, QString(), font);
    item.system = system;
    return item;
}

ReportItem ReportItem::picture(const QString &name, const QRectF &rect, const QString &imageFile)
{
    ReportItem item;
    item.name = name;
    item.kind = ItemKind::Image;
    item.rect = rect;
    item.imageFile = imageFile;
    return item;
}

ReportItem ReportItem::rectangle(const QString &name, const QRectF &rect, const QColor &fill, const QColor &pen)
{
    ReportItem item;
    item.name = name;
    item.kind = ItemKind::Shape;
    item.rect = rect;
    item.fill = fill;
    item.pen = pen;
    return item;
}

ReportItem ReportItem::lineItem(const QString &name, const QPointF &from, const QPointF &to, double penWidth,
                                const QColor &pen)
{
    ReportItem item;
    item.name = name;
    item.kind = ItemKind::Line;
    item.rect = QRectF(from, to);
    item.penWidth = penWidth;
    item.pen = pen;
    return item;
}

} // namespace tivra::reports
