/*
 * Builds the fixed lists of named character and paragraph formats the letter editors offer, and
 * the font a new letter starts with. Each text style starts from one helper that sets every
 * character property it touches, so applying a style replaces what another style left behind. A
 * few styles then change one or two properties before being appended. Both lists are built once,
 * on first call, and returned by reference.
 */
#include "followup/letters/LetterStyles.h"

#include <QColor>

namespace tivra::followup {

namespace {

// Family, size, weight, underline, anchor and colour are all set explicitly, so merging this
// format overrides them: applying "LetterText" over "Jump 2" text clears its underline, anchor and
// green colour.
LetterTextStyle style(const QString& name, const QString& family, int points, bool bold = false)
{
    LetterTextStyle s{name, {}};
    s.format.setFontFamilies({family});
    s.format.setFontPointSize(points);
    s.format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    s.format.setFontUnderline(false);
    s.format.setAnchor(false);
    s.format.setForeground(QColor(Qt::black));
    return s;
}

} // namespace

const QList<LetterTextStyle>& letterTextStyles()
{
    // A function-local static filled by a lambda is built on the first call only, its
    // initialisation is thread-safe by the language, and the returned reference stays valid for
    // the program's life.
    static const QList<LetterTextStyle> styles = [] {
        QList<LetterTextStyle> list;
        list << style(QStringLiteral("LetterText"), QStringLiteral("Tahoma"), 10)
             << style(QStringLiteral("LetterTextBold"), QStringLiteral("Arial"), 10, true)
             << style(QStringLiteral("Normal text"), QStringLiteral("Tahoma"), 10)
             << style(QStringLiteral("Heading"), QStringLiteral("Tahoma"), 12, true)
             << style(QStringLiteral("BoldText"), QStringLiteral("Tahoma"), 9, true)
             << style(QStringLiteral("FormNumber"), QStringLiteral("Tahoma"), 7);
        // These styles differ from the helper's base, so each is adjusted after the helper and
        // before being appended.
        auto provider = style(QStringLiteral("ProviderName"), QStringLiteral("Tahoma"), 12);
        provider.format.setAnchor(true);
        list << provider;
        auto jump = style(QStringLiteral("Jump 2"), QStringLiteral("Tahoma"), 10);
        jump.format.setFontUnderline(true);
        jump.format.setForeground(QColor(Qt::darkGreen));
        jump.format.setAnchor(true);
        list << jump;
        auto dotted = style(QStringLiteral("Dotted"), QStringLiteral("Tahoma"), 10);
        dotted.format.setUnderlineStyle(QTextCharFormat::DotLine);
        list << dotted;
        return list;
    }();
    return styles;
}

const QList<LetterParagraphStyle>& letterParagraphStyles()
{
    static const QList<LetterParagraphStyle> styles = {
        {QStringLiteral("Paragraph Style"), Qt::AlignLeft},
        {QStringLiteral("Centered"), Qt::AlignHCenter},
        {QStringLiteral("RightJustified"), Qt::AlignRight},
    };
    return styles;
}

QFont letterDefaultFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(10);
    return f;
}

} // namespace tivra::followup
