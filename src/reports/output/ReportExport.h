#pragma once
// Saving a prepared report as PDF, RTF or XLSX: the format follows the file
// type chosen, a file held open by another program is left alone, and the
// file is replaced whole or not at all.
#include "reports/engine/RenderedReport.h"
#include "reports/output/PdfOutput.h"

#include <QString>

namespace tivra::reports {

enum class ExportFormat { Pdf, Rtf, Xlsx };

// The save dialog's filter, its types numbered from 1 in this order.
QString exportFilter();
QStringList exportFilters();
// Type 3 is Excel, type 2 RTF, anything else PDF.
ExportFormat exportFormatForType(int fileType);
int fileTypeFor(ExportFormat format);
QString exportSuffix(ExportFormat format);
// The file a save writes: the path as named when it ends in one of the
// export extensions (whatever type was chosen), else the path with the
// chosen type's extension added, so a bare name never lands in a file of
// another type (or of another program) that happens to be there.
QString exportPathFor(const QString &path, int fileType);

// True when the file exists and another program holds it: it cannot be opened
// for reading and writing, or someone holds a lock on it (fcntl or flock).
bool isFileInUse(const QString &path);

struct ExportResult {
    enum class Status { Written, InUse, Failed };
    Status status = Status::Failed;
    QString error;
    bool ok() const { return status == Status::Written; }
};

ExportResult exportReport(const RenderedReport &report, ExportFormat format, const QString &path,
                          const DocumentInfo &info);

} // namespace tivra::reports
