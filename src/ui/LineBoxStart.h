#pragma once
// A line box the user is not typing in shows the start of its value: a
// name, a street or an e-mail address longer than the box reads from its
// first character, as on a paper form, not from its end, where setting the
// text or the last key typed left the caret.
class QLineEdit;

namespace tivra::ui {

// From now on `box` shows its start when its text is set while the user is
// not in it, and when the user leaves it for another control.
void showStartWhenNotEditing(QLineEdit &box);

} // namespace tivra::ui
