#pragma once
// One window with every control of the kit, in each of its kinds and states.

#include "fluent_kit/QFX.Forms.h"

class FXButton;
class FXPopupMenu;

namespace FluentGallery {

class GalleryWindow : public FXForm {
    Q_OBJECT

public:
    explicit GalleryWindow(QWidget* parent = nullptr);

    // The theme switch at the top of the window.
    FXButton* DarkSwitch() const { return FDarkSwitch; }

private:
    void BuildButtons(QWidget* page);
    void BuildSelection(QWidget* page);
    void BuildProgress(QWidget* page);
    void BuildTexts(QWidget* page);
    void BuildLists(QWidget* page);

    FXButton* FDarkSwitch = nullptr;
    FXPopupMenu* FLanguages = nullptr;
};

} // namespace FluentGallery
