#pragma once
// Restore of a backup through the service manager's gbak, its verbose log
// read line by line. By default it refuses to overwrite an existing database.
#include "data/fb/ServiceConnection.h"

#include <QStringList>

namespace tivra::data {

class RestoreService : public ServiceConnection
{
public:
    void setBackupFiles(const QStringList &files) { m_backupFiles = files; }
    const QStringList &backupFiles() const { return m_backupFiles; }
    // Database file(s) to create, as the service manager sees them.
    void setDatabaseNames(const QStringList &paths) { m_databaseNames = paths; }
    const QStringList &databaseNames() const { return m_databaseNames; }
    void setVerbose(bool on) { m_verbose = on; }
    bool verbose() const { return m_verbose; }
    // Page size of the new database; 0 keeps the one of the backup.
    void setPageSize(int bytes) { m_pageSize = bytes; }
    int pageSize() const { return m_pageSize; }
    // Overwrite an existing database instead of failing on it.
    void setReplace(bool on) { m_replace = on; }
    bool replace() const { return m_replace; }

    // Starts the restore; then readLine() until it returns false.
    void start();
    // start() and the whole log, one line at a time to onLine. Returns the
    // number of lines; throws FbError when the restore fails.
    int run(const std::function<void(const QString &)> &onLine = {});

private:
    QStringList m_backupFiles;
    QStringList m_databaseNames;
    bool m_verbose = true;
    int m_pageSize = 0;
    bool m_replace = false;
};

} // namespace tivra::data
