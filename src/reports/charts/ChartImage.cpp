/*
 * Renders charts built by a ChartBuilder, and widgets, into images, and writes images as JPEG or
 * BMP. Each write goes to AtomicFile's temporary path and is committed only after QImageWriter
 * succeeds. Every failure throws std::runtime_error naming the native path.
 */
#include "reports/charts/ChartImage.h"

#include "reports/output/AtomicFile.h"

#include <QChart>
#include <QDir>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <stdexcept>

namespace tivra::reports {

namespace {

void writeImage(const QImage &image, const QString &path, const char *format, int quality)
{
    AtomicFile file(path);
    QString error;
    if (!file.begin(&error))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), error).toStdString());
    QImageWriter writer(file.temporaryPath(), format);
    // A negative quality leaves the writer's default, which BMP uses.
    if (quality >= 0)
        writer.setQuality(quality);
    // Qt's JPEG writer is baseline and not optimised unless asked; the image
    // goes in as 24-bit colour so the file is never greyscale.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path),
                                                                          writer.errorString()).toStdString());
    if (!file.commit(&error))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error).toStdString());
}

} // namespace

// The scene takes ownership of the chart it is given, so the chart is destroyed with the scene
// when this function returns. plotArea and inspect must therefore read it before then.
QImage ChartToJpeg(const ChartBuilder &build, QSize size, QRectF *plotArea,
                   const std::function<void(const QChart &chart)> &inspect)
{
    QGraphicsScene scene;
    auto *chart = new QChart;
    // Animation is off so that the single render shows the series in their final state.
    chart->setAnimationOptions(QChart::NoAnimation);
    scene.addItem(chart);
    build(*chart);
    // Geometry is set after build and the layout activated, so the render and plotArea reflect the
    // built content at the requested size.
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));

    QImage image(size, QImage::Format_RGB32);
    // RGB32 pixels start undefined; the white fill is what shows where the chart draws nothing.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (plotArea)
        *plotArea = chart->plotArea();
    if (inspect)
        inspect(*chart);
    return image;
}

void writeJpeg(const QImage &image, const QString &path)
{
    // Always the writer's highest quality setting, 100.
    writeImage(image, path, "jpeg", 100);
}

void writeBitmap(const QImage &image, const QString &path)
{
    writeImage(image, path, "bmp", -1);
}

QImage widgetImage(QWidget &widget)
{
    // Visible widgets are grabbed as they stand.
    if (!widget.isVisible()) {
        // A window never shown still has its design size: lay it out so its
        // parts have theirs.
        QWidget *top = widget.window();
        top->ensurePolished();
        if (top->layout())
            top->layout()->activate();
    }
    return widget.grab().toImage();
}

QString folderFile(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString safeFileName(QString name)
{
    // Both slash kinds become "_", unlike ReportLaunchers::fileSafeName, which replaces only "/".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace tivra::reports
