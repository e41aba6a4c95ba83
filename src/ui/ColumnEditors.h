#pragma once
// Editors bound to a database column take what the column holds and nothing
// else: no more characters than its length, and no character the
// database's Windows text lacks. Such a key or paste is not taken, and one
// box names the character and the field (TextRefusal.h). Every cell editor
// of the grids and every box bound to a column is held this way, from the
// same column data the dataset checks a value against.
#include <QPlainTextEdit>
#include <QString>

class QAbstractItemModel;
class QLineEdit;

namespace tivra::ui {

// What a model's column lets its editors take, as its horizontal header
// tells it (TvexoGrid::MaxLengthRole, TvexoGrid::HoldsTextRole, the title).
struct ColumnTextLimits
{
    bool text = false;  // the column holds text
    int maxLength = 0;  // characters; 0 no limit
    QString field;      // the column's title, for the box
};
ColumnTextLimits columnTextLimits(const QAbstractItemModel *model, int column);

// Holds a line box to a text column (does nothing for another column).
void holdToColumn(QLineEdit &box, const ColumnTextLimits &column);

// A multi-line box held to a text column. Of what a key or a paste puts in
// beyond the length, the part that fits stays, in order; a key or paste
// holding a character Windows text lacks is not taken at all.
class ColumnTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ColumnTextEdit(QWidget *parent = nullptr);
    void setColumn(const ColumnTextLimits &column);
    const ColumnTextLimits &column() const { return m_column; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Whether `text` may go in; tells the user when not.
    bool takes(const QString &text) const;
    void keepWithinLength();

    ColumnTextLimits m_column;
};

} // namespace tivra::ui
