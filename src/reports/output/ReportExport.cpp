/*
 * Saves a rendered report as PDF, RTF or XLSX. The file type numbers 1 to 3 follow the order of
 * the dialog filters. exportPathFor adds the chosen suffix when the name has none of the three.
 * exportReport first probes the target for locks, then writes through an AtomicFile, so the old
 * file survives a failed write.
 */
#include "reports/output/ReportExport.h"

#include "reports/output/AtomicFile.h"
#include "reports/output/RtfOutput.h"
#include "reports/output/XlsxOutput.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tivra::reports {

QStringList exportFilters()
{
    return {QStringLiteral("Acrobat Documents (*.pdf)"), QStringLiteral("Word Document (*.rtf)"),
            QStringLiteral("Excel Document (*.xlsx)")};
}

QString exportFilter() { return exportFilters().join(QStringLiteral(";;")); }

// Any unknown number, 0 included, means PDF.
ExportFormat exportFormatForType(int fileType)
{
    switch (fileType) {
    case 3:
        return ExportFormat::Xlsx;
    case 2:
        return ExportFormat::Rtf;
    default:
        return ExportFormat::Pdf;
    }
}

int fileTypeFor(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return 3;
    case ExportFormat::Rtf:
        return 2;
    case ExportFormat::Pdf:
        break;
    }
    return 1;
}

QString exportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

QString exportPathFor(const QString &path, int fileType)
{
    // A name already ending in pdf, rtf or xlsx, in any case, is kept even if it differs from
    // fileType. So "a.PDF" with type 3 stays, while "a.txt" becomes "a.txt.xlsx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (ExportFormat format : {ExportFormat::Pdf, ExportFormat::Rtf, ExportFormat::Xlsx})
        if (suffix == exportSuffix(format))
            return path;
    return path + QLatin1Char('.') + exportSuffix(exportFormatForType(fileType));
}

bool isFileInUse(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return false; // no such file
    // A file that cannot be opened for reading and writing counts as in use.
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return true;
    bool inUse = false;
    // Asks whether a whole-file write lock would conflict with one held elsewhere; OFD lock
    // queries need l_pid set to 0.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        inUse = true;
    if (!inUse) {
        // Then a non-blocking flock probe follows. A lock taken here is released at once, and
        // errors other than EWOULDBLOCK do not count.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::flock(fd, LOCK_UN);
        else if (errno == EWOULDBLOCK)
            inUse = true;
    }
    ::close(fd);
    return inUse;
}

ExportResult exportReport(const RenderedReport &report, ExportFormat format, const QString &path,
                          const DocumentInfo &info)
{
    ExportResult result;
    if (isFileInUse(path)) {
        result.status = ExportResult::Status::InUse;
        return result;
    }
    AtomicFile file(path);
    // If begin fails, the status stays at its default and only the error is set.
    if (!file.begin(&result.error))
        return result;
    bool written = false;
    switch (format) {
    case ExportFormat::Pdf:
        written = writePdf(report, file.temporaryPath(), info, &result.error);
        break;
    case ExportFormat::Rtf:
        written = writeRtf(report, file.temporaryPath(), info, &result.error);
        break;
    case ExportFormat::Xlsx:
        written = writeXlsx(report, file.temporaryPath(), info, &result.error);
        break;
    }
    // If writing or renaming fails, the AtomicFile destructor removes the temporary file.
    if (written && file.commit(&result.error))
        result.status = ExportResult::Status::Written;
    return result;
}

} // namespace tivra::reports
