#pragma once
// Typing as a user types: one key event a character, carrying its text, to
// the widget that has the focus (or the one given). QTest::keyClicks turns
// only ASCII into keys; "’", "€", "Ł" and an emoji go through here the same
// way a keyboard sends them.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace tivra::test {

inline void typeText(QWidget *target, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString character = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        QWidget *to = target ? target : QApplication::focusWidget();
        if (!to)
            return;
        const QChar c = character.at(0);
        const int key = c.unicode() < 0x80 && c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
        QApplication::sendEvent(to, &release);
    }
}

// Typing into the widget with the focus, which may change as keys are taken
// (a grid hands the first key to the editor it opens).
inline void typeIntoFocus(const QString &text) { typeText(nullptr, text); }

} // namespace tivra::test
