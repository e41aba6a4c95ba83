#include "followup/letters/LetterTextEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>

namespace tivra::followup {

QString LetterTextEdit::withoutPictures(const QString& html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    return out.remove(img);
}

bool LetterTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasHtml() || source->hasText();
}

void LetterTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasHtml() && acceptRichText()) {
        textCursor().insertHtml(withoutPictures(source->html()));
        ensureCursorVisible();
    } else if (source->hasText()) {
        textCursor().insertText(source->text());
        ensureCursorVisible();
    }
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
