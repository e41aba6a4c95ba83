/*
 * A rich text editor for letters that stores every picture it takes in as a data: URL inside the
 * letter. Pastes and drops go through insertFromMimeData, which tries the picture itself, then
 * HTML whose img sources are read again on this computer, then local files, then plain text.
 * Pictures left out along the way are listed with their reasons in one warning box. insertPicture
 * registers the shown image under its data: URL, and loadResource rebuilds such images when the
 * document comes from HTML. rewrap keeps the wrap width between a minimum and a maximum, and the
 * context menu adds formatting actions to the standard ones.
 */
#include "followup/letters/LetterTextEdit.h"

#include "followup/letters/LetterPictures.h"
#include "ui/MessageDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

namespace tivra::followup {

namespace {

// A picture's source as the box shows it.
QString shortSource(const QString& source)
{
    // Example: a 100-character source shows as its first 77 characters plus "...", 80 in all.
    return source.size() > 80 ? source.left(77) + QStringLiteral("...") : source;
}

QStringList pictureFormatsOffered(const QMimeData* source)
{
    QStringList offered;
    // The order jpeg, gif, png is the order pastedPictureOffered expects its offered bytes in.
    for (const char* format : {"image/jpeg", "image/gif", "image/png"})
        if (source->hasFormat(QLatin1String(format)))
            offered << QLatin1String(format);
    return offered;
}

bool offersPicture(const QMimeData* source)
{
    return source->hasImage() || !pictureFormatsOffered(source).isEmpty();
}

// The picture a clipboard holds, or why it gives none.
std::optional<LetterPicture> pictureOfClipboard(const QMimeData* source, QString* problem)
{
    QList<QByteArray> offered;
    for (const QString& format : pictureFormatsOffered(source))
        offered << source->data(format);
    // A null image when the clipboard offers none, which pastedPictureOffered takes as pixels not
    // offered.
    const QImage pixels = source->hasImage() ? qvariant_cast<QImage>(source->imageData()) : QImage();
    return pastedPictureOffered(offered, pixels, problem);
}

bool hasTextBesidesPictures(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    // Each picture becomes an object replacement character in the plain text; removing those means
    // pictures alone count as no text.
    return !doc.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty();
}

bool allLocalFiles(const QList<QUrl>& urls)
{
    // An empty list gives false, so mime data without URLs never takes the file branch.
    return !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(), [](const QUrl& u) { return u.isLocalFile(); });
}

// One box for the pictures a paste left out, each named with its reason.
void showRefused(const QList<LetterTextEdit::RefusedPicture>& refused, const QString& advice = {})
{
    if (refused.isEmpty())
        return;
    QStringList lines{refused.size() == 1 ? QStringLiteral("A pasted picture cannot be put into the letter:")
                                          : QStringLiteral("These pasted pictures cannot be put into the letter:")};
    for (const auto& r : refused)
        lines << shortSource(r.source) << QStringLiteral("    ") + r.reason + QLatin1Char('.');
    if (!advice.isEmpty())
        lines << advice;
    ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("OK")}, ui::mbOK, ui::mtWarning, lines);
}

} // namespace

QString LetterTextEdit::withPicturesKept(const QString& html, QList<RefusedPicture>* refused)
{
    // A source that gives a picture becomes a data: URL of the picture as pastedPicture gives it;
    // any other is dropped from the HTML and recorded with its reason.
    return changePictureSources(html, [refused](const QString& source) -> std::optional<QString> {
        QString problem;
        if (const auto picture = pastedPictureOfSource(source, &problem))
            return pictureDataUrl(*picture);
        if (refused)
            *refused << RefusedPicture{source, problem};
        return std::nullopt;
    });
}

bool LetterTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Accepts anything holding a picture, HTML, text or URLs; insertFromMimeData decides what of
    // it goes in.
    return offersPicture(source) || source->hasHtml() || source->hasText() || source->hasUrls();
}

void LetterTextEdit::insertFromMimeData(const QMimeData* source)
{
    // With rich text off, only the plain text branch at the end can apply.
    const bool rich = acceptRichText();
    // "Copy image" in a browser offers the picture itself besides HTML that
    // names it on the web: the picture is what the user copied.
    if (rich && offersPicture(source) && (!source->hasHtml() || !hasTextBesidesPictures(source->html()))) {
        QString problem;
        if (const auto picture = pictureOfClipboard(source, &problem)) {
            insertPicture(*picture);
            return;
        }
        // The HTML may still name a picture that can be read.
        if (!source->hasHtml()) {
            showRefused({{QStringLiteral("The picture on the clipboard"), problem}});
            return;
        }
    }
    if (rich && source->hasHtml()) {
        QList<RefusedPicture> refused;
        textCursor().insertHtml(withPicturesKept(source->html(), &refused));
        ensureCursorVisible();
        showRefused(refused, QStringLiteral("The letter carries only pictures it can read on this computer: copy "
                                            "the picture itself, or save it to a file and paste the file."));
        return;
    }
    // Files copied in a file manager: each picture goes in, and a file that
    // gives none is named, never pasted as its name.
    if (rich && allLocalFiles(source->urls())) {
        QList<RefusedPicture> refused;
        for (const QUrl& url : source->urls()) {
            QString problem;
            if (const auto picture = pastedPictureFile(url.toLocalFile(), &problem))
                insertPicture(*picture);
            else
                refused << RefusedPicture{QDir::toNativeSeparators(url.toLocalFile()), problem};
        }
        // All readable pictures are inserted first, then one box names the rest.
        showRefused(refused);
        return;
    }
    // A paste offering nothing taken above and no text inserts nothing.
    if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
}

void LetterTextEdit::insertPicture(const LetterPicture& picture)
{
    // The data: URL is the picture's name: saved with the letter, it brings
    // the picture back.
    const QString url = pictureDataUrl(picture);
    // Registering the image under the URL first lets the document show it without decoding the URL
    // again through loadResource.
    document()->addResource(QTextDocument::ImageResource, QUrl(url), shownPicture(picture.bytes));
    QTextImageFormat format;
    format.setName(url);
    textCursor().insertImage(format);
    ensureCursorVisible();
}

QVariant LetterTextEdit::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource && name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // The URL is passed fully encoded; one that gives no picture falls through to the base
        // class.
        if (const auto p = pictureOfDataUrl(name.toString(QUrl::FullyEncoded)))
            return shownPicture(p->bytes);
    }
    return QTextEdit::loadResource(type, name);
}

void LetterTextEdit::setMinimumTextWidth(int pixels)
{
    // The minimum is clamped to 0 and the maximum below to at least 1, so the wrap width is never
    // 0.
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
    // Set only on change, so resize events do not relayout a document whose width stays the same.
    if (lineWrapColumnOrWidth() != width)
        setLineWrapColumnOrWidth(width);
}

namespace {

QAction* formatAction(QMenu* menu, const QString& text, bool checked, std::function<void()> apply)
{
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    a->setChecked(checked);
    // The menu is the connection's context, so the connection goes when the menu is deleted.
    QObject::connect(a, &QAction::triggered, menu, std::move(apply));
    return a;
}

} // namespace

QMenu* LetterTextEdit::createLetterMenu()
{
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    // Read once when the menu is built; each toggle flips that state: with the weight at Bold or
    // above, Bold sets Normal.
    const QTextCharFormat now = currentCharFormat();
    // The merged format sets only the changed property, so the selection's other properties stay.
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
    // Only the horizontal bits are compared, so an alignment that also carries vertical flags
    // still checks its action.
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
    // In a read-only editor the formatting actions show their state but are disabled.
    for (QAction* a : formats + alignments)
        a->setEnabled(!isReadOnly());
    return menu;
}

void LetterTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createLetterMenu();
    // popup returns at once, so the menu deletes itself when closed; otherwise every right click
    // would leave a menu alive.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tivra::followup
