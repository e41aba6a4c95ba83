/*
 * Reads a chart picture by file name from a folder; an empty name, one containing a slash or "..",
 * or a file that cannot be read as a picture gives a null image.
 */
#include "reports/forms/ChartPicture.h"

#include <QDir>
#include <QImageReader>

namespace tivra::reports {

QImage loadChartPicture(const QString &folder, const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1String("..")))
        return {};
    QImageReader reader(QDir(folder).filePath(fileName));
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image;
}

} // namespace tivra::reports
