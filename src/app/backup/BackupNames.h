#pragma once
// The names of a backup's files: the ".fbk" the backup writes, its
// compressed ".zip" copy and the services' log in the export folder, and on
// restore the inflated ".fbk" and the restored ".fdb" in the data folder.
// A folder given with or without its trailing separator names the same files.
#include <QDateTime>
#include <QString>

namespace tivra::app {

// Year, month, day, hour, minute and second without leading zeros, joined by
// "-": 22 February 2018 09:05:03 gives "2018-2-22-9-5-3".
QString BackupTimeStamp(const QDateTime &when);

struct BackupFileNames
{
    QString backup;     // <export>/<club>Tivra<stamp>.fbk
    QString compressed; // the same with ".zip"
    QString log;        // <export>/Tivra<stamp>.log
};
BackupFileNames backupFileNames(const QString &exportFolder, int customerId, const QDateTime &when);

struct RestoreFileNames
{
    QString inflated;   // <data>/<chosen file's base name>.fbk
    QString restored;   // <data>/<chosen file's base name>.fdb
    QString log;        // <export>/TivraRestore.log
};
RestoreFileNames restoreFileNames(const QString &dataFolder, const QString &exportFolder, const QString &chosenFile);

// The folder and name joined by one separator, whatever the folder ends with.
QString pathInFolder(const QString &folder, const QString &name);

} // namespace tivra::app
