/*
 * Copies a PDF with its title, author and subject replaced. qpdf reads it and writes a temporary
 * file, which AtomicFile renames onto the output only after the write succeeds.
 */
#include "reports/output/PdfInfo.h"

#include "reports/output/AtomicFile.h"

#include <QFile>

// Use qpdf's std::shared_ptr interface, not its old PointerHolder.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace tivra::reports {

bool setPdfDocumentInfo(const QString &inputPath, const QString &outputPath, const PdfDocumentInfo &info,
                        QString *error)
{
    AtomicFile target(outputPath);
    if (!target.begin(error))
        return false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(inputPath).constData());
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle dict = trailer.getKey("/Info");
        // A trailer without an Info dictionary gets a new indirect one.
        if (!dict.isDictionary()) {
            dict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", dict);
        }
        // The text goes over as UTF-8, and newUnicodeString encodes it as a PDF text string.
        dict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title.toStdString()));
        dict.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
        dict.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(info.subject.toStdString()));
        QPDFWriter writer(pdf, QFile::encodeName(target.temporaryPath()).constData());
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
