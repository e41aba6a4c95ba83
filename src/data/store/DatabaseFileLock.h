#pragma once
// Before the embedded engine opens a database file, the program checks that
// no one else holds it: the file must open for reading and writing and take
// an exclusive lock at once. The lock is released again straight away; the
// check only warns, the connection attempt goes on either way.
#include <QString>

namespace tivra::data {

// True when the file exists, opens for reading and writing and could be
// locked exclusively without waiting, or when this program holds it open
// itself (HeldDatabaseFile).
bool databaseFileFree(const QString &path);

// While one lives, the program keeps the file open through the engine on
// purpose (an attachment held across the start-up's reconnections): its own
// lock tests count the file as free. No one else can hold it meanwhile, the
// engine locks it for this process.
class HeldDatabaseFile
{
public:
    explicit HeldDatabaseFile(const QString &path);
    ~HeldDatabaseFile();
    HeldDatabaseFile(const HeldDatabaseFile &) = delete;
    HeldDatabaseFile &operator=(const HeldDatabaseFile &) = delete;

private:
    QString m_path;
};

} // namespace tivra::data
