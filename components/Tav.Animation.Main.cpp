/*
 * Runs an animation as a sequence of timed steps. Start creates a TAnimationRun and a thread whose
 * body is ExecuteAnimation: it waits the delay, announces the start, goes through RunSteps, then
 * finishes or loops. The worker reaches the user-interface thread through Synchronize, and a false
 * result there or from Sleep means it must return at once. Stop only raises the run's flag; the
 * thread itself is joined by a later Start or by the destructor.
 */
#include "components/Tav.Animation.Main.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsSince(Clock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

// --- TAnimationRun ---------------------------------------------------------

TAnimationRun::TAnimationRun(int totalSteps, int sleepStep, bool componentBased)
    : TotalSteps(totalSteps)
    , SleepStep(sleepStep)
    , ComponentBased(componentBased)
{
}

void TAnimationRun::Terminate()
{
    {
        // Changing the flag under the lock keeps a worker that has just tested it from missing the
        // wake-up.
        std::lock_guard lock(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

bool TAnimationRun::Terminated() const
{
    std::lock_guard lock(FLock);
    return FTerminated;
}

void TAnimationRun::SetPaused(bool paused)
{
    {
        std::lock_guard lock(FLock);
        FPaused = paused;
    }
    FWake.notify_all();
}

bool TAnimationRun::WaitWhilePaused(std::unique_lock<std::mutex>& lock)
{
    // The caller must hold the lock. Termination wins over a pause, so stopping a paused run frees
    // its worker.
    FWake.wait(lock, [this] { return FTerminated || !FPaused; });
    return !FTerminated;
}

bool TAnimationRun::Sleep(int ms)
{
    // The deadline is fixed on entry, so paused time counts: of 100 ms, a pause from 40 to 70
    // leaves 30, and one from 40 to 300 leaves nothing.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(FLock);
    for (;;) {
        if (!WaitWhilePaused(lock))
            return false;
        if (Clock::now() >= deadline)
            return true;
        FWake.wait_until(lock, deadline);
        if (FTerminated)
            return false;
    }
}

// For the worker only: on the user-interface thread it would block the very thread that has to run
// the queued call. A pause holds back new work, but not work already queued.
bool TAnimationRun::Synchronize(std::function<void()> work)
{
    {
        std::unique_lock lock(FLock);
        if (!WaitWhilePaused(lock))
            return false;
    }
    // The user-interface thread never waits for the worker while running
    // `work`: Stop and the destructor only raise the terminate flag, which
    // also releases this wait. The application object, not the controller,
    // carries the call so that a handler may delete the controller.
    auto done = std::make_shared<bool>(false);
    // After termination the worker may leave before the queued call runs, so the call owns the run
    // and `done` instead of referring to this stack frame.
    auto self = shared_from_this();
    const bool posted = QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, done, work = std::move(work)] {
            // Stop and the destructor raise the flag on this same thread, so work queued by a
            // stopped run is dropped and never touches a deleted controller.
            if (!self->Terminated())
                work();
            {
                std::lock_guard lock(self->FLock);
                *done = true;
            }
            self->FWake.notify_all();
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock lock(FLock);
    FWake.wait(lock, [&] { return *done || FTerminated; });
    // False also when `work` did run but its handler stopped the animation.
    return !FTerminated;
}

// --- TAnimationThread ------------------------------------------------------

TAnimationThread::TAnimationThread(TAnimationController* animation, std::shared_ptr<TAnimationRun> run)
    : FRun(std::move(run))
    , FThread([this, animation] {
        // FThread is the last member, so FRun and FFinished exist before the worker starts.
        animation->ExecuteAnimation(*FRun);
        FFinished = true;
    })
{
}

TAnimationThread::~TAnimationThread()
{
    FThread.join();
}

// --- TAnimationController --------------------------------------------------

TAnimationController::TAnimationController(QObject* owner)
    : QObject(owner)
{
}

TAnimationController::~TAnimationController()
{
    TerminateWorkers();
}

void TAnimationController::TerminateWorkers()
{
    // All flags go up before the first join, so the workers wind down together. Several can be
    // left over from stopped runs.
    for (const auto& thread : FThreads)
        thread->Run().Terminate();
    FThreads.clear(); // joins them
    FStatus = TAnimationStatus::Stopped;
}

void TAnimationController::SetDelayMaxSegment(int value)
{
    if (value >= 0)
        FDelayMaxSegment = value;
}

void TAnimationController::SetDuration(float seconds)
{
    if (seconds >= 0)
        FDuration = seconds;
}

void TAnimationController::SetSteps(int steps)
{
    if (steps >= 0)
        FSteps = steps;
}

float TAnimationController::Percent() const
{
    if (FStatus != TAnimationStatus::Running || !FRun)
        return 1;
    // Start makes TotalSteps at least 2, so the divisor is never zero; step 1 of 5 gives 0.25.
    return float(FRun->Step) / float(FRun->TotalSteps - 1);
}

void TAnimationController::SetRunning(bool running)
{
    if (running)
        Start();
    else
        Stop();
}

void TAnimationController::SetPaused(bool paused)
{
    if (FStatus == TAnimationStatus::Stopped || paused == Paused())
        return;
    FRun->SetPaused(paused);
    FStatus = paused ? TAnimationStatus::Paused : TAnimationStatus::Running;
}

bool TAnimationController::TargetIsWritable() const
{
    if (FPropertyName.isEmpty())
        return false;
    const auto target = ResolvePropertyPath(FComponent, FPropertyName);
    return target && CanWrite(GetPropertyKind(target->Owner, target->Name));
}

void TAnimationController::Start()
{
    if (FStatus != TAnimationStatus::Stopped)
        return;
    const bool componentBased = !FComponent.isNull();
    // Without a component there is no property to read the current value from.
    if (!componentBased && FStartFromCurrent)
        return;
    if (componentBased && !TargetIsWritable())
        return;

    // With neither steps nor a duration, the run shows just its first and last values, 1 ms apart.
    int totalSteps = 2;
    int sleepStep = 1;
    if (FSteps > 0) {
        totalSteps = std::max(FSteps, 2);
        // 50 steps over 2 seconds sleep 40 ms each; the minimum of 1 also keeps RunSteps from
        // dividing by zero.
        sleepStep = std::max(int(std::trunc(double(FDuration) * 1000 / totalSteps)), 1);
    } else if (FDuration != 0) {
        // A duration alone gives 100 steps a second: 2 seconds make 200 steps of 10 ms.
        totalSteps = std::max(int(std::nearbyint(double(FDuration) * 100)), 2);
        sleepStep = 10;
    }

    FreeFinishedWorkers();
    FRun = std::make_shared<TAnimationRun>(totalSteps, sleepStep, componentBased);
    FStatus = TAnimationStatus::Running;
    FThreads.push_back(std::make_unique<TAnimationThread>(this, FRun));
}

void TAnimationController::StartInverse()
{
    if (FStatus != TAnimationStatus::Stopped)
        return;
    // The flip stays after the run, so calling this again plays the other way.
    FInverse = !FInverse;
    Start();
}

void TAnimationController::Stop()
{
    if (FStatus == TAnimationStatus::Stopped)
        return;
    FRun->Terminate();
    // The status changes at once, without OnFinish and without waiting for the worker, so Start
    // may follow directly.
    FStatus = TAnimationStatus::Stopped;
}

void TAnimationController::Restart()
{
    Stop();
    Start();
}

void TAnimationController::FreeFinishedWorkers()
{
    // Erasing joins the thread, so workers still running are kept; joining one here would block
    // its caller.
    std::erase_if(FThreads, [](const std::unique_ptr<TAnimationThread>& thread) { return thread->Finished(); });
}

std::optional<QVariant> TAnimationController::ReadTargetProperty(TAnimationRun& run)
{
    // Shared with the queued call, which may outlast this function.
    auto value = std::make_shared<QVariant>();
    const bool read = run.Synchronize([this, value] {
        if (const auto target = ResolvePropertyPath(FComponent, FPropertyName))
            *value = GetPropertyValue(target->Owner, target->Name);
    });
    if (!read)
        return std::nullopt;
    return *value;
}

bool TAnimationController::WriteTargetProperty(TAnimationRun& run, const QVariant& value)
{
    return run.Synchronize([this, value] {
        if (const auto target = ResolvePropertyPath(FComponent, FPropertyName))
            SetPropertyValue(target->Owner, target->Name, value);
    });
}

bool TAnimationController::WaitDelay(TAnimationRun& run)
{
    const int total = int(std::nearbyint(double(FDelay) * 1000));
    if (total <= 0)
        return !run.Terminated();
    // DelayMaxSegment is kept for layouts that set it; slices stay at most 100 ms.
    const int slice = total % 100 == 0 ? 100 : (total % 10 == 0 ? 10 : 1);
    for (int waited = 0; waited < total; waited += slice) {
        if (!run.Sleep(slice))
            return false;
    }
    return true;
}

bool TAnimationController::RunSteps(TAnimationRun& run)
{
    const int total = run.TotalSteps;
    int step = 0;
    while (step < total) {
        if (run.Terminated())
            return false;
        run.Step = step;
        DoStepValue(run);
        const auto stepStart = Clock::now();
        if (!run.Synchronize([this, step, total] { emit OnStep(this, step, total); }))
            return false;
        if (step < total - 1) {
            int pause = run.SleepStep;
            if (FLatencyAdjustments) {
                const int took = MillisecondsSince(stepStart);
                pause = std::max(run.SleepStep - took, 0);
                // With 10 ms steps, a handler taking 35 ms at step 4 moves step to 6, and the
                // increment below makes it 7. The cap at total - 2 means the last step is still
                // shown.
                if (FLatencyCanSkipSteps && took >= 2 * run.SleepStep)
                    step = std::min(step + took / run.SleepStep - 1, total - 2);
            }
            if (!run.Sleep(pause))
                return false;
        }
        ++step;
    }
    return true;
}

void TAnimationController::ExecuteAnimation(TAnimationRun& run)
{
    if (!WaitDelay(run))
        return;
    if (!run.Synchronize([this] { emit OnStart(this); }))
        return;
    for (;;) {
        if (!RunSteps(run))
            return;
        if (!FLoop) {
            run.Synchronize([this] {
                // Set before the event so that an OnFinish handler can call Start, which refuses
                // unless stopped.
                FStatus = TAnimationStatus::Stopped;
                emit OnFinish(this);
            });
            return;
        }
        if (FLoopDelay && !WaitDelay(run))
            return;
        if (run.Terminated())
            return;
        // Turned before OnLoop, so the handler already sees the direction of the next round.
        if (FLoopInverse)
            FInverse = !FInverse;
        if (!run.Synchronize([this] { emit OnLoop(this); }))
            return;
    }
}
