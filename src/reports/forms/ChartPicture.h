#pragma once
// Chart images the forms print, looked up by name in the export folder. A
// file that is missing, empty or not a picture counts as missing.
#include <QImage>
#include <QString>

namespace tivra::reports {

QImage loadChartPicture(const QString &folder, const QString &fileName);

} // namespace tivra::reports
