#pragma once
// The club's letter templates in CUSTID row 1: the gap letter, the late-swipe
// letter (HTML documents with their pictures inside as data: URLs, stored as
// UTF-8 bytes in the RVFCONTENT blobs) and
// the caption under the letter graph. Reads and writes are read-committed and
// short, so a long-open editor never holds the club row against others.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tivra::data { class Connection; }

namespace tivra::followup {

struct LetterTemplateSet {
    QString gapLetter;        // whole HTML document, as the editor keeps it
    QString lateSwipeLetter;
    QString graphCaption;     // up to 254 characters, HTML allowed
};

// What a stored letter column holds. Only Html can be edited and mailed.
enum class TemplateForm {
    Html,       // HTML with something to show
    Empty,      // NULL, no bytes, or HTML that shows nothing
    RichText,   // "{\rtf...", kept by an older installation
    PlainText,  // text without any HTML tag
    Binary,     // bytes that are no text (an older installation's own document)
};

struct LoadedTemplates {
    LetterTemplateSet texts;
    TemplateForm gapForm = TemplateForm::Empty;
    TemplateForm lateSwipeForm = TemplateForm::Empty;
    // Columns whose stored bytes were not an HTML document ("GAPLETTER",
    // "LSLETTER"); their text is empty and the stored bytes stay as they are
    // until the next save.
    QStringList unreadable;
    // Characters the graph caption's column holds.
    int captionLength = 0;
};

class LetterTemplates {
public:
    explicit LetterTemplates(data::Connection& connection) : m_connection(connection) {}

    LoadedTemplates load();
    // One update of the row; raises FbError when it fails (nothing written).
    void save(const LetterTemplateSet& texts);

    // The stored bytes as a document; empty for NULL, and empty with ok
    // false when the bytes are no HTML (see TemplateForm).
    static QString decode(const QByteArray& stored, bool* ok = nullptr);
    static TemplateForm formOf(const QByteArray& stored);
    // Why a letter of that form cannot be mailed, as the user reads it
    // ("it is empty"); empty for Html.
    static QString formProblem(TemplateForm form);
    static QByteArray encode(const QString& html);

    // The most a letter may hold as stored, its pictures included: every
    // mail of the letter carries it, and many mail servers refuse mails
    // much larger.
    static constexpr qint64 MaximumStoredBytes = 5 * 1024 * 1024;
    // One line for each letter that holds more ("The gap letter with its
    // pictures is 8.6 MB; a letter may hold at most 5 MB."); empty when
    // both can be saved.
    static QStringList tooLarge(const LetterTemplateSet& texts);
    // What the broadcast merges: the body's content only, wrapped in a div
    // that carries the default font the editor put on the body element, so
    // the letter keeps the look it had in the editor. Found by searching,
    // not by one pattern over the whole letter, so that a letter of any
    // size gives its body.
    static QString exportBody(const QString& html);

private:
    data::Connection& m_connection;
};

} // namespace tivra::followup
