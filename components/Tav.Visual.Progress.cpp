/*
 * Keeps a bar's position, glides it to new values and paints the bar with its highlight and
 * caption. Two timers drive it: one moves the position towards a target, the other only asks for
 * repaints, and the highlight moves on inside the paint itself. Each paint first writes accent,
 * border colour and preset into the settings groups, then draws fill, highlight and caption into a
 * work image, stretches that to the control's size, adds the border and copies the result to the
 * widget. A change in any group queues a repaint.
 */
#include "components/Tav.Visual.Progress.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

CProgress::CProgress(QWidget* parent)
    : QWidget(parent)
    , FColors(new CProgressColors(this))
    , FTextOverlay(new CProgressText(this))
    , FProgressbarOptions(new CProgressOptions(this))
    , FAnimations(new CProgressAnimation(this))
    , FAnimateProgress(new CProgressAnimate(this))
{
    resize(200, 20);
    // Gives Colors the accent from the start, so a reader sees it before the first paint.
    FColors->SetForeground(GetAccentColor(FAccentColor));
    for (TMPersistent* group :
        std::initializer_list<TMPersistent*>{FColors, FTextOverlay, FProgressbarOptions, FAnimations, FAnimateProgress})
        connect(group, &TMPersistent::Changed, this, qOverload<>(&QWidget::update));
    connect(FAnimations, &TMPersistent::Changed, this, &CProgress::SyncTimers);
    connect(FAnimateProgress, &TMPersistent::Changed, this, &CProgress::SyncTimers);
    connect(&FGlideTimer, &QTimer::timeout, this, &CProgress::GlideTick);
    connect(&FRedrawTimer, &QTimer::timeout, this, &CProgress::RedrawTick);
    SyncTimers();
}

// Brings both timers in line with the settings. The glide timer only gets its interval here, since
// SetPosition starts it; the redraw timer also follows Enable.
void CProgress::SyncTimers()
{
    FGlideTimer.setInterval(FAnimations->Interval());
    FRedrawTimer.setInterval(FAnimateProgress->TimerAnimateSpeed());
    if (FAnimateProgress->Enable() && !FRedrawTimer.isActive())
        FRedrawTimer.start();
    else if (!FAnimateProgress->Enable())
        FRedrawTimer.stop();
}

void CProgress::SetPosition(int position)
{
    if (position == FPosition || position < FMin || position > FMax)
        return;
    if (FAnimations->Animations()) {
        // A call during a glide replaces target and direction, and the bar goes on from where it
        // stands.
        FGlideTarget = position;
        FGlideUp = position > FPosition;
        FGlideTimer.start();
    } else {
        FPosition = position;
        emit OnChange(this, FPosition, FMax);
    }
    update();
}

void CProgress::SetValue(int position, bool jump)
{
    if (!jump) {
        SetPosition(position);
        return;
    }
    // A glide still running would pull the position back to its old target on the next tick.
    FGlideTimer.stop();
    FPosition = position;
    emit OnChange(this, FPosition, FMax);
    update();
}

void CProgress::SetMin(int min)
{
    FMin = min;
    // The position is pulled up to the new minimum without an OnChange signal.
    if (FPosition < min)
        FPosition = min;
    update();
}

void CProgress::SetMax(int max)
{
    FMax = max;
    if (FPosition > max)
        FPosition = max;
    update();
}

void CProgress::SetPresets(CProgressPreset preset)
{
    if (FPresets == preset)
        return;
    FPresets = preset;
    update();
}

void CProgress::SetAccentColor(CAccentColor kind)
{
    if (FAccentColor == kind)
        return;
    FAccentColor = kind;
    update();
}

void CProgress::SetTrueTransparency(bool on)
{
    if (FTrueTransparency == on)
        return;
    FTrueTransparency = on;
    update();
}

// The step is added while the position is short of the target, so the
// position may pass it by part of a step; the next tick sets it exactly.
void CProgress::GlideTick()
{
    const int step = FAnimations->Step();
    // From 0 to 10 in steps of 4 the ticks give 4, 8, 12 and then 10. When the steps hit the
    // target exactly, one more tick still follows that stops the timer and reports the same
    // position again.
    if (FGlideUp ? FPosition < FGlideTarget : FPosition > FGlideTarget) {
        FPosition += FGlideUp ? step : -step;
    } else {
        FPosition = FGlideTarget;
        FGlideTimer.stop();
    }
    emit OnChange(this, FPosition, FMax);
    update();
}

void CProgress::RedrawTick()
{
    // The tick only requests a repaint. While the control is hidden or the application is inactive
    // no request is made, which lets the highlight rest.
    const bool parentShown = FEnableAnimateInIDE || !parentWidget() || parentWidget()->isVisible();
    if (isVisible() && parentShown && QGuiApplication::applicationState() == Qt::ApplicationActive)
        update();
}

// --- Paint steps -----------------------------------------------------------

void CProgress::ApplyAccentAndPreset()
{
    // The setters below would emit Changed, which queues another paint and resets the timers; from
    // inside a paint that would repeat itself. The signals stay blocked until this method returns.
    const QSignalBlocker colours(FColors);
    const QSignalBlocker options(FProgressbarOptions);
    const QSignalBlocker glide(FAnimations);
    const QSignalBlocker animate(FAnimateProgress);

    // The accent goes first so that a preset with its own foreground overrides it, while cprBeacon
    // picks it up through Foreground().
    if (FAccentColor != CAccentColor::None)
        FColors->SetForeground(GetAccentColor(FAccentColor));
    // Drawn in the window's colour, the border makes the corners blend into the form.
    if (FColors->FormSyncedColor())
        FProgressbarOptions->SetBorderColor(window()->palette().color(QPalette::Window));

    // Runs on every paint, so while a preset is selected, changes made by hand to these settings
    // last only until the next paint.
    auto preset = [&](QColor foreground, QColor background, CProgressAnimTypes highlight, int width, int step,
                      int radius) {
        FColors->SetForeground(foreground);
        FColors->SetBackground(background);
        FAnimateProgress->SetAnimationSelector(highlight);
        FAnimateProgress->SetFadeSizing(width);
        FAnimateProgress->SetAnimateIncSpeed(step);
        FAnimations->SetAnimations(true);
        FProgressbarOptions->SetBorderRadius(radius);
    };
    const QColor green(0, 213, 0), red(255, 0, 0), blue(16, 82, 190), white(Qt::white);
    switch (FPresets) {
    // Leaves the groups as they are, including values that an earlier preset wrote.
    case cprNone:
        break;
    case cprStandard:
    case cprError:
    case cprBlue:
        preset(FPresets == cprStandard ? green : (FPresets == cprError ? red : blue), white, atyFade, 100, 2, 16);
        FAnimateProgress->SetCustomRezolution(false);
        break;
    case cprMarble:
        preset(green, white, atySolid, 100, 5, 16);
        break;
    case cprModern:
        preset(blue, QColor(63, 63, 63), atyFade, 100, 2, 16);
        break;
    case cprWindows:
        preset(green, white, atyFade, 100, 2, 1);
        break;
    case cprBeacon:
        FPosition = 100;
        preset(FColors->Foreground(), white, atyFade, 200, 2, 0);
        FAnimateProgress->SetTimerAnimateSpeed(10);
        // Has to follow preset(), which switches the glide on.
        FAnimations->SetAnimations(false);
        break;
    }
}

void CProgress::DrawHighlight(QImage& work, int filledWidth)
{
    const int p = FHighlight;
    const int f = FAnimateProgress->FadeSizing();
    QPainter painter(&work);
    if (FAnimateProgress->AnimationSelector() == atyFade) {
        // Each column is lightened by its closeness to the centre. With p = 50 and f = 20, column
        // 50 gets +20, column 40 gets +10 and column 30 gets 0. The loop ends at the filled width,
        // so the glow stays on the filled part.
        for (int x = std::max(p - f, 0); x <= p + f && x < filledWidth; ++x)
            painter.fillRect(x, 0, 1, work.height(), ChangeColorLight(FColors->Foreground(), f - std::abs(x - p)));
    } else if (FAnimateProgress->AnimationSelector() == atySolid) {
        // The block has the fill's own colour, so it shows only where it runs beyond the filled
        // part.
        painter.fillRect(QRect(p - f, 0, 2 * f, work.height()), FColors->Foreground());
    }
}

void CProgress::AdvanceHighlight(int workWidth)
{
    const int f = FAnimateProgress->FadeSizing();
    FHighlight += FAnimateProgress->AnimateIncSpeed();
    if (FAnimateProgress->AnimationSelector() == atyFade) {
        // Starts over once the whole glow has left the filled part. With 200 columns, Max 100, Min
        // 0 and position 50 the fill ends at 100; with f = 100 the highlight returns to -100 as
        // soon as it passes 200, and glides in from the left.
        if (FMax != 0 && int(double(workWidth) / FMax * (FPosition - FMin)) < FHighlight - f)
            FHighlight = -f;
    } else if (workWidth < FHighlight - f) {
        FHighlight = -f;
    }
}

QString CProgress::ShownCaption() const
{
    QString text = FTextOverlay->CaptionText();
    const int limitSetting = FTextOverlay->TextWidthLimit();
    const QString percent = QStringLiteral(" %1%").arg(FPosition);
    if (limitSetting > 0 || limitSetting == -2) {
        // Ten pixels are held back from the limit: a control 200 wide leaves 190 for the text.
        const int limit = (limitSetting == -2 ? width() : limitSetting) - 10;
        // Measured with the control's own font, whatever the caption's.
        const QFontMetrics metrics(font());
        const QString suffix = FTextOverlay->IncludePercent() ? percent : QString();
        bool shortened = false;
        // Drops characters from the end until text and percentage fit together, or no text is
        // left. The dots are added after this and are not measured.
        while (!text.isEmpty() && metrics.horizontalAdvance(text + suffix) > limit) {
            text.chop(1);
            shortened = true;
        }
        if (shortened)
            text += QStringLiteral("...");
    }
    if (FTextOverlay->IncludePercent())
        text += QStringLiteral(" %1%").arg(FPosition - FMin);
    return text;
}

void CProgress::FitToCaption(const QString& caption)
{
    QFont font(FTextOverlay->FontName());
    font.setPointSize(FTextOverlay->FontSize());
    const int fitted = QFontMetrics(font).horizontalAdvance(caption) + 25;
    // Resizing causes another paint, so an unchanged width must not resize again or the control
    // would repaint without end.
    if (fitted != width())
        resize(fitted, height());
}

void CProgress::paintEvent(QPaintEvent*)
{
    // Comes first because everything below reads the groups.
    ApplyAccentAndPreset();

    const bool coarse = FAnimateProgress->CustomRezolution();
    const QSize workSize = coarse ? QSize(FAnimateProgress->CustomRezX(), FAnimateProgress->CustomRezY()) : size();
    // Equal Min and Max would divide by zero in the fill width.
    const int range = FMax == FMin ? 1 : FMax - FMin;

    // A custom size of 0 would give a null image that cannot be painted on, hence the minimum of
    // 1×1.
    QImage work(workSize.expandedTo({1, 1}), QImage::Format_RGB32);
    work.fill(FColors->Background());
    // 200 columns at position 25 of 0..100 fill 50. The product is taken in 64 bits against
    // overflow.
    const int filledWidth = int(qint64(workSize.width()) * (FPosition - FMin) / range);
    {
        // The block ends this painter before DrawHighlight opens its own, as an image takes only
        // one active painter at a time.
        QPainter painter(&work);
        painter.fillRect(QRect(0, 0, filledWidth, workSize.height()), FColors->Foreground());
    }
    if (FAnimateProgress->Enable()) {
        DrawHighlight(work, filledWidth);
        AdvanceHighlight(workSize.width());
    }
    if (FTextOverlay->Enabled()) {
        const QString caption = ShownCaption();
        if (FTextOverlay->FitToText())
            FitToCaption(caption);
        QFont font(FTextOverlay->FontName());
        font.setPointSize(FTextOverlay->FontSize());
        QPainter painter(&work);
        painter.setFont(font);
        painter.setPen(FTextOverlay->FontColor());
        painter.drawText(QRect(QPoint(0, 0), size()), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }

    // Coarse pixels stay visible as blocks.
    QImage composed(size(), QImage::Format_RGB32);
    {
        QPainter painter(&composed);
        painter.drawImage(composed.rect(), work, QRect(QPoint(0, 0), workSize));
        painter.setPen(QPen(FProgressbarOptions->BorderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        // Outlines of growing corner radius lie on top of each other and fill the corners with the
        // border colour: a setting of 16 draws radii 0.5 to 8. A setting of 0 draws no border at
        // all.
        for (int corner = 1; corner <= FProgressbarOptions->BorderRadius(); ++corner)
            painter.drawRoundedRect(QRect(0, 0, width(), height()), corner / 2.0, corner / 2.0);
    }

    QPainter painter(this);
    if (FTrueTransparency && FProgressbarOptions->BorderRadius() > 0) {
        // The same radius as the last outline above, so the clip follows the drawn border.
        const double radius = FProgressbarOptions->BorderRadius() / 2.0;
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), radius, radius);
        painter.setClipPath(corners);
    }
    painter.drawImage(0, 0, composed);
}
