/*
 * Executes the parser's items against one Transaction. AUTODDL is a local flag seeded from
 * m_autoDdlDefault on each run. The first error of any item rolls the transaction back and leaves
 * run as a ScriptError carrying that item's line and text.
 */
#include "data/fb/ScriptRunner.h"

#include "data/fb/ScriptParser.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace tivra::data {

namespace {

// A statement longer than 200 characters after simplified() shows its first 200 followed by "...";
// the server's text follows on a new line.
QString describe(const FbError &cause, int line, const QString &statement)
{
    QString shown = statement.simplified();
    if (shown.size() > 200)
        shown = shown.left(200) + QStringLiteral("...");
    return QStringLiteral("Script statement at line %1 failed: %2\n%3").arg(line).arg(shown, cause.serverText());
}

} // namespace

// Error codes and SQL state are copied only when the cause has codes. The base is built before
// m_statement, so describe reads statement before the move empties it.
ScriptError::ScriptError(const FbError &cause, int line, QString statement)
    : FbError(cause.errorCodes().isEmpty() ? FbError(describe(cause, line, statement))
                                           : FbError(describe(cause, line, statement), cause.errorCodes(),
                                                     cause.sqlState())),
      m_line(line), m_statement(std::move(statement))
{
}

void ScriptRunner::run(const QString &script)
{
    m_executed = 0;
    // Parse errors leave here as plain FbError before any statement has run, outside the try
    // below.
    const QVector<ScriptItem> items = parseScript(script);
    bool autoDdl = m_autoDdlDefault;
    for (const ScriptItem &item : items) {
        try {
            switch (item.kind) {
            case ScriptItem::Kind::Commit:
                m_transaction.commit();
                break;
            case ScriptItem::Kind::Rollback:
                m_transaction.rollback();
                break;
            case ScriptItem::Kind::SetAutoDdl:
                autoDdl = item.value == QLatin1String("ON");
                break;
            case ScriptItem::Kind::SetDialect:
                if (item.value != QLatin1String("3"))
                    throw FbError(QStringLiteral("Only SQL dialect 3 is supported"));
                break;
            case ScriptItem::Kind::SetNames:
                if (item.value != QLatin1String("ISO8859_1"))
                    throw FbError(QStringLiteral("The connection uses the character set ISO8859_1, not %1")
                                      .arg(item.value));
                break;
            case ScriptItem::Kind::Sql: {
                if (m_progress)
                    m_progress(item.line, item.text);
                Statement st(m_transaction, item.text);
                st.setParamCheck(false);
                // isDdl is asked before execute, and its answer is kept for the AUTODDL commit
                // below.
                const bool ddl = st.isDdl();
                st.execute();
                st.close();
                // Counts SQL statements only; SET, COMMIT and ROLLBACK items are not counted.
                ++m_executed;
                if (ddl && autoDdl)
                    m_transaction.commit();
                break;
            }
            }
        } catch (const FbError &e) {
            // Work committed earlier by COMMIT, by AUTODDL or by the caller stays; everything
            // since the last commit is undone, even when the failing item is a refused SET.
            try {
                m_transaction.rollback();
            } catch (const FbError &) {
                // The first error is the one worth reporting.
            }
            // For a failing SET item the reported text and line are those of the SET statement.
            throw ScriptError(e, item.line, item.text);
        }
    }
    // Reached only when every item succeeded.
    if (m_commitAtEnd)
        m_transaction.commit();
}

} // namespace tivra::data
