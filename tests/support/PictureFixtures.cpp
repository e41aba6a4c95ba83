#include "support/PictureFixtures.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdlib>

namespace tivra::test {

QByteArray encodedPicture(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray withOrientationTag(const QByteArray& jpeg, quint16 orientation)
{
    // A little-endian TIFF header and one directory of one entry:
    // Orientation (0x0112), SHORT, count 1, the value in the entry itself.
    QByteArray tiff("II*\0", 4);
    const auto u16 = [&tiff](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        tiff.append(b, 2);
    };
    const auto u32 = [&tiff](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        tiff.append(b, 4);
    };
    u32(8);          // the directory follows the header
    u16(1);          // one entry
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    u16(0);
    u32(0);          // no further directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const quint16 length = quint16(payload.size() + 2);
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    // APP1 right after the start of image, as cameras write it.
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

QImage sidewaysPicture(const QSize& stored)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int redRows = stored.height() / 5;
    const int blueColumns = stored.width() / 6;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            if (y < redRows)
                image.setPixel(x, y, qRgb(255, 0, 0));
            else if (x < blueColumns)
                image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

namespace {

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70;
}
bool isBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 70 && qGreen(p) < 70;
}
bool isWhite(QRgb p)
{
    return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220;
}

} // namespace

bool standsUpright(const QImage& picture)
{
    if (picture.isNull() || picture.height() <= picture.width())
        return false;
    const auto at = [&picture](double fx, double fy) {
        return picture.pixel(int(fx * (picture.width() - 1)), int(fy * (picture.height() - 1)));
    };
    // Upright: blue along the top sixth, red down the right fifth.
    return isRed(at(0.93, 0.6)) && isRed(at(0.93, 0.95)) && isBlue(at(0.4, 0.05)) && isBlue(at(0.1, 0.05))
           && isWhite(at(0.4, 0.6)) && isWhite(at(0.05, 0.95));
}

bool standsUprightOnScreen(const QImage& screen)
{
    QRect red, blue;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y);
            if (isRed(p))
                red |= QRect(x, y, 1, 1);
            else if (isBlue(p))
                blue |= QRect(x, y, 1, 1);
        }
    return red.width() > 10 && blue.height() > 10 && red.height() > 2 * red.width()
           && blue.width() > 2 * blue.height() && blue.top() < red.center().y();
}

namespace {

// photoPicture's colour at a fraction of its width and height, its fine
// detail left out.
QRgb photoColour(double fx, double fy)
{
    const int sky = int(240 * fy);
    return qRgb(60 + sky / 3, 120 + int(fx * 100), 240 - sky);
}

} // namespace

QImage photoPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int sky = 240 * y / height;
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(60 + sky / 3, 120 + (x * 100 / width), 240 - sky + ((x ^ y) & 15));
    }
    return image;
}

bool showsPhotoPicture(const QImage& picture)
{
    if (picture.isNull())
        return false;
    // The detail adds up to 15 to the blue; a JPEG moves each colour a little.
    for (const double fy : {0.02, 0.5, 0.98})
        for (const double fx : {0.02, 0.5, 0.98}) {
            const QRgb seen = picture.pixel(int(fx * (picture.width() - 1)), int(fy * (picture.height() - 1)));
            const QRgb meant = photoColour(fx, fy);
            if (std::abs(qRed(seen) - qRed(meant)) > 8 || std::abs(qGreen(seen) - qGreen(meant)) > 8
                || qBlue(seen) < qBlue(meant) - 8 || qBlue(seen) > qBlue(meant) + 24)
                return false;
        }
    return true;
}

} // namespace tivra::test
