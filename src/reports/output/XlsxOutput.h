#pragma once
// An Excel workbook of a prepared report: the texts' positions on the pages
// decide rows and columns; pictures are placed over the cells as PNG.
#include "reports/engine/RenderedReport.h"
#include "reports/output/PdfOutput.h"

namespace tivra::reports {

bool writeXlsx(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error);

} // namespace tivra::reports
