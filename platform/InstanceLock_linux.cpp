/*
 * Finds out through two flock locks whether a name is already in use. The constructor fixes the
 * folder, and acquire() opens both files, tests the name behind the gate and keeps only the lock
 * file's descriptor, which holds the shared lock until release() or the destructor closes it.
 */
#include "platform/InstanceLock.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A real folder (no link) of the effective user that its owner may write
// and no one else may.
bool isFolderOfMine(const QString& path)
{
    // Mode 0755 passes, since others may read but not write; 0770 fails on the group's write bit
    // and 0500 on the owner's missing one.
    struct stat info;
    return QDir::isAbsolutePath(path) && ::lstat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWUSR | S_IXUSR | S_IWGRP | S_IWOTH)) == (S_IWUSR | S_IXUSR);
}

int openLockFile(const QString& path)
{
    // Without O_CLOEXEC a started program would inherit the descriptor and keep the name locked
    // after this process ends.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int lockWaiting(int fd, int operation)
{
    int result;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

} // namespace

QString InstanceLockFolder()
{
    for (const QString& folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"), PrivateTempFolder()}) {
        if (isFolderOfMine(folder))
            return folder;
    }
    return PrivateFolderUnder(QStringLiteral("/tmp"));
}

InstanceLock::InstanceLock(QString name)
    : FName(std::move(name))
    , FFolder(InstanceLockFolder())
{
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockFileName() const
{
    return FFolder + QLatin1Char('/') + FName + QLatin1String(".lock");
}

QString InstanceLock::gateFileName() const
{
    return FFolder + QLatin1Char('/') + FName + QLatin1String(".gate");
}

InstanceLockStatus InstanceLock::acquire()
{
    if (FAcquired)
        return FStatus;
    // Set before the first step, so a failure is remembered too. release() does not clear it.
    FAcquired = true;

    const int gate = openLockFile(gateFileName());
    if (gate < 0)
        return FStatus = InstanceLockStatus::Failed;
    FFd = openLockFile(lockFileName());
    if (FFd < 0 || lockWaiting(gate, LOCK_EX) != 0) {
        ::close(gate);
        release();
        return FStatus = InstanceLockStatus::Failed;
    }
    // Another holder's shared lock makes this fail at once, which means OthersRunning.
    const bool alone = ::flock(FFd, LOCK_EX | LOCK_NB) == 0;
    // Downgrading gives up the exclusive lock before taking the shared one;
    // the gate keeps every other newcomer out of that moment.
    if (lockWaiting(FFd, LOCK_SH) != 0) {
        ::close(gate);
        release();
        return FStatus = InstanceLockStatus::Failed;
    }
    ::close(gate);
    return FStatus = alone ? InstanceLockStatus::Alone : InstanceLockStatus::OthersRunning;
}

void InstanceLock::release()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

} // namespace Platform
