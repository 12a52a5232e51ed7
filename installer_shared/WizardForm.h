#pragma once
// What the installer's and the uninstaller's wizard windows have in common:
// the fixed 734 x 436 window with the picture strip on its left (both
// pictures drag the window), the page container whose pages slide in from
// the right, and the language menu that restarts the program in another
// language.

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Forms.h"

class CImage;
class FXButton;
class FXLayout;
class FXPopupItem;
class FXPopupMenu;

class TWizardForm : public FXForm {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 734;
    static constexpr int ClientHeight = 436;
    static constexpr int StripWidth = 200;
    static constexpr int SlideDurationMs = 250;
    // Around the contents of every page that slides in.
    static constexpr int PagePadding = 5;

    // The page tagged n, none for other numbers.
    virtual FXLayout* Page(int n) const = 0;

protected:
    // The window, its strip, the slide animation and the language menu.
    explicit TWizardForm(QWidget* parent);
    ~TWizardForm() override;

    // button opens the language menu.
    void AttachLanguageMenu(FXButton* button);
    // Moves incoming in from the container's right edge over 0.25 s; the
    // outgoing page is hidden when the slide ends.
    void SlideIn(FXLayout* incoming, FXLayout* outgoing);

    // Event handlers of the slide.
    virtual void PanelAnimateStart() = 0;
    // Subclasses call this once they have re-enabled their buttons.
    virtual void PanelAnimateFinish();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The window's parts, named as in its design (also their object names).
    CImage* TitlePicture = nullptr;
    CImage* SidePicture = nullptr;
    FXLayout* Panels_Container = nullptr;
    FXIntAnim* PanelAnimate = nullptr;
    FXPopupMenu* PickLang = nullptr;

private:
    void BuildStrip();
    void PickLangBeforePopup();
    void PickLangItemClick(FXPopupItem* item);
    void DoMoveOnHold(const QPoint& globalPress);
};
