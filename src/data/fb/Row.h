#pragma once
// A fetched row: values by column name, typed reads.
//
// Values are QVariants: QString (CHAR, VARCHAR, text BLOB; CHAR keeps its
// padding), int (SMALLINT, INTEGER), qint64 (BIGINT), double (DOUBLE,
// FLOAT, NUMERIC/DECIMAL with a scale), QDate, QTime, QDateTime (TIMESTAMP),
// bool (BOOLEAN), QByteArray (binary BLOB, OCTETS) and a null QVariant for NULL.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <memory>

namespace tivra::data {

using Value = QVariant;

struct Column
{
    QString name;       // alias as selected, upper case unless quoted
    QString relation;
    QString field;
    unsigned type = 0;  // SQL_* code without the null bit
    unsigned subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    bool nullable = true;
};

using Columns = std::shared_ptr<const QVector<Column>>;

class Row
{
public:
    Row() = default;
    Row(Columns columns, QVector<Value> values) : m_columns(std::move(columns)), m_values(std::move(values)) {}

    bool isEmpty() const { return m_values.isEmpty(); }
    int count() const { return m_values.size(); }
    // Case-insensitive; -1 when there is no such column.
    int indexOf(const QString &name) const;
    QStringList names() const;
    const QVector<Column> &columns() const;

    const Value &value(int index) const;
    // Throws FbError when there is no such column.
    const Value &value(const QString &name) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }

    QString text(const QString &name) const;       // NULL reads as empty text
    int integer(const QString &name) const;        // NULL reads as 0
    qint64 int64(const QString &name) const;
    double number(const QString &name) const;
    QDate date(const QString &name) const;
    QTime time(const QString &name) const;
    QDateTime timestamp(const QString &name) const;
    QByteArray bytes(const QString &name) const;
    // 'Y' (or a true BOOLEAN, or a non-zero number) is true.
    bool flag(const QString &name) const;

private:
    Columns m_columns;
    QVector<Value> m_values;
};

} // namespace tivra::data
