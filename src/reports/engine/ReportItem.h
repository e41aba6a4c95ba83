#pragma once
// What a band holds: texts, images, shapes and lines, placed in millimetres
// from the band's top-left corner.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>

namespace tivra::reports {

enum class ItemKind { Text, Image, Shape, Line };
enum class ShapeKind { Rectangle, Ellipse };
// Values the engine fills in while it pages.
enum class SystemField { None, PageNumber, PageCount, PrintedDateTime };

// The family every report prints in unless an item says otherwise.
QString reportFontFamily();
QFont reportFont(double pointSize = 9, bool bold = false);

struct ReportItem {
    QString name;
    ItemKind kind = ItemKind::Text;
    QRectF rect; // millimetres, relative to the band
    bool enabled = true; // a disabled item is not printed

    // Text: a fixed text, or the value of a field of the current row, or a system value.
    QString text;
    QString field;
    std::function<QString(const QVariant &)> format; // field value to printed text
    SystemField system = SystemField::None;
    QFont font = reportFont();
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool autoSize = false;    // the frame's width follows the text
    bool autoStretch = false; // wrapped text may make the frame and its band taller
    int keptEnd = 0;          // characters at the end that stay when the text must be shortened to fit

    // Image: a picture given directly, or a file name looked up in the report's image folder.
    QImage image;
    QString imageFile;
    bool stretch = true; // fill the frame; otherwise keep the picture's proportions

    // Shape and line (a line runs from the frame's top-left to its bottom-right corner).
    ShapeKind shape = ShapeKind::Rectangle;
    QColor fill;            // invalid: not filled
    QColor pen = Qt::black; // invalid: no outline
    double penWidth = 0.2;  // millimetres

    static ReportItem label(const QString &name, const QRectF &rect, const QString &text,
                            const QFont &font = reportFont());
    static ReportItem dataField(const QString &name, const QRectF &rect, const QString &field,
                                const QFont &font = reportFont());
    static ReportItem systemValue(const QString &name, const QRectF &rect, SystemField system,
                                  const QFont &font = reportFont());
    static ReportItem picture(const QString &name, const QRectF &rect, const QString &imageFile);
    static ReportItem rectangle(const QString &name, const QRectF &rect, const QColor &fill,
                                const QColor &pen = QColor());
    static ReportItem lineItem(const QString &name, const QPointF &from, const QPointF &to,
                               double penWidth = 0.2, const QColor &pen = Qt::black);

    ReportItem &aligned(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
};

} // namespace tivra::reports
