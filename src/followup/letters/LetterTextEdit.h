#pragma once
// The letters' rich-text editor. Pasted rich text keeps its formatting and
// its pictures: a picture (from the clipboard, a file, or named by pasted
// HTML as a file on this computer) goes into the letter itself as a data:
// URL, so it is saved and mailed with it, in its own format, upright and no
// wider than the letter (see pastedPicture). A picture the letter cannot
// carry (one on the web, a file that is no picture, a damaged one) is left
// out with one box that names it and says why.
//
// The text wraps to the editor's width within a range: never wider than the
// window that holds it, and never narrower than the letter's minimum (a
// narrow window scrolls sideways instead of squeezing the letter). Its
// pop-up menu adds the character and paragraph formatting to the editing
// actions.
#include <QTextEdit>

class QMenu;

namespace tivra::followup {

struct LetterPicture;

class LetterTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // A picture left out of a paste: what the box names, and why.
    struct RefusedPicture {
        QString source;
        QString reason;  // "it is damaged or incomplete"
    };
    // The HTML with every picture in it as a data: URL; a picture that
    // cannot be read on this computer is left out and added to refused.
    static QString withPicturesKept(const QString& html, QList<RefusedPicture>* refused);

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
    // The letter's own pictures, held in their data: URLs.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void rewrap();
    void insertPicture(const LetterPicture& picture);

    int m_minimumWidth = 0;
    int m_maximumWidth = QWIDGETSIZE_MAX;
};

} // namespace tivra::followup
