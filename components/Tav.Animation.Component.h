/*
 * Declares two animations of one design: the owner sets the two ends and the worker computes the
 * current value from them. With a component the value also goes into its property; without one, an
 * OnStep handler can pick it up from CurrentValue, which is stored before that event. The value
 * fields are atomic because both threads use them.
 */
#pragma once
// The integer and floating-point animations.

#include "components/Tav.Animation.Main.h"

class TIntAnim : public TAnimationController {
    Q_OBJECT
    Q_PROPERTY(int StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(int EndValue READ EndValue WRITE SetEndValue)
    Q_PROPERTY(int CurrentValue READ CurrentValue WRITE SetCurrentValue)

public:
    explicit TIntAnim(QObject* owner = nullptr);
    ~TIntAnim() override;

    int StartValue() const { return FStartValue; }
    void SetStartValue(int value) { FStartValue = value; }
    int EndValue() const { return FEndValue; }
    void SetEndValue(int value) { FEndValue = value; }
    int CurrentValue() const { return FCurrentValue; }
    void SetCurrentValue(int value) { FCurrentValue = value; }

protected:
    void ExecuteAnimation(TAnimationRun& run) override;
    void DoStepValue(TAnimationRun& run) override;
    bool CanWrite(TPropertyKind kind) const override;

private:
    std::atomic<int> FStartValue{0};
    std::atomic<int> FEndValue{0};
    std::atomic<int> FCurrentValue{0};
    // 64 bits wide because the distance between two ints can exceed an int: -2000000000 to
    // 2000000000 is 4000000000. It is set as a run starts, so changing an end later leaves it as
    // it was.
    std::atomic<qint64> FDelta{0};
};

class TFloatAnim : public TAnimationController {
    Q_OBJECT
    Q_PROPERTY(double StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(double EndValue READ EndValue WRITE SetEndValue)
    Q_PROPERTY(double CurrentValue READ CurrentValue WRITE SetCurrentValue)

public:
    explicit TFloatAnim(QObject* owner = nullptr);
    ~TFloatAnim() override;

    double StartValue() const { return FStartValue; }
    void SetStartValue(double value) { FStartValue = value; }
    double EndValue() const { return FEndValue; }
    void SetEndValue(double value) { FEndValue = value; }
    double CurrentValue() const { return FCurrentValue; }
    void SetCurrentValue(double value) { FCurrentValue = value; }

protected:
    void ExecuteAnimation(TAnimationRun& run) override;
    void DoStepValue(TAnimationRun& run) override;
    bool CanWrite(TPropertyKind kind) const override;

private:
    std::atomic<double> FStartValue{0};
    std::atomic<double> FEndValue{0};
    std::atomic<double> FCurrentValue{0};
    // End minus start, negative for a falling value; DoStepValue negates it for an inverse run.
    std::atomic<double> FDelta{0};
};
