/*
 * Builds the service parameter block for a restore from the configured files, target names and
 * options, then starts it on the service connection. run() adds reading the whole log.
 */
#include "data/fb/RestoreService.h"

#include "data/fb/FbError.h"

#include <firebird/Interface.h>

namespace tivra::data {

void RestoreService::start()
{
    // Both lists are checked before anything is sent to the service.
    if (m_backupFiles.isEmpty())
        throw FbError(QStringLiteral("No backup file given"));
    if (m_databaseNames.isEmpty())
        throw FbError(QStringLiteral("No database to restore into"));
    SpbStart spb(isc_action_svc_restore);
    // Each backup file and each target database becomes its own tag, in list order.
    for (const QString &file : m_backupFiles)
        spb.addString(isc_spb_bkp_file, textBytes(file));
    for (const QString &path : m_databaseNames)
        spb.addString(isc_spb_dbname, textBytes(path));
    if (m_verbose)
        spb.addTag(isc_spb_verbose);
    if (m_pageSize > 0)
        spb.addInt(isc_spb_res_page_size, m_pageSize);
    // Without replace the create option is sent, so the restore fails on an existing database.
    spb.addInt(isc_spb_options, m_replace ? isc_spb_res_replace : isc_spb_res_create);
    startAction(spb.builder());
}

int RestoreService::run(const std::function<void(const QString &)> &onLine)
{
    start();
    return readAllLines(onLine);
}

} // namespace tivra::data
