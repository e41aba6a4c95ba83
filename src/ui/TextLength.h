#pragma once
// Boxes bound to a text column take no more characters than the column
// holds, so what is typed can be stored as typed. A line box has its own
// maxLength; a multi-line box is held to the limit here, the same way: of
// what a key or a paste puts in, the part that fits stays, in order.
class QAbstractItemModel;
class QPlainTextEdit;

namespace tivra::ui {

// Characters the model's column holds, as its horizontal header tells them
// (TvexoGrid::MaxLengthRole); 0 when the column has no such limit or there
// is no such column.
int columnMaxLength(const QAbstractItemModel *model, int column);

// Takes back what the last edit put into the box beyond `maxLength`
// characters (0: no limit). What was inserted ends at the caret, so the
// surplus is cut from there and the caret stays right after what was kept;
// a text the program set, with the caret elsewhere, loses its end. Call it
// first in the box's text-changed handler: the cut itself signals nothing.
void keepWithinLength(QPlainTextEdit &box, int maxLength);

} // namespace tivra::ui
