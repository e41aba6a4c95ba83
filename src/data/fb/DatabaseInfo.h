#pragma once
// Facts the server gives about an attachment's database: its version text,
// the users attached and the memory the database uses, read from the
// attachment's information items (no statement, no transaction).
#include <QString>
#include <QStringList>

namespace tivra::data {

class Connection;

struct DatabaseInfo
{
    QString serverVersion;  // e.g. "LI-V3.0.11.33703 Firebird 3.0"
    QStringList userNames;  // one entry per attachment
    qint64 currentMemory = 0; // bytes
    qint64 maxMemory = 0;     // bytes
};

// Throws FbError when the connection is closed or the server refuses.
DatabaseInfo readDatabaseInfo(Connection &connection);

} // namespace tivra::data
