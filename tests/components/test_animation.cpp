// The animation component: timing, curves, loops, pauses, property paths and
// stopping or deleting an animation from inside its own events.

#include "Watchdog.h"
#include "components/QFX.Animation.h"
#include "components/Tav.Animation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the integer and floating-point animations under a live event loop and checks the signals
// they emit, the values they report and what they write into properties. Target offers properties
// of several types to aim at, Recorder logs signals in the order they arrive, and WaitStopped
// pumps events until a run has ended. The usual path is to configure an animation, attach
// listeners, start it, wait, and compare the log. Elapsed times are checked against lower bounds,
// because a busy machine can lengthen a run. Where a test starts an animation, its Watchdog is
// declared first, so it is destroyed last and covers a destructor that blocks.
class Target : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER Value)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QObject* Child MEMBER Child)

public:
    int Value = 0;
    // Floating-point on purpose: the integer animation must refuse this property, and the float
    // animation must keep fractions in it.
    double Ratio = 0;
    QString Caption;
    // Not owned. PropertyPaths points it at another local Target so that a dotted path has a
    // sub-object to pass through.
    QObject* Child = nullptr;
    QList<int> Written;
};

// Records what a run reports, in order.
struct Recorder {
    QStringList Events;
    // Steps, Totals and Values grow together, one entry per OnStep, so the same index in all three
    // describes the same step.
    QList<int> Steps;
    QList<int> Totals;
    QList<int> Values;

    // The slots hold this and anim as plain pointers with no context object, so the recorder must
    // exist for as long as anim can still emit. Tests declare it after the animation, which means
    // it is destroyed first and the run has to be over by then.
    void Attach(TIntAnim* anim)
    {
        QObject::connect(anim, &TAnimationController::OnStart, [this](auto*) { Events << "start"; });
        QObject::connect(anim, &TAnimationController::OnLoop, [this](auto*) { Events << "loop"; });
        QObject::connect(anim, &TAnimationController::OnFinish, [this](auto*) { Events << "finish"; });
        QObject::connect(anim, &TAnimationController::OnStep, [this, anim](auto*, int step, int total) {
            Events << "step";
            Steps << step;
            Totals << total;
            // Read inside the handler, while it still belongs to the step being reported; after
            // the run only the final value would be left.
            Values << anim->CurrentValue();
        });
    }
};

// Pumps the event loop until the status is Stopped and gives false after ms milliseconds. A plain
// sleep would not do, as steps handed to this thread would stay undelivered. anim must survive the
// wait; the test that deletes it from a handler waits on a QPointer instead.
bool WaitStopped(TAnimationController* anim, int ms = 10000)
{
    return QTest::qWaitFor([anim] { return anim->Status() == TAnimationStatus::Stopped; }, ms);
}

} // namespace

// The arguments are kind, step, number of steps and distance. With 101 steps the last index is 100
// and step 50 lies exactly halfway. Wobbly and Pulse return to where they began, so their end is 0
// and not the distance.
TEST(EaseValue, CurvesStartAtZeroAndEndWhereTheyShould)
{
    struct Case {
        const char* name;
        TAnimationKind kind;
        double end; // value at the last step for a distance of 100
        double middle; // value at step 50 of 101
    };
    // The expected values come from floating-point formulas, so they are compared within rounding
    // error.
    const double tolerance = 1e-9;
    // Halfway, Sinus gives sin(45°) × 100, about 70.71. Exponential gives √101 − 1, about 9.05,
    // and ReverseExpo its mirror, about 90.95.
    const Case cases[] = {
        {"Linear", TAnimationKind::Linear, 100, 50},
        {"Exponential", TAnimationKind::Exponential, 100, std::sqrt(101.0) - 1},
        {"ReverseExpo", TAnimationKind::ReverseExpo, 100, 100 - (std::sqrt(101.0) - 1)},
        {"Sinus", TAnimationKind::Sinus, 100, std::sin(M_PI / 4) * 100},
        {"SinusArc", TAnimationKind::SinusArc, 100, 50},
        {"Wobbly", TAnimationKind::Wobbly, 0, 0},
        {"Pulse", TAnimationKind::Pulse, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EaseValue(c.kind, 0, 101, 100), 0, tolerance);
        EXPECT_NEAR(EaseValue(c.kind, 100, 101, 100), c.end, tolerance);
        EXPECT_NEAR(EaseValue(c.kind, 50, 101, 100), c.middle, tolerance);
        // A negative distance mirrors the curve.
        EXPECT_NEAR(EaseValue(c.kind, 50, 101, -100), -c.middle, tolerance);
    }
}

// Unlike the curves above, the spring first moves against its direction and is still a little
// short of the distance at its last step, so its end is checked as a range.
TEST(EaseValue, SpringPullsBackThenEndsWithinOneOfTheEnd)
{
    EXPECT_NEAR(EaseValue(TAnimationKind::Spring, 0, 101, 100), 0, 1e-9);
    // Step 0 gives 0, so the minimum drops below this only if the curve really swings backwards.
    double lowest = 0;
    for (int i = 0; i < 101; ++i)
        lowest = std::min(lowest, EaseValue(TAnimationKind::Spring, i, 101, 100));
    EXPECT_NEAR(lowest, -20, 1.0); // about a fifth of the distance
    const double end = EaseValue(TAnimationKind::Spring, 100, 101, 100);
    EXPECT_GT(end, 98.9);
    EXPECT_LT(end, 100);
    EXPECT_NEAR(EaseValue(TAnimationKind::Spring, 100, 101, -100), -end, 1e-9);
    // With no distance to cover, even a step in the middle must give exactly 0.
    EXPECT_EQ(EaseValue(TAnimationKind::Spring, 40, 101, 0), 0);
}

// With 10 steps and a distance of 50, a whole r from 0 to 9 lands on a multiple of 5 below 50: r =
// 7 gives 35. The draws differ from run to run, so the range and the grid are checked instead of
// fixed values.
TEST(EaseValue, RandomStaysWithinTheDistanceOnItsGrid)
{
    for (int i = 0; i < 200; ++i) {
        const double v = EaseValue(TAnimationKind::Random, i % 10, 10, 50);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 50);
        ASSERT_DOUBLE_EQ(std::fmod(v, 5.0), 0); // r ÷ 10 × 50
    }
    // A kind made from a bare number must give 0 and not some curve.
    EXPECT_EQ(EaseValue(TAnimationKind(200), 3, 10, 50), 0);
}

// A run of n steps has n − 1 pauses, which is where minimumMs comes from: 5 steps over 200 ms
// pause for 40 ms each, so at least 4 × 40 = 160 ms pass. One step is raised to two, and 100 ms
// shared by two steps leaves a single pause of 50 ms.
TEST(Animation, StepCountsAndPauses)
{
    struct Case {
        const char* name;
        float duration;
        int steps;
        int expectedSteps;
        int minimumMs; // the pauses between steps add up to at least this
    };
    const Case cases[] = {
        {"nothing set: two steps 1 ms apart", 0, 0, 2, 1},
        {"one step counts as two", 0.1f, 1, 2, 50},
        {"explicit steps share the duration", 0.2f, 5, 5, 4 * 40},
        {"duration alone: 10 ms steps", 0.15f, 0, 15, 14 * 10},
        {"a tiny duration still has two steps", 0.001f, 0, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watchdog watchdog(c.name);
        TIntAnim anim;
        anim.SetDuration(c.duration);
        anim.SetSteps(c.steps);
        anim.SetStartValue(10);
        anim.SetEndValue(20);
        Recorder rec;
        rec.Attach(&anim);
        QElapsedTimer clock;
        clock.start();
        anim.Start();
        ASSERT_TRUE(WaitStopped(&anim));
        EXPECT_GE(clock.elapsed(), c.minimumMs);
        // Fatal, because the loop below indexes up to the expected count and would run past the
        // end of a shorter list.
        ASSERT_EQ(rec.Steps.size(), c.expectedSteps);
        for (int i = 0; i < c.expectedSteps; ++i) {
            EXPECT_EQ(rec.Steps[i], i);
            EXPECT_EQ(rec.Totals[i], c.expectedSteps);
        }
        // The first and last steps must hit the start and end values exactly, even when there are
        // just two steps.
        EXPECT_EQ(rec.Values.first(), 10);
        EXPECT_EQ(rec.Values.last(), 20);
        EXPECT_EQ(rec.Events.first(), "start");
        EXPECT_EQ(rec.Events.last(), "finish");
    }
}

TEST(Animation, NegativeTimingValuesAreIgnored)
{
    TIntAnim anim;
    anim.SetDuration(-1);
    anim.SetSteps(-3);
    anim.SetDelayMaxSegment(-1);
    // These are the defaults of a new animation: a refused value leaves the earlier one standing
    // and is not turned into 0. A step count of 0 lets the duration decide the number of steps.
    EXPECT_EQ(anim.Duration(), 2);
    EXPECT_EQ(anim.Steps(), 0);
    EXPECT_EQ(anim.DelayMaxSegment(), 2);
}

TEST(Animation, SinusSlideEndsExactlyAtTheEnd)
{
    // The notification slide: -100 to 0 over 0.75 s.
    Watchdog watchdog("slide");
    TIntAnim anim;
    anim.SetDuration(0.75f);
    anim.SetKind(TAnimationKind::Sinus);
    anim.SetStartValue(-100);
    anim.SetEndValue(0);
    Recorder rec;
    rec.Attach(&anim);
    QElapsedTimer clock;
    clock.start();
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    // 0.75 s at 10 ms a step makes 75 steps with 74 pauses between them.
    EXPECT_GE(clock.elapsed(), 74 * 10);
    ASSERT_EQ(rec.Values.size(), 75);
    EXPECT_EQ(rec.Values.first(), -100);
    EXPECT_EQ(rec.Values.last(), 0);
    // Step 37 of 0 to 74 is halfway: sin(45°) × 100 is 70.71, cut to 70, which gives -30. The
    // distance is truncated before the start is added; truncating the sum, -29.29, would give -29
    // instead.
    EXPECT_EQ(rec.Values[37], -100 + int(std::sin(37.0 / 74 * M_PI / 2) * 100));
    // Neighbouring values may be equal after truncation, but none may fall back.
    EXPECT_TRUE(std::is_sorted(rec.Values.begin(), rec.Values.end()));

    // And back out with Inverse.
    rec = {};
    // The recorder is still connected and just had its lists emptied, so this run is logged by
    // itself.
    anim.StartInverse();
    EXPECT_TRUE(anim.Inverse());
    ASSERT_TRUE(WaitStopped(&anim));
    EXPECT_EQ(rec.Values.first(), 0);
    EXPECT_EQ(rec.Values.last(), -100);
    EXPECT_TRUE(anim.Inverse()); // the flip stays
}

TEST(Animation, DelayIsWaitedBeforeTheStart)
{
    Watchdog watchdog("delay");
    TIntAnim anim;
    anim.SetDelay(0.25f);
    anim.SetDuration(0);
    // Stays -1 if OnStart never comes, which fails the check at the end.
    qint64 startedAfter = -1;
    QElapsedTimer clock;
    QObject::connect(&anim, &TAnimationController::OnStart, [&](auto*) { startedAfter = clock.elapsed(); });
    clock.start();
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    EXPECT_GE(startedAfter, 250);
}

TEST(Animation, StopDuringTheDelayEndsWithoutEvents)
{
    Watchdog watchdog("stop in delay");
    TIntAnim anim;
    anim.SetDelay(0.25f);
    Recorder rec;
    rec.Attach(&anim);
    anim.Start();
    QTest::qWait(50);
    anim.Stop();
    EXPECT_EQ(anim.Status(), TAnimationStatus::Stopped);
    // Longer than what was left of the 250 ms delay, so a delay that survived Stop would have
    // produced its events by now.
    QTest::qWait(400);
    EXPECT_TRUE(rec.Events.isEmpty());
    // It can run again at once.
    anim.SetDelay(0);
    anim.SetDuration(0);
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    // The same log is used for both runs, so this also shows that the stopped one added nothing
    // late.
    EXPECT_EQ(rec.Events, (QStringList{"start", "step", "step", "finish"}));
}

// Each pass ends in OnLoop where a single run would end in OnFinish, and then the direction flips:
// 0 to 10, 10 to 0, 0 to 10. Three passes of two steps give the six values.
TEST(Animation, LoopInverseAlternatesAndNeverFinishes)
{
    Watchdog watchdog("loop");
    TIntAnim anim;
    anim.SetDuration(0);
    anim.SetStartValue(0);
    anim.SetEndValue(10);
    anim.SetLoop(true);
    anim.SetLoopInverse(true);
    Recorder rec;
    rec.Attach(&anim);
    // Connected after the recorder, so Qt calls it second and the count already includes the
    // current loop. In the other order it would stop one pass later.
    QObject::connect(&anim, &TAnimationController::OnLoop, [&](auto*) {
        if (rec.Events.count("loop") == 3)
            anim.Stop();
    });
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    // Gives a stray fourth pass or a finish time to reach the log.
    QTest::qWait(50);
    EXPECT_EQ(rec.Events,
        (QStringList{"start", "step", "step", "loop", "step", "step", "loop", "step", "step", "loop"}));
    EXPECT_EQ(rec.Values, (QList<int>{0, 10, 10, 0, 0, 10}));
}

TEST(Animation, LoopDelayWaitsBetweenRuns)
{
    Watchdog watchdog("loop delay");
    TIntAnim anim;
    anim.SetDuration(0);
    anim.SetDelay(0.1f);
    anim.SetLoop(true);
    anim.SetLoopDelay(true);
    QElapsedTimer clock;
    QList<qint64> loops;
    // Started once the opening delay is over, so the clock covers the delays between passes: 100
    // ms by the first OnLoop and 200 ms by the second.
    QObject::connect(&anim, &TAnimationController::OnStart, [&](auto*) { clock.start(); });
    QObject::connect(&anim, &TAnimationController::OnLoop, [&](auto*) {
        loops << clock.elapsed();
        if (loops.size() == 2)
            anim.Stop();
    });
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    ASSERT_EQ(loops.size(), 2);
    EXPECT_GE(loops[0], 100);
    EXPECT_GE(loops[1], 200);
}

TEST(Animation, PauseHoldsTheRunAndResumeContinues)
{
    Watchdog watchdog("pause");
    TIntAnim anim;
    anim.SetDuration(0.3f); // 30 steps
    Recorder rec;
    rec.Attach(&anim);

    anim.SetPaused(true); // only while running
    EXPECT_EQ(anim.Status(), TAnimationStatus::Stopped);
    // A stopped animation reports 1 even when it has not run yet.
    EXPECT_FLOAT_EQ(anim.Percent(), 1);

    anim.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.Steps.size() >= 3; }, 5000));
    anim.SetPaused(true);
    EXPECT_EQ(anim.Status(), TAnimationStatus::Paused);
    EXPECT_TRUE(anim.Running());
    QTest::qWait(30); // a step already handed over may still arrive
    // Counted after the short wait, so a step in flight belongs to the time before the pause. The
    // next 200 ms would be room for about 20 steps and must bring none.
    const qsizetype held = rec.Steps.size();
    QTest::qWait(200);
    EXPECT_EQ(rec.Steps.size(), held);
    // Shows that the pause caught the run midway; with a finished run the unchanged count would
    // prove nothing.
    EXPECT_LT(held, 30);

    anim.SetPaused(false);
    EXPECT_EQ(anim.Status(), TAnimationStatus::Running);
    ASSERT_TRUE(WaitStopped(&anim));
    // The pause neither loses nor repeats a step.
    EXPECT_EQ(rec.Steps.size(), 30);
    EXPECT_EQ(rec.Events.last(), "finish");
    EXPECT_FLOAT_EQ(anim.Percent(), 1);
}

TEST(Animation, PausingInsideOnStepHoldsTheNextStep)
{
    // As the typed date does: each step pauses the run for a moment.
    Watchdog watchdog("pause in step");
    TIntAnim anim;
    anim.SetDuration(0.05f);
    int steps = 0;
    // qWait runs a nested event loop inside the handler, so without a working pause the next step
    // could be delivered inside this one.
    QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int, int) {
        ++steps;
        anim.SetPaused(true);
        QTest::qWait(20);
        anim.SetPaused(false);
    });
    QElapsedTimer clock;
    clock.start();
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    EXPECT_EQ(steps, 5);
    // Five holds of 20 ms and four pauses of 10 ms make 140 ms: the time held does not use up the
    // pause between steps.
    EXPECT_GE(clock.elapsed(), 5 * 20 + 4 * 10);
}

TEST(Animation, PercentFollowsTheStepWhileRunning)
{
    Watchdog watchdog("percent");
    TIntAnim anim;
    anim.SetSteps(5);
    anim.SetDuration(0.05f);
    QList<float> percents;
    QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int, int) { percents << anim.Percent(); });
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    // The value is step ÷ (total − 1), so step 1 of 5 gives 0.25. Quarters are exact in binary,
    // which makes the equality test sound.
    EXPECT_EQ(percents, (QList<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

// Both cases suffer the same lag and differ in one flag. Without skipping, a late run must still
// show all five steps.
TEST(Animation, LatencySkipsStepsButAlwaysShowsTheLast)
{
    struct Case {
        const char* name;
        bool canSkip;
        QList<int> steps;
    };
    const Case cases[] = {
        {"skipping", true, {0, 4}},
        {"no skipping", false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watchdog watchdog(c.name);
        TIntAnim anim;
        anim.SetSteps(5);
        anim.SetDuration(0.05f); // 10 ms per step
        anim.SetLatencyAdjustments(true);
        anim.SetLatencyCanSkipSteps(c.canSkip);
        QList<int> seen;
        QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int step, int) {
            seen << step;
            if (step == 0)
                std::this_thread::sleep_for(100ms); // far behind: ten steps' worth
        });
        anim.Start();
        ASSERT_TRUE(WaitStopped(&anim));
        // The jump after step 0 stops at the last-but-one step, so the next
        // one shown is the last.
        EXPECT_EQ(seen, c.steps);
    }
}

TEST(Animation, PropertyPaths)
{
    Watchdog watchdog("paths");
    Target outer;
    Target inner;
    outer.Child = &inner;

    struct Case {
        const char* name;
        QString path;
        bool starts;
    };
    const Case cases[] = {
        {"own property", "Value", true},
        {"through a sub-object", "Child.Value", true},
        {"empty path", "", false},
        {"missing property", "Nothing", false},
        {"missing sub-object", "Nothing.Value", false},
        {"part that is no object", "Value.Value", false},
        {"string property", "Caption", false},
        {"floating-point property", "Ratio", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither the start nor the end value, so an untouched property can be told from a written
        // one.
        outer.Value = inner.Value = -1;
        TIntAnim anim;
        anim.SetComponent(&outer);
        anim.SetPropertyName(c.path);
        anim.SetStartValue(3);
        anim.SetEndValue(7);
        anim.SetDuration(0);
        anim.Start();
        // Asked before any event is processed, so Start itself must decide whether the path can be
        // used.
        EXPECT_EQ(anim.Running(), c.starts);
        ASSERT_TRUE(WaitStopped(&anim));
        if (c.starts)
            EXPECT_EQ(c.path == "Value" ? outer.Value : inner.Value, 7);
        else
            EXPECT_EQ(outer.Value, -1);
    }
}

TEST(Animation, FloatAnimationWritesFloatingPointProperties)
{
    Watchdog watchdog("float");
    Target target;
    TFloatAnim anim;
    anim.SetComponent(&target);
    anim.SetPropertyName("Value"); // an integer: not for this animation
    anim.Start();
    EXPECT_FALSE(anim.Running());

    // The refused start must leave the animation usable: the same object runs once the path names
    // a double.
    anim.SetPropertyName("Ratio");
    anim.SetKind(TAnimationKind::Sinus);
    anim.SetStartValue(0);
    anim.SetEndValue(360);
    anim.SetDuration(0.1f);
    QList<double> values;
    // Reads the target and not the animation, so the property must already be written when OnStep
    // fires.
    QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int, int) { values << target.Ratio; });
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    ASSERT_EQ(values.size(), 10);
    // Step 1 of 0 to 9 is sin(10°) × 360, about 62.51.
    EXPECT_DOUBLE_EQ(values[1], std::sin(1.0 / 9 * M_PI / 2) * 360); // not truncated
    EXPECT_DOUBLE_EQ(values.last(), 360);
}

TEST(Animation, StartFromCurrentReadsTheTargetWhenTheRunBegins)
{
    Watchdog watchdog("from current");
    TIntAnim loose;
    loose.SetStartFromCurrent(true);
    loose.Start(); // nothing to read from
    EXPECT_FALSE(loose.Running());

    QWidget parent;
    QWidget page(&parent);
    page.move(300, 5);
    TIntAnim slide;
    slide.SetComponent(&page);
    // QWidget has no property of this name, so the animation has to map it to the widget's x
    // position.
    slide.SetPropertyName("Left");
    slide.SetStartFromCurrent(true);
    // Must be replaced by the current position; if it were used, the first step would show -999.
    slide.SetStartValue(-999);
    slide.SetEndValue(0);
    slide.SetKind(TAnimationKind::ReverseExpo);
    // Steps may be left out to catch up, so the checks look at the first and last positions and
    // not at the number of steps.
    slide.SetLatencyAdjustments(true);
    slide.SetDuration(0.25f);
    QList<int> lefts;
    QObject::connect(&slide, &TAnimationController::OnStep, [&](auto*, int, int) { lefts << page.x(); });
    slide.Start();
    ASSERT_TRUE(WaitStopped(&slide));
    EXPECT_EQ(slide.StartValue(), 300);
    EXPECT_EQ(lefts.first(), 300);
    EXPECT_EQ(lefts.last(), 0);
    EXPECT_EQ(page.y(), 5);
}

TEST(Animation, ADeletedComponentIsNoLongerWritten)
{
    Watchdog watchdog("deleted component");
    auto* target = new Target;
    TIntAnim anim;
    anim.SetComponent(target);
    anim.SetPropertyName("Value");
    anim.SetDuration(0.1f);
    int steps = 0;
    // The target goes away at the third step with seven still to come, and the run must carry on
    // to all ten. The pointer dangles from then on, so nothing below uses it.
    QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int, int) {
        if (++steps == 3)
            delete target;
    });
    anim.Start();
    ASSERT_TRUE(WaitStopped(&anim));
    EXPECT_EQ(steps, 10);
    // Nobody clears the component here: the animation has to notice the deletion by itself.
    EXPECT_EQ(anim.Component(), nullptr);
}

// Stopping, restarting and deleting from inside the animation's own events,
// and deleting it while its worker waits to hand over. None may deadlock.
TEST(Animation, StopAndDeleteFromInsideItsEvents)
{
    enum class Action { StopInStep, DeleteInStep, RestartInStep, DeleteInFinish, StartInFinish, DeleteInStart };
    struct Case {
        const char* name;
        Action action;
        QStringList events;
    };
    const Case cases[] = {
        {"Stop in OnStep", Action::StopInStep, {"start", "step"}},
        {"delete in OnStep", Action::DeleteInStep, {"start", "step"}},
        {"Restart in OnStep", Action::RestartInStep, {"start", "step", "start", "step", "step", "finish"}},
        {"delete in OnFinish", Action::DeleteInFinish, {"start", "step", "step", "finish"}},
        {"Start in OnFinish", Action::StartInFinish,
            {"start", "step", "step", "finish", "start", "step", "step", "finish"}},
        {"delete in OnStart", Action::DeleteInStart, {"start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watchdog watchdog(c.name);
        // Becomes null when a handler deletes the animation. That ends the wait below before
        // Status is called on a dead object, and turns the final delete into one of a null
        // pointer.
        QPointer<TIntAnim> anim = new TIntAnim;
        anim->SetDuration(0);
        QStringList events;
        int finishes = 0;
        bool restarted = false;
        QObject::connect(anim, &TAnimationController::OnStart, [&](auto* a) {
            events << "start";
            if (c.action == Action::DeleteInStart)
                delete a;
        });
        QObject::connect(anim, &TAnimationController::OnStep, [&](auto* a, int, int) {
            events << "step";
            if (c.action == Action::StopInStep)
                a->Stop();
            // From here a may be dead; the condition that follows looks at c and the flag before
            // it would touch a.
            if (c.action == Action::DeleteInStep)
                delete a;
            // The restarted run reports steps too, so without the flag each first step would
            // restart it again without end.
            if (c.action == Action::RestartInStep && !restarted) {
                restarted = true;
                a->Restart();
            }
        });
        QObject::connect(anim, &TAnimationController::OnFinish, [&](auto* a) {
            events << "finish";
            if (c.action == Action::DeleteInFinish)
                delete a;
            // Only the first finish starts another run, or the test would go round forever.
            if (c.action == Action::StartInFinish && ++finishes == 1)
                a->Start();
        });
        anim->Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !anim || anim->Status() == TAnimationStatus::Stopped; }, 5000));
        QTest::qWait(100); // nothing more arrives
        EXPECT_EQ(events, c.events);
        delete anim;
    }
}

// The inner block destroys the animation with its run unfinished: before any event, between steps
// or while paused. The destructor must release a waiting worker, and the Watchdog ends the process
// if it hangs.
TEST(Animation, DeleteWhileTheWorkerWaitsToHandOver)
{
    struct Case {
        const char* name;
        bool pause;
        int pumpMs;
    };
    const Case cases[] = {
        {"before any event was processed", false, 0},
        {"mid-run", false, 30},
        {"while paused", true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watchdog watchdog(c.name);
        Target target;
        // Kept outside the inner block, so a step that arrives late is counted and does not write
        // to a dead variable.
        int steps = 0;
        {
            TIntAnim anim;
            anim.SetComponent(&target);
            anim.SetPropertyName("Value");
            // One second at 10 ms a step makes 100 steps, far more than 30 ms of pumping can use
            // up.
            anim.SetDuration(1);
            QObject::connect(&anim, &TAnimationController::OnStep, [&](auto*, int, int) { ++steps; });
            anim.Start();
            if (c.pumpMs)
                QTest::qWait(c.pumpMs);
            if (c.pause)
                anim.SetPaused(true);
        }
        const int seen = steps;
        QTest::qWait(50); // handovers still queued are dropped
        EXPECT_EQ(steps, seen);
        EXPECT_LT(steps, 100);
    }
}

// WaitStopped takes the other name's controller type, so handing it this object compiles only if
// the two names are related.
TEST(Animation, KitNamesAreTheSameComponent)
{
    Watchdog watchdog("kit");
    FXIntAnim fade;
    fade.SetStartValue(0);
    fade.SetEndValue(255);
    fade.SetDuration(0.15f);
    fade.SetLatencyAdjustments(true);
    FXAnimationController* controller = &fade;
    int last = -1;
    QObject::connect(controller, &FXAnimationController::OnStep, [&](auto*, int, int) { last = fade.CurrentValue(); });
    fade.Start();
    // No event has been processed yet, so Start itself must set the status.
    EXPECT_EQ(fade.Status(), FXAnimationStatus::Running);
    ASSERT_TRUE(WaitStopped(&fade));
    EXPECT_EQ(last, 255);
    // The kind was not set in this test, so this is the default.
    EXPECT_EQ(fade.Kind(), FXAnimationKind::Linear);
}

#include "test_animation.moc"
