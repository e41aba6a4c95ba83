// The lock test before an embedded database file is opened.
#include "data/store/DatabaseFileLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using tivra::data::databaseFileFree;

// A missing file or an empty path must not count as free, while a writable file nobody else locks
// must count as free.
TEST(DatabaseFileLock, FreeMissingReadOnlyAndLocked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("club.fdb");
    EXPECT_FALSE(databaseFileFree(path)) << "missing file";
    EXPECT_FALSE(databaseFileFree(QString()));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_TRUE(databaseFileFree(path));
    // The first call must release whatever lock it takes to test the file, or this second call
    // would find the file taken.
    EXPECT_TRUE(databaseFileFree(path)) << "the test releases its own lock";

    // A separate descriptor opens its own file description, so its flock is seen by
    // databaseFileFree as another holder. LOCK_NB makes the attempt fail at once rather than wait.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    EXPECT_FALSE(databaseFileFree(path)) << "someone holds it";
    ::flock(fd, LOCK_UN);
    EXPECT_TRUE(databaseFileFree(path));
    ::close(fd);

    // Root ignores permission bits, so the read-only case is checked only when the test runs as
    // another user.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
        EXPECT_FALSE(databaseFileFree(path)) << "not writable";
    }
}

// The exclusive lock here stands for the program's own open database. While a HeldDatabaseFile
// names that file, even through a different path spelling, databaseFileFree reports it free, and
// the count drops back only when the last holder is gone.
TEST(DatabaseFileLock, AFileTheProgramHoldsOpenItselfCountsAsFree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("club.fdb");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(databaseFileFree(path));
    {
        // Named another way: the same file.
        tivra::data::HeldDatabaseFile held(dir.path() + "/./club.fdb");
        EXPECT_TRUE(databaseFileFree(path));
        {
            tivra::data::HeldDatabaseFile twice(path);
        }
        // The holders nest: ending the inner one must leave the outer one in force.
        EXPECT_TRUE(databaseFileFree(path)) << "still held once";
    }
    EXPECT_FALSE(databaseFileFree(path)) << "held no more";
    ::close(fd);
}
