/*
 * Checks the helpers in ui/Utils.h: TrimLeadingBlanks, HtmlToText and the CompressStream /
 * DecompressStream pair. The compression tests write into devices that already hold bytes, showing
 * that both functions append at the target's current position. They also check where each function
 * leaves the target: at its end after compressing, at zero after decompressing. Garbage or
 * cut-short input must throw CompressionError.
 */
#include "ui/Utils.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace tivra::ui;

namespace {

TEST(TrimLeadingBlanks, OnlyLeadingBlanks)
{
    EXPECT_EQ(TrimLeadingBlanks(QStringLiteral("  abc ")), QStringLiteral("abc "));
    // Only spaces count as blanks, so a leading tab is kept.
    EXPECT_EQ(TrimLeadingBlanks(QStringLiteral("\tabc")), QStringLiteral("\tabc"));
    // Input that is all blanks, and empty input, both give an empty string.
    EXPECT_EQ(TrimLeadingBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimLeadingBlanks(QString()), QString());
}

TEST(HtmlToText, MarkupGoesEntitiesDecodeScriptsNeverRun)
{
    // The &nbsp; entities must come out as the plain spaces the checks look for, the script text
    // must not appear, and the two paragraphs must become separate lines.
    const QString text = HtmlToText(QStringLiteral(
        "<html><head><title>T</title><script>document.write('EVIL')</script></head>"
        "<body><p>Dear <b>Sean</b> &amp; Co,</p><p>Gap&nbsp;5&nbsp;min</p>"
        "<img src=\"http://127.0.0.1:1/x.png\"></body></html>"));
    EXPECT_TRUE(text.contains(QStringLiteral("Dear Sean & Co,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gap 5 min"))) << text.toStdString();
    EXPECT_FALSE(text.contains(u'<'));
    EXPECT_FALSE(text.contains(QStringLiteral("EVIL")));
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter)) << "nothing stands in for the picture";
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 2);
}

// The first 60 of every 97 bytes cycle through 'a' to 'g' and the other 37 are random, so deflate
// can shrink the data but it is not one repeated byte; for i = 100, i % 97 is 3, giving 'a' + 100
// % 7 = 'c'.
QByteArray someBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    auto *gen = QRandomGenerator::global();
    for (int i = 0; i < size; ++i) // compressible but not trivial
        b[i] = char(i % 97 < 60 ? 'a' + i % 7 : gen->bounded(256));
    return b;
}

TEST(Compression, RoundTripWithZlibHeader)
{
    const QByteArray original = someBytes(300 * 1024);
    QBuffer source;
    source.setData(original);
    source.open(QIODevice::ReadOnly);
    source.seek(1000); // compression reads from the start regardless

    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    // Bytes already in the target must survive; z below skips these three.
    packed.write("HDR");
    CompressStream(source, packed);
    EXPECT_EQ(packed.pos(), packed.size());
    const QByteArray z = packed.data().mid(3);
    ASSERT_GE(z.size(), 6);
    EXPECT_EQ(uchar(z[0]), 0x78); // deflate, 32K window
    EXPECT_EQ(uchar(z[1]), 0x9C); // default level
    // The zlib header, read as a big-endian 16-bit number, must be divisible by 31: 0x789C is
    // 30876 = 31 * 996.
    EXPECT_EQ(((uchar(z[0]) << 8) | uchar(z[1])) % 31, 0);
    EXPECT_LT(z.size(), original.size());

    // Decompression reads from packed's current position, past the three bytes written first.
    packed.seek(3);
    QTemporaryFile out;
    ASSERT_TRUE(out.open());
    out.write("prefix-");
    DecompressStream(packed, out);
    // DecompressStream rewinds the target to 0, so readAll returns the prefix followed by the
    // original.
    EXPECT_EQ(out.pos(), 0);
    EXPECT_EQ(out.readAll(), QByteArray("prefix-") + original);
}

TEST(Compression, EmptySourceRoundTrips)
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    CompressStream(empty, packed);
    // Even an empty source produces a non-empty stream, and that stream decompresses to nothing.
    EXPECT_GT(packed.size(), 0);
    packed.seek(0);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    DecompressStream(packed, out);
    EXPECT_EQ(out.size(), 0);
}

TEST(Compression, SourceAtItsEndWritesNothingAndRewinds)
{
    QBuffer source;
    source.setData("anything");
    source.open(QIODevice::ReadOnly);
    source.seek(source.size());
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    target.write("kept");
    // With the source already at its end there is nothing to read, so nothing is thrown; the
    // target keeps its bytes and is only rewound.
    DecompressStream(source, target);
    EXPECT_EQ(target.pos(), 0);
    EXPECT_EQ(target.data(), QByteArray("kept"));
}

TEST(Compression, GarbageAndTruncatedStreamsRaise)
{
    QBuffer garbage;
    garbage.setData("this is not zlib");
    garbage.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_THROW(DecompressStream(garbage, out), CompressionError);

    QBuffer src;
    src.setData(someBytes(10000));
    src.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    CompressStream(src, packed);
    QBuffer cut;
    // Half of a valid stream lacks its end and must throw as well.
    cut.setData(packed.data().left(packed.size() / 2));
    cut.open(QIODevice::ReadOnly);
    QBuffer out2;
    out2.open(QIODevice::ReadWrite);
    EXPECT_THROW(DecompressStream(cut, out2), CompressionError);
}

} // namespace
