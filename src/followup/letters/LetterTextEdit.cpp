#include "followup/letters/LetterTextEdit.h"

#include <QMimeData>
#include <QRegularExpression>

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

} // namespace tivra::followup
