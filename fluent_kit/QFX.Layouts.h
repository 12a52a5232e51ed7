#pragma once
// The kit's themed container: every page, header row and option group of the
// wizards. Its children dock inside its content rectangle (FXAlign).

#include "fluent_kit/QFX.Controls.h"

class FXLayout : public FXCustomControl, public IFXContainer {
    Q_OBJECT

public:
    explicit FXLayout(QWidget* parent = nullptr);

    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);
    bool KeepSolid() const { return FKeepSolid; }
    void SetKeepSolid(bool keep);
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor background);

    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    // The colour the layout fills itself with.
    FXColor ControlColor() const;
    FXColor ContainerColor() const override { return ControlColor(); }

protected:
    bool TakesPresses() const override { return false; }
    void UpdateColors() override;
    void paintEvent(QPaintEvent* event) override;

private:
    FXCompleteColorSet FDrawColors;
    FXColorSets FCustomColors;
    bool FKeepSolid = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
};
