/*
 * Checks that a database and at least one backup file are set, then builds the service parameter
 * block for the backup action. The block names the database, each file, and optionally the verbose
 * flag and option bits, and is then started. run adds reading the whole log to the caller.
 */
#include "data/fb/BackupService.h"

#include "data/fb/FbError.h"

#include <firebird/Interface.h>

namespace tivra::data {

void BackupService::start()
{
    if (m_databaseName.isEmpty())
        throw FbError(QStringLiteral("No database to back up"));
    if (m_backupFiles.isEmpty())
        throw FbError(QStringLiteral("No backup file given"));
    SpbStart spb(isc_action_svc_backup);
    spb.addString(isc_spb_dbname, textBytes(m_databaseName));
    for (const QString &file : m_backupFiles)
        spb.addString(isc_spb_bkp_file, textBytes(file));
    if (m_verbose)
        spb.addTag(isc_spb_verbose);
    // Zero options add no tag at all.
    if (m_options)
        spb.addInt(isc_spb_options, m_options);
    startAction(spb.builder());
}

int BackupService::run(const std::function<void(const QString &)> &onLine)
{
    start();
    return readAllLines(onLine);
}

} // namespace tivra::data
