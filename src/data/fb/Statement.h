#pragma once
// A statement and cursor in one transaction: SQL with :NAME parameters,
// execute, or open and walk the rows forward.
//
//   Statement q(tx, "SELECT NAME FROM T WHERE ID = :ID");
//   q.setParam("ID", 7);
//   for (q.open(); !q.eof(); q.next())
//       use(q.row().text("NAME"));
#include "data/fb/Row.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace tivra::data {

class Transaction;

class Statement
{
public:
    explicit Statement(Transaction &transaction, const QString &sql = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Transaction &transaction() const { return *m_transaction; }

    // Replacing the text closes the cursor and clears the parameter values.
    void setSql(const QString &sql);
    // The same, given line by line.
    void setSql(const QStringList &lines) { setSql(lines.join(QLatin1Char('\n'))); }
    const QString &sql() const { return m_sql; }
    // Off: the text goes to the engine as written (PSQL bodies use :VAR).
    void setParamCheck(bool on);
    bool paramCheck() const { return m_paramCheck; }

    // Parameter names of the text, upper case, each once.
    QStringList paramNames() const { return m_names; }
    // Case-insensitive; a repeated name binds the same value everywhere.
    // Throws FbError for a name the text does not have.
    void setParam(const QString &name, const Value &value);
    void setNull(const QString &name) { setParam(name, Value()); }
    Value param(const QString &name) const;
    void clearParams();

    void prepare();
    bool isPrepared() const { return m_stmt != nullptr; }
    void unprepare();
    bool isSelect();
    // Data definition (CREATE, ALTER, DROP, GRANT, ...).
    bool isDdl();

    // Runs the statement. A SELECT is opened instead; an EXECUTE PROCEDURE
    // with outputs leaves them in row().
    void execute();
    // Opens the cursor on the first row (eof() when there is none).
    void open();
    // Back to the first row: reopens the cursor when it has moved.
    bool first();
    bool next();
    bool eof() const { return m_eof; }
    bool isOpen() const { return m_cursor != nullptr; }
    void close();

    const Row &row() const { return m_row; }
    Value value(const QString &column) const { return m_row.value(column); }
    QStringList columnNames();
    // The result columns (name, table, table column, type, scale), prepared if needed.
    QVector<Column> columns()
    {
        prepare();
        return m_columns ? *m_columns : QVector<Column>();
    }

    // Rows inserted, updated or deleted by the last execute.
    qint64 rowsAffected() const { return m_rowsAffected; }

    // Opens, takes the first row, closes. Empty when there is none.
    std::optional<Row> selectOne();

private:
    friend class Transaction;
    void fetch();
    void releaseCursor();  // the transaction ended under the cursor
    QVector<Value> boundValues() const;

    Transaction *m_transaction;
    QString m_sql;
    bool m_paramCheck = true;
    QString m_engineSql;
    QStringList m_markers;
    QStringList m_names;
    QHash<QString, Value> m_params;

    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Columns m_columns;
    QByteArray m_outBuffer;
    Row m_row;
    bool m_eof = true;
    int m_position = 0;
    qint64 m_rowsAffected = 0;
};

} // namespace tivra::data
