/*
 * Declares the bar together with five settings groups that it creates and owns. Callers reach a
 * group through its getter and change it there; the setters go through Store, so a real change
 * emits Changed and the bar repaints and, for the two animation groups, adjusts its timers. Some
 * group values are also outputs: a paint writes accent, border colour and preset into them.
 * Position is changed by the caller or by the glide timer, and the highlight by painting.
 */
#pragma once
// CProgress: an owner-drawn progress bar with a moving highlight, an optional
// caption, rounded corners, drawing at a coarse resolution, gliding position
// changes and presets.

#include "components/Tav.Visual.Colors.h"
#include "components/Tav.Visual.Persistent.h"

#include <QTimer>
#include <QWidget>

// Any value but cprNone is applied again at each paint and overwrites colours, highlight, glide
// and border radius in the groups.
enum CProgressPreset : quint8 { cprNone, cprStandard, cprError, cprBlue, cprMarble, cprModern, cprBeacon, cprWindows };
// atyNone draws no highlight, though its position still advances with each paint while Enable is
// on.
enum CProgressAnimTypes : quint8 { atyNone, atyFade, atySolid };

// Foreground is rewritten at each paint by an accent other than None and by a preset, so a
// foreground of one's own lasts only with the accent None and the preset cprNone.
class CProgressColors : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(QColor Foreground READ Foreground WRITE SetForeground)
    Q_PROPERTY(QColor Background READ Background WRITE SetBackground)
    Q_PROPERTY(bool FormSyncedColor READ FormSyncedColor WRITE SetFormSyncedColor)

public:
    using TMPersistent::TMPersistent;

    QColor Foreground() const { return FForeground; }
    void SetForeground(const QColor& c) { Store(FForeground, c); }
    QColor Background() const { return FBackground; }
    void SetBackground(const QColor& c) { Store(FBackground, c); }
    bool FormSyncedColor() const { return FFormSyncedColor; }
    // Concerns the border colour in CProgressOptions, not the two colours here: while on, each
    // paint sets it to the window's background colour.
    void SetFormSyncedColor(bool on) { Store(FFormSyncedColor, on); }

private:
    QColor FForeground = QColor(0, 213, 0);
    QColor FBackground = Qt::white;
    bool FFormSyncedColor = true;
};

// Caption settings; they are used only while Enabled is on. Font name and size apply to the
// drawing and to FitToText, whereas the width limit is measured with the control's own font.
class CProgressText : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(QString CaptionText READ CaptionText WRITE SetCaptionText)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int TextWidthLimit READ TextWidthLimit WRITE SetTextWidthLimit)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool FitToText READ FitToText WRITE SetFitToText)
    Q_PROPERTY(bool IncludePercent READ IncludePercent WRITE SetIncludePercent)

public:
    using TMPersistent::TMPersistent;

    QString CaptionText() const { return FCaptionText; }
    void SetCaptionText(const QString& text) { Store(FCaptionText, text); }
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& c) { Store(FFontColor, c); }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int points) { Store(FFontSize, points); }
    // Pixels; -2 means the control's width, 0 or below (otherwise) no limit.
    int TextWidthLimit() const { return FTextWidthLimit; }
    void SetTextWidthLimit(int pixels) { Store(FTextWidthLimit, pixels); }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& name) { Store(FFontName, name); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { Store(FEnabled, on); }
    bool FitToText() const { return FFitToText; }
    // While on, a paint resizes the control to the caption's width plus 25 pixels.
    void SetFitToText(bool on) { Store(FFitToText, on); }
    bool IncludePercent() const { return FIncludePercent; }
    void SetIncludePercent(bool on) { Store(FIncludePercent, on); }

private:
    QString FCaptionText = QStringLiteral("Loading");
    QColor FFontColor = Qt::black;
    int FFontSize = 8;
    // With the default control width of 200 this leaves the caption 190 pixels.
    int FTextWidthLimit = -2;
    QString FFontName = QStringLiteral("Tahoma");
    bool FEnabled = false;
    bool FFitToText = false;
    bool FIncludePercent = true;
};

class CProgressOptions : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(int BorderRadius READ BorderRadius WRITE SetBorderRadius)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor)

public:
    using TMPersistent::TMPersistent;

    int BorderRadius() const { return FBorderRadius; }
    // Counted in half pixels: 16 gives corners of radius 8. With 0 there is neither a border nor a
    // rounded clip.
    void SetBorderRadius(int radius) { Store(FBorderRadius, radius); }
    QColor BorderColor() const { return FBorderColor; }
    // Lasts only while FormSyncedColor in the colours group is off; otherwise the next paint
    // replaces it.
    void SetBorderColor(const QColor& c) { Store(FBorderColor, c); }

private:
    int FBorderRadius = 16;
    QColor FBorderColor = Qt::white;
};

// Governs how the position glides. The moving highlight belongs to CProgressAnimate, despite the
// similar name.
class CProgressAnimation : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Animations READ Animations WRITE SetAnimations)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(int Step READ Step WRITE SetStep)

public:
    using TMPersistent::TMPersistent;

    // Position changes glide to the new value.
    bool Animations() const { return FAnimations; }
    // Presets write this as well: cprBeacon switches it off, the others switch it on.
    void SetAnimations(bool on) { Store(FAnimations, on); }
    int Interval() const { return FInterval; }
    // Time between two glide ticks; a change also reaches a glide that is already running.
    void SetInterval(int ms) { Store(FInterval, ms); }
    int Step() const { return FStep; }
    // Position units per tick, without a direction, since GlideTick adds or subtracts it. Going
    // from 0 to 100 with step 5 and interval 10 takes 20 ticks, about 200 ms, and one more to
    // finish.
    void SetStep(int step) { Store(FStep, step); }

private:
    bool FAnimations = true;
    int FInterval = 1;
    int FStep = 1;
};

// Governs the highlight, the repaint timer and the size of the work bitmap.
class CProgressAnimate : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Enable READ Enable WRITE SetEnable)
    Q_PROPERTY(int FadeSizing READ FadeSizing WRITE SetFadeSizing)
    Q_PROPERTY(int TimerAnimateSpeed READ TimerAnimateSpeed WRITE SetTimerAnimateSpeed)
    Q_PROPERTY(bool CustomRezolution READ CustomRezolution WRITE SetCustomRezolution)
    Q_PROPERTY(int CustomRezX READ CustomRezX WRITE SetCustomRezX)
    Q_PROPERTY(int CustomRezY READ CustomRezY WRITE SetCustomRezY)
    Q_PROPERTY(int AnimateIncSpeed READ AnimateIncSpeed WRITE SetAnimateIncSpeed)
    Q_PROPERTY(CProgressAnimTypes AnimationSelector READ AnimationSelector WRITE SetAnimationSelector)

public:
    using TMPersistent::TMPersistent;

    bool Enable() const { return FEnable; }
    // Switching this off stops the repaint timer and leaves the highlight out of the painting.
    void SetEnable(bool on) { Store(FEnable, on); }
    int FadeSizing() const { return FFadeSizing; }
    // Half the highlight's width in work-bitmap columns and, for atyFade, also the amount of
    // lightening at its centre. The value 100 reaches 100 columns to each side and adds up to 100
    // to each colour channel.
    void SetFadeSizing(int pixels) { Store(FFadeSizing, pixels); }
    int TimerAnimateSpeed() const { return FTimerAnimateSpeed; }
    // Time between repaint requests, and thereby the pace of the highlight.
    void SetTimerAnimateSpeed(int ms) { Store(FTimerAnimateSpeed, ms); }
    bool CustomRezolution() const { return FCustomRezolution; }
    // While on, the bar is drawn at CustomRezX × CustomRezY and stretched to the control. A 50×5
    // bitmap on a 200×20 control shows each pixel as a 4×4 block.
    void SetCustomRezolution(bool on) { Store(FCustomRezolution, on); }
    int CustomRezX() const { return FCustomRezX; }
    void SetCustomRezX(int pixels) { Store(FCustomRezX, pixels); }
    int CustomRezY() const { return FCustomRezY; }
    void SetCustomRezY(int pixels) { Store(FCustomRezY, pixels); }
    int AnimateIncSpeed() const { return FAnimateIncSpeed; }
    // Columns per paint, not per unit of time, so repaints from other causes move the highlight on
    // too.
    void SetAnimateIncSpeed(int pixels) { Store(FAnimateIncSpeed, pixels); }
    CProgressAnimTypes AnimationSelector() const { return FAnimationSelector; }
    void SetAnimationSelector(CProgressAnimTypes kind) { Store(FAnimationSelector, kind); }

private:
    bool FEnable = true;
    int FFadeSizing = 100;
    int FTimerAnimateSpeed = 1;
    bool FCustomRezolution = false;
    int FCustomRezX = 0;
    int FCustomRezY = 0;
    int FAnimateIncSpeed = 2;
    CProgressAnimTypes FAnimationSelector = atyFade;
};

// The groups are child objects and live exactly as long as the control, so pointers from the
// getters must not outlive it.
class CProgress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(CProgressPreset Presets READ Presets WRITE SetPresets)
    Q_PROPERTY(CAccentColor AccentColor READ AccentColor WRITE SetAccentColor)
    Q_PROPERTY(bool TrueTransparency READ TrueTransparency WRITE SetTrueTransparency)
    Q_PROPERTY(bool EnableAnimateInIDE READ EnableAnimateInIDE WRITE SetEnableAnimateInIDE)
    Q_PROPERTY(CProgressColors* Colors READ Colors)
    Q_PROPERTY(CProgressText* TextOverlay READ TextOverlay)
    Q_PROPERTY(CProgressOptions* ProgressbarOptions READ ProgressbarOptions)
    Q_PROPERTY(CProgressAnimation* Animations READ Animations)
    Q_PROPERTY(CProgressAnimate* AnimateProgress READ AnimateProgress)

public:
    explicit CProgress(QWidget* parent = nullptr);

    // Ignored when equal or outside Min..Max; glides there when Animations
    // is on, else moves at once and reports OnChange.
    int Position() const { return FPosition; }
    // Widen the range before setting a position beyond it: with the default 0..100, a call with
    // 150 made before SetMax(200) is dropped.
    void SetPosition(int position);
    // With `jump`, moves at once without the range check.
    void SetValue(int position, bool jump);
    int Min() const { return FMin; }
    void SetMin(int min);
    int Max() const { return FMax; }
    // Lowers a position above the new maximum without emitting OnChange.
    void SetMax(int max);
    CProgressPreset Presets() const { return FPresets; }
    void SetPresets(CProgressPreset preset);
    CAccentColor AccentColor() const { return FAccentColor; }
    void SetAccentColor(CAccentColor kind);
    bool TrueTransparency() const { return FTrueTransparency; }
    void SetTrueTransparency(bool on);
    // Keeps the highlight moving even while the parent is hidden.
    bool EnableAnimateInIDE() const { return FEnableAnimateInIDE; }
    void SetEnableAnimateInIDE(bool on) { FEnableAnimateInIDE = on; }

    CProgressColors* Colors() const { return FColors; }
    CProgressText* TextOverlay() const { return FTextOverlay; }
    CProgressOptions* ProgressbarOptions() const { return FProgressbarOptions; }
    CProgressAnimation* Animations() const { return FAnimations; }
    CProgressAnimate* AnimateProgress() const { return FAnimateProgress; }

    // The caption as drawn: cut to the width limit, with the percentage.
    QString ShownCaption() const;
    // Where the highlight stands, in work-bitmap columns.
    int HighlightPosition() const { return FHighlight; }
    // Stays true until the tick that sets the exact target, so it can still hold when the position
    // already equals it.
    bool Gliding() const { return FGlideTimer.isActive(); }

    QSize sizeHint() const override { return {200, 20}; }

signals:
    // Sent at each glide tick, so one SetPosition can cause many signals, and a position in
    // between may lie past the target by part of a step.
    void OnChange(CProgress* sender, int position, int max);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void GlideTick();
    void RedrawTick();
    void SyncTimers();

    // Paint steps. Accent, form colour and preset write into the groups
    // (without restarting timers); the highlight advances once per paint.
    void ApplyAccentAndPreset();
    // Must follow the fill, which would otherwise cover the highlight; filledWidth limits the
    // fading kind.
    void DrawHighlight(QImage& work, int filledWidth);
    void AdvanceHighlight(int workWidth);
    // May resize the control in the middle of a paint.
    void FitToCaption(const QString& caption);

    CProgressColors* FColors;
    CProgressText* FTextOverlay;
    CProgressOptions* FProgressbarOptions;
    CProgressAnimation* FAnimations;
    CProgressAnimate* FAnimateProgress;

    // The position shown now, which trails FGlideTarget during a glide. A jump through SetValue
    // can put it outside FMin..FMax.
    int FPosition = 0;
    int FMin = 0;
    int FMax = 100;
    CProgressPreset FPresets = cprNone;
    // Not None by default, so the default foreground of the colours group is replaced in the
    // constructor.
    CAccentColor FAccentColor = CAccentColor::AccentAdjust;
    bool FTrueTransparency = true;
    bool FEnableAnimateInIDE = false;

    // Target and direction mean something only while FGlideTimer runs.
    int FGlideTarget = 0;
    bool FGlideUp = true;
    // Starts at 0 and returns to minus FadeSizing at each new pass, so negative values are normal.
    int FHighlight = 0;
    QTimer FGlideTimer;
    QTimer FRedrawTimer;
};
