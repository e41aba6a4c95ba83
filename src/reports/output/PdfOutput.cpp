/*
 * Writes a report to PDF, in two stages when a subject is given. QPdfWriter paints every page into
 * a ".raw" file beside the path, then qpdf copies it to the path with the subject added.
 * joinPdfFiles builds one document from the pages of several files, through an AtomicFile.
 */
#include "reports/output/PdfOutput.h"

#include "reports/output/AtomicFile.h"
#include "reports/output/PagePainter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

// Use qpdf's std::shared_ptr interface, not its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

namespace tivra::reports {

bool writePdf(const RenderedReport &report, const QString &path, const DocumentInfo &info, QString *error)
{
    // With no subject the PDF goes straight to path; otherwise "a.pdf" is painted as "a.pdf.raw"
    // first, which AtomicFile::discard also removes.
    const QString raw = info.subject.isEmpty() ? path : path + QStringLiteral(".raw");
    {
        QFile file(raw);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        QPdfWriter writer(&file);
        // The page takes the report's size with no margins, so item positions are measured from
        // the paper's edge.
        writer.setPageSize(QPageSize(report.pageSize, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // paintReport reads this resolution back through logicalDpiX to scale the painter.
        writer.setResolution(600);
        writer.setTitle(info.title);
        writer.setCreator(QStringLiteral("TivraManager"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("cannot start the PDF document");
            return false;
        }
        paintReport(writer, painter, report);
        painter.end();
        // Write errors may show only once painting ends, so the file state is checked after the
        // flush and again after the close, and a failed file is removed.
        if (file.error() != QFileDevice::NoError || !file.flush()) {
            if (error)
                *error = file.errorString();
            file.close();
            QFile::remove(raw);
            return false;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = file.errorString();
            QFile::remove(raw);
            return false;
        }
    }
    if (raw == path)
        return true;
    // QPdfWriter has no subject: qpdf adds it to the document information.
    const bool ok = setPdfSubject(raw, path, info.subject, error);
    // The raw file is removed whether or not the copy worked.
    QFile::remove(raw);
    return ok;
}

// Writes straight to outputPath, without a temporary file.
bool setPdfSubject(const QString &inputPath, const QString &outputPath, const QString &subject, QString *error)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(inputPath).constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle infoDict = trailer.getKey("/Info");
        if (!infoDict.isDictionary()) {
            infoDict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", infoDict);
        }
        infoDict.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
        QPDFWriter writer(pdf, QFile::encodeName(outputPath).constData());
        writer.write();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

// An empty list yields a document with no pages.
bool joinPdfFiles(const QStringList &inputs, const QString &output, QString *error)
{
    AtomicFile target(output);
    if (!target.begin(error))
        return false;
    try {
        // Every source must outlive the write: its pages are copied from it then.
        std::vector<std::unique_ptr<QPDF>> sources;
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper joinedPages(joined);
        for (const QString &input : inputs) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processFile(QFile::encodeName(input).constData());
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*source).getAllPages())
                joinedPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        QPDFWriter writer(joined, QFile::encodeName(target.temporaryPath()).constData());
        writer.write();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        target.discard();
        return false;
    }
    return target.commit(error);
}

} // namespace tivra::reports
