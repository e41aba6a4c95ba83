/*
 * Keeps a grid dataset's fields, maps the model's columns onto them, and answers each column's
 * presentation questions. setResult rebuilds the fields from the result just read, with the result
 * columns first and then every registered calculated column. It ends with rebuildOrder, which
 * turns the stored order names into m_columnToField. Each per-column query first goes from column
 * to field through fieldOf, then from the field's name to its settings through key(). Settings are
 * held by name rather than by field, so what settingsFor wrote survives every later setResult.
 */
#include "data/model/DatasetColumns.h"

#include "data/model/DatasetValues.h"
#include "data/model/DisplayFormat.h"

#include <QLocale>
#include <algorithm>

namespace tivra::data {

using datasetvalues::isNumeric;
using datasetvalues::key;

// ---------------------------------------------------------------- fields

void DatasetColumns::addCalculated(const QString &name, DatasetCalculator calculator)
{
    // A name registered again keeps its place in m_calculated and only swaps the calculator. The
    // fields hold their own copy of the calculator, so the change shows at the next setResult.
    for (auto &c : m_calculated) {
        if (key(c.first) == key(name)) {
            c.second = std::move(calculator);
            return;
        }
    }
    // Stored under key(name), so a calculated field is named in key form, not in the spelling
    // passed in.
    m_calculated.append({key(name), std::move(calculator)});
}

void DatasetColumns::setResult(const QVector<Column> &columns)
{
    m_fields.clear();
    // Result columns come first in their read order, so a field index equals the value's position
    // in a row as read. The calculated fields follow, in slots past the read values.
    for (const Column &c : columns) {
        DatasetField f;
        f.name = c.name;
        // An empty relation marks an expression column; isReadOnlyByItself and the edit's refetch
        // rely on these trimmed values.
        f.relation = c.relation.trimmed();
        f.origin = c.field.trimmed();
        f.scale = c.scale;
        f.type = c.type;
        f.maxLength = datasetvalues::textCharacters(c);
        f.text = datasetvalues::holdsText(c);
        m_fields.append(f);
    }
    for (const auto &calc : std::as_const(m_calculated)) {
        DatasetField f;
        f.name = calc.first;
        f.calculated = true;
        f.calculator = calc.second;
        m_fields.append(f);
    }
    // Applies an order given earlier, even one given before the first read, to the new fields.
    rebuildOrder();
}

bool DatasetColumns::hasCalculated() const
{
    return std::any_of(m_fields.cbegin(), m_fields.cend(), [](const DatasetField &f) { return f.calculated; });
}

int DatasetColumns::fieldIndex(const QString &name) const
{
    const QString k = key(name);
    // Linear scan where the first match wins. When two fields share a key, such as the same name
    // from two tables of a join, the lower index is returned.
    for (int f = 0; f < m_fields.size(); ++f)
        if (key(m_fields[f].name) == k)
            return f;
    return -1;
}

// ---------------------------------------------------------------- model columns

int DatasetColumns::fieldOf(int column) const
{
    // Out-of-range columns give -1, which every column accessor below turns into a neutral value
    // instead of indexing m_fields.
    return column >= 0 && column < m_columnToField.size() ? m_columnToField[column] : -1;
}

QString DatasetColumns::name(int column) const
{
    const int f = fieldOf(column);
    return f < 0 ? QString() : m_fields[f].name;
}

int DatasetColumns::index(const QString &name) const
{
    const int f = fieldIndex(name);
    // rebuildOrder gives every field a column, so a known name always maps to a model column.
    return f < 0 ? -1 : columnOf(f);
}

QStringList DatasetColumns::names() const
{
    QStringList names;
    for (int c = 0; c < m_columnToField.size(); ++c)
        names.append(name(c));
    return names;
}

bool DatasetColumns::setOrder(const QStringList &columns, bool hideOthers)
{
    m_orderNames.clear();
    for (const QString &c : columns)
        m_orderNames.append(key(c));
    m_hideOthers = hideOthers;
    // The names are kept even with no fields yet, so the next setResult applies them. The call
    // returns true whenever fields exist, even if the order came out the same.
    if (m_fields.isEmpty())
        return false;
    rebuildOrder();
    return true;
}

void DatasetColumns::rebuildOrder()
{
    m_columnToField.clear();
    // Example: fields [ID, NAME, PRICE] and order [PRICE, X, PRICE] give PRICE (2), skip the
    // unknown X and the duplicate, then append ID and NAME, so the mapping is [2, 0, 1]. Unlisted
    // fields still get a column; hiding them is isVisible's job.
    for (const QString &name : std::as_const(m_orderNames)) {
        const int f = fieldIndex(name);
        if (f >= 0 && !m_columnToField.contains(f))
            m_columnToField.append(f);
    }
    for (int f = 0; f < m_fields.size(); ++f)
        if (!m_columnToField.contains(f))
            m_columnToField.append(f);
}

// ---------------------------------------------------------------- presentation

DatasetColumnSettings &DatasetColumns::settingsFor(const QString &name) { return m_settings[key(name)]; }

// nullptr means nothing was configured for the name and callers fall back to defaults;
// settingsFor, unlike this, creates the entry.
const DatasetColumnSettings *DatasetColumns::settings(const QString &name) const
{
    auto it = m_settings.constFind(key(name));
    return it == m_settings.cend() ? nullptr : &it.value();
}

void DatasetColumns::setHints(const QStringList &lines)
{
    // Only the hints are cleared; entries and their other settings stay.
    for (auto it = m_settings.begin(); it != m_settings.end(); ++it)
        it->hint.clear();
    for (const QString &line : lines) {
        const int eq = line.indexOf(u'=');
        // Skips lines with no '=' (-1) or an empty name (0). Only the first '=' splits, so
        // "PRICE=Net=gross" gives PRICE the hint "Net=gross".
        if (eq <= 0)
            continue;
        settingsFor(line.left(eq)).hint = line.mid(eq + 1);
    }
}

QString DatasetColumns::title(int column) const
{
    const QString n = name(column);
    const DatasetColumnSettings *s = settings(n);
    return s && !s->title.isEmpty() ? s->title : n;
}

int DatasetColumns::width(int column) const
{
    const DatasetColumnSettings *s = settings(name(column));
    return s ? s->width : -1;
}

bool DatasetColumns::isVisible(int column) const
{
    const QString n = name(column);
    if (n.isEmpty())
        return false;
    // With hideOthers, a column missing from the order is hidden whatever its settings say; for
    // listed columns, the visible setting decides.
    if (m_hideOthers && !m_orderNames.contains(key(n)))
        return false;
    const DatasetColumnSettings *s = settings(n);
    return !s || s->visible;
}

bool DatasetColumns::isReadOnlyByItself(int column) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return true;
    const DatasetField &field = m_fields[f];
    if (field.calculated)
        return true;
    const DatasetColumnSettings *s = settings(field.name);
    if (s && s->readOnly)
        return true;
    // Expressions (sub-selects, CASE, casts) are never written.
    return field.relation.isEmpty();
}

QString DatasetColumns::hint(int column) const
{
    const DatasetColumnSettings *s = settings(name(column));
    if (!s)
        return {};
    QString hint = s->hint;
    // Only "\r\n" pairs are converted; a lone "\r" stays as it is.
    hint.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return hint;
}

bool DatasetColumns::isBoolean(int column) const
{
    const DatasetColumnSettings *s = settings(name(column));
    return s && s->boolean;
}

int DatasetColumns::maxLength(int column) const
{
    const int f = fieldOf(column);
    return f < 0 ? 0 : m_fields[f].maxLength;
}

bool DatasetColumns::holdsText(int column) const
{
    const int f = fieldOf(column);
    return f >= 0 && m_fields[f].text;
}

QVariant DatasetColumns::cellData(int column, const QVariant &v, int role) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return {};
    const DatasetField &field = m_fields[f];
    const DatasetColumnSettings *s = settings(field.name);
    switch (role) {
    case Qt::DisplayRole: {
        // A boolean column shows no text, only the check box from CheckStateRole.
        if (s && s->boolean)
            return {};
        if (s && !s->format.isEmpty())
            return formatDisplayValue(v, s->format);
        // A negative scale sets the fixed decimals in the C locale. For example, scale -2 and 12.5
        // give "12.50", always with a dot.
        if (field.scale < 0 && !v.isNull() && isNumeric(v))
            return QLocale::c().toString(v.toDouble(), 'f', -field.scale);
        return formatDisplayValue(v);
    }
    case Qt::CheckStateRole:
        if (s && s->boolean)
            return v.toString().trimmed() == s->trueText ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = s ? s->alignment : Qt::Alignment();
        // Missing parts are filled in per value: right for numeric values, left otherwise, and
        // vertically centred.
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= isNumeric(v) ? Qt::AlignRight : Qt::AlignLeft;
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return int(a);
    }
    default:
        return {};
    }
}

QVariant DatasetColumns::headerAlignment(int column) const
{
    const DatasetColumnSettings *s = settings(name(column));
    // Only a set horizontal alignment reaches the header, with the vertical part always centred;
    // otherwise an invalid QVariant leaves the view's default.
    if (s && (s->alignment & Qt::AlignHorizontal_Mask))
        return int((s->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
}

} // namespace tivra::data
