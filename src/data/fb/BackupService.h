#pragma once
// Backup of a database through the service manager's gbak, its verbose log
// read line by line so that the caller can show each line as it comes.
#include "data/fb/ServiceConnection.h"

#include <QStringList>

namespace tivra::data {

class BackupService : public ServiceConnection
{
public:
    // The database as the service manager sees it: a path on the server
    // (TCP/IP) or a local path (embedded engine).
    void setDatabaseName(const QString &path) { m_databaseName = path; }
    const QString &databaseName() const { return m_databaseName; }
    // Backup files, written by the server process; more than one only for a
    // split backup (each but the last then needs a size, not offered here).
    void setBackupFiles(const QStringList &files) { m_backupFiles = files; }
    const QStringList &backupFiles() const { return m_backupFiles; }
    void setVerbose(bool on) { m_verbose = on; }
    bool verbose() const { return m_verbose; }
    // isc_spb_bkp_* option bits; none by default.
    void setOptions(int options) { m_options = options; }
    int options() const { return m_options; }

    // Starts the backup; then readLine() until it returns false.
    void start();
    // start() and the whole log, one line at a time to onLine. Returns the
    // number of lines; throws FbError when the backup fails.
    int run(const std::function<void(const QString &)> &onLine = {});

private:
    QString m_databaseName;
    QStringList m_backupFiles;
    bool m_verbose = true;
    int m_options = 0;
};

} // namespace tivra::data
