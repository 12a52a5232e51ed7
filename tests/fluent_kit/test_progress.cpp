// FXProgress: the glide, ignored values, the moving segment, colours per
// kind and theme, and the drawn bar.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.Progress.h"

using namespace FluentTest;

namespace {

// Tests FXProgress from its arithmetic up to its pixels. The glide and the moving segment are
// stepped by hand in plain tests, so their numbers do not depend on a timer. The widget tests set
// values and kinds, wait for the running animation where there is one, and read the bar rectangle,
// the colours or a rendered image. The glide's offset is added to the target value to get the
// value shown.
class Progress : public KitTest {};

TEST(ProgressGlide, MovesLinearlyIn25Steps)
{
    FXProgressGlide glide;
    glide.Start(0, 20);
    struct Row {
        int advances;
        double offset;
    };
    // The first advance still shows the start value, and each later one covers 1/25 of the
    // distance, here 0.8. After 13 advances the offset is -20 + 12 * 0.8 = -10.4.
    const Row rows[] = {{1, -20}, {2, -19.2}, {13, -10.4}, {25, -0.8}};
    int done = 0;
    for (const Row& r : rows) {
        for (; done < r.advances; ++done)
            ASSERT_TRUE(glide.Advance());
        EXPECT_NEAR(glide.Offset(), r.offset, 1e-9) << r.advances;
    }
    // The 26th advance ends the glide: it returns false and leaves the offset at exactly 0, so the
    // shown value equals the target.
    EXPECT_FALSE(glide.Advance());
    EXPECT_FALSE(glide.Running());
    EXPECT_EQ(glide.Offset(), 0);
}

TEST(ProgressGlide, RestartsFromTheShownValue)
{
    FXProgressGlide glide;
    glide.Start(0, 20);
    for (int i = 0; i < 10; ++i)
        glide.Advance();
    const double shown = 20 + glide.Offset(); // 7.2
    EXPECT_NEAR(shown, 7.2, 1e-9);
    // Starting from the shown value avoids a jump: the first offset is 7.2 - 40 = -32.8, which
    // puts the bar at 7.2 again.
    glide.Start(shown, 40);
    glide.Advance();
    EXPECT_NEAR(glide.Offset(), -32.8, 1e-9);
}

TEST(ProgressSegment, PhasesAlternateAndRestartLeftOfTheStart)
{
    FXProgressSegment segment;
    segment.Advance(200);
    EXPECT_EQ(segment.Offset(), 7); // ceil(200 / 30)
    EXPECT_EQ(segment.Length(), 67); // ceil(200 / 3)
    // The call that changes the phase also places the segment at its new start, left of the track
    // by its own length, so the loop stops on that first position.
    while (segment.Phase() == 0)
        segment.Advance(200);
    EXPECT_EQ(segment.Offset(), -91); // ceil(200 / 2.2)
    EXPECT_EQ(segment.Length(), 91);
    segment.Advance(200);
    // One step is now 200 / 20 = 10 pixels, from -91 to -81.
    EXPECT_EQ(segment.Offset(), -81); // ceil(200 / 20) per step now
}

TEST_F(Progress, IgnoresValuesOutOfRangeAndRepeats)
{
    FXProgress bar;
    bar.SetValue(50);
    // The first glide has to end here, or the loop below could not tell an ignored value from one
    // that started a new glide.
    ASSERT_TRUE(WaitFor([&] { return !bar.Glide().Running(); }));
    // Three values lie outside 0 to 100 and the last repeats the current one. None may change the
    // value or start a glide.
    for (double v : {120.0, -5.0, 100.5, 50.0}) {
        bar.SetValue(v);
        EXPECT_EQ(bar.Value(), 50) << v;
        EXPECT_FALSE(bar.Glide().Running()) << v;
    }
    bar.SetValue(100);
    EXPECT_EQ(bar.Value(), 100);
}

TEST_F(Progress, GlidesToEachNewValue)
{
    FXProgress bar;
    bar.SetValue(20);
    EXPECT_TRUE(bar.Glide().Running());
    // The glide has started but the bar still shows the old value 0, although Value was set to 20.
    EXPECT_EQ(bar.BarRect().width(), 0);
    ASSERT_TRUE(WaitFor([&] { return !bar.Glide().Running(); }));
    EXPECT_EQ(bar.BarRect(), QRect(0, 8, 40, 4)); // nearest(199 * 0.2), centred in 20 pixels

    // A new value in the middle of a glide goes on from where the bar is.
    bar.SetValue(40);
    ASSERT_TRUE(WaitFor([&] { return bar.Glide().Step() >= 12; }));
    const int shown = bar.BarRect().width();
    EXPECT_GT(shown, 40);
    EXPECT_LT(shown, 80);
    bar.SetValue(60);
    // The restarted glide begins at the shown width, so the bar neither jumps to 60 nor falls back
    // to 20.
    EXPECT_NEAR(bar.BarRect().width(), shown, 2);
    ASSERT_TRUE(WaitFor([&] { return !bar.Glide().Running(); }));
    EXPECT_EQ(bar.BarRect().width(), 119);

    // Without animations the width is final at once: 199 * 0.1 = 19.9, rounded to 20.
    bar.SetAnimations(false);
    bar.SetValue(10);
    EXPECT_EQ(bar.BarRect().width(), 20);
}

TEST_F(Progress, IntermediateRunsTheSegmentUntilSwitchedAway)
{
    FXProgress bar;
    bar.SetProgressKind(FXProgressKind::Intermediate);
    EXPECT_TRUE(bar.SegmentRunning());
    // The segment has no length until its first step, so the rectangle is compared only after
    // that.
    ASSERT_TRUE(WaitFor([&] { return bar.Segment().Length() > 0; }));
    EXPECT_EQ(bar.BarRect().left(), bar.Segment().Offset());
    bar.SetProgressKind(FXProgressKind::Normal);
    EXPECT_FALSE(bar.SegmentRunning());
    bar.Reset();
    EXPECT_EQ(bar.Segment().Length(), 0);
}

TEST_F(Progress, ColoursPerKindAndTheme)
{
    struct Row {
        bool dark;
        FXProgressKind kind;
        FXColor bar;
        FXColor track;
    };
    const Row rows[] = {
        {false, FXProgressKind::Normal, 0xFFAA32, 0x2B2B2B},  {false, FXProgressKind::Error, 0x1C2BC4, 0x2B2B2B},
        {false, FXProgressKind::Paused, 0x005D9D, 0x2B2B2B},  {true, FXProgressKind::Normal, 0xFFAA32, 0xFBFBFB},
        {true, FXProgressKind::Error, 0xA499FF, 0xFBFBFB},    {true, FXProgressKind::Paused, 0x00E1FC, 0xFBFBFB},
    };
    for (const Row& r : rows) {
        ThemeManager()->SetDarkThemeMode(r.dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        FXProgress bar;
        // With the glide off, the bar is at 50 when it is rendered, without waiting.
        bar.SetAnimations(false);
        bar.SetValue(50);
        bar.SetProgressKind(r.kind);
        EXPECT_EQ(Hex(bar.BarColor()), Hex(r.bar));
        EXPECT_EQ(Hex(bar.TrackColor()), Hex(r.track));
        const QImage image = Render(&bar);
        // At 50 the bar ends near x 100, so x 50 hits the bar and x 150 the track. Row 9 lies
        // within the bar's rows 8 to 11, while row 2 is above them and shows the background.
        EXPECT_EQ(Hex(PixelAt(image, 50, 9)), Hex(r.bar)) << int(r.kind) << r.dark;
        EXPECT_EQ(Hex(PixelAt(image, 150, 9)), Hex(r.track)) << int(r.kind) << r.dark;
        EXPECT_EQ(Hex(PixelAt(image, 150, 2)), Hex(r.dark ? 0x202020 : 0xF3F3F3));
    }
}

TEST_F(Progress, DisabledBarIsGrey)
{
    FXProgress bar;
    bar.setEnabled(false);
    EXPECT_EQ(Hex(bar.BarColor()), Hex(FXGrayColor(ThemeManager()->AccentColor())));
}

} // namespace
