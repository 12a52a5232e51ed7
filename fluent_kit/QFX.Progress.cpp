/*
 * Draws a progress bar whose length follows a value from 0 to 100, or a segment that keeps
 * crossing the bar when progress is unknown. FValue holds the new value at once, while FGlide
 * supplies a shrinking offset that makes the drawn bar lag behind it. Two timers drive the two
 * animations, and their ticks, like the setters that affect layout, end in UpdateRects and a
 * repaint. UpdateRects is the one place that turns value, offset, segment and orientation into the
 * rectangles paintEvent fills.
 */
#include "fluent_kit/QFX.Progress.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

void FXProgressGlide::Start(double shown, double target)
{
    // The offset is measured from the target, so it is negative when the value rises: from 20 to
    // 70 it starts at -50, and 70 - 50 still draws 20.
    FInitial = shown - target;
    FOffset = FInitial;
    FStep = 0;
    FRunning = true;
}

bool FXProgressGlide::Advance()
{
    if (!FRunning)
        return false;
    if (FStep < Steps) {
        // The first call yields the full offset and each later one 1/25 less: -50, -48, -46 and so
        // on to -2. The call after that clears the glide and returns false.
        FOffset = double(Steps - FStep) / Steps * FInitial;
        ++FStep;
        return true;
    }
    Clear();
    return false;
}

void FXProgressGlide::Clear()
{
    FRunning = false;
    FOffset = 0;
    FInitial = 0;
    FStep = 0;
}

void FXProgressSegment::Advance(int l)
{
    // Rounding up moves the segment by at least one pixel on even the shortest bar. At length 300
    // it moves 10 pixels a step in phase 0 and 15 in phase 1.
    FOffset += int(std::ceil(l / (FPhase == 0 ? 30.0 : 20.0)));
    if (FOffset >= l) {
        // Past the end, the phases swap and the segment starts again wholly before the bar. At
        // length 300 it is 100 long in phase 0 and 137 in phase 1, so it restarts at -100 or -137.
        FPhase = 1 - FPhase;
        FLength = int(std::ceil(l / (FPhase == 0 ? 3.0 : 2.2)));
        FOffset = -FLength;
    }
    // Worked out on each step, so the segment follows a bar that is resized during the run.
    FLength = int(std::ceil(l / (FPhase == 0 ? 3.0 : 2.2)));
}

void FXProgressSegment::Clear()
{
    FOffset = 0;
    FLength = 0;
}

FXProgress::FXProgress(QWidget* parent)
    : FXCustomControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(200, 20);
    // Both animations are timed on the user-interface thread: each step
    // only moves a rectangle and repaints.
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(StepInterval);
    connect(FProgressTimer, &QTimer::timeout, this, &FXProgress::GlideTick);
    FAnimateTimer = new QTimer(this);
    FAnimateTimer->setInterval(StepInterval);
    connect(FAnimateTimer, &QTimer::timeout, this, &FXProgress::SegmentTick);
    UpdateColors();
    UpdateRects();
}

void FXProgress::SetCustomColors(const FXCompleteColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXProgress::SetCustomOtherColors(const FXColorSets& colors)
{
    FCustomOtherColors = colors;
    UpdateTheme(false);
}

void FXProgress::SetOrientation(FXOrientation orientation)
{
    FOrientation = orientation;
    UpdateRects();
    update();
}

void FXProgress::SetValue(double value)
{
    // Values outside 0 to 100 are ignored, not clamped; the old value stays.
    if (value == FValue || value < 0 || value > 100)
        return;
    // Must be read before FValue changes. If a glide to 50 has an offset of -20, the bar shows 30;
    // a new value of 80 then starts at offset -50 and goes on from 30 without a jump.
    const double shown = FValue + FGlide.Offset();
    FValue = value;
    if (FAnimations) {
        FGlide.Start(shown, value);
        GlideTick();
        FProgressTimer->start();
    }
    UpdateRects();
    update();
}

void FXProgress::SetProgressKind(FXProgressKind kind)
{
    if (FProgressKind == kind)
        return;
    FProgressKind = kind;
    if (kind == FXProgressKind::Intermediate)
        FAnimateTimer->start();
    else
        FAnimateTimer->stop();
    UpdateRects();
    update();
}

void FXProgress::SetProgressActiveLineSize(int size)
{
    FProgressActiveLineSize = size;
    UpdateRects();
    update();
}

void FXProgress::SetProgressLineSize(int size)
{
    FProgressLineSize = size;
    UpdateRects();
    update();
}

void FXProgress::Reset()
{
    FAnimateTimer->stop();
    FProgressTimer->stop();
    // The value is kept, so a glide cut short jumps to its final position.
    FGlide.Clear();
    FSegment.Clear();
    UpdateRects();
    update();
}

bool FXProgress::SegmentRunning() const
{
    return FAnimateTimer->isActive();
}

FXColor FXProgress::BarColor() const
{
    switch (FProgressKind) {
    case FXProgressKind::Paused:
        return FOtherColors.ForeGround;
    case FXProgressKind::Error:
        return FOtherColors.BackGround;
    default:
        return FDrawColors.Accent;
    }
}

void FXProgress::UpdateColors()
{
    const bool dark = ThemeManager()->DarkTheme();
    if (FCustomColors.Enabled) {
        FDrawColors = FXCompleteColorSet(FCustomColors, dark);
    } else {
        FDrawColors = ThemeManager()->SystemColor();
        FDrawColors.BackGround = FXParentBackground(this, FDrawColors.BackGround);
        // The track takes the opposite of the mode, so it shows on either background.
        FDrawColors.BackGroundInterior = dark ? 0xFBFBFB : 0x2B2B2B;
    }
    // In this pair BarColor uses ForeGround for the paused kind and BackGround for the error kind.
    if (FCustomOtherColors.Enabled) {
        FOtherColors = FXColorSet(FCustomOtherColors, dark);
    } else if (dark) {
        FOtherColors.BackGround = 0xA499FF;
        FOtherColors.ForeGround = 0x00E1FC;
    } else {
        FOtherColors.BackGround = 0x1C2BC4;
        FOtherColors.ForeGround = 0x005D9D;
    }
    // Comes last so that custom and theme accents are both greyed.
    if (!isEnabled())
        FDrawColors.Accent = FXGrayColor(FDrawColors.Accent);
}

void FXProgress::UpdateRects()
{
    const bool vertical = FOrientation == FXOrientation::Vertical;
    FDrawRect = rect();
    // Laid out as horizontal; a vertical bar swaps the axes.
    const int length = vertical ? height() : width();
    const int thickness = vertical ? width() : height();
    int barStart = 0;
    // Uses the value as shown, glide included: a length of 201 at 50 gives 100 pixels.
    int barLength = int(std::nearbyint((length - 1) * (FValue + FGlide.Offset()) / 100.0));
    if (FProgressKind == FXProgressKind::Intermediate) {
        barStart = FSegment.Offset();
        barLength = FSegment.Length();
    }
    // Both strips are centred across the bar: at thickness 20 the 4-pixel bar starts at 8 and the
    // 2-pixel track at 9.
    const int barTop = (thickness - FProgressActiveLineSize) / 2;
    const int lineTop = (thickness - FProgressLineSize) / 2;
    if (vertical) {
        FFilledRect = QRect(barTop, barStart, FProgressActiveLineSize, qMax(0, barLength));
        FLineRect = QRect(lineTop, 0, FProgressLineSize, length);
    } else {
        FFilledRect = QRect(barStart, barTop, qMax(0, barLength), FProgressActiveLineSize);
        FLineRect = QRect(0, lineTop, length, FProgressLineSize);
    }
}

void FXProgress::GlideTick()
{
    // The layout below also runs after the last step, when the offset is 0, and so puts the bar
    // exactly on its value.
    if (!FGlide.Advance())
        FProgressTimer->stop();
    UpdateRects();
    update();
}

void FXProgress::SegmentTick()
{
    FSegment.Advance(FOrientation == FXOrientation::Vertical ? height() : width());
    UpdateRects();
    update();
}

void FXProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), FXToQColor(FDrawColors.BackGround));
    painter.setPen(Qt::NoPen);
    // Half the shorter side as radius gives fully round ends. Empty rectangles, such as the bar at
    // 0, are skipped.
    auto pill = [&painter](const QRect& r, FXColor color) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const double corner = qMin(r.width(), r.height()) / 2.0;
        painter.setBrush(FXToQColor(color));
        painter.drawRoundedRect(QRectF(r), corner, corner);
    };
    // The moving segment is drawn without a track; for the other kinds the track goes first and
    // the bar covers it.
    if (FProgressKind != FXProgressKind::Intermediate)
        pill(FLineRect, FDrawColors.BackGroundInterior);
    pill(FFilledRect, BarColor());
}

void FXProgress::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    UpdateRects();
}
