#pragma once
// The cleaned copy of an import file that the import component reads: the
// source's lines byte for byte, without empty lines and without any line
// holding the format's header text. What it learns on the way - which line
// of the source each copied line was, and whether the source is UTF-8 - lets
// the import read the copy as the user's file and name the user's lines.
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace tivra::app {

// A file that cannot be opened, read or written.
class ImportFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct WorkingCopyLines
{
    // The source's line number (from 1) of each line of the copy, in order.
    QList<int> sourceLines;
    // The source is valid UTF-8 and holds multi-byte sequences (a byte-order
    // mark is one), so its bytes are not Latin-1 letters.
    bool utf8 = false;

    int written() const { return int(sourceLines.size()); }
    // The source's line of a line of the copy (from 1); beyond the copy the
    // copy's own number.
    int sourceLine(int copyLine) const { return sourceLines.value(copyLine - 1, copyLine); }
};

// True when both names reach the same file (copying it onto itself would
// empty it before it is read).
bool isSameFile(const QString &a, const QString &b);

// Writes `copy` from `source`. Throws ImportFileError.
WorkingCopyLines writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText);

} // namespace tivra::app
