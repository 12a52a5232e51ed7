#pragma once
// The kit's scrolling area (the settings page's option groups): a vertical
// scroller over a kit container that grows to hold what is docked in it.

#include "fluent_kit/QFX.Layouts.h"

class QScrollArea;

class FXScrollBox : public FXCustomControl, public IFXContainer {
    Q_OBJECT

public:
    explicit FXScrollBox(QWidget* parent = nullptr);

    // Put the scrolled controls in here; dock them with FXAlign::Top.
    FXLayout* Contents() const { return FContents; }
    QScrollArea* Scroller() const { return FScroller; }
    FXColor ContainerColor() const override { return FContents->ControlColor(); }

protected:
    bool TakesPresses() const override { return false; }
    void UpdateColors() override;
    void PaddingChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitContents();

    QScrollArea* FScroller = nullptr;
    FXLayout* FContents = nullptr;
    bool FFitting = false;
};
