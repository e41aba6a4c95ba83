#pragma once
// What a text column holds: Windows text (see WindowsText.h) of at most its
// length in characters. A dataset asks it for every value set on a column
// (so a grid's cell, a box bound to a column, and code alike); the editors
// bound to a column take the same limits (ui/ColumnEditors.h); a statement's
// parameter meets the character rule in the codec and its length at the
// server. The refusal is a value of the user's, named for the user.
#include "data/fb/FbError.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tivra::data {

// A text the column cannot hold. It is the user's value that is refused,
// not a fault: the error handling shows it in a plain box and goes on.
class TextRefused : public FbError
{
public:
    enum class Reason { Character, Length };

    // `character` a character no Windows-1252 byte holds (a surrogate pair
    // whole); `field` the column as the user knows it, empty when unknown.
    static TextRefused character(const QString &character, const QString &field);
    // `length` characters where the column holds `limit`.
    static TextRefused length(int length, int limit, const QString &field);

    [[noreturn]] void rethrow() const override { throw *this; }

    Reason reason() const { return m_reason; }
    const QString &refusedCharacter() const { return m_character; }
    const QString &field() const { return m_field; }
    int length() const { return m_length; }
    int limit() const { return m_limit; }
    // The same refusal named for a field the thrower did not know.
    TextRefused forField(const QString &field) const;
    // Lines for the box that tells the user.
    QStringList explanation() const;

private:
    TextRefused(Reason reason, const QString &character, int length, int limit, const QString &field);

    Reason m_reason;
    QString m_character;
    int m_length = 0;
    int m_limit = 0;
    QString m_field;
};

// Why `text` cannot be stored in a column of `maxLength` characters (0: no
// limit on the length), or nothing when it can.
std::optional<TextRefused> columnTextRefusal(const QString &text, int maxLength, const QString &field);
// Throws the refusal, if there is one.
void checkColumnText(const QString &text, int maxLength, const QString &field);

// Caption of the box that shows a refusal.
QString textRefusedCaption(const TextRefused &refusal);

} // namespace tivra::data
