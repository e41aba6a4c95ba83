#pragma once
// The columns of a grid dataset and how they are shown: the fields of the
// result read last followed by the calculated columns, the order the model
// offers them in, and each column's presentation (title, width, visibility,
// alignment, display format, read-only mark, hint, flag columns shown as a
// check box).
//
// Presentation is kept by column name, so it can be set before the first
// read and holds for every later one. Knows nothing of the database or of
// the model's signals; the dataset tells its views what changed.
#include "data/fb/Row.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace tivra::data {

class DatasetRow;

using DatasetCalculator = std::function<QVariant(const DatasetRow &)>;

// One column of the rows as held: a field of the result or a calculated one.
struct DatasetField
{
    QString name;
    QString relation;    // empty for an expression
    QString origin;      // column name in its table
    unsigned type = 0;   // SQL_* code
    int scale = 0;
    // Characters a CHAR or VARCHAR column holds; 0 for any other column.
    int maxLength = 0;
    // CHAR, VARCHAR or a text blob: its values are Windows text.
    bool text = false;
    bool calculated = false;
    DatasetCalculator calculator;
};

struct DatasetColumnSettings
{
    QString title;
    int width = -1;
    bool visible = true;
    Qt::Alignment alignment;
    QString format;
    bool readOnly = false;
    QString hint;
    bool boolean = false;
    QString trueText, falseText;
};

class DatasetColumns
{
public:
    // ---- fields (by position in a row) ----
    // Replaces an earlier calculated column of the same name.
    void addCalculated(const QString &name, DatasetCalculator calculator);
    // The fields of a result just read, then the calculated columns.
    void setResult(const QVector<Column> &columns);
    const QVector<DatasetField> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    const DatasetField &field(int f) const { return m_fields[f]; }
    bool hasCalculated() const;
    int fieldIndex(const QString &name) const; // -1 when unknown

    // ---- model columns ----
    int count() const { return int(m_columnToField.size()); }
    int fieldOf(int column) const; // -1 when out of range
    int columnOf(int field) const { return int(m_columnToField.indexOf(field)); }
    QString name(int column) const;
    int index(const QString &name) const; // -1 when unknown
    QStringList names() const;
    // The columns in this order first, the others after them (hidden with
    // hideOthers). Returns whether the model columns moved.
    bool setOrder(const QStringList &columns, bool hideOthers);

    // ---- presentation ----
    DatasetColumnSettings &settingsFor(const QString &name);
    const DatasetColumnSettings *settings(const QString &name) const;
    // Lines "COLUMN=hint"; the hints given before are dropped.
    void setHints(const QStringList &lines);
    QString title(int column) const;
    int width(int column) const;
    bool isVisible(int column) const;
    // Read-only whatever the write statements are: calculated columns,
    // expressions and columns marked so.
    bool isReadOnlyByItself(int column) const;
    // "\r\n" in a hint is a line break.
    QString hint(int column) const;
    // A cell's display text, check state and alignment; nothing for other roles.
    QVariant cellData(int column, const QVariant &value, int role) const;
    // The header follows a column's horizontal alignment when one is set.
    QVariant headerAlignment(int column) const;
    bool isBoolean(int column) const;
    // Characters the column can hold, 0 when it is not a CHAR or VARCHAR.
    int maxLength(int column) const;
    // Whether the column holds text (CHAR, VARCHAR or a text blob).
    bool holdsText(int column) const;

private:
    void rebuildOrder();

    QVector<QPair<QString, DatasetCalculator>> m_calculated;
    QHash<QString, DatasetColumnSettings> m_settings; // by upper-case name
    QStringList m_orderNames;
    bool m_hideOthers = false;
    QVector<DatasetField> m_fields;
    QVector<int> m_columnToField;
};

} // namespace tivra::data
