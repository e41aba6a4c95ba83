#pragma once
// Pictures in the letters. A letter keeps each of its pictures inside its own
// HTML, as a data: URL, so the picture goes wherever the letter goes (the
// club row, a backup, another workstation). The broadcast moves them into
// inline parts of the mail, because mail readers do not show data: URLs.
//
// Every picture enters a letter through pastedPicture (bytes) or
// pictureOfImage (pixels): there it is read at most as wide as the letter,
// whatever its size, and stood upright as a camera's orientation tag says,
// so the letter, the editor and every mail reader show the same picture.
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
// The picture a data: URL holds; nullopt when it is no picture this program
// reads. The bytes are those of the URL, as they are.
std::optional<LetterPicture> pictureOfDataUrl(const QString& url);

// The widest picture a letter takes: the editor's design width (583) less
// its two margins of 19.
constexpr int LetterPictureMaxWidth = 545;

// A picture as a paste puts it into a letter. Bytes that show the picture
// as it is to be seen - PNG, JPEG or GIF, upright, no wider than
// LetterPictureMaxWidth - are kept as they are. Any other picture is drawn
// again: upright, scaled down to LetterPictureMaxWidth when wider (a photo
// of a few megabytes would make every mail of the letter as large), as JPEG
// when it was a JPEG and as PNG otherwise. A photo of any size is read at
// the letter's width, so it takes little memory. nullopt when the bytes
// give no picture; problem then says why, as a box says it ("it is damaged
// or incomplete").
std::optional<LetterPicture> pastedPicture(const QByteArray& bytes, QString* problem = nullptr);
// The same for a file; problem also names a file that cannot be opened.
std::optional<LetterPicture> pastedPictureFile(const QString& path, QString* problem = nullptr);
// The picture an img element's source names, as pastedPicture gives it: a
// data: URL, or a file on this computer (a file: URL or an absolute path).
std::optional<LetterPicture> pastedPictureOfSource(const QString& source, QString* problem = nullptr);
// A picture that came as pixels only (the clipboard's image): a photo goes
// as JPEG, anything else (a logo, a drawing, a picture that is partly
// transparent) as PNG. Scaled to the letter's width as pastedPicture does.
LetterPicture pictureOfImage(const QImage& image);

// A letter's picture as a mail carries it: upright. A picture stored with
// its orientation tag (an older version of this editor kept a narrow photo
// so) is drawn again, since many mail readers ignore the tag; any other
// keeps its bytes.
LetterPicture mailedPicture(const LetterPicture& picture);
// A letter's picture as the editor shows it: upright, at its own size.
QImage shownPicture(const QByteArray& bytes);

// The picture a program offers for one picture, as pastedPicture gives it:
// its bytes in one or more formats (the clipboard's "image/jpeg",
// "image/gif", "image/png", in this order) and its pixels (null when not
// offered). The picture's own bytes are taken when they can be told from
// the conversions a program offers besides them (see the definition), else
// the pixels.
std::optional<LetterPicture> pastedPictureOffered(const QList<QByteArray>& offered, const QImage& pixels,
                                                  QString* problem = nullptr);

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
// "GRP1", "GRP2", ... with their type's extension, each as mailedPicture
// gives it.
CarriedPictures carryPictures(const QString& html);

} // namespace tivra::followup
