#pragma once
// The one drawing path of the charts: a chart is made by a build function
// from its content, so the window and every image file draw the same thing.
// Images of a given size draw a chart of their own at that size, whatever
// size a window showing the chart has. Files are written beside their target
// and renamed over it only when complete, so a failed save leaves the earlier
// file whole; a failure raises std::runtime_error for the application's
// error handling.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

QT_BEGIN_NAMESPACE
class QChart;
class QWidget;
QT_END_NAMESPACE

namespace tivra::reports {

using ChartBuilder = std::function<void(QChart &chart)>;

// The chart as `build` makes it, laid out and drawn into an image of exactly
// `size`. `plotArea` (optional) receives the plot area in image pixels;
// `inspect` (optional) sees the chart as it was drawn, before it goes.
QImage ChartToJpeg(const ChartBuilder &build, QSize size, QRectF *plotArea = nullptr,
                   const std::function<void(const QChart &chart)> &inspect = {});

// Baseline, 24-bit colour JPEG at quality 100.
void writeJpeg(const QImage &image, const QString &path);
// A Windows bitmap.
void writeBitmap(const QImage &image, const QString &path);
// What the widget shows, at its current size (laid out first when it was
// never shown).
QImage widgetImage(QWidget &widget);

// `name` in `folder`.
QString folderFile(const QString &folder, const QString &name);
// A name proposed in a save dialog: path separators become "_".
QString safeFileName(QString name);

} // namespace tivra::reports
