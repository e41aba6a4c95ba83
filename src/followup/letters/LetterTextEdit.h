#pragma once
// The letters' rich-text editor. Pasted rich text keeps its formatting but
// not its pictures: the mails never carry them, and a picture pasted as a
// local file reference would only show as a broken image.
#include <QTextEdit>

namespace tivra::followup {

class LetterTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // The HTML without its img elements.
    static QString withoutPictures(const QString& html);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace tivra::followup
