/*
 * Row keeps a shared column description next to its own values. Each typed read looks a column up
 * by name, case-insensitively, and throws FbError for an unknown name. It then converts the stored
 * QVariant, with Windows-1252 used between text and bytes.
 */
#include "data/fb/Row.h"

#include "data/fb/FbError.h"
#include "data/fb/WindowsText.h"

namespace tivra::data {

int Row::indexOf(const QString &name) const
{
    if (!m_columns)
        return -1;
    for (int i = 0; i < m_columns->size(); ++i) {
        // With duplicate column names, the first match wins.
        if (m_columns->at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList Row::names() const
{
    QStringList out;
    if (m_columns) {
        for (const Column &c : *m_columns)
            out.append(c.name);
    }
    return out;
}

const QVector<Column> &Row::columns() const
{
    // A static empty vector keeps the returned reference valid when the row has no columns.
    static const QVector<Column> none;
    return m_columns ? *m_columns : none;
}

const Value &Row::value(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw FbError(QStringLiteral("Column index %1 out of range").arg(index));
    return m_values.at(index);
}

const Value &Row::value(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw FbError(QStringLiteral("Field %1 not found").arg(name));
    return m_values.at(i);
}

QString Row::text(const QString &name) const
{
    const Value &v = value(name);
    // Bytes, such as OCTETS or a binary blob, are read as Windows-1252 text.
    if (v.typeId() == QMetaType::QByteArray)
        return fromWindows1252(v.toByteArray());
    return v.toString();
}

int Row::integer(const QString &name) const { return value(name).toInt(); }
qint64 Row::int64(const QString &name) const { return value(name).toLongLong(); }
double Row::number(const QString &name) const { return value(name).toDouble(); }
QDate Row::date(const QString &name) const
{
    const Value &v = value(name);
    // A timestamp read as a date loses its time of day.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QTime Row::time(const QString &name) const
{
    const Value &v = value(name);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}
QDateTime Row::timestamp(const QString &name) const
{
    const Value &v = value(name);
    // A DATE read as a timestamp is placed at midnight.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}
QByteArray Row::bytes(const QString &name) const
{
    const Value &v = value(name);
    if (v.typeId() == QMetaType::QString)
        return toWindows1252(v.toString());
    return v.toByteArray();
}

bool Row::flag(const QString &name) const
{
    const Value &v = value(name);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        // Surrounding spaces are trimmed, so " y " is true and "N" is false.
        return v.toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble() != 0;
    default:
        // NULL, dates and any other types read as false.
        return false;
    }
}

} // namespace tivra::data
