#pragma once
// Before the embedded engine opens a database file, the program checks that
// no one else holds it: the file must open for reading and writing and take
// an exclusive lock at once. The lock is released again straight away; the
// check only warns, the connection attempt goes on either way.
#include <QString>

namespace tivra::data {

// True when the file exists, opens for reading and writing and could be
// locked exclusively without waiting.
bool databaseFileFree(const QString &path);

} // namespace tivra::data
