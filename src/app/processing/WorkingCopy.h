#pragma once
// The cleaned copy of an import file that the import component reads: the
// source's lines byte for byte (the files are single-byte text), without
// empty lines and without any line holding the format's header text.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace tivra::app {

// A file that cannot be opened, read or written.
class ImportFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// True when both names reach the same file (copying it onto itself would
// empty it before it is read).
bool isSameFile(const QString &a, const QString &b);

// Writes `copy` from `source` and returns the number of lines written.
// Throws ImportFileError.
int writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText);

} // namespace tivra::app
