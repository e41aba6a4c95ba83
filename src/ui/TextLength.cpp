/*
 * Reads a column's character limit from the model's header and trims a plain-text box back to it,
 * choosing the cut around the caret, so the trim must run straight after the edit.
 */
#include "ui/TextLength.h"

#include "ui/TvexoGrid.h"

#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

namespace tivra::ui {

int columnMaxLength(const QAbstractItemModel *model, int column)
{
    // A null model, a negative or an out-of-range column all mean no limit.
    if (!model || column < 0 || column >= model->columnCount())
        return 0;
    return model->headerData(column, Qt::Horizontal, TvexoGrid::MaxLengthRole).toInt();
}

void keepWithinLength(QPlainTextEdit &box, int maxLength)
{
    if (maxLength <= 0)
        return;
    QTextDocument *document = box.document();
    // The document counts the separator after its last paragraph.
    const int length = document->characterCount() - 1;
    const int surplus = length - maxLength;
    if (surplus <= 0)
        return;
    const int caret = box.textCursor().position();
    // E.g. limit 10, 13 characters, caret at 8: positions 5 to 8 go; with the caret at 2, the last
    // 3 characters go.
    const int end = caret >= surplus ? caret : length;
    QTextCursor cut(document);
    cut.setPosition(end - surplus);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    // Keeps the cut from re-entering the box's text-changed handler.
    const QSignalBlocker quiet(&box);
    // One undo takes back the key together with its cut.
    cut.joinPreviousEditBlock();
    cut.removeSelectedText();
    cut.endEditBlock();
}

} // namespace tivra::ui
