#pragma once
// The document information of an existing PDF file, written to a new file
// whole or not at all.
#include <QString>

namespace tivra::reports {

struct PdfDocumentInfo {
    QString title;
    QString author;
    QString subject;
};

bool setPdfDocumentInfo(const QString &inputPath, const QString &outputPath, const PdfDocumentInfo &info,
                        QString *error);

} // namespace tivra::reports
