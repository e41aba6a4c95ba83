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

std::optional<LetterPicture> pictureOfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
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
    if (format == "jpg" || format == "jpeg")
        return LetterPicture{QStringLiteral("image/jpeg"), bytes};
    return pictureOfImage(image);
}

LetterPicture pictureOfImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {QStringLiteral("image/png"), bytes};
}

namespace {

QString extensionOf(const QString& mimeType)
{
    const QString sub = mimeType.section(QLatin1Char('/'), 1).toLower();
    if (sub == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (sub == QLatin1String("svg+xml"))
        return QStringLiteral("svg");
    return sub;
}

} // namespace

CarriedPictures carryPictures(const QString& html)
{
    static const QRegularExpression src(
        QStringLiteral("(<img\\b[^>]*?\\bsrc\\s*=\\s*)(\"data:[^\"]*\"|'data:[^']*')"),
        QRegularExpression::CaseInsensitiveOption);
    CarriedPictures out;
    qsizetype from = 0;
    auto it = src.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString quoted = m.captured(2);
        const auto picture = pictureOfDataUrl(quoted.mid(1, quoted.size() - 2));
        if (!picture)
            continue;
        const QString name = QStringLiteral("GRP%1.%2").arg(out.pictures.size() + 1).arg(extensionOf(picture->mimeType));
        out.pictures.append({name, *picture});
        out.html += html.mid(from, m.capturedStart(2) - from);
        out.html += QStringLiteral("\"cid:%1\"").arg(name);
        from = m.capturedEnd(2);
    }
    out.html += html.mid(from);
    return out;
}

} // namespace tivra::followup
