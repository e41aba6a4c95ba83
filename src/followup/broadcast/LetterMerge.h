#pragma once
// Fills a letter template with one letter's values and wraps it in the HTML
// of the mail. Pure functions: the same letter always gives the same text.
// Values from the database are escaped, so a name or a note is shown as
// typed and never adds markup; the templates and the graph caption are the
// club's own HTML and go in as they are.
#include <QString>
#include <QVariant>

namespace tivra::followup {

enum class LetterKind { Gap = 0, LateSwipe = 1 };

struct LetterValues {
    QString firstName;
    QString lastName;
    QString fieldDate;     // "Saturday, December 12, 2026"
    QString groupStart;    // "09:10 AM"
    QVariant gap;          // minutes; null when the letter has none
    QVariant teeGap;       // the competition's tee gap; null counts as 0
    QString addNotes;
    QString graphic;       // the letter graph's file name, "Event-7-2.jpg"
    bool graphExists = false;
};

// The template (body content, fields typed as text) with every field
// replaced, without regard to case.
QString mergeLetter(LetterKind kind, const QString& templateHtml, const QString& graphCaption,
                    const LetterValues& values);

// The whole HTML of the mail (CRLF lines): head, the merged letter (its open
// elements closed) and the sender's signature. Characters outside Latin-1 become character
// references, so the iso-8859-1 the mail declares stays true.
QString mailHtml(const QString& mergedLetter, const QString& senderName, const QString& senderTitle,
                 const QString& senderContact);

// The letter with whatever it leaves open closed at its end: elements,
// a comment, a tag cut short. What follows it (the signature) is then never
// inside the letter's table, colour or comment.
QString closeOpenElements(const QString& html);

// "<img src="cid:Event-7-2.jpg" border="0">"
QString graphImageElement(const QString& graphic);

} // namespace tivra::followup
