#pragma once
// Small edits of SELECT text for the grid datasets: added WHERE items, a
// replaced ORDER BY and the table an update goes to.
// Only the top level of the statement is touched; quoted text, quoted names,
// comments and parenthesised sub-selects are skipped.
#include <QString>
#include <QStringList>

namespace tivra::data::sqltext {

// Adds conditions to the top-level WHERE (each in parentheses, joined by AND);
// an existing condition is kept in parentheses of its own.
QString addWhere(const QString &sql, const QStringList &conditions);

// Replaces the top-level ORDER BY (or adds one) by "ORDER BY <orderBy>".
// An empty orderBy leaves the text as it is.
QString setOrderBy(const QString &sql, const QString &orderBy);

// The first table named after the top-level FROM, empty when there is none.
QString mainTable(const QString &sql);

} // namespace tivra::data::sqltext
