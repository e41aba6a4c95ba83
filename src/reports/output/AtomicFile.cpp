/*
 * begin creates a hidden temporary file in the target's directory, named after the target, and
 * keeps only its path. The caller writes to temporaryPath, then commit renames it over the target.
 * discard, or the destructor, deletes it along with any ".raw" file beside it.
 */
#include "reports/output/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tivra::reports {

AtomicFile::AtomicFile(QString targetPath) : m_target(std::move(targetPath)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::begin(QString *error)
{
    const QFileInfo info(m_target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // The file stays once the QTemporaryFile object goes away; only its name is kept.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        if (error)
            *error = temp.errorString();
        return false;
    }
    m_temp = temp.fileName();
    temp.close();
    return true;
}

bool AtomicFile::commit(QString *error)
{
    // Without a successful begin, or after commit or discard, commit fails and leaves error
    // untouched.
    if (m_temp.isEmpty())
        return false;
    // The temporary file is private (0600); the saved one gets the usual rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_temp).constData(), 0666 & ~mask);
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    m_temp.clear();
    return true;
}

void AtomicFile::discard()
{
    if (!m_temp.isEmpty()) {
        QFile::remove(m_temp);
        QFile::remove(m_temp + QStringLiteral(".raw"));
        m_temp.clear();
    }
}

} // namespace tivra::reports
