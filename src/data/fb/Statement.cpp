/*
 * Wraps one prepared statement and its forward-only cursor inside a Transaction. setSql splits the
 * text into engine SQL, an ordered marker list and the unique parameter names. Each open or
 * execute expands the name-keyed values into marker order to build the input message. prepare is
 * lazy and idempotent, so isSelect, open, columnNames and columns run it on demand. The statement
 * registers itself with its transaction, which closes the cursor before the transaction ends and
 * clears the back pointer when the transaction is destroyed first.
 */
#include "data/fb/Statement.h"

#include "data/fb/Connection.h"
#include "data/fb/FbApi.h"
#include "data/fb/ColumnText.h"
#include "data/fb/WindowsText.h"
#include "data/fb/MessageCodec.h"
#include "data/fb/NamedParams.h"
#include "data/fb/StatementLog.h"
#include "data/fb/Transaction.h"

#include <QElapsedTimer>

namespace tivra::data {

namespace {

// Records one operation in the statement log, with its outcome.
template <class F> decltype(auto) logged(const QString &operation, const QString &sql, const QStringList &names, F &&f)
{
    // The entry is filled before f runs, so success and failure share one record; only parameter
    // names go in, never their values.
    StatementLogEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.operation = operation;
    entry.sql = sql;
    entry.paramNames = names;
    QElapsedTimer timer;
    timer.start();
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            entry.durationMicros = timer.nsecsElapsed() / 1000;
            StatementLog::instance().add(std::move(entry));
        } else {
            auto result = f();
            entry.durationMicros = timer.nsecsElapsed() / 1000;
            StatementLog::instance().add(std::move(entry));
            return result;
        }
    } catch (const std::exception &e) {
        entry.durationMicros = timer.nsecsElapsed() / 1000;
        entry.error = QString::fromStdString(e.what());
        StatementLog::instance().add(std::move(entry));
        throw;
    }
}

// The input message of a prepared statement with the bound values in it.
void buildInput(codec::InputMessage &in, Firebird::IStatement *stmt, Firebird::IAttachment *attachment,
                Firebird::ITransaction *tra, const QVector<Value> &values, const QStringList &names)
{
    fbapi::Status st;
    // The described metadata is released on both the normal and the throwing path, so build() may
    // throw without leaking it.
    Firebird::IMessageMetadata *described = stmt->getInputMetadata(&st);
    try {
        in.build(attachment, tra, described, values, names);
    } catch (...) {
        described->release();
        throw;
    }
    described->release();
}

} // namespace

Statement::Statement(Transaction &transaction, const QString &sql)
    : m_transaction(&transaction)
{
    // Registering lets the transaction close this cursor before it ends and clear m_transaction if
    // the transaction is destroyed first.
    m_transaction->m_statements.append(this);
    setSql(sql);
}

Statement::~Statement()
{
    try {
        unprepare();
    } catch (...) {
        // The attachment may be gone already; nothing left to free then.
    }
    if (m_transaction)
        m_transaction->m_statements.removeAll(this);
}

void Statement::setSql(const QString &sql)
{
    unprepare();
    m_sql = sql;
    m_params.clear();
    if (m_paramCheck) {
        // markers lists each :NAME in order of appearance, repeats included, while names holds
        // each name once; e.g. A = :X OR B = :X gives markers [X, X] and names [X].
        ParsedSql parsed = parseNamedParams(sql);
        m_engineSql = parsed.sql;
        m_markers = parsed.markers;
        m_names = parsed.names;
    } else {
        // With checking off no names are known, so setParam throws for every name and the input
        // message is built from an empty value list.
        m_engineSql = sql;
        m_markers.clear();
        m_names.clear();
    }
}

void Statement::setParamCheck(bool on)
{
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    setSql(m_sql);
}

void Statement::setParam(const QString &name, const Value &value)
{
    const QString key = name.toUpper();
    if (!m_names.contains(key))
        throw FbError(QStringLiteral("Parameter %1 not found").arg(name));
    m_params.insert(key, value);
}

Value Statement::param(const QString &name) const { return m_params.value(name.toUpper()); }

void Statement::clearParams() { m_params.clear(); }

QVector<Value> Statement::boundValues() const
{
    QVector<Value> values;
    // There is one value per marker; a name never set yields a default Value, the same one setNull
    // stores.
    values.reserve(m_markers.size());
    for (const QString &name : m_markers)
        values.append(m_params.value(name));
    return values;
}

void Statement::prepare()
{
    if (m_stmt)
        return;
    if (!m_transaction)
        throw FbError(QStringLiteral("Statement has no transaction"));
    Connection *conn = m_transaction->connection();
    if (!conn || !conn->isConnected())
        throw FbError(QStringLiteral("Not connected to a database"));
    // The text is encoded before anything is logged or sent, so a character outside Windows-1252
    // throws TextRefused here.
    const QByteArray text = toWindows1252(m_engineSql);
    logged(QStringLiteral("prepare"), m_sql, m_names, [&] {
        fbapi::call([&] {
            fbapi::Status st;
            m_stmt = conn->attachment()->prepare(&st, m_transaction->handle(), unsigned(text.size()), text.constData(),
                3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            m_outMeta = m_stmt->getOutputMetadata(&st);
            m_columns = codec::describeColumns(m_outMeta);
            // A statement without outputs gets an empty buffer, which execute() reads as having no
            // output row.
            m_outBuffer = QByteArray(int(m_outMeta->getMessageLength(&st)), '\0');
        });
    });
}

void Statement::unprepare()
{
    close();
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_stmt) {
        // The member is cleared before freeing, so a throw cannot leave a pointer to a freed
        // statement behind.
        Firebird::IStatement *stmt = m_stmt;
        m_stmt = nullptr;
        fbapi::Status st;
        try {
            stmt->free(&st);
        } catch (const Firebird::FbException &) {
            stmt->release();
        }
    }
    m_columns.reset();
    m_row = Row();
}

bool Statement::isSelect()
{
    prepare();
    const unsigned type = fbapi::call([&] {
        fbapi::Status st;
        return m_stmt->getType(&st);
    });
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

bool Statement::isDdl()
{
    prepare();
    const unsigned type = fbapi::call([&] {
        fbapi::Status st;
        return m_stmt->getType(&st);
    });
    return type == isc_info_sql_stmt_ddl;
}

void Statement::execute()
{
    // A SELECT goes to open(), so execute() accepts any statement text and still leaves the first
    // row in row().
    if (isSelect()) {
        open();
        return;
    }
    close();
    Connection *conn = m_transaction->connection();
    try {
        logged(QStringLiteral("execute"), m_sql, m_names, [&] {
            fbapi::call([&] {
                fbapi::Status st;
                Firebird::ITransaction *tra = m_transaction->handle();
                codec::InputMessage in;
                buildInput(in, m_stmt, conn->attachment(), tra, boundValues(), m_markers);
                // A null output pointer means no output message; with outputs, e.g. EXECUTE
                // PROCEDURE with returns, the single result row is decoded into row().
                auto *out = m_outBuffer.isEmpty() ? nullptr : reinterpret_cast<unsigned char *>(m_outBuffer.data());
                m_stmt->execute(&st, tra, in.metadata(), in.buffer(), out ? m_outMeta : nullptr, out);
                m_rowsAffected = qint64(m_stmt->getAffectedRecords(&st));
                if (out) {
                    m_row = Row(m_columns, codec::decodeRow(conn->attachment(), tra, m_outMeta, out));
                } else {
                    m_row = Row();
                }
            });
        });
    } catch (const TextRefused &) {
        throw;
    } catch (const FbError &e) {
        throw m_transaction->describeConflict(e);
    }
}

void Statement::open()
{
    close();
    prepare();
    Connection *conn = m_transaction->connection();
    try {
        logged(QStringLiteral("open"), m_sql, m_names, [&] {
            fbapi::call([&] {
                fbapi::Status st;
                Firebird::ITransaction *tra = m_transaction->handle();
                codec::InputMessage in;
                buildInput(in, m_stmt, conn->attachment(), tra, boundValues(), m_markers);
                m_cursor = m_stmt->openCursor(&st, tra, in.metadata(), in.buffer(), m_outMeta, 0);
            });
        });
    } catch (const TextRefused &) {
        throw;
    } catch (const FbError &e) {
        throw m_transaction->describeConflict(e);
    }
    // The counters are reset only after the cursor opened; the first fetch then makes m_position
    // 1, or sets eof() at once with m_position 0 on an empty result.
    m_rowsAffected = 0;
    m_position = 0;
    m_eof = false;
    fetch();
}

void Statement::fetch()
{
    if (!m_cursor) {
        m_eof = true;
        return;
    }
    Connection *conn = m_transaction->connection();
    try {
        fbapi::call([&] {
            fbapi::Status st;
            auto *out = reinterpret_cast<unsigned char *>(m_outBuffer.data());
            if (m_cursor->fetchNext(&st, out) == Firebird::IStatus::RESULT_OK) {
                m_row = Row(m_columns, codec::decodeRow(conn->attachment(), m_transaction->handle(), m_outMeta, out));
                ++m_position;
            } else {
                m_eof = true;
                m_row = Row();
            }
        });
    } catch (const FbError &e) {
        // Marking the end first means a later next() returns false instead of fetching again.
        m_eof = true;
        throw m_transaction->describeConflict(e);
    }
}

bool Statement::first()
{
    // Only a cursor still on its first row is kept; after open() and one next() m_position is 2,
    // so first() reopens and reruns the query with the current values. An empty result reopens on
    // each call.
    if (!m_cursor || m_position != 1)
        open();
    return !m_eof;
}

bool Statement::next()
{
    if (!m_eof)
        fetch();
    return !m_eof;
}

void Statement::close()
{
    if (m_cursor) {
        Firebird::IResultSet *cursor = m_cursor;
        m_cursor = nullptr;
        fbapi::Status st;
        try {
            cursor->close(&st);
        } catch (const Firebird::FbException &) {
            cursor->release();
        }
    }
    m_eof = true;
}

void Statement::releaseCursor() { close(); }

QStringList Statement::columnNames()
{
    prepare();
    QStringList out;
    for (const Column &c : *m_columns)
        out.append(c.name);
    return out;
}

std::optional<Row> Statement::selectOne()
{
    // The first row is copied out and the cursor closed at once, so no cursor stays open; the
    // statement itself stays prepared.
    open();
    std::optional<Row> result;
    if (!m_eof)
        result = m_row;
    close();
    return result;
}

} // namespace tivra::data
