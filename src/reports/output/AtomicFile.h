#pragma once
// Writes a file through a temporary file beside it, renamed over the target
// only when everything was written: a failed save leaves the old file (or
// none) and no half-written one.
#include <QString>

namespace tivra::reports {

class AtomicFile {
public:
    explicit AtomicFile(QString targetPath);
    ~AtomicFile(); // discards an uncommitted temporary file
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool begin(QString *error);
    const QString &temporaryPath() const { return m_temp; }
    bool commit(QString *error);
    void discard();

private:
    QString m_target;
    QString m_temp;
};

} // namespace tivra::reports
