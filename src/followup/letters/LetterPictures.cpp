#include "followup/letters/LetterPictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace tivra::followup {

namespace {

// A photo scaled down to the letter's width stays sharp at this quality.
constexpr int JpegQuality = 90;

const QString NotAPicture = QStringLiteral("it is not a picture this program reads");

LetterPicture encoded(const QImage& image, bool jpeg)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (jpeg)
        image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", JpegQuality);
    else
        image.save(&buffer, "PNG");
    return {jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png"), bytes};
}

QImage fittedToWidth(const QImage& image)
{
    return image.width() > LetterPictureMaxWidth
               ? image.scaledToWidth(LetterPictureMaxWidth, Qt::SmoothTransformation)
               : image;
}

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

QString extensionOf(const QString& mimeType)
{
    const QString sub = mimeType.section(QLatin1Char('/'), 1).toLower();
    if (sub == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (sub == QLatin1String("svg+xml"))
        return QStringLiteral("svg");
    return sub;
}

bool isJpeg(const QByteArray& format)
{
    return format == "jpeg" || format == "jpg";
}

// The formats every mail reader shows as they are.
std::optional<QString> mailedTypeOf(const QByteArray& format)
{
    if (isJpeg(format))
        return QStringLiteral("image/jpeg");
    if (format == "png" || format == "gif")
        return QStringLiteral("image/") + QString::fromLatin1(format);
    return std::nullopt;
}

// What a read of a picture's bytes gave.
struct Reading {
    QImage image;             // upright; null when the bytes give no picture
    QByteArray format;        // "jpeg", "png", ...
    bool asStored = false;    // the bytes show image as they are: upright already, not scaled
    bool tagged = false;      // the bytes carry an orientation other than upright
    QString problem;          // why image is null, as a box says it
};

// Reads bytes upright as their orientation tag says, no wider than maxWidth
// (0: at their own size). Formats that can be read scaled (JPEG and PNG
// among them) are read at that width, so a photo of 48 megapixels takes a
// few megabytes here rather than the 190 it takes at its own size, which
// is beyond what the image reader allows; the others are read at their own
// size within the reader's limit and scaled afterwards.
Reading readPicture(const QByteArray& bytes, int maxWidth)
{
    Reading r;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    r.format = reader.format().toLower();
    if (r.format.isEmpty()) {
        r.problem = NotAPicture;
        return r;
    }
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    r.tagged = reader.transformation() != QImageIOHandler::TransformationNone;
    const QSize upright = turned ? stored.transposed() : stored;
    bool scaled = false;
    if (maxWidth > 0 && upright.isValid() && upright.width() > maxWidth) {
        const QSize target(maxWidth, qMax(1, qRound(double(upright.height()) * maxWidth / upright.width())));
        // The scaled size is the stored picture's, before it is turned.
        reader.setScaledSize(turned ? target.transposed() : target);
        scaled = true;
    }
    r.image = reader.read();
    if (r.image.isNull()) {
        const qint64 needed = qint64(stored.width()) * stored.height() * 4;
        if (stored.isValid() && needed > qint64(QImageReader::allocationLimit()) * 1024 * 1024)
            r.problem = QStringLiteral("at %1 × %2 pixels it is too large to read as %3; save it as JPEG or PNG, "
                                       "then paste it again")
                            .arg(stored.width())
                            .arg(stored.height())
                            .arg(QString::fromLatin1(r.format.toUpper()));
        else
            r.problem = QStringLiteral("it is damaged or incomplete");
        return r;
    }
    // A format whose size is known only once it is read.
    if (maxWidth > 0 && r.image.width() > maxWidth) {
        r.image = r.image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
        scaled = true;
    }
    r.asStored = !scaled && !r.tagged;
    return r;
}

// The picture at its own size as its bytes store it (turned: as its tag
// says); null when it cannot be read whole within the reader's limit.
QImage wholePicture(const QByteArray& bytes, bool turned)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(turned);
    return reader.read();
}

QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format().toLower();
}

// The bytes carry an orientation other than upright; read from the header only.
bool isTagged(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).transformation() != QImageIOHandler::TransformationNone;
}

// Two decoders of one JPEG differ by a level or two at most; a conversion
// to JPEG, or to a palette, differs by far more at some pixel.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    constexpr int Tolerance = 2;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > Tolerance
                || std::abs(qGreen(p[col]) - qGreen(q[col])) > Tolerance
                || std::abs(qBlue(p[col]) - qBlue(q[col])) > Tolerance
                || std::abs(qAlpha(p[col]) - qAlpha(q[col])) > Tolerance)
                return false;
    }
    return true;
}

// The bytes a data: URL of a picture holds, as they are; nullopt when it
// is no such URL.
std::optional<QByteArray> dataUrlBytes(const QString& url, QString* mimeType = nullptr)
{
    static const QRegularExpression re(QStringLiteral("^data:(image/[A-Za-z0-9.+-]+)(;[^,;]*=[^,;]*)*;base64,(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(url.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(m.captured(3).toLatin1()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    if (mimeType)
        *mimeType = m.captured(1).toLower();
    return decoded.decoded;
}

// A program that copies a picture from a file offers the file's bytes and,
// besides them, the same pixels converted to other formats; one that copies
// pixels offers conversions only. The picture's own bytes are those the
// others were made from: a PNG (or the pixels) made from a JPEG or a GIF
// shows exactly its pixels, while a JPEG or a GIF made from other pixels
// does not. So a JPEG, then a GIF, is the picture's own when it shows the
// PNG's pixels (or, without a PNG, the offered pixels); else the PNG is.
// A JPEG too large to be compared at its own size is a camera's photo, and
// its own. One format alone is the picture's own.
std::optional<QByteArray> ownPictureBytes(const QList<QByteArray>& offered, const QImage& pixels)
{
    QList<QByteArray> pictures;
    for (const QByteArray& bytes : offered)
        if (!formatOf(bytes).isEmpty())
            pictures << bytes;
    if (pictures.isEmpty())
        return std::nullopt;
    if (pictures.size() == 1)
        return pictures.front();
    const auto png = std::find_if(pictures.cbegin(), pictures.cend(),
                                  [](const QByteArray& b) { return formatOf(b) == "png"; });
    const QImage reference = png != pictures.cend() ? wholePicture(*png, true) : pixels;
    for (const QByteArray& bytes : pictures) {
        const QByteArray format = formatOf(bytes);
        if (format == "png")
            continue;
        const QImage upright = reference.isNull() ? QImage() : wholePicture(bytes, true);
        if (upright.isNull()) {
            // Nothing to compare with, or too large to compare.
            if (isJpeg(format) && !readPicture(bytes, LetterPictureMaxWidth).image.isNull())
                return bytes;
            continue;
        }
        // The pixels may have been taken before or after the tag was applied.
        if (samePixels(upright, reference) || samePixels(wholePicture(bytes, false), reference))
            return bytes;
    }
    if (png != pictures.cend())
        return *png;
    // Conversions only: the pixels tell best what the picture is.
    if (!pixels.isNull())
        return std::nullopt;
    return pictures.front();
}

} // namespace

QString pictureDataUrl(const LetterPicture& picture)
{
    return QStringLiteral("data:%1;base64,%2").arg(picture.mimeType, QString::fromLatin1(picture.bytes.toBase64()));
}

std::optional<LetterPicture> pictureOfDataUrl(const QString& url)
{
    LetterPicture p;
    const auto bytes = dataUrlBytes(url, &p.mimeType);
    if (!bytes)
        return std::nullopt;
    p.bytes = *bytes;
    // Read at the letter's width: a check that costs little for a picture
    // of any size.
    if (readPicture(p.bytes, LetterPictureMaxWidth).image.isNull())
        return std::nullopt;
    return p;
}

std::optional<LetterPicture> pastedPicture(const QByteArray& bytes, QString* problem)
{
    const Reading r = readPicture(bytes, LetterPictureMaxWidth);
    if (r.image.isNull()) {
        if (problem)
            *problem = r.problem;
        return std::nullopt;
    }
    const auto mailedType = mailedTypeOf(r.format);
    if (r.asStored && mailedType)
        return LetterPicture{*mailedType, bytes};
    // Qt writes no GIF: a GIF drawn again goes as PNG.
    return encoded(r.image, isJpeg(r.format));
}

std::optional<LetterPicture> pastedPictureFile(const QString& path, QString* problem)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("the file cannot be opened: %1").arg(f.errorString());
        return std::nullopt;
    }
    return pastedPicture(f.readAll(), problem);
}

std::optional<LetterPicture> pastedPictureOfSource(const QString& source, QString* problem)
{
    if (source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        if (const auto bytes = dataUrlBytes(source))
            return pastedPicture(*bytes, problem);
        if (problem)
            *problem = NotAPicture;
        return std::nullopt;
    }
    const QUrl url(source);
    if (url.isLocalFile())
        return pastedPictureFile(url.toLocalFile(), problem);
    if (url.scheme().isEmpty() && QFileInfo(source).isAbsolute())
        return pastedPictureFile(source, problem);
    if (problem)
        *problem = QStringLiteral("it is not a picture on this computer");
    return std::nullopt;
}

LetterPicture pictureOfImage(const QImage& image)
{
    const QImage fitted = fittedToWidth(image);
    const LetterPicture png = encoded(fitted, false);
    if (!isOpaque(fitted))
        return png;
    // Pixels alone do not say what the picture was: a photo takes a fraction
    // of its PNG as JPEG, while a drawing or a logo is as small, and sharper,
    // as PNG.
    const LetterPicture jpeg = encoded(fitted, true);
    return jpeg.bytes.size() * 2 < png.bytes.size() ? jpeg : png;
}

std::optional<LetterPicture> pastedPictureOffered(const QList<QByteArray>& offered, const QImage& pixels,
                                                  QString* problem)
{
    if (const auto own = ownPictureBytes(offered, pixels))
        if (auto picture = pastedPicture(*own, problem))
            return picture;
    if (!pixels.isNull())
        return pictureOfImage(pixels);
    if (problem && problem->isEmpty())
        *problem = NotAPicture;
    return std::nullopt;
}

LetterPicture mailedPicture(const LetterPicture& picture)
{
    if (!isTagged(picture.bytes))
        return picture;
    const Reading r = readPicture(picture.bytes, 0);
    return r.image.isNull() ? picture : encoded(r.image, isJpeg(r.format));
}

QImage shownPicture(const QByteArray& bytes)
{
    const QImage whole = readPicture(bytes, 0).image;
    // A letter saved before pictures were fitted may hold one too large to
    // read whole: it is shown at the letter's width.
    return whole.isNull() ? readPicture(bytes, LetterPictureMaxWidth).image : whole;
}

QString changePictureSources(const QString& html,
                             const std::function<std::optional<QString>(const QString& source)>& change)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\bsrc\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = img.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        out += html.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString element = m.captured();
        const auto s = src.match(element);
        // The attribute's entities (&amp; in a path) as the file system knows them.
        QString source = s.hasMatch() ? s.captured(2) + s.captured(3) + s.captured(4) : QString();
        source.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const std::optional<QString> changed = change(source);
        if (!changed)
            continue;
        if (!s.hasMatch()) {
            out += element;
            continue;
        }
        out += element.left(s.capturedStart(1)) + QLatin1Char('"') + changed->toHtmlEscaped() + QLatin1Char('"')
               + element.mid(s.capturedEnd(1));
    }
    out += html.mid(from);
    return out;
}

CarriedPictures carryPictures(const QString& html)
{
    CarriedPictures out;
    out.html = changePictureSources(html, [&out](const QString& source) -> std::optional<QString> {
        const auto stored = pictureOfDataUrl(source);
        if (!stored)
            return source;
        const LetterPicture picture = mailedPicture(*stored);
        const QString name =
            QStringLiteral("GRP%1.%2").arg(out.pictures.size() + 1).arg(extensionOf(picture.mimeType));
        out.pictures.append({name, picture});
        return QStringLiteral("cid:") + name;
    });
    return out;
}

} // namespace tivra::followup
