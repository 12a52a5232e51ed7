#include "platform/InstanceLock.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

int openLockFile(const QString& path)
{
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

InstanceLock::InstanceLock(QString name)
    : FName(std::move(name))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

QString InstanceLock::lockFileName() const
{
    return RuntimeFolder() + QLatin1Char('/') + FName + QLatin1String(".lock");
}

QString InstanceLock::gateFileName() const
{
    return RuntimeFolder() + QLatin1Char('/') + FName + QLatin1String(".gate");
}

InstanceLockStatus InstanceLock::acquire()
{
    if (FAcquired)
        return FStatus;
    FAcquired = true;
    QDir().mkpath(RuntimeFolder());

    const int gate = openLockFile(gateFileName());
    if (gate < 0)
        return FStatus = InstanceLockStatus::Failed;
    FFd = openLockFile(lockFileName());
    if (FFd < 0 || lockWaiting(gate, LOCK_EX) != 0) {
        ::close(gate);
        release();
        return FStatus = InstanceLockStatus::Failed;
    }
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
