#pragma once
// The animation controller: moves a value from a start to an end over time on
// a worker thread of its own. The worker only keeps time; every event and
// every property write runs on the user-interface thread while the worker
// waits for it, so handlers may stop, restart or delete the animation.

#include "components/Tav.Animation.Utils.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

enum class TAnimationStatus : quint8 { Stopped, Running, Paused };

// What one run's worker and the user-interface thread share. A run outlives
// its controller when a handler deletes the controller, so handovers keep it
// alive on their own.
class TAnimationRun : public std::enable_shared_from_this<TAnimationRun> {
public:
    TAnimationRun(int totalSteps, int sleepStep, bool componentBased);

    const int TotalSteps;
    const int SleepStep; // ms between steps
    const bool ComponentBased;
    std::atomic<int> Step{0};

    void Terminate();
    bool Terminated() const;
    void SetPaused(bool paused);

    // Waits `ms`, and while paused until resumed, as a suspended thread
    // would. False once terminated.
    bool Sleep(int ms);
    // Runs `work` on the user-interface thread and waits for it; `work` is
    // skipped once the run is terminated. False once terminated.
    bool Synchronize(std::function<void()> work);

private:
    bool WaitWhilePaused(std::unique_lock<std::mutex>& lock);

    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    bool FPaused = false;
};

class TAnimationController;

// The worker of one run. A plain thread: it never runs an event loop, and
// joining it is all the destructor needs.
class TAnimationThread {
public:
    TAnimationThread(TAnimationController* animation, std::shared_ptr<TAnimationRun> run);
    ~TAnimationThread();
    TAnimationRun& Run() const { return *FRun; }
    bool Finished() const { return FFinished; }

private:
    std::shared_ptr<TAnimationRun> FRun;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

class TAnimationController : public QObject {
    Q_OBJECT
    Q_PROPERTY(float Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(int DelayMaxSegment READ DelayMaxSegment WRITE SetDelayMaxSegment)
    Q_PROPERTY(float Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(TAnimationKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(int Steps READ Steps WRITE SetSteps)
    Q_PROPERTY(bool LatencyAdjustments READ LatencyAdjustments WRITE SetLatencyAdjustments)
    Q_PROPERTY(bool LatencyCanSkipSteps READ LatencyCanSkipSteps WRITE SetLatencyCanSkipSteps)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(bool LoopInverse READ LoopInverse WRITE SetLoopInverse)
    Q_PROPERTY(bool LoopDelay READ LoopDelay WRITE SetLoopDelay)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(QObject* Component READ Component WRITE SetComponent)
    Q_PROPERTY(float Percent READ Percent)
    Q_PROPERTY(bool Running READ Running WRITE SetRunning)
    Q_PROPERTY(bool Paused READ Paused WRITE SetPaused)
    Q_PROPERTY(TAnimationStatus Status READ Status)
    Q_PROPERTY(qintptr Tag READ Tag WRITE SetTag)

public:
    explicit TAnimationController(QObject* owner = nullptr);
    ~TAnimationController() override;

    void Start();
    void StartInverse();
    void Stop();
    void Restart();

    float Delay() const { return FDelay; }
    void SetDelay(float seconds) { FDelay = seconds; }
    int DelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(int value);
    float Duration() const { return FDuration; }
    void SetDuration(float seconds);
    TAnimationKind Kind() const { return FKind; }
    void SetKind(TAnimationKind kind) { FKind = kind; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool inverse) { FInverse = inverse; }
    int Steps() const { return FSteps; }
    void SetSteps(int steps);
    bool LatencyAdjustments() const { return FLatencyAdjustments; }
    void SetLatencyAdjustments(bool on) { FLatencyAdjustments = on; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps; }
    void SetLatencyCanSkipSteps(bool on) { FLatencyCanSkipSteps = on; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool on) { FStartFromCurrent = on; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool on) { FLoop = on; }
    bool LoopInverse() const { return FLoopInverse; }
    void SetLoopInverse(bool on) { FLoopInverse = on; }
    bool LoopDelay() const { return FLoopDelay; }
    void SetLoopDelay(bool on) { FLoopDelay = on; }
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString& path) { FPropertyName = path; }
    QObject* Component() const { return FComponent; }
    void SetComponent(QObject* component) { FComponent = component; }

    float Percent() const;
    bool Running() const { return FStatus != TAnimationStatus::Stopped; }
    void SetRunning(bool running);
    bool Paused() const { return FStatus == TAnimationStatus::Paused; }
    void SetPaused(bool paused);
    TAnimationStatus Status() const { return FStatus; }
    // Free for the owner's use, e.g. to remember what a run is about.
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr tag) { FTag = tag; }

signals:
    void OnStart(TAnimationController* sender);
    void OnStep(TAnimationController* sender, int step, int totalSteps);
    void OnLoop(TAnimationController* sender);
    void OnFinish(TAnimationController* sender);

protected:
    friend class TAnimationThread;

    // The whole run, on the worker. Subclasses prepare their values first.
    virtual void ExecuteAnimation(TAnimationRun& run);
    // Computes and applies the value of run.Step.
    virtual void DoStepValue(TAnimationRun& run) {}
    virtual bool CanWrite(TPropertyKind kind) const = 0;

    // Reads or writes the animated property on the user-interface thread.
    std::optional<QVariant> ReadTargetProperty(TAnimationRun& run);
    bool WriteTargetProperty(TAnimationRun& run, const QVariant& value);

    // Terminates every worker and waits for them. Each concrete class calls
    // it from its destructor, before its own fields go away under a worker.
    void TerminateWorkers();

private:
    bool TargetIsWritable() const;
    bool WaitDelay(TAnimationRun& run);
    bool RunSteps(TAnimationRun& run);
    void FreeFinishedWorkers();

    std::atomic<float> FDelay{0};
    int FDelayMaxSegment = 2;
    float FDuration = 2;
    std::atomic<TAnimationKind> FKind{TAnimationKind::Linear};
    std::atomic<bool> FInverse{false};
    int FSteps = 0;
    std::atomic<bool> FLatencyAdjustments{false};
    std::atomic<bool> FLatencyCanSkipSteps{true};
    std::atomic<bool> FStartFromCurrent{false};
    std::atomic<bool> FLoop{false};
    std::atomic<bool> FLoopInverse{false};
    std::atomic<bool> FLoopDelay{false};
    QString FPropertyName;
    QPointer<QObject> FComponent;
    qintptr FTag = 0;

    TAnimationStatus FStatus = TAnimationStatus::Stopped;
    std::shared_ptr<TAnimationRun> FRun;
    std::vector<std::unique_ptr<TAnimationThread>> FThreads;
};
