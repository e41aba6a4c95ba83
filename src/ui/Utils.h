#pragma once
// Small routines that several windows share.
#include <QString>
#include <stdexcept>

class QIODevice;

namespace tivra::ui {

// The text without its leading blanks (code 32 only; a tab stays).
QString TrimLeadingBlanks(const QString &text);

// Readable plain text of an HTML text, markup removed and entities decoded.
// Nothing in the HTML runs and nothing it refers to is loaded.
QString HtmlToText(const QString &html);

// zlib reported an error; the target may hold part of the output.
class CompressionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Compresses the whole source (read from its start) into one zlib-format
// stream at the default level, written at the target's position, which is
// left after it. Streams in chunks, so a large source is never held twice.
void CompressStream(QIODevice &source, QIODevice &target);

// Inflates the source from its position to its end into the target at the
// target's position; then rewinds the target, also when there was nothing to read.
void DecompressStream(QIODevice &source, QIODevice &target);

} // namespace tivra::ui
