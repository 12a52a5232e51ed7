#pragma once
// The kit's check box: a box glyph of the icon font in the accent colour
// with a check mark that draws itself in 20 steps, and an optional third
// (grayed) state.

#include "fluent_kit/QFX.SelectControl.h"

#include <cstdint>

class QTimer;

enum class FXCheckBoxState : std::uint8_t { Checked, Unchecked, Grayed };

class FXCheckBox : public FXSelectControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    static constexpr int AnimationStep = 5;

    explicit FXCheckBox(QWidget* parent = nullptr);

    FXCheckBoxState State() const { return FState; }
    void SetState(FXCheckBoxState state);
    bool Checked() const { return FState != FXCheckBoxState::Unchecked; }
    void SetChecked(bool checked);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool allow);
    bool AnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool on) { FAnimationEnabled = on; }

    // Progress of the check-mark animation, 0..100.
    int AnimationStatus() const { return FAnimationStatus; }
    bool AnimationRunning() const;

signals:
    void OnChange();
    void OnChangeValue();

protected:
    void ClickAction() override;
    void PaintIcon(QPainter& painter) override;

private:
    void AnimationTick();

    bool FAllowGrayed = false;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    bool FAnimationEnabled = true;
    int FAnimationStatus = 100;
    QTimer* FAnimateTimer = nullptr;
};
