// CProgress: range and position rules, the glide, the caption, the two
// highlights and the terminal's boot and shutdown bars, checked at pixels.

#include "Grab.h"
#include "components/Tav.Visual.Progress.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor Lime(0, 255, 0);
const QColor Grey(128, 128, 128);

// A bar as the terminal sets it up: lime on grey, square, no caption.
CProgress* TerminalBar(QWidget* parent)
{
    // The accent is turned off because an active one replaces the foreground colour. With
    // Animations off a new position applies at once instead of gliding, and with AnimateProgress
    // off no highlight disturbs the lime. Max 10 over 200 pixels makes one step 20 pixels wide.
    auto* bar = new CProgress(parent);
    bar->setGeometry(0, 0, 200, 20);
    bar->SetAccentColor(CAccentColor::None);
    bar->Colors()->SetForeground(Lime);
    bar->Colors()->SetBackground(Grey);
    bar->Colors()->SetFormSyncedColor(false);
    bar->ProgressbarOptions()->SetBorderRadius(0);
    bar->ProgressbarOptions()->SetBorderColor(Qt::black);
    bar->SetTrueTransparency(false);
    bar->Animations()->SetAnimations(false);
    bar->AnimateProgress()->SetEnable(false);
    bar->SetMax(10);
    return bar;
}

// The width of the lime run from the left edge, in the middle row.
int LimeColumns(const QImage& shot, int row = 10)
{
    // Counting stops at the first pixel that is not exactly lime, so a gap or a blended edge ends
    // the run. A full bar returns the width of the shot without reading past it.
    int x = 0;
    while (x < shot.width() && shot.pixel(x, row) == Lime.rgb())
        ++x;
    return x;
}

} // namespace

TEST(CProgress, FillsFromMinToPosition)
{
    struct Case {
        const char* name;
        int min, max, position;
        int filled;
    };
    // The fill is width * (position - Min) / (Max - Min), rounded down: 200 * 1 / 3 = 66, and from
    // -10 to 10 position 0 is halfway, 100. With Min = Max the divisor becomes 1, so there is no
    // division by zero.
    const Case cases[] = {
        {"empty", 0, 10, 0, 0},
        {"three tenths", 0, 10, 3, 60},
        {"full", 0, 10, 10, 200},
        {"negative minimum", -10, 10, 0, 100},
        {"Min = Max counts the range as 1", 5, 5, 5, 0},
        {"integer division", 0, 3, 1, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({200, 20});
        CProgress* bar = TerminalBar(&stage);
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        // The jump flag sets the value directly, without the range check and without a glide.
        bar->SetValue(c.position, true);
        const QImage shot = GrabWidget(&stage);
        EXPECT_EQ(LimeColumns(shot), c.filled);
        // A full bar has no column 200 to look at.
        if (c.filled < 200) {
            EXPECT_EQ(QColor(shot.pixel(c.filled, 10)), Grey);
        }
    }
}

TEST(CProgress, PositionRules)
{
    CProgress bar;
    // Without the glide every accepted change is reported inside the call itself, so the counts
    // can be checked straight after each step.
    bar.Animations()->SetAnimations(false);
    bar.SetMax(10);
    // Created after SetMax, so the setup is not counted.
    QSignalSpy changes(&bar, &CProgress::OnChange);

    struct Step {
        const char* name;
        std::function<void()> act;
        int position;
        int reports;
    };
    // The steps share one bar and build on each other, and the report counts are running totals. A
    // position moved by SetMax or SetMin is not reported: it goes from 15 to 8 and then to 9 while
    // the count stays at 3. The last step puts Min at 9, above Max at 8, and the position follows
    // Min.
    const Step steps[] = {
        {"inside", [&] { bar.SetPosition(4); }, 4, 1},
        {"equal: ignored", [&] { bar.SetPosition(4); }, 4, 1},
        {"above Max: ignored", [&] { bar.SetPosition(11); }, 4, 1},
        {"below Min: ignored", [&] { bar.SetPosition(-1); }, 4, 1},
        {"at Max", [&] { bar.SetPosition(10); }, 10, 2},
        {"SetValue without jump checks the range", [&] { bar.SetValue(15, false); }, 10, 2},
        {"SetValue with jump does not", [&] { bar.SetValue(15, true); }, 15, 3},
        {"lowering Max lowers the position", [&] { bar.SetMax(8); }, 8, 3},
        {"raising Min raises it", [&] { bar.SetMin(9); }, 9, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(bar.Position(), s.position);
        EXPECT_EQ(changes.count(), s.reports);
    }
    // The third report comes from the jump to 15. Argument 0 is the bar, 1 the position and 2 Max,
    // which was still 10 at that moment.
    EXPECT_EQ(changes.at(2).at(1).toInt(), 15);
    EXPECT_EQ(changes.at(2).at(2).toInt(), 10); // with Max
}

TEST(CProgress, GlideStepsAndOvershootsByPartOfAStep)
{
    struct Case {
        const char* name;
        int from, to;
        QList<int> seen;
    };
    // A tick adds a whole step while the target is not yet reached; the tick after that sets the
    // target itself. From 0 to 10 the bar goes 9, 12, 10, so listeners can briefly see a position
    // above Max or below Min. At an exact multiple the final tick reports 9 a second time.
    const Case cases[] = {
        {"up by 3", 0, 10, {3, 6, 9, 12, 10}},
        {"down by 3", 10, 0, {7, 4, 1, -2, 0}},
        {"an exact multiple still takes a last tick", 0, 9, {3, 6, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProgress bar;
        bar.SetMax(10);
        // The starting position is set with the glide off and before the listener is connected, so
        // seen holds only the ticks of the glide under test.
        bar.Animations()->SetAnimations(false);
        bar.SetPosition(c.from);
        bar.Animations()->SetAnimations(true);
        bar.Animations()->SetStep(3);
        QList<int> seen;
        QObject::connect(&bar, &CProgress::OnChange, [&](CProgress*, int position, int) { seen << position; });
        bar.SetPosition(c.to);
        EXPECT_EQ(bar.Position(), c.from); // nothing moves before the first tick
        // The glide is driven by a timer, so the event loop has to run until it is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.Gliding(); }, 2000));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(CProgress, CaptionIsCutToTheWidthWithDots)
{
    struct Case {
        const char* name;
        QString text;
        int width;
        // In pixels; -2 stands for the control's own width and 0 for no limit at all.
        int limit;
        bool percent;
        int min, position;
        QString shown; // empty: check the cut instead
    };
    const QString longText = "Reactor cooling pumps are being primed, please wait";
    // The percent is counted from Min: at Min 10 and position 60 the caption says 60 - 10 = 50.
    const Case cases[] = {
        {"fits", "Loading", 200, -2, true, 0, 50, "Loading 50%"},
        {"without percent", "Loading", 200, -2, false, 0, 50, "Loading"},
        {"the percent counts from Min", "Loading", 200, -2, true, 10, 60, "Loading 50%"},
        {"too wide for the control", longText, 120, -2, true, 0, 50, ""},
        {"too wide for a set limit", longText, 400, 100, false, 0, 50, ""},
        {"no limit", longText, 50, 0, false, 0, 50, longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProgress bar;
        bar.resize(c.width, 20);
        bar.Animations()->SetAnimations(false);
        bar.SetMin(c.min);
        bar.SetValue(c.position, true);
        bar.TextOverlay()->SetCaptionText(c.text);
        bar.TextOverlay()->SetTextWidthLimit(c.limit);
        bar.TextOverlay()->SetIncludePercent(c.percent);
        const QString shown = bar.ShownCaption();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        // Position and percent are the same number here because the cases that reach this point
        // have Min 0. In the pattern only %1 is replaced; the last % sign stays as text.
        const QString suffix = c.percent ? QString(" %1%").arg(c.position) : QString();
        ASSERT_TRUE(shown.endsWith("..." + suffix)) << shown.toStdString();
        // Takes off the three dots and the suffix, leaving the part of the text that survived the
        // cut.
        const QString kept = shown.left(shown.size() - 3 - suffix.size());
        EXPECT_TRUE(c.text.startsWith(kept));
        // Ten pixels of the width are held back: a control of 120 leaves 110, a set limit of 100
        // leaves 90.
        const int limit = (c.limit == -2 ? c.width : c.limit) - 10;
        const QFontMetrics metrics(bar.font());
        // The dots are not part of the measured width; only the kept text and the percent are.
        // Together the two checks show that the cut is as late as possible: this much fits, and
        // one more character would not.
        EXPECT_LE(metrics.horizontalAdvance(kept + suffix), limit);
        EXPECT_GT(metrics.horizontalAdvance(c.text.left(kept.size() + 1) + suffix), limit);
    }
}

TEST(CProgress, CaptionIsDrawnAndFitsTheControl)
{
    Stage stage({400, 30});
    CProgress* bar = TerminalBar(&stage);
    bar->TextOverlay()->SetEnabled(true);
    bar->TextOverlay()->SetFontColor(Qt::red);
    bar->TextOverlay()->SetFontName("DejaVu Sans");
    bar->TextOverlay()->SetFontSize(10);
    bar->TextOverlay()->SetFitToText(true);
    const QImage shot = GrabWidget(&stage);
    // Must have the same family and size as the caption, or the width computed below would not
    // match. FitToText makes the bar as wide as its caption plus 25 pixels.
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    EXPECT_EQ(bar->width(), QFontMetrics(font).horizontalAdvance(bar->ShownCaption()) + 25);
    bool red = false;
    // Glyph edges are blended with what lies behind them, so one clearly red pixel in the row is
    // enough. The limits rule out both the grey and the lime of the bar.
    for (int x = 0; x < 200; ++x)
        red |= qRed(shot.pixel(x, 10)) > 200 && qGreen(shot.pixel(x, 10)) < 100;
    EXPECT_TRUE(red);
}

TEST(CProgress, BootBarAdvancesOneTenthATick)
{
    Stage stage({200, 20});
    CProgress* bar = TerminalBar(&stage);
    // Max is 10 and the bar 200 wide, so each tick must add exactly 20 lime columns. The glide is
    // off, so a grab right after SetPosition already shows the final width.
    for (int tick = 1; tick <= 10; ++tick) {
        bar->SetPosition(tick);
        EXPECT_EQ(LimeColumns(GrabWidget(&stage)), 20 * tick) << "tick " << tick;
    }
}

TEST(CProgress, ShutdownBarSweepsACoarseBlock)
{
    Stage stage({200, 20});
    CProgress* bar = TerminalBar(&stage);
    bar->AnimateProgress()->SetAnimationSelector(atySolid);
    bar->AnimateProgress()->SetFadeSizing(3);
    bar->AnimateProgress()->SetAnimateIncSpeed(1);
    bar->AnimateProgress()->SetTimerAnimateSpeed(50);
    // Ten columns by four rows over 200 x 20 pixels. The highlight's size, step and position then
    // count in these coarse columns, not in pixels. No position is set in this test, yet the block
    // crosses the whole bar: the solid highlight is not bound to the filled part.
    bar->AnimateProgress()->SetCustomRezolution(true);
    bar->AnimateProgress()->SetCustomRezX(10);
    bar->AnimateProgress()->SetCustomRezY(4);
    bar->AnimateProgress()->SetEnable(true);
    GrabWidget(&stage);

    // Each paint draws columns p-3 .. p+2 of 10 (20 pixels each), then moves
    // on by one; once past the right edge (p - 3 > 10) it starts at -3.
    bool wrapped = false;
    // The sweep has 17 positions, -3 to 13, so 18 paints pass the wrap from any starting point.
    for (int paint = 0; paint < 18; ++paint) {
        // Read before the grab, because painting draws at this position and then moves it on.
        const int p = bar->HighlightPosition();
        const QImage shot = bar->grab().toImage();
        for (int column = 0; column < 10; ++column) {
            const bool lit = column >= p - 3 && column < p + 3;
            EXPECT_EQ(QColor(shot.pixel(column * 20 + 10, 10)), lit ? Lime : Grey)
                << "p " << p << " column " << column;
            // Coarse pixels are blocks of 20 x 5.
            EXPECT_EQ(shot.pixel(column * 20, 0), shot.pixel(column * 20 + 19, 19));
        }
        // For example 12 goes to 13, as 13 - 3 is not above 10, but 13 would give 14 - 3 = 11 and
        // so returns to -3.
        const int next = p + 1 - 3 > 10 ? -3 : p + 1;
        EXPECT_EQ(bar->HighlightPosition(), next);
        wrapped |= next == -3;
    }
    EXPECT_TRUE(wrapped);
}

TEST(CProgress, FadeHighlightBrightensThePartFilled)
{
    Stage stage({200, 20});
    CProgress* bar = TerminalBar(&stage);
    // A dark green leaves room to brighten; the green of Lime is already at 255.
    const QColor fg(0, 100, 0);
    bar->Colors()->SetForeground(fg);
    bar->AnimateProgress()->SetFadeSizing(10);
    bar->AnimateProgress()->SetAnimateIncSpeed(4);
    bar->AnimateProgress()->SetEnable(true);
    bar->SetValue(5, true); // 100 pixels filled
    GrabWidget(&stage);
    const int p = bar->HighlightPosition();
    // These bounds keep all the probes inside the 100 filled pixels: p - 4 is at least 0 and p +
    // 11 at most 90.
    ASSERT_GE(p, 4);
    ASSERT_LT(p, 80);
    const QImage shot = bar->grab().toImage();
    // The highlight adds FadeSizing to each channel at its centre and one less for every pixel
    // away from it: 10 at p, 6 at p - 4, 2 at p + 8, and nothing at p + 11.
    EXPECT_EQ(QColor(shot.pixel(p, 10)), QColor(10, 110, 10));
    EXPECT_EQ(QColor(shot.pixel(p - 4, 10)), QColor(6, 106, 6));
    EXPECT_EQ(QColor(shot.pixel(p + 8, 10)), QColor(2, 102, 2));
    EXPECT_EQ(QColor(shot.pixel(p + 11, 10)), fg);
    EXPECT_EQ(bar->HighlightPosition(), p + 4);

    // Past the filled part (plus its width) it starts again at -FadeSizing.
    bar->SetValue(0, true);
    // Even from the lowest p of 4 this paint is enough to wrap: the previous one moved to 8, this
    // one would reach 12, and that is beyond 0 filled pixels plus 10.
    bar->grab();
    EXPECT_EQ(bar->HighlightPosition(), -10);
    const QImage empty = bar->grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(0, 10)), Grey); // nothing outside the filled part
}

TEST(CProgress, CornersAndTransparency)
{
    struct Case {
        const char* name;
        bool trueTransparency;
        QColor corner;
    };
    // A radius of 16 leaves pixel (0, 0) outside the rounded shape, so its colour depends only on
    // how the corners are treated. The yellow comes from the stage behind the bar.
    const Case cases[] = {
        {"corners in the border colour", false, QColor(Qt::blue)},
        {"corners show the parent", true, QColor(Qt::yellow)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({200, 20}, Qt::yellow);
        CProgress* bar = TerminalBar(&stage);
        bar->ProgressbarOptions()->SetBorderRadius(16);
        bar->ProgressbarOptions()->SetBorderColor(Qt::blue);
        bar->SetTrueTransparency(c.trueTransparency);
        // Filled to Max, so the middle of the bar is lime in both cases and only the corner
        // differs.
        bar->SetValue(10, true);
        const QImage shot = GrabWidget(&stage);
        EXPECT_EQ(QColor(shot.pixel(0, 0)), c.corner);
        EXPECT_EQ(QColor(shot.pixel(100, 10)), Lime);
    }
}

TEST(CProgress, PresetsAndAccent)
{
    Stage stage({200, 20});
    auto* bar = new CProgress(&stage);
    bar->SetAccentColor(CAccentColor::AccentCustom);
    SetCustomAccentColor(QColor(10, 20, 30));
    // The accent and the border colour are read back from the bar's settings after a grab. The
    // border takes the Window colour of the parent, not the accent.
    GrabWidget(&stage);
    EXPECT_EQ(bar->Colors()->Foreground(), QColor(10, 20, 30));
    EXPECT_EQ(bar->ProgressbarOptions()->BorderColor(), stage.palette().color(QPalette::Window));

    struct Case {
        CProgressPreset preset;
        QColor foreground, background;
        CProgressAnimTypes highlight;
        int step, radius;
    };
    const Case cases[] = {
        {cprError, QColor(255, 0, 0), Qt::white, atyFade, 2, 16},
        {cprMarble, QColor(0, 213, 0), Qt::white, atySolid, 5, 16},
        {cprModern, QColor(16, 82, 190), QColor(63, 63, 63), atyFade, 2, 16},
        {cprWindows, QColor(0, 213, 0), Qt::white, atyFade, 2, 1},
    };
    // An active accent would replace the foreground that each preset brings.
    bar->SetAccentColor(CAccentColor::None);
    // One bar runs through all the presets, so each has to overwrite what the one before it left:
    // the step, for instance, goes from 2 to 5 and back to 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.preset));
        bar->SetPresets(c.preset);
        GrabWidget(&stage);
        EXPECT_EQ(bar->Colors()->Foreground(), c.foreground);
        EXPECT_EQ(bar->Colors()->Background(), c.background);
        EXPECT_EQ(bar->AnimateProgress()->AnimationSelector(), c.highlight);
        EXPECT_EQ(bar->AnimateProgress()->AnimateIncSpeed(), c.step);
        EXPECT_EQ(bar->ProgressbarOptions()->BorderRadius(), c.radius);
        EXPECT_TRUE(bar->Animations()->Animations());
    }
    // This preset also moves the position, to 100, and turns the glide off, which the four before
    // it had left on.
    bar->SetPresets(cprBeacon);
    GrabWidget(&stage);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(bar->AnimateProgress()->FadeSizing(), 200);
    EXPECT_EQ(bar->AnimateProgress()->TimerAnimateSpeed(), 10);
    EXPECT_FALSE(bar->Animations()->Animations());
    EXPECT_EQ(bar->ProgressbarOptions()->BorderRadius(), 0);
}
