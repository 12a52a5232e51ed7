#pragma once
// A lock by name that tells whether another live process holds the same name,
// standing in for a named semaphore.
//
// Why flock(2): the kernel drops a process's locks when it dies, however it
// dies, so a crashed or killed program never leaves a stale lock behind (a
// lock file that merely exists, or a pid written into it, would). Every
// holder keeps a shared lock on "<name>.lock" in the runtime folder; a newcomer
// first tries an exclusive lock, which succeeds only when no one else holds
// the name. A short exclusive lock on "<name>.gate" around that test keeps two
// newcomers from both seeing an empty name.

#include <QString>

namespace Platform {

enum class InstanceLockStatus {
    Alone,          // no other process held the name
    OthersRunning,  // another live process holds it; this one holds it now too
    Failed,         // the lock file could not be made or locked
};

class InstanceLock {
public:
    // name must be usable as a file name; the files go to RuntimeFolder().
    explicit InstanceLock(QString name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes part in the name (once; later calls return the first answer).
    InstanceLockStatus acquire();
    bool isHeld() const { return FFd >= 0; }
    void release();

    QString lockFileName() const;
    QString gateFileName() const;

private:
    QString FName;
    int FFd = -1;
    bool FAcquired = false;
    InstanceLockStatus FStatus = InstanceLockStatus::Failed;
};

} // namespace Platform
