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
//
// The files live in a folder that belongs to this user alone (see
// InstanceLockFolder): a runtime folder handed down from another user (root
// with the user's XDG_RUNTIME_DIR, a user after su) would otherwise get files
// its owner cannot open, or refuse this user's.

#include <QString>

namespace Platform {

// The folder of the lock files: the runtime folder ($XDG_RUNTIME_DIR) when
// it is a folder of this process's user that no one else may write, else the
// private temporary folder under the same test, else the private folder this
// user gets in /tmp.
QString InstanceLockFolder();

enum class InstanceLockStatus {
    Alone,          // no other process held the name
    OthersRunning,  // another live process holds it; this one holds it now too
    Failed,         // the lock file could not be made or locked
};

class InstanceLock {
public:
    // name must be usable as a file name; the files go to InstanceLockFolder().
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
    QString FFolder;
    int FFd = -1;
    bool FAcquired = false;
    InstanceLockStatus FStatus = InstanceLockStatus::Failed;
};

} // namespace Platform
