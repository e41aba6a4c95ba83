#pragma once
// Named parameters (:NAME) in SQL text, translated to the engine's '?'
// markers. A ':' inside a string literal, a quoted identifier or a comment is
// left alone.
#include <QString>
#include <QStringList>

namespace tivra::data {

struct ParsedSql
{
    QString sql;          // the text with every :NAME replaced by '?'
    QStringList markers;  // upper-case parameter name of each '?', in order
    QStringList names;    // distinct names in order of first use
};

ParsedSql parseNamedParams(const QString &sql);

} // namespace tivra::data
