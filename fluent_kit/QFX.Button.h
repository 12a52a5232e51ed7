/*
 * Declares a button whose data falls into two layers: properties that the program sets, and
 * colours, rectangles and flags derived from them for painting. Setters written inline only store
 * their value and cause neither layout nor repaint. The protected handlers connect the base
 * control's state, theme and padding changes to the recalculation of the derived layer.
 */
#pragma once
// The kit's push button: normal, accent, toggle, flat toggle, drop-down, link
// and flat kinds, colours per kind and interaction state, a cross-fade
// between states, an icon (a glyph of the icon font or a picture), a
// drop-down chevron that bounces when pressed, a temporary state text and
// auto-repeat.

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Controls.h"

#include <QPointer>

#include <cstdint>

// A forward declaration is enough here because DropDown() and SetDropDown() are defined in the
// source file, where the full type that QPointer needs is known.
class FXPopupMenu;
class QTimer;

enum class FXButtonKind : std::uint8_t { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };
// Underline shows a strip in the accent colour along the bottom; Outline draws the border with
// LineWidth instead of BorderWidth.
enum class FXDetailType : std::uint8_t { None, Underline, Outline };


class FXButton : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString StateText READ StateText WRITE SetStateText)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(int AnimPos READ AnimPos)

public:
    static constexpr int FadeDurationMs = 150;

    explicit FXButton(QWidget* parent = nullptr);
    ~FXButton() override;

    const FXCompleteColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXCompleteColorSets& colors);
    const FXColorStateSets& CustomButtonColors() const { return FCustomButtonColors; }
    void SetCustomButtonColors(const FXColorStateSets& colors);

    QString Text() const { return FText; }
    void SetText(const QString& text);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap);
    const FXIconSelect& Image() const { return FImage; }
    void SetImage(const FXIconSelect& image);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double scale);
    FXDrawLayout ImageLayout() const { return FImageLayout; }
    void SetImageLayout(FXDrawLayout layout);
    TLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(TLayout layout);
    TLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(TLayout layout);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool automatic);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool cancel) { FCancel = cancel; }
    bool Default() const { return FDefault; }
    void SetDefault(bool isDefault) { FDefault = isDefault; }
    FXButtonKind ButtonKind() const { return FButtonKind; }
    void SetButtonKind(FXButtonKind kind);
    int Roundness() const { return FRoundNess; }
    void SetRoundness(int roundness);
    QString HyperLinkURL() const { return FHyperLinkURL; }
    void SetHyperLinkURL(const QString& url) { FHyperLinkURL = url; }
    FXPopupMenu* DropDown() const;
    void SetDropDown(FXPopupMenu* menu);
    int Margin() const { return FMargin; }
    void SetMargin(int margin);
    QString StateText() const { return FStateText; }
    void SetStateText(const QString& text);
    const FXIconSelect& StateImage() const { return FStateImage; }
    void SetStateImage(const FXIconSelect& image);
    bool StateEnabled() const { return FStateEnabled; }
    void SetStateEnabled(bool enabled);
    int StateDuration() const { return FStateDuration; }
    // Milliseconds, read when the state is switched on; a countdown already running keeps its old
    // time. 0 keeps the state on until it is switched off.
    void SetStateDuration(int ms) { FStateDuration = ms; }
    bool AutoStateToggle() const { return FAutoStateToggle; }
    void SetAutoStateToggle(bool on) { FAutoStateToggle = on; }
    bool RepeatWhenPressed() const { return FRepeatWhenPressed; }
    // Read when the mouse button goes down, so a change during a press neither starts nor stops
    // that press's repeat.
    void SetRepeatWhenPressed(bool on) { FRepeatWhenPressed = on; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    bool Animation() const { return FAnimation; }
    // Without animation a new state shows its colours at the next repaint. Switching it off does
    // not stop a fade already running.
    void SetAnimation(bool on) { FAnimation = on; }
    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double width);
    FXDetailType Detail() const { return FDetail; }
    void SetDetail(FXDetailType detail);
    bool LeftAccentPill() const { return FLeftAccentPill; }
    void SetLeftAccentPill(bool on);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool show);
    bool AutomaticCheck() const { return FAutomaticCheck; }
    void SetAutomaticCheck(bool on) { FAutomaticCheck = on; }

    // Among the sibling buttons, the tag of the first checked one, else this one's.
    int GetCheckedTag() const;

    // The whole click: check, drop-down, link, state text, modal result, OnClick.
    void Click();

    // Resolved colours and layout results, for painting and inspection.
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    const FXColorStateSet& ButtonColors() const { return FButtonColors; }
    FXButtonKind EffectiveKind() const;
    // Follows from the effective kind: 1 for normal and accent, otherwise 0.
    int BorderWidth() const { return FBorderWidth; }
    // These rectangles are in widget coordinates and date from the last UpdateRects. IndicatorRect
    // is empty except for the drop-down kind, and IconRect is empty while the shown image is not
    // enabled.
    QRect CaptionRect() const { return FCaptionRect; }
    QRect IndicatorRect() const { return FIndicatorRect; }
    QRect IconRect() const { return FIconRect; }
    QRect TextRect() const { return FTextRect; }
    int TextDrawFlags() const { return FTextDrawFlags; }
    int ArrowOffset() const { return FArrowOffset; }
    int AnimPos() const { return FAnimPos; }
    bool FadeRunning() const;
    // The colours of the current moment (blended while the cross-fade runs).
    FXColor CurrentFillColor() const;
    FXColor CurrentTextColor() const;

    // Lays the caption, indicator and icon out again.
    void UpdateRects();

signals:
    // The last signal of a click, sent for each kind and also when the program calls Click()
    // itself.
    void OnClick();
    void OnCheck();
    // Sent with or without a menu, so a listener can open something of its own; OnOpenLink
    // likewise comes even when the address is empty.
    void OnDropDown();
    void OnOpenLink();
    // Sent only when the countdown runs out, not when the state is switched off by a call.
    void OnStateTimeEnded();
    // Clear *sendModal to keep the form from taking this button's modal result.
    void OnBeforeModalResult(FXButton* sender, bool* sendModal);

protected:
    void UpdateColors() override;
    void InteractionStateChanged() override;
    void PaddingChanged() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString ShownText() const;
    const FXIconSelect& ShownImage() const;
    void FadeStep(int position);
    void UpdateArrowOffset();
    void ApplyCursor();
    void RepeatTick();

    FXCompleteColorSets FCustomColors;
    FXColorStateSets FCustomButtonColors;
    FXCompleteColorSet FDrawColors;
    FXColorStateSet FButtonColors;
    // Written by UpdateRects alone. FTextRect belongs together with FTextDrawFlags: the flags rely
    // on how far the rectangle already places the text.
    QRect FDrawRect, FMainRect, FCaptionRect, FIndicatorRect, FIconRect, FTextRect;
    QString FText = QStringLiteral("Button");
    bool FChecked = false;
    bool FWordWrap = true;
    FXIconSelect FImage;
    // Factor on the font height that gives the icon's side: a height of 16 makes an icon of 20.
    double FImageScale = 1.25;
    FXDrawLayout FImageLayout = FXDrawLayout::Left;
    TLayout FVertLayout = TLayout::Center;
    TLayout FHorizLayout = TLayout::Center;
    bool FAutomaticMouseCursor = true;
    bool FCancel = false;
    bool FDefault = false;
    FXButtonKind FButtonKind = FXButtonKind::Normal;
    int FTextDrawFlags = 0;
    int FRoundNess = 12;
    int FBorderWidth = 1;
    QString FHyperLinkURL;
    // Not owned. The pointer becomes null when the menu is destroyed, and Click tests it before
    // use.
    QPointer<FXPopupMenu> FDropDown;
    int FMargin = 0;
    QString FStateText;
    FXIconSelect FStateImage;
    bool FStateEnabled = false;
    int FStateDuration = 1000;
    QTimer* FAutoStopState = nullptr;
    bool FAutoStateToggle = false;
    // A child of the button, yet deleted explicitly in the destructor, before the members its
    // steps write to are gone.
    FXIntAnim* FAnim = nullptr;
    // Runs from 0 to 255 during a fade; 255 is the resting value, so a new button counts as fully
    // faded in.
    int FAnimPos = 255;
    QTimer* FAutoRepeat = nullptr;
    bool FRepeatWhenPressed = false;
    int FModalResult = 0;
    bool FAnimation = true;
    // Part of the caption's inset even when no detail is drawn, so changing it always moves the
    // text.
    double FLineWidth = 3;
    FXDetailType FDetail = FXDetailType::None;
    bool FLeftAccentPill = false;
    bool FShowText = true;
    int FArrowOffset = 0;
    bool FAutomaticCheck = true;
    // True only while the current cursor is the pointing hand set by ApplyCursor.
    bool FCursorSetByKit = false;
    // True from the first press of Return, Enter or Space until the next release that is not a
    // repeat.
    bool FKeyPressed = false;
};
