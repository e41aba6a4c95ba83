#pragma once
// Where a report's bands take their rows from. The engine knows nothing of
// databases: a form hands it a query wrapped in one of these.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace tivra::reports {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Moves to the first row; false when there is none.
    virtual bool first() = 0;
    // Moves on; false once past the last row.
    virtual bool next() = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(const QString &field) const = 0;
};

// One row as the engine keeps it: field names upper-cased, so bands may name
// a field in any case.
class Row {
public:
    Row() = default;
    static Row snapshot(const RowSource &source);
    QVariant value(const QString &field) const;
    bool contains(const QString &field) const;
    void set(const QString &field, const QVariant &value);
    // Fields of `other` fill the ones this row lacks (a sub-detail row over its master).
    Row overlaying(const Row &master) const;
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<QString, QVariant> m_values;
};

// Rows held in memory: for small lists a form fills itself and for tests.
class ListRowSource : public RowSource {
public:
    ListRowSource() = default;
    ListRowSource(QStringList fields, QList<QVariantList> rows);
    void setRows(QStringList fields, QList<QVariantList> rows);
    void append(QVariantList row) { m_rows.append(std::move(row)); }
    bool first() override;
    bool next() override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(const QString &field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_pos = -1;
};

// A Qt table model: columns are named by their horizontal header (display role).
class ModelRowSource : public RowSource {
public:
    explicit ModelRowSource(const QAbstractItemModel *model) : m_model(model) {}
    bool first() override;
    bool next() override;
    QStringList fieldNames() const override;
    QVariant value(const QString &field) const override;

private:
    const QAbstractItemModel *m_model;
    int m_row = -1;
};

} // namespace tivra::reports
