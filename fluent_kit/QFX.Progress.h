#pragma once
// The kit's thin progress bar: a 2-pixel track under a 4-pixel bar that
// glides to each new value, with an indeterminate moving segment and paused
// and error kinds in their own colours.

#include "fluent_kit/QFX.Controls.h"

#include <cstdint>

class QTimer;

enum class FXProgressKind : std::uint8_t { Normal, Intermediate, Paused, Error };
enum class FXOrientation : std::uint8_t { Horizontal, Vertical };

// The glide from an old value to a new one: 25 steps, the offset from the
// new value shrinking linearly to 0.
class FXProgressGlide {
public:
    static constexpr int Steps = 25;

    bool Running() const { return FRunning; }
    double Offset() const { return FOffset; }
    int Step() const { return FStep; }

    // A glide from shown to target; a running glide restarts from shown.
    void Start(double shown, double target);
    // One step of the worker; false once the glide has ended (offset 0).
    bool Advance();
    void Clear();

private:
    bool FRunning = false;
    double FOffset = 0;
    double FInitial = 0;
    int FStep = 0;
};

// The moving segment of the indeterminate kind.
class FXProgressSegment {
public:
    int Offset() const { return FOffset; }
    int Length() const { return FLength; }
    int Phase() const { return FPhase; }

    // One 10 ms step over a bar of length l.
    void Advance(int l);
    void Clear();

private:
    int FOffset = 0;
    int FLength = 0;
    int FPhase = 0;
};

class FXProgress : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)

public:
    static constexpr int StepInterval = 10;

    explicit FXProgress(QWidget* parent = nullptr);

    const FXCompleteColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXCompleteColorSets& colors);
    const FXColorSets& CustomOtherColors() const { return FCustomOtherColors; }
    void SetCustomOtherColors(const FXColorSets& colors);
    bool Animations() const { return FAnimations; }
    void SetAnimations(bool on) { FAnimations = on; }
    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation orientation);
    double Value() const { return FValue; }
    void SetValue(double value);
    FXProgressKind ProgressKind() const { return FProgressKind; }
    void SetProgressKind(FXProgressKind kind);
    int ProgressActiveLineSize() const { return FProgressActiveLineSize; }
    void SetProgressActiveLineSize(int size);
    int ProgressLineSize() const { return FProgressLineSize; }
    void SetProgressLineSize(int size);
    void Reset();

    const FXProgressGlide& Glide() const { return FGlide; }
    const FXProgressSegment& Segment() const { return FSegment; }
    bool SegmentRunning() const;
    QRect BarRect() const { return FFilledRect; }
    QRect TrackRect() const { return FLineRect; }
    FXColor TrackColor() const { return FDrawColors.BackGroundInterior; }
    FXColor BarColor() const;

protected:
    bool TakesPresses() const override { return false; }
    void UpdateColors() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateRects();
    void GlideTick();
    void SegmentTick();

    QRect FDrawRect, FFilledRect, FLineRect;
    FXCompleteColorSet FDrawColors;
    FXCompleteColorSets FCustomColors;
    FXColorSet FOtherColors;
    FXColorSets FCustomOtherColors;
    bool FAnimations = true;
    FXOrientation FOrientation = FXOrientation::Horizontal;
    FXProgressSegment FSegment;
    FXProgressGlide FGlide;
    QTimer* FProgressTimer = nullptr;
    QTimer* FAnimateTimer = nullptr;
    double FValue = 0;
    FXProgressKind FProgressKind = FXProgressKind::Normal;
    int FProgressActiveLineSize = 4;
    int FProgressLineSize = 2;
};
