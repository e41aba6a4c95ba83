#include "data/store/DatabaseFileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tivra::data {

namespace {

QHash<QString, int> &heldFiles()
{
    static QHash<QString, int> held;
    return held;
}

QString fileKey(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

HeldDatabaseFile::HeldDatabaseFile(const QString &path) : m_path(fileKey(path)) { ++heldFiles()[m_path]; }

HeldDatabaseFile::~HeldDatabaseFile()
{
    if (--heldFiles()[m_path] <= 0)
        heldFiles().remove(m_path);
}

bool databaseFileFree(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (heldFiles().contains(fileKey(path)))
        return true;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The engine locks the files it has open with flock(); a second open file
    // description cannot take the lock while it does, even in this process.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return free;
}

} // namespace tivra::data
