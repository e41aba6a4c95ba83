#include "followup/letters/LetterPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

namespace tivra::followup {

QString pictureDataUrl(const LetterPicture& picture)
{
    return QStringLiteral("data:%1;base64,%2").arg(picture.mimeType, QString::fromLatin1(picture.bytes.toBase64()));
}

std::optional<LetterPicture> pictureOfDataUrl(const QString& url)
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
    LetterPicture p{m.captured(1).toLower(), decoded.decoded};
    if (QImage::fromData(p.bytes).isNull())
        return std::nullopt;
    return p;
}

namespace {

// A photo scaled down to the letter's width stays sharp at this quality.
constexpr int JpegQuality = 90;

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

} // namespace

std::optional<LetterPicture> pictureOfBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Mail readers show these three as they are; anything else goes as PNG.
    if (format == "png" || format == "gif")
        return LetterPicture{QStringLiteral("image/") + QString::fromLatin1(format), bytes};
    if (isJpeg(format))
        return LetterPicture{QStringLiteral("image/jpeg"), bytes};
    return encoded(image, false);
}

std::optional<LetterPicture> pictureOfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return pictureOfBytes(f.readAll());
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

LetterPicture pastedPicture(const LetterPicture& picture)
{
    QBuffer buffer;
    buffer.setData(picture.bytes);
    QImageReader reader(&buffer);
    // A camera's photo stands as its EXIF says once its pixels are redrawn.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= LetterPictureMaxWidth)
        return picture;
    // Qt writes no GIF: a wide GIF goes as PNG.
    return encoded(fittedToWidth(image), isJpeg(format));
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
        const auto picture = pictureOfDataUrl(source);
        if (!picture)
            return source;
        const QString name =
            QStringLiteral("GRP%1.%2").arg(out.pictures.size() + 1).arg(extensionOf(picture->mimeType));
        out.pictures.append({name, *picture});
        return QStringLiteral("cid:") + name;
    });
    return out;
}

} // namespace tivra::followup
