/*
 * Decides whether a text fits a column and builds the refusal that says why it does not.
 * columnTextRefusal checks characters before length and returns a TextRefused made by one of the
 * two named factories. checkColumnText throws that refusal, and a caller can rename it with
 * forField or turn it into box lines and a caption. Every constructor path composes the exception
 * message from the same fields that explanation reads back.
 */
#include "data/fb/ColumnText.h"

#include "data/fb/WindowsText.h"

#include <QStringList>

namespace tivra::data {

namespace {

QString composeMessage(TextRefused::Reason reason, const QString &character, int length, int limit,
                       const QString &field)
{
    // An empty field name leaves the place out, so the message reads without an " in " part.
    const QString where = field.isEmpty() ? QString() : QStringLiteral(" in %1").arg(field);
    if (reason == TextRefused::Reason::Character)
        return QStringLiteral("The character %1%2 %3: it is not a Western European (Windows-1252) character")
            .arg(describeCharacter(character), where, QLatin1String(textNotStorableMarker));
    // The chained arg calls fill the lowest placeholders first: length 300, field "Name" and limit
    // 255 give "A text of 300 characters in Name", then the marker, then "it holds at most 255".
    return QStringLiteral("A text of %1 characters%2 %3: it holds at most %4")
        .arg(length)
        .arg(where, QLatin1String(textNotStorableMarker))
        .arg(limit);
}

} // namespace

TextRefused::TextRefused(Reason reason, const QString &character, int length, int limit, const QString &field)
    : FbError(composeMessage(reason, character, length, limit, field)), m_reason(reason), m_character(character),
      m_length(length), m_limit(limit), m_field(field)
{
}

TextRefused TextRefused::character(const QString &character, const QString &field)
{
    return TextRefused(Reason::Character, character, 0, 0, field);
}

TextRefused TextRefused::length(int length, int limit, const QString &field)
{
    return TextRefused(Reason::Length, QString(), length, limit, field);
}

TextRefused TextRefused::forField(const QString &field) const
{
    return TextRefused(m_reason, m_character, m_length, m_limit, field);
}

QStringList TextRefused::explanation() const
{
    // With no known field the lines name "This field".
    const QString field = m_field.isEmpty() ? QStringLiteral("This field") : m_field;
    if (m_reason == Reason::Character)
        return {QStringLiteral("The character %1 cannot be stored in %2.").arg(describeCharacter(m_character), field),
                QStringLiteral("The database keeps Western European (Windows-1252) characters only."),
                QStringLiteral("The text is kept as it was before.")};
    return {QStringLiteral("%1 holds at most %2 characters;").arg(field).arg(m_limit),
            QStringLiteral("the text has %1.").arg(m_length),
            QStringLiteral("The text is kept as it was before.")};
}

std::optional<TextRefused> columnTextRefusal(const QString &text, int maxLength, const QString &field)
{
    // The character rule is checked first, so a text that is both too long and holds a foreign
    // character is refused for the character.
    const QString foreign = firstNotWindows1252(text);
    if (!foreign.isEmpty())
        return TextRefused::character(foreign, field);
    // A character beyond the first 65,536 is refused above, so the length in
    // characters is the length of the string.
    if (maxLength > 0 && text.size() > maxLength)
        return TextRefused::length(int(text.size()), maxLength, field);
    return std::nullopt;
}

void checkColumnText(const QString &text, int maxLength, const QString &field)
{
    // Throws a TextRefused, not an FbError slice, so handlers can catch the derived type.
    if (auto refusal = columnTextRefusal(text, maxLength, field))
        throw *refusal;
}

QString textRefusedCaption(const TextRefused &refusal)
{
    return refusal.reason() == TextRefused::Reason::Character ? QStringLiteral("Character Not Stored")
                                                              : QStringLiteral("Text Too Long");
}

} // namespace tivra::data
