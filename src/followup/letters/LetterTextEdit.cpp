#include "followup/letters/LetterTextEdit.h"

#include "followup/letters/LetterPictures.h"
#include "ui/MessageDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace tivra::followup {

namespace {

// A picture's source as the box shows it.
QString shortSource(const QString& source)
{
    return source.size() > 80 ? source.left(77) + QStringLiteral("...") : source;
}

// The picture a pasted img element names: already a data: URL, or a file
// on this computer.
std::optional<LetterPicture> pictureOfSource(const QString& source)
{
    if (source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return pictureOfDataUrl(source);
    const QUrl url(source);
    if (url.isLocalFile())
        return pictureOfFile(url.toLocalFile());
    if (url.scheme().isEmpty() && QFileInfo(source).isAbsolute())
        return pictureOfFile(source);
    return std::nullopt;
}

QStringList pictureFormatsOffered(const QMimeData* source)
{
    QStringList offered;
    for (const char* format : {"image/jpeg", "image/png", "image/gif"})
        if (source->hasFormat(QLatin1String(format)))
            offered << QLatin1String(format);
    return offered;
}

bool offersPicture(const QMimeData* source)
{
    return source->hasImage() || !pictureFormatsOffered(source).isEmpty();
}

// The picture a clipboard holds. Its bytes, when it offers them in one
// format only, keep that format (a JPEG photo stays JPEG); a program that
// offers every format it can convert to, or only the pixels, leaves the
// choice to what the picture shows.
std::optional<LetterPicture> pictureOfClipboard(const QMimeData* source)
{
    const QStringList offered = pictureFormatsOffered(source);
    if (offered.size() == 1)
        if (auto picture = pictureOfBytes(source->data(offered.front())))
            return picture;
    if (!source->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(source->imageData());
    if (image.isNull())
        return std::nullopt;
    return pictureOfImage(image);
}

bool hasTextBesidesPictures(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return !doc.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty();
}

} // namespace

QString LetterTextEdit::withPicturesKept(const QString& html, QStringList* refused)
{
    return changePictureSources(html, [refused](const QString& source) -> std::optional<QString> {
        if (const auto picture = pictureOfSource(source))
            return pictureDataUrl(pastedPicture(*picture));
        if (refused)
            *refused << source;
        return std::nullopt;
    });
}

bool LetterTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return offersPicture(source) || source->hasHtml() || source->hasText() || source->hasUrls();
}

void LetterTextEdit::insertFromMimeData(const QMimeData* source)
{
    const bool rich = acceptRichText();
    // "Copy image" in a browser offers the picture itself besides HTML that
    // names it on the web: the picture is what the user copied.
    if (rich && offersPicture(source) && (!source->hasHtml() || !hasTextBesidesPictures(source->html()))) {
        if (const auto picture = pictureOfClipboard(source)) {
            insertPicture(*picture);
            return;
        }
    }
    if (rich && source->hasHtml()) {
        QStringList refused;
        textCursor().insertHtml(withPicturesKept(source->html(), &refused));
        ensureCursorVisible();
        if (!refused.isEmpty()) {
            QStringList lines{QStringLiteral("A pasted picture cannot be kept in the letter: it is not a picture "
                                             "on this computer, and the letter carries only its own pictures.")};
            for (const QString& r : refused)
                lines << shortSource(r);
            lines << QStringLiteral("Copy the picture itself, or save it to a file and paste the file.");
            ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("OK")}, ui::mbOK,
                                  ui::mtWarning, lines);
        }
        return;
    }
    if (rich && source->hasUrls()) {
        QList<LetterPicture> pictures;
        for (const QUrl& url : source->urls()) {
            const auto p = url.isLocalFile() ? pictureOfFile(url.toLocalFile()) : std::nullopt;
            if (!p) {
                pictures.clear();
                break;
            }
            pictures << *p;
        }
        if (!pictures.isEmpty()) {
            for (const LetterPicture& p : pictures)
                insertPicture(p);
            return;
        }
    }
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}

void LetterTextEdit::insertPicture(const LetterPicture& picture)
{
    // The data: URL is the picture's name: saved with the letter, it brings
    // the picture back.
    const LetterPicture fitted = pastedPicture(picture);
    const QString url = pictureDataUrl(fitted);
    document()->addResource(QTextDocument::ImageResource, QUrl(url), QImage::fromData(fitted.bytes));
    QTextImageFormat format;
    format.setName(url);
    textCursor().insertImage(format);
    ensureCursorVisible();
}

QVariant LetterTextEdit::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource && name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        if (const auto p = pictureOfDataUrl(name.toString(QUrl::FullyEncoded)))
            return QImage::fromData(p->bytes);
    }
    return QTextEdit::loadResource(type, name);
}

void LetterTextEdit::setMinimumTextWidth(int pixels)
{
    m_minimumWidth = qMax(0, pixels);
    rewrap();
}

void LetterTextEdit::setMaximumTextWidth(int pixels)
{
    m_maximumWidth = qMax(1, pixels);
    rewrap();
}

void LetterTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    rewrap();
}

void LetterTextEdit::rewrap()
{
    // The minimum wins over a window narrower than it.
    const int width = qMax(1, qMax(qMin(viewport()->width(), m_maximumWidth), m_minimumWidth));
    if (lineWrapMode() != FixedPixelWidth)
        setLineWrapMode(FixedPixelWidth);
    if (lineWrapColumnOrWidth() != width)
        setLineWrapColumnOrWidth(width);
}

namespace {

QAction* formatAction(QMenu* menu, const QString& text, bool checked, std::function<void()> apply)
{
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    QObject::connect(a, &QAction::triggered, menu, std::move(apply));
    return a;
}

} // namespace

QMenu* LetterTextEdit::createLetterMenu()
{
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    const QTextCharFormat now = currentCharFormat();
    const auto character = [this](const std::function<void(QTextCharFormat&)>& change) {
        QTextCharFormat f;
        change(f);
        mergeCurrentCharFormat(f);
    };
    const bool bold = now.fontWeight() >= QFont::Bold;
    const QList<QAction*> formats = {
        formatAction(menu, QStringLiteral("&Bold"), bold,
                     [=] { character([=](QTextCharFormat& f) { f.setFontWeight(bold ? QFont::Normal : QFont::Bold); }); }),
        formatAction(menu, QStringLiteral("&Italic"), now.fontItalic(),
                     [=, on = now.fontItalic()] { character([=](QTextCharFormat& f) { f.setFontItalic(!on); }); }),
        formatAction(menu, QStringLiteral("&Underline"), now.fontUnderline(),
                     [=, on = now.fontUnderline()] { character([=](QTextCharFormat& f) { f.setFontUnderline(!on); }); }),
    };
    menu->addSeparator();
    const Qt::Alignment aligned = alignment() & Qt::AlignHorizontal_Mask;
    const struct {
        const char* text;
        Qt::Alignment alignment;
    } paragraphs[] = {{"Align &Left", Qt::AlignLeft},
                      {"&Center", Qt::AlignHCenter},
                      {"Align &Right", Qt::AlignRight},
                      {"&Justify", Qt::AlignJustify}};
    QList<QAction*> alignments;
    for (const auto& p : paragraphs)
        alignments << formatAction(menu, QString::fromLatin1(p.text), aligned == p.alignment,
                                   [this, a = p.alignment] { setAlignment(a); });
    for (QAction* a : formats + alignments)
        a->setEnabled(!isReadOnly());
    return menu;
}

void LetterTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createLetterMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tivra::followup
