#pragma once
// The box that tells the user a text was not taken: a character the
// database's Windows text lacks, or more than the column holds. It is the
// user's value that is refused, so the box is a plain warning and the
// program goes on; it never reaches the error rules meant for faults.
namespace tivra::data { class TextRefused; }

namespace tivra::ui {

// Shows the box now.
void tellTextRefused(const data::TextRefused &refusal);

// Shows the box once the key or paste that was refused has been handled
// (an editor cannot open a modal box in the middle of taking a key). Many
// refusals before it shows make one box.
void tellTextRefusedSoon(const data::TextRefused &refusal);

// Whether such a box is waiting to show or showing: the editor whose key it
// refused keeps its typing open meanwhile, rather than taking the box's
// focus for the end of the edit.
bool textRefusalPending();

} // namespace tivra::ui
