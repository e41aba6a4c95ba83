#pragma once
// Rich Text of a prepared report: every text and picture in a frame placed on
// its page where the report put it; fills and lines as drawing shapes behind.
#include "reports/engine/RenderedReport.h"
#include "reports/output/PdfOutput.h"

#include <QByteArray>

namespace tivra::reports {

QByteArray rtfDocument(const RenderedReport &report, const DocumentInfo &info);
bool writeRtf(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error);

} // namespace tivra::reports
