#pragma once
// PDF files: a prepared report written with QPdfWriter, and PDF files joined
// into one with qpdf.
#include "reports/engine/RenderedReport.h"

#include <QString>
#include <QStringList>

namespace tivra::reports {

struct DocumentInfo {
    QString title;
    QString subject;
};

// Writes the report to `path` (overwriting it). False with a reason on failure.
bool writePdf(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error);

// Sets the document information subject of an existing PDF, writing the result to `outputPath`.
bool setPdfSubject(const QString &inputPath, const QString &outputPath, const QString &subject, QString *error);

// The pages of `inputs`, in order, into one new file `output` (written whole or not at all).
bool joinPdfFiles(const QStringList &inputs, const QString &output, QString *error);

} // namespace tivra::reports
