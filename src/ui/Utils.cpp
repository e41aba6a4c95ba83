/*
 * Text helpers and zlib streaming between Qt devices. HtmlToText renders HTML through a document
 * whose resource loading returns nothing, then flattens it to plain text. CompressStream and
 * DecompressStream pass data through two 64 KiB buffers and a z_stream, writing each output buffer
 * through writeAll. On any exception they end the z_stream and rethrow the same exception. zlib
 * errors become CompressionError carrying zlib's message.
 */
#include "ui/Utils.h"

#include <QIODevice>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <zlib.h>

namespace tivra::ui {

QString TrimLeadingBlanks(const QString &text)
{
    // Only U+0020 counts: for "  ab" i stops at 2 and the result is "ab", and a text of blanks
    // alone gives an empty string.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

namespace {

// A document that never fetches what the HTML refers to (images, style sheets):
// a mail body must not reach out to files or the network while it is rendered.
class OfflineDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

constexpr qint64 Chunk = 64 * 1024;

// Prefers the message zlib left in the stream and falls back to zlib's generic text for the return
// code.
[[noreturn]] void fail(int code, const z_stream &zs)
{
    throw CompressionError(zs.msg ? zs.msg : zError(code));
}

void writeAll(QIODevice &target, const char *data, qint64 size)
{
    // write may take fewer bytes than asked, so the rest is written again; a zero or negative
    // count throws rather than looping forever.
    while (size > 0) {
        const qint64 written = target.write(data, size);
        if (written <= 0)
            throw CompressionError(("write failed: " + target.errorString()).toStdString());
        data += written;
        size -= written;
    }
}

} // namespace

QString HtmlToText(const QString &html)
{
    OfflineDocument doc;
    doc.setHtml(html);
    QString text = doc.toPlainText();
    text.replace(QChar::Nbsp, u' ');
    // A picture leaves the object replacement character behind; plain text
    // has nothing to show in its place.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

void CompressStream(QIODevice &source, QIODevice &target)
{
    source.seek(0);
    z_stream zs{};
    int rc = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        fail(rc, zs);
    QByteArray in(Chunk, Qt::Uninitialized);
    QByteArray out(Chunk, Qt::Uninitialized);
    try {
        int flush = Z_NO_FLUSH;
        do {
            const qint64 got = source.read(in.data(), Chunk);
            if (got < 0)
                throw CompressionError(("read failed: " + source.errorString()).toStdString());
            // A read of zero bytes marks the source's end; only then is Z_FINISH passed, which
            // makes deflate write out what it holds and the stream's trailer.
            flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
            zs.next_in = reinterpret_cast<Bytef *>(in.data());
            zs.avail_in = uInt(got);
            // A full output buffer (avail_out == 0) means more output may be pending, so deflate
            // runs again: with 100 KiB pending at Z_FINISH, the first call writes 64 KiB and the
            // second the remaining 36 KiB.
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out.data());
                zs.avail_out = uInt(Chunk);
                rc = deflate(&zs, flush);
                if (rc == Z_STREAM_ERROR)
                    fail(rc, zs);
                writeAll(target, out.constData(), Chunk - zs.avail_out);
            } while (zs.avail_out == 0);
        } while (flush != Z_FINISH);
    } catch (...) {
        deflateEnd(&zs);
        throw;
    }
    deflateEnd(&zs);
}

void DecompressStream(QIODevice &source, QIODevice &target)
{
    QByteArray in(Chunk, Qt::Uninitialized);
    // The first read decides whether zlib is used at all: an empty source only rewinds the target.
    qint64 got = source.read(in.data(), Chunk);
    if (got > 0) {
        z_stream zs{};
        int rc = inflateInit(&zs);
        if (rc != Z_OK)
            fail(rc, zs);
        QByteArray out(Chunk, Qt::Uninitialized);
        try {
            rc = Z_OK;
            while (got > 0 && rc != Z_STREAM_END) {
                zs.next_in = reinterpret_cast<Bytef *>(in.data());
                zs.avail_in = uInt(got);
                do {
                    zs.next_out = reinterpret_cast<Bytef *>(out.data());
                    zs.avail_out = uInt(Chunk);
                    rc = inflate(&zs, Z_NO_FLUSH);
                    if (rc == Z_NEED_DICT)
                        rc = Z_DATA_ERROR;
                    // Z_BUF_ERROR means no progress with the input at hand, not a failure; the
                    // outer loop then reads more input.
                    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                        fail(rc, zs);
                    writeAll(target, out.constData(), Chunk - zs.avail_out);
                } while (zs.avail_out == 0 && rc != Z_STREAM_END);
                if (rc != Z_STREAM_END)
                    got = source.read(in.data(), Chunk);
            }
            if (rc != Z_STREAM_END)
                fail(Z_BUF_ERROR, zs); // the stream stopped before its end
        } catch (...) {
            inflateEnd(&zs);
            throw;
        }
        inflateEnd(&zs);
    } else if (got < 0) {
        throw CompressionError(("read failed: " + source.errorString()).toStdString());
    }
    target.seek(0);
}

} // namespace tivra::ui
