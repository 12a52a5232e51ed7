#pragma once
// The single-instance guard: tells a program whether another copy of it runs.

#include "platform/InstanceLock.h"

#include <QString>

#include <memory>
#include <stdexcept>

class EInstanceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's full path with every "." and "/" turned into "_" and every
// ":" removed; of a longer result only its last 100 characters.
QString InstanceIdentifier(const QString& programPath);

class TInstanceGuard {
public:
    // The guard of this program (InstanceIdentifier of its own path).
    TInstanceGuard();
    explicit TInstanceGuard(QString identifier);
    ~TInstanceGuard();

    const QString& Identifier() const { return FIdentifier; }

    // Takes part in the guard until Close() or the end of the process.
    void Create();
    // Whether another copy held the guard when Create() ran. Raises
    // EInstanceError "Semaphore is not created." before Create() or when
    // Create() could not take part.
    bool AlreadyExists() const;
    void Close();

private:
    QString FIdentifier;
    std::unique_ptr<Platform::InstanceLock> FLock;
    Platform::InstanceLockStatus FStatus = Platform::InstanceLockStatus::Failed;
};
