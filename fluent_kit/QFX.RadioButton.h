#pragma once
// The kit's radio button: checking one unchecks its siblings.

#include "fluent_kit/QFX.SelectControl.h"

class FXRadioButton : public FXSelectControl {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit FXRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);

    // The tag of the checked radio button among the siblings, else this one's.
    int GetCheckedTag() const;

signals:
    void OnCheck();

protected:
    void ClickAction() override;
    bool ClickKey(int key) const override;
    void PaintIcon(QPainter& painter) override;

private:
    bool FChecked = false;
};
