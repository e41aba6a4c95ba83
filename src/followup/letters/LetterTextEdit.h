#pragma once
// The letters' rich-text editor. Pasted rich text keeps its formatting but
// not its pictures: the mails never carry them, and a picture pasted as a
// local file reference would only show as a broken image.
//
// The text wraps to the editor's width within a range: never wider than the
// window that holds it, and never narrower than the letter's minimum (a
// narrow window scrolls sideways instead of squeezing the letter). Its
// pop-up menu adds the character and paragraph formatting to the editing
// actions.
#include <QTextEdit>

class QMenu;

namespace tivra::followup {

class LetterTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // The HTML without its img elements.
    static QString withoutPictures(const QString& html);

    void setMinimumTextWidth(int pixels);
    void setMaximumTextWidth(int pixels);
    // The width the text wraps to now.
    int textWidth() const { return lineWrapColumnOrWidth(); }

    // The pop-up menu: the standard editing actions, then formatting.
    QMenu* createLetterMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void rewrap();

    int m_minimumWidth = 0;
    int m_maximumWidth = QWIDGETSIZE_MAX;
};

} // namespace tivra::followup
