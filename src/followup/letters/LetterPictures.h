#pragma once
// Pictures in the letters. A letter keeps each of its pictures inside its own
// HTML, as a data: URL, so the picture goes wherever the letter goes (the
// club row, a backup, another workstation). The broadcast moves them into
// inline parts of the mail, because mail readers do not show data: URLs.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tivra::followup {

struct LetterPicture {
    QString mimeType;  // "image/png"
    QByteArray bytes;
};

// "data:image/png;base64,iVBOR..."
QString pictureDataUrl(const LetterPicture& picture);
// The picture a data: URL holds; nullopt when it is no picture.
std::optional<LetterPicture> pictureOfDataUrl(const QString& url);
// A picture file as it is (PNG, JPEG or GIF; any other picture as PNG);
// nullopt when the file cannot be read as a picture.
std::optional<LetterPicture> pictureOfFile(const QString& path);
// A picture from the clipboard, as PNG.
LetterPicture pictureOfImage(const QImage& image);

// Each img element's source (its entities decoded) through change: the
// element gets the source change returns, or is left out for nullopt.
QString changePictureSources(const QString& html,
                             const std::function<std::optional<QString>(const QString& source)>& change);

// A picture of a template as one mail carries it: its name is its content id
// and its file name ("GRP1.png").
struct InlinePicture {
    QString name;
    LetterPicture picture;
};

struct CarriedPictures {
    QString html;  // every data: URL picture now refers to "cid:" + its name
    QList<InlinePicture> pictures;
};

// Moves the data: URL pictures of a letter's HTML into inline pictures named
// "GRP1", "GRP2", ... with their type's extension.
CarriedPictures carryPictures(const QString& html);

} // namespace tivra::followup
