#pragma once
// The text and paragraph styles the letter editors offer. The letters are
// mailed as HTML, so a style is only a character or block format applied to
// the selection; the name is what the editor's style boxes show.
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

namespace tivra::followup {

struct LetterTextStyle {
    QString name;
    QTextCharFormat format;
};

struct LetterParagraphStyle {
    QString name;
    Qt::Alignment alignment;
};

const QList<LetterTextStyle>& letterTextStyles();
const QList<LetterParagraphStyle>& letterParagraphStyles();
// "Normal text": the font a new letter starts with.
QFont letterDefaultFont();

} // namespace tivra::followup
