/*
 * Builds the "Broadcast Letters" window: two style boxes that act on the editor of the current
 * tab, tabs for the gap letter, the late-swipe letter and the graph caption, and Help, Save and
 * Cancel buttons. The constructor creates every widget, loads the stored texts, and only then
 * applies the read-only role. Save and Cancel both close the window and differ only in bSave.
 * closeEvent reads that flag to decide whether to check the letters' size and write them. It keeps
 * the window open when the letters are too large or the save fails. Each resize passes the
 * window's width to the editors as their widest wrap.
 */
#include "followup/letters/TfrmLetterEdit.h"

#include "data/fb/FbError.h"
#include "followup/letters/LetterStyles.h"
#include "followup/letters/LetterTextEdit.h"
#include "ui/ColumnEditors.h"
#include "ui/HelpHook.h"
#include "ui/MessageDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tivra::followup {

namespace {

// Document margin, in pixels, set on both letter documents in letterPage.
constexpr int TextMargin = 19;
// The narrowest wrap width of the gap letter; a narrower window scrolls the letter sideways
// instead of squeezing it.
constexpr int GapMinimumTextWidth = 400;
constexpr int LateSwipeMinimumTextWidth = 29;

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The default font is set before the HTML, so text without a font of its own takes the letter
// font. setModified(false) makes loading not count as an edit.
void setDocument(QTextEdit* editor, const QString& html)
{
    editor->document()->setDefaultFont(letterDefaultFont());
    if (html.isEmpty())
        editor->clear();
    else
        editor->setHtml(html);
    editor->document()->setModified(false);
}

} // namespace

TfrmLetterEdit::TfrmLetterEdit(data::Connection& connection, bool readOnly, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_templates(connection), m_readOnly(readOnly)
{
    // The window deletes itself once a close is accepted. An ignored close in closeEvent keeps it,
    // and its edits, alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmLetterEdit"));
    setWindowTitle(QStringLiteral("Broadcast Letters"));
    resize(583, 479);

    auto* layout = new QVBoxLayout(this);

    auto* styles = new QHBoxLayout;
    TextStyleBox = new QComboBox(this);
    for (const auto& s : letterTextStyles())
        TextStyleBox->addItem(s.name);
    ParagraphStyleBox = new QComboBox(this);
    for (const auto& s : letterParagraphStyles())
        ParagraphStyleBox->addItem(s.name);
    styles->addWidget(TextStyleBox);
    styles->addWidget(ParagraphStyleBox);
    styles->addStretch();
    layout->addLayout(styles);
    // activated is emitted on every user pick, even of the item already shown, so a style can be
    // applied again to new text.
    connect(TextStyleBox, &QComboBox::activated, this, &TfrmLetterEdit::applyTextStyle);
    connect(ParagraphStyleBox, &QComboBox::activated, this, &TfrmLetterEdit::applyParagraphStyle);

    PageControl1 = new QTabWidget(this);
    // letterPage fills RichViewEditGap/NoteGap and RichViewEditLS/NoteLS through its reference
    // parameters. They stay null until these calls, so load() and the read-only block must come
    // after them.
    PageControl1->addTab(letterPage(QStringLiteral("Gap"), GapMinimumTextWidth, RichViewEditGap, NoteGap), QStringLiteral("Gap Letter"));
    PageControl1->addTab(letterPage(QStringLiteral("Late Swipe"), LateSwipeMinimumTextWidth, RichViewEditLS, NoteLS),
                         QStringLiteral("Late Swipe Letter"));
    auto* captionPage = new QWidget(PageControl1);
    auto* captionColumn = new QVBoxLayout(captionPage);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(boldLabel(QStringLiteral("Caption:"), captionPage));
    EditCaption = new QLineEdit(captionPage);
    EditCaption->setMaxLength(254);
    captionRow->addWidget(EditCaption, 1);
    captionColumn->addLayout(captionRow);
    captionColumn->addStretch();
    PageControl1->addTab(captionPage, QStringLiteral("Graph Caption"));
    layout->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    BtnHelp = new QPushButton(QStringLiteral("&Help"), this);
    ui::connectHelpButton(*BtnHelp, 1000005086);
    BtnSave = new QPushButton(QStringLiteral("Save && Close"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    // bSave is read only by closeEvent; a close by title bar or Escape leaves it false, so nothing
    // is written.
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        bSave = true;
        close();
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        bSave = false;
        close();
    });

    load();

    // Read-only editors still allow selecting and copying. The style boxes and Save are disabled,
    // and closeEvent checks m_readOnly as well.
    if (m_readOnly) {
        RichViewEditGap->setReadOnly(true);
        RichViewEditLS->setReadOnly(true);
        EditCaption->setReadOnly(true);
        TextStyleBox->setEnabled(false);
        ParagraphStyleBox->setEnabled(false);
        BtnSave->setEnabled(false);
    }
}

QWidget* TfrmLetterEdit::letterPage(const QString& header, int minimumTextWidth, LetterTextEdit*& editor,
                                    QLabel*& note)
{
    auto* page = new QWidget(PageControl1);
    auto* column = new QVBoxLayout(page);
    column->addWidget(boldLabel(header, page));
    note = new QLabel(page);
    note->setWordWrap(true);
    note->hide();
    column->addWidget(note);
    editor = new LetterTextEdit(page);
    editor->setAcceptRichText(true);
    editor->setMinimumTextWidth(minimumTextWidth);
    // The window's width at this point starts the limit; resizeEvent keeps it current afterwards.
    editor->setMaximumTextWidth(width());
    editor->document()->setDocumentMargin(TextMargin);
    editor->document()->setDefaultFont(letterDefaultFont());
    column->addWidget(editor, 1);
    return page;
}

void TfrmLetterEdit::load()
{
    const LoadedTemplates loaded = m_templates.load();
    setDocument(RichViewEditGap, loaded.texts.gapLetter);
    setDocument(RichViewEditLS, loaded.texts.lateSwipeLetter);
    // The caption takes what its column holds, so Save has nothing to refuse.
    ui::holdToColumn(*EditCaption, {true, loaded.captionLength, QStringLiteral("Caption")});
    EditCaption->setText(loaded.texts.graphCaption);
    const QString unreadable =
        QStringLiteral("The stored letter is not in a form this editor reads; it is left as it is unless you save.");
    // The notes were hidden in letterPage and are shown only for the letters that load() reports
    // as unreadable.
    if (loaded.unreadable.contains(QStringLiteral("GAPLETTER"))) {
        NoteGap->setText(unreadable);
        NoteGap->show();
    }
    if (loaded.unreadable.contains(QStringLiteral("LSLETTER"))) {
        NoteLS->setText(unreadable);
        NoteLS->show();
    }
}

LetterTemplateSet TfrmLetterEdit::texts() const
{
    LetterTemplateSet t;
    // An empty document is stored as an empty string rather than the HTML skeleton toHtml gives,
    // and setDocument clears the editor again for an empty string.
    t.gapLetter = RichViewEditGap->document()->isEmpty() ? QString() : RichViewEditGap->toHtml();
    t.lateSwipeLetter = RichViewEditLS->document()->isEmpty() ? QString() : RichViewEditLS->toHtml();
    t.graphCaption = EditCaption->text();
    return t;
}

QTextEdit* TfrmLetterEdit::currentEditor() const
{
    // The index follows the addTab order; the caption tab (2) has no editor, so the style boxes do
    // nothing there.
    switch (PageControl1->currentIndex()) {
    case 0: return RichViewEditGap;
    case 1: return RichViewEditLS;
    default: return nullptr;
    }
}

void TfrmLetterEdit::applyTextStyle(int index)
{
    QTextEdit* editor = currentEditor();
    if (!editor || index < 0 || index >= letterTextStyles().size())
        return;
    // Merging changes only the properties the style sets, leaving the rest of the selection's
    // formatting as it is. setFocus returns typing to the editor after the click on the box.
    editor->mergeCurrentCharFormat(letterTextStyles().at(index).format);
    editor->setFocus();
}

void TfrmLetterEdit::applyParagraphStyle(int index)
{
    QTextEdit* editor = currentEditor();
    if (!editor || index < 0 || index >= letterParagraphStyles().size())
        return;
    editor->setAlignment(letterParagraphStyles().at(index).alignment);
    editor->setFocus();
}

void TfrmLetterEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Skips editors that letterPage has not created yet.
    for (LetterTextEdit* editor : {RichViewEditGap, RichViewEditLS})
        if (editor)
            editor->setMaximumTextWidth(width());
}

void TfrmLetterEdit::keyPressEvent(QKeyEvent* event)
{
    // The editors leave Escape to the window: it cancels, as the button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BtnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmLetterEdit::closeEvent(QCloseEvent* event)
{
    // Both flags are checked, so a read-only window never writes even if bSave were set.
    if (bSave && !m_readOnly) {
        const LetterTemplateSet edited = texts();
        // tooLarge gives one message per letter too large to be mailed. The messages are shown
        // with the advice line after them.
        const QStringList tooLarge = LetterTemplates::tooLarge(edited);
        if (!tooLarge.isEmpty()) {
            // Nothing is written; the letters stay in the window to be made smaller.
            bSave = false;
            ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("OK")}, ui::mbOK,
                                  ui::mtWarning,
                                  tooLarge
                                      + QStringList{QStringLiteral("Use fewer or smaller pictures, then save again.")});
            // An ignored close keeps the window open with the typed letters.
            event->ignore();
            return;
        }
        try {
            m_templates.save(edited);
        } catch (const data::FbError& e) {
            // The typed letters stay in the window; the user may try again or cancel.
            bSave = false;
            ui::ExecuteMessageDlg(QStringLiteral("Broadcast Letters"), {QStringLiteral("OK")}, ui::mbOK,
                                  ui::mtError,
                                  {QStringLiteral("The letters could not be saved:"), QString::fromUtf8(e.what())});
            event->ignore();
            return;
        }
    }
    // An accepted close also deletes the window (WA_DeleteOnClose).
    event->accept();
}

} // namespace tivra::followup
