/*
 * Turns a run's step number into a number between two ends and, when the run has a component,
 * writes it to the target property. ExecuteAnimation fixes the distance first, then hands over to
 * the base class, which calls DoStepValue as the steps pass.
 */
#include "components/Tav.Animation.Component.h"

#include <cmath>

// --- TIntAnim --------------------------------------------------------------

TIntAnim::TIntAnim(QObject* owner)
    : TAnimationController(owner)
{
}

TIntAnim::~TIntAnim()
{
    // Joins the workers while this part of the object still exists, since they call its virtual
    // methods.
    TerminateWorkers();
}

bool TIntAnim::CanWrite(TPropertyKind kind) const
{
    return kind == TPropertyKind::Integer || kind == TPropertyKind::Int64;
}

void TIntAnim::ExecuteAnimation(TAnimationRun& run)
{
    if (StartFromCurrent()) {
        // Read before the base class waits out the delay; no result means the run was terminated.
        const auto current = ReadTargetProperty(run);
        if (!current)
            return;
        FStartValue = current->toInt();
    }
    FDelta = qint64(FEndValue) - qint64(FStartValue);
    TAnimationController::ExecuteAnimation(run);
}

void TIntAnim::DoStepValue(TAnimationRun& run)
{
    const bool inverse = Inverse();
    const qint64 base = inverse ? FEndValue.load() : FStartValue.load();
    const qint64 delta = inverse ? -FDelta.load() : FDelta.load();
    // Truncation is toward zero: from 10 to 4, an eased offset of -2.7 becomes -2 and gives 8.
    FCurrentValue = int(base + qint64(std::trunc(EaseValue(Kind(), run.Step, run.TotalSteps, double(delta)))));
    if (run.ComponentBased)
        WriteTargetProperty(run, int(FCurrentValue));
}

// --- TFloatAnim ------------------------------------------------------------

TFloatAnim::TFloatAnim(QObject* owner)
    : TAnimationController(owner)
{
}

TFloatAnim::~TFloatAnim()
{
    TerminateWorkers();
}

bool TFloatAnim::CanWrite(TPropertyKind kind) const
{
    return kind == TPropertyKind::Float;
}

void TFloatAnim::ExecuteAnimation(TAnimationRun& run)
{
    if (StartFromCurrent()) {
        const auto current = ReadTargetProperty(run);
        if (!current)
            return;
        FStartValue = current->toDouble();
    }
    FDelta = FEndValue - FStartValue;
    TAnimationController::ExecuteAnimation(run);
}

void TFloatAnim::DoStepValue(TAnimationRun& run)
{
    const bool inverse = Inverse();
    const double base = inverse ? FEndValue.load() : FStartValue.load();
    // An inverse run from 1 to 3 has base 3 and delta -2.
    const double delta = inverse ? -FDelta.load() : FDelta.load();
    FCurrentValue = base + EaseValue(Kind(), run.Step, run.TotalSteps, delta);
    if (run.ComponentBased)
        WriteTargetProperty(run, double(FCurrentValue));
}
