/*
 * Derives a backup's or a restore's file paths from the folders, the customer number, the time and
 * the chosen file, joining each path through pathInFolder.
 */
#include "app/backup/BackupNames.h"

#include <QFileInfo>

namespace tivra::app {

QString BackupTimeStamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString pathInFolder(const QString &folder, const QString &name)
{
    QString base = folder;
    // Trailing separators are stripped while more than one character remains: "C:\data\\" with "x"
    // gives "C:\data/x", "/" gives "/x" and an empty folder gives "/x".
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    if (base == QLatin1String("/"))
        return base + name;
    return base + QLatin1Char('/') + name;
}

BackupFileNames backupFileNames(const QString &exportFolder, int customerId, const QDateTime &when)
{
    const QString stamp = BackupTimeStamp(when);
    // Customer 17 at 22 February 2018 09:05:03 gives the stem "17Tivra2018-2-22-9-5-3"; the log's
    // name omits the customer number.
    const QString stem = QString::number(customerId) + QStringLiteral("Tivra") + stamp;
    return {pathInFolder(exportFolder, stem + QStringLiteral(".fbk")),
            pathInFolder(exportFolder, stem + QStringLiteral(".zip")),
            pathInFolder(exportFolder, QStringLiteral("Tivra") + stamp + QStringLiteral(".log"))};
}

RestoreFileNames restoreFileNames(const QString &dataFolder, const QString &exportFolder, const QString &chosenFile)
{
    // Only the last extension is exchanged: "17Tivra2018-2-22-9-5-3.zip"
    // keeps its dashes, "a.b.zip" becomes "a.b.fdb".
    const QString base = QFileInfo(chosenFile).completeBaseName();
    return {pathInFolder(dataFolder, base + QStringLiteral(".fbk")),
            pathInFolder(dataFolder, base + QStringLiteral(".fdb")),
            pathInFolder(exportFolder, QStringLiteral("TivraRestore.log"))};
}

} // namespace tivra::app
