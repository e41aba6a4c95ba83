#pragma once
// The cleaned copy of an import file that the import component reads: the
// source's lines without empty lines and without any line holding the
// format's header text, in Windows text, one byte a character, as the
// database keeps it. The source is read as UTF-8 (with or without a
// byte-order mark) when its bytes are valid UTF-8, as a file from the web
// is, and else as the Windows text a club's own system writes. Which line of
// the source each copied line was is kept, so the import names the user's
// lines.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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
    // The source was read as UTF-8: it is valid UTF-8 and holds multi-byte
    // sequences (a byte-order mark is one). Else it was read as Windows text.
    bool utf8 = false;

    int written() const { return int(sourceLines.size()); }
    // The source's line of a line of the copy (from 1); beyond the copy the
    // copy's own number.
    int sourceLine(int copyLine) const { return sourceLines.value(copyLine - 1, copyLine); }
};

// True when both names reach the same file (copying it onto itself would
// empty it before it is read).
bool isSameFile(const QString &a, const QString &b);

// Writes `copy` from `source`. Throws ImportFileError. A character that no
// Windows byte holds (Ł, an emoji) cannot go into the copy: where the import
// would store it - a value of a field of `fields`, the import's field list -
// it throws the import's EIB_ImportContent naming the source's line, the
// field, the value and the character whole; where the import drops it (a
// skipped field, a comment) it is left out of the copy as '?'. Without a
// field list every such character is refused, naming its line.
WorkingCopyLines writeWorkingCopy(const QString &source, const QString &copy, const QByteArray &headerText,
                                  const QStringList &fields = {});

} // namespace tivra::app
