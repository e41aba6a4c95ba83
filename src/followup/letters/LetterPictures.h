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
// A picture's bytes as they are (PNG, JPEG or GIF; any other picture as
// PNG); nullopt when they are no picture.
std::optional<LetterPicture> pictureOfBytes(const QByteArray& bytes);
// The same for a file; nullopt when it cannot be read as a picture.
std::optional<LetterPicture> pictureOfFile(const QString& path);
// A picture that came as pixels only (the clipboard's image): a photo goes
// as JPEG, anything else (a logo, a drawing, a picture that is partly
// transparent) as PNG. Scaled to the letter's width as pastedPicture does.
LetterPicture pictureOfImage(const QImage& image);

// The widest picture a letter takes: the editor's design width (583) less
// its two margins of 19.
constexpr int LetterPictureMaxWidth = 545;
// A picture as a paste puts it into a letter: in its own format, scaled
// down to LetterPictureMaxWidth when wider (a photo of a few megabytes
// would make every mail of the letter as large). A narrower picture keeps
// its bytes.
LetterPicture pastedPicture(const LetterPicture& picture);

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
