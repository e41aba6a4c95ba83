#pragma once
// Splits an SQL script into its statements the way isql reads it: the
// current terminator (";" until SET TERM changes it), quotes and comments
// respected, so PSQL bodies stay whole.
#include <QString>
#include <QVector>

namespace tivra::data {

struct ScriptItem
{
    enum class Kind { Sql, Commit, Rollback, SetAutoDdl, SetDialect, SetNames };
    Kind kind = Kind::Sql;
    QString text;   // the statement without its terminator
    int line = 0;   // 1-based line where the statement starts
    QString value;  // ON/OFF, the dialect number or the character set name
};

// Throws FbError for a statement it cannot take (CREATE DATABASE, CONNECT,
// an unknown SET command), naming the line.
QVector<ScriptItem> parseScript(const QString &script);

} // namespace tivra::data
