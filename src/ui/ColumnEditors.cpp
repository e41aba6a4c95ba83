#include "ui/ColumnEditors.h"

#include "data/fb/ColumnText.h"
#include "data/fb/WindowsText.h"
#include "ui/TextRefusal.h"
#include "ui/TvexoGrid.h"

#include <QAbstractItemModel>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace tivra::ui {

namespace {

// Refuses a change of a line box that would put in a character Windows
// text lacks; the box then keeps its text as it was.
class WindowsTextValidator : public QValidator
{
public:
    WindowsTextValidator(const QString &field, QObject *parent) : QValidator(parent), m_field(field) {}

    State validate(QString &input, int &) const override
    {
        const QString foreign = data::firstNotWindows1252(input);
        if (foreign.isEmpty())
            return Acceptable;
        tellTextRefusedSoon(data::TextRefused::character(foreign, m_field));
        return Invalid;
    }

private:
    QString m_field;
};

} // namespace

ColumnTextLimits columnTextLimits(const QAbstractItemModel *model, int column)
{
    if (!model || column < 0 || column >= model->columnCount())
        return {};
    ColumnTextLimits limits;
    limits.text = model->headerData(column, Qt::Horizontal, TvexoGrid::HoldsTextRole).toBool();
    limits.maxLength = model->headerData(column, Qt::Horizontal, TvexoGrid::MaxLengthRole).toInt();
    limits.field = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return limits;
}

void holdToColumn(QLineEdit &box, const ColumnTextLimits &column)
{
    if (!column.text)
        return;
    if (column.maxLength > 0 && box.maxLength() != column.maxLength)
        box.setMaxLength(column.maxLength);
    auto *held = dynamic_cast<const WindowsTextValidator *>(box.validator());
    if (!held || held->objectName() != column.field) {
        auto *validator = new WindowsTextValidator(column.field, &box);
        validator->setObjectName(column.field);
        box.setValidator(validator);
        delete held;
    }
}

ColumnTextEdit::ColumnTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &ColumnTextEdit::keepWithinLength);
}

void ColumnTextEdit::setColumn(const ColumnTextLimits &column) { m_column = column; }

bool ColumnTextEdit::takes(const QString &text) const
{
    if (!m_column.text)
        return true;
    const QString foreign = data::firstNotWindows1252(text);
    if (foreign.isEmpty())
        return true;
    tellTextRefusedSoon(data::TextRefused::character(foreign, m_column.field));
    return false;
}

void ColumnTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (!event->text().isEmpty() && !takes(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ColumnTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && !takes(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void ColumnTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && !takes(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

// What was inserted ends at the caret, so the surplus is cut from there and
// the caret stays right after what was kept; a text the program set, with
// the caret elsewhere, loses its end. Connected first, so the window's own
// text-changed handlers see the text as cut; the cut itself signals nothing.
void ColumnTextEdit::keepWithinLength()
{
    if (m_column.maxLength <= 0)
        return;
    QTextDocument *doc = document();
    // The document counts the separator after its last paragraph.
    const int length = doc->characterCount() - 1;
    const int surplus = length - m_column.maxLength;
    if (surplus <= 0)
        return;
    const int caret = textCursor().position();
    const int end = caret >= surplus ? caret : length;
    QTextCursor cut(doc);
    cut.setPosition(end - surplus);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    const QSignalBlocker quiet(this);
    // One undo takes back the key together with its cut.
    cut.joinPreviousEditBlock();
    cut.removeSelectedText();
    cut.endEditBlock();
}

} // namespace tivra::ui
