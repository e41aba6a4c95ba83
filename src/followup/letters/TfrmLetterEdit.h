#pragma once
// "Broadcast Letters": edits the gap letter, the late-swipe letter and the
// graph caption of the club row. Nothing is written unless "Save && Close"
// is pressed; a save that fails, or a letter too large to be mailed, keeps
// the window open with its edits. For the read-only role the texts are
// shown and cannot be changed.
#include "followup/letters/LetterTemplates.h"
#include "followup/letters/LetterTextEdit.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace tivra::followup {

class TfrmLetterEdit : public QWidget {
    Q_OBJECT
public:
    TfrmLetterEdit(data::Connection& connection, bool readOnly, QWidget* owner = nullptr);

    QTabWidget* PageControl1 = nullptr;
    LetterTextEdit* RichViewEditGap = nullptr;
    LetterTextEdit* RichViewEditLS = nullptr;
    QLineEdit* EditCaption = nullptr;
    QComboBox* TextStyleBox = nullptr;
    QComboBox* ParagraphStyleBox = nullptr;
    QLabel* NoteGap = nullptr;
    QLabel* NoteLS = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;

    bool bSave = false;
    bool readOnly() const { return m_readOnly; }
    // The texts as they stand in the editors.
    LetterTemplateSet texts() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The letters never wrap wider than the window.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* letterPage(const QString& header, int minimumTextWidth, LetterTextEdit*& editor, QLabel*& note);
    QTextEdit* currentEditor() const;
    void applyTextStyle(int index);
    void applyParagraphStyle(int index);
    void load();

    LetterTemplates m_templates;
    bool m_readOnly;
};

} // namespace tivra::followup
