/*
 * Turns a program path into a lock name and keeps one lock per guard: Create takes it and stores
 * the answer, AlreadyExists reads that stored answer, Close drops both.
 */
#include "util/Tav.Instances.h"

#include "platform/ProgramFile.h"

QString InstanceIdentifier(const QString& programPath)
{
    QString identifier = programPath;
    identifier.replace(QLatin1Char('.'), QLatin1Char('_'))
        .replace(QLatin1Char('/'), QLatin1Char('_'))
        .replace(QLatin1Char('\\'), QLatin1Char('_'))
        .remove(QLatin1Char(':'));
    return identifier.size() > 100 ? identifier.right(100) : identifier;
}

TInstanceGuard::TInstanceGuard()
    : TInstanceGuard(InstanceIdentifier(Platform::ProgramFile()))
{
}

TInstanceGuard::TInstanceGuard(QString identifier)
    : FIdentifier(std::move(identifier))
{
}

TInstanceGuard::~TInstanceGuard() = default;

void TInstanceGuard::Create()
{
    // A second call keeps the first lock and its status, even a failed one; only Close, which
    // clears FLock, lets Create try again.
    if (FLock)
        return;
    FLock = std::make_unique<Platform::InstanceLock>(FIdentifier);
    FStatus = FLock->acquire();
}

bool TInstanceGuard::AlreadyExists() const
{
    if (!FLock || FStatus == Platform::InstanceLockStatus::Failed)
        throw EInstanceError("Semaphore is not created.");
    return FStatus == Platform::InstanceLockStatus::OthersRunning;
}

void TInstanceGuard::Close()
{
    FLock.reset();
    FStatus = Platform::InstanceLockStatus::Failed;
}
