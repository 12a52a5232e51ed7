/*
 * Declares a button widget that paints itself, plus the small settings objects that hold its
 * colours, frame, preset, underline, gradient, font limits and animations. Each settings group
 * derives from TMPersistent, and its setters pass the field and the new value to Store instead of
 * assigning directly. The button keeps one pointer per group, two for the colour set (face and
 * caption), and hands them out through getters, so callers change a group in place and never swap
 * it. Mouse, focus and key handlers sit beside a set of private paint steps, in which colours and
 * font are worked out before the drawing that takes them as arguments.
 */
#pragma once
// CButton: an owner-drawn push button with three visual states, per-state
// face and caption colours, a frame, an optional icon (a symbol, an icon-font
// glyph or a picture), a second text line, an underline, a gradient face,
// colour fading between states, a press animation and style presets.

#include "components/Tav.Visual.Colors.h"
#include "components/Tav.Visual.Persistent.h"

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

// A forward declaration is enough because this header only holds pointers to QShortcut; code that
// creates or calls one needs the full Qt header.
class QShortcut;

// Serves as the lookup key for both ForState methods as well as the button's current state. Code
// that adds a fourth state must also extend the colour groups, which store exactly one colour for
// each of these three.
enum CButtonState : quint8 { mbsLeave, mbsEnter, mbsDown };
enum CPosition : quint8 { cpLeft, cpRight, cpTop, cpBottom };
enum CButtonAnimateEngine : quint8 { cbneComponent, cbneAtDraw };
// Values are implicit and run from 0 (cicNone) to 19 (cicSearchL). Inserting an entry in the
// middle renumbers those after it, so anything that keeps the number instead of the name would
// then mean another icon; append new entries at the end.
enum CButtonIcon : quint8 {
    cicNone,
    cicSegoeFluent,
    cicYes,
    cicNo,
    cicTrueYes,
    cicNoAllow,
    cicQuestion,
    cicWarning,
    cicStart,
    cicNext,
    cicBack,
    cicUp,
    cicDown,
    cicArrow,
    cicEnter,
    cicRetry,
    cicDownload,
    cicUpload,
    cicSearch,
    cicSearchL,
};
// Numbered implicitly, as the icons are: cbprCustom is 0 and is the kind a new button starts with,
// and cbprLink is 14. Keep cbprCustom first so that a zero value still means that kind.
enum CButtonPreset : quint8 {
    cbprCustom,
    cbprFluent,
    cbprFluentFlat,
    cbprFluentRound,
    cbprMetro,
    cbprMetroLink,
    cbprMetroSimple,
    cbprMetroFade,
    cbprFluentGray,
    cbprClassic,
    cbprNewClassic,
    cbprGlobalApplyColor,
    cbprWin32,
    cbprAeroLink,
    cbprLink,
};

// The text drawn for an icon; cicSegoeFluent draws the button's own glyph.
QString ButtonIconGlyph(CButtonIcon icon, const QString& segoeIcon = {});

// The colour and kind cbprGlobalApplyColor applies, program-wide.
QColor GlobalPresetColor();
void SetGlobalPresetColor(const QColor& colour);

// One colour per button state plus a line colour. CButton uses this type twice, for the face and
// for the caption, which is why it carries no default colours of its own: the two uses need
// different ones.
class CButtonColors : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(QColor Enter READ Enter WRITE SetEnter)
    Q_PROPERTY(QColor Leave READ Leave WRITE SetLeave)
    Q_PROPERTY(QColor Down READ Down WRITE SetDown)
    Q_PROPERTY(QColor BLine READ BLine WRITE SetBLine)

public:
    // Unlike the other groups, this one does not inherit the base constructors, so an instance
    // cannot be made without giving all four colours.
    CButtonColors(QColor enter, QColor leave, QColor down, QColor bline, QObject* parent = nullptr);

    QColor Enter() const { return FEnter; }
    // Setters in all the groups go through Store and not a bare assignment. Do the same in a new
    // setter, or that property will skip whatever the base class does on a change.
    void SetEnter(const QColor& c) { Store(FEnter, c); }
    QColor Leave() const { return FLeave; }
    void SetLeave(const QColor& c) { Store(FLeave, c); }
    QColor Down() const { return FDown; }
    void SetDown(const QColor& c) { Store(FDown, c); }
    QColor BLine() const { return FBLine; }
    void SetBLine(const QColor& c) { Store(FBLine, c); }
    // The state is a parameter and not read from the button, so a caller can ask for the colour of
    // a state other than the current one, as blending between two states requires. BLine belongs
    // to no state and has its own getter.
    QColor ForState(CButtonState state) const;
    // Enter, Leave, Down (and the line) at once.
    void Set(QColor enter, QColor leave, QColor down);

private:
    QColor FEnter, FLeave, FDown, FBLine;
};

// Frame settings. A fresh pen has an invalid main colour, width 0 and its alternative colours
// switched off, so the black alternates below are only starting values.
class CButtonPen : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool EnableAlternativeColors READ EnableAlternativeColors WRITE SetEnableAlternativeColors)
    Q_PROPERTY(bool FormSyncedColor READ FormSyncedColor WRITE SetFormSyncedColor)
    Q_PROPERTY(QColor AltHoverColor READ AltHoverColor WRITE SetAltHoverColor)
    Q_PROPERTY(QColor AltPressColor READ AltPressColor WRITE SetAltPressColor)
    Q_PROPERTY(bool GlobalPresetExcept READ GlobalPresetExcept WRITE SetGlobalPresetExcept)

public:
    using TMPersistent::TMPersistent;

    QColor Color() const { return FColor; }
    void SetColor(const QColor& c) { Store(FColor, c); }
    int Width() const { return FWidth; }
    void SetWidth(int w) { Store(FWidth, w); }
    bool EnableAlternativeColors() const { return FEnableAlternativeColors; }
    void SetEnableAlternativeColors(bool on) { Store(FEnableAlternativeColors, on); }
    bool FormSyncedColor() const { return FFormSyncedColor; }
    void SetFormSyncedColor(bool on) { Store(FFormSyncedColor, on); }
    QColor AltHoverColor() const { return FAltHoverColor; }
    void SetAltHoverColor(const QColor& c) { Store(FAltHoverColor, c); }
    QColor AltPressColor() const { return FAltPressColor; }
    void SetAltPressColor(const QColor& c) { Store(FAltPressColor, c); }
    bool GlobalPresetExcept() const { return FGlobalPresetExcept; }
    void SetGlobalPresetExcept(bool on) { Store(FGlobalPresetExcept, on); }

private:
    // Default-constructed, so isValid() is false until a colour is stored. That differs from
    // black, and code reading it can tell "not set" from a chosen colour.
    QColor FColor;
    // Zero needs care when it reaches Qt: a QPen of width 0 is a cosmetic pen that still draws a
    // one-pixel line, so it does not by itself mean "no frame".
    int FWidth = 0;
    bool FEnableAlternativeColors = false;
    bool FFormSyncedColor = false;
    QColor FAltHoverColor = Qt::black;
    QColor FAltPressColor = Qt::black;
    bool FGlobalPresetExcept = false;
};

// Holds the choice of preset only. Turning a kind into colours and settings is the work of
// CButton::ApplyPreset, so a new kind needs a change there as well as in the enum.
class CButtonPresets : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(CButtonPreset Kind READ Kind WRITE SetKind)
    Q_PROPERTY(bool PenColorAuto READ PenColorAuto WRITE SetPenColorAuto)
    Q_PROPERTY(bool ApplyOnce READ ApplyOnce WRITE SetApplyOnce)
    Q_PROPERTY(bool IgnoreGlobalSync READ IgnoreGlobalSync WRITE SetIgnoreGlobalSync)

public:
    using TMPersistent::TMPersistent;

    QColor Color() const { return FColor; }
    void SetColor(const QColor& c) { Store(FColor, c); }
    CButtonPreset Kind() const { return FKind; }
    // No other field of this group changes with the kind: Color, PenColorAuto and the rest keep
    // their values when the kind is switched.
    void SetKind(CButtonPreset kind) { Store(FKind, kind); }
    bool PenColorAuto() const { return FPenColorAuto; }
    void SetPenColorAuto(bool on) { Store(FPenColorAuto, on); }
    bool ApplyOnce() const { return FApplyOnce; }
    void SetApplyOnce(bool on) { Store(FApplyOnce, on); }
    bool IgnoreGlobalSync() const { return FIgnoreGlobalSync; }
    void SetIgnoreGlobalSync(bool on) { Store(FIgnoreGlobalSync, on); }

private:
    QColor FColor = Qt::blue;
    CButtonPreset FKind = cbprCustom;
    bool FPenColorAuto = true;
    bool FApplyOnce = false;
    bool FIgnoreGlobalSync = false;
};

// On by default, with rounded ends selected and a thickness of 6, so a button that should have no
// underline must call SetEnable(false).
class CButtonUnderLine : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Enable READ Enable WRITE SetEnable)
    Q_PROPERTY(bool UnderLineRound READ UnderLineRound WRITE SetUnderLineRound)
    Q_PROPERTY(int UnderLineThicknes READ UnderLineThicknes WRITE SetUnderLineThicknes)

public:
    using TMPersistent::TMPersistent;

    bool Enable() const { return FEnable; }
    void SetEnable(bool on) { Store(FEnable, on); }
    bool UnderLineRound() const { return FUnderLineRound; }
    void SetUnderLineRound(bool on) { Store(FUnderLineRound, on); }
    // This spelling is part of the Qt property name. Callers using setProperty() or property()
    // look it up by the exact text, so renaming it breaks them without a compile error.
    int UnderLineThicknes() const { return FUnderLineThicknes; }
    void SetUnderLineThicknes(int t) { Store(FUnderLineThicknes, t); }

private:
    bool FEnable = true;
    bool FUnderLineRound = true;
    int FUnderLineThicknes = 6;
};

// Mirrors the three state colours of CButtonColors, so one state value can be used to look up both
// groups. It has usable defaults for every field and therefore inherits the base constructors, and
// it stays off until enabled.
class CButtonGradientSet : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QColor Enter READ Enter WRITE SetEnter)
    Q_PROPERTY(QColor Leave READ Leave WRITE SetLeave)
    Q_PROPERTY(QColor Down READ Down WRITE SetDown)

public:
    using TMPersistent::TMPersistent;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { Store(FEnabled, on); }
    QColor Enter() const { return FEnter; }
    void SetEnter(const QColor& c) { Store(FEnter, c); }
    QColor Leave() const { return FLeave; }
    void SetLeave(const QColor& c) { Store(FLeave, c); }
    QColor Down() const { return FDown; }
    void SetDown(const QColor& c) { Store(FDown, c); }
    QColor ForState(CButtonState state) const;

private:
    bool FEnabled = false;
    QColor FEnter = Qt::magenta;
    QColor FLeave = Qt::red;
    QColor FDown = QColor(128, 0, 0);
};

// Limits for fitting the caption size to the button. Off by default, and then with both bounds
// open.
class CButtonFontAutoSize : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Min READ Min WRITE SetMin)

public:
    using TMPersistent::TMPersistent;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool on) { Store(FEnabled, on); }
    // -1: no bound.
    int Max() const { return FMax; }
    // Each setter changes one bound and does not compare it with the other, so the caller keeps
    // Min at or below Max. To move from 8..12 to 14..20, set Max first; setting Min first leaves
    // 14..12 in between.
    void SetMax(int size) { Store(FMax, size); }
    int Min() const { return FMin; }
    void SetMin(int size) { Store(FMin, size); }

private:
    bool FEnabled = false;
    int FMax = -1;
    int FMin = -1;
};

// Two independent effects: the press animation (PA fields) starts off and the fade (FA fields)
// starts on. The parameter names show that they are not measured alike: PADelay takes
// milliseconds, FASpeed takes ticks.
class CButtonAnimations : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool PressAnimation READ PressAnimation WRITE SetPressAnimation)
    Q_PROPERTY(int PADelay READ PADelay WRITE SetPADelay)
    Q_PROPERTY(int PAShrinkAmount READ PAShrinkAmount WRITE SetPAShrinkAmount)
    Q_PROPERTY(CButtonAnimateEngine PAAnimateEngine READ PAAnimateEngine WRITE SetPAAnimateEngine)
    Q_PROPERTY(bool FadeAnimation READ FadeAnimation WRITE SetFadeAnimation)
    Q_PROPERTY(int FASpeed READ FASpeed WRITE SetFASpeed)

public:
    using TMPersistent::TMPersistent;

    bool PressAnimation() const { return FPressAnimation; }
    void SetPressAnimation(bool on) { Store(FPressAnimation, on); }
    int PADelay() const { return FPADelay; }
    void SetPADelay(int ms) { Store(FPADelay, ms); }
    int PAShrinkAmount() const { return FPAShrinkAmount; }
    void SetPAShrinkAmount(int amount) { Store(FPAShrinkAmount, amount); }
    CButtonAnimateEngine PAAnimateEngine() const { return FPAAnimateEngine; }
    void SetPAAnimateEngine(CButtonAnimateEngine engine) { Store(FPAAnimateEngine, engine); }
    bool FadeAnimation() const { return FFadeAnimation; }
    void SetFadeAnimation(bool on) { Store(FFadeAnimation, on); }
    int FASpeed() const { return FFASpeed; }
    void SetFASpeed(int ticks) { Store(FFASpeed, ticks); }

private:
    bool FPressAnimation = false;
    int FPADelay = 2;
    int FPAShrinkAmount = 6;
    CButtonAnimateEngine FPAAnimateEngine = cbneAtDraw;
    bool FFadeAnimation = true;
    int FFASpeed = 10;
};

// Derives from QWidget and not QAbstractButton, so none of Qt's own click, pressed or
// default-button handling is inherited; it is built from the event handlers, signals and shortcuts
// declared here. The group properties have no WRITE part because the objects themselves stay in
// place and only their contents change.
class CButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString SubText READ SubText WRITE SetSubText)
    Q_PROPERTY(bool SubTextEnabled READ SubTextEnabled WRITE SetSubTextEnabled)
    Q_PROPERTY(QFont SubTextFont READ SubTextFont WRITE SetSubTextFont)
    Q_PROPERTY(Qt::AlignmentFlag Allignment READ Allignment WRITE SetAllignment)
    Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
    Q_PROPERTY(int TextWallSpacing READ TextWallSpacing WRITE SetTextWallSpacing)
    Q_PROPERTY(CButtonIcon ButtonIcon READ ButtonIcon WRITE SetButtonIcon)
    Q_PROPERTY(QString BSegoeIcon READ BSegoeIcon WRITE SetBSegoeIcon)
    Q_PROPERTY(bool BSegoeMetro READ BSegoeMetro WRITE SetBSegoeMetro)
    Q_PROPERTY(CPosition BImageLayout READ BImageLayout WRITE SetBImageLayout)
    Q_PROPERTY(QImage BPicture READ BPicture WRITE SetBPicture)
    Q_PROPERTY(QColor BmpTransparentColor READ BmpTransparentColor WRITE SetBmpTransparentColor)
    Q_PROPERTY(bool BmpCustomTrColor READ BmpCustomTrColor WRITE SetBmpCustomTrColor)
    Q_PROPERTY(bool AutoExtendImage READ AutoExtendImage WRITE SetAutoExtendImage)
    Q_PROPERTY(CAccentColor UseAccentColor READ UseAccentColor WRITE SetUseAccentColor)
    Q_PROPERTY(bool RoundTransparent READ RoundTransparent WRITE SetRoundTransparent)
    Q_PROPERTY(int RoundAmount READ RoundAmount WRITE SetRoundAmount)
    Q_PROPERTY(bool FlatButton READ FlatButton WRITE SetFlatButton)
    Q_PROPERTY(bool FlatComplete READ FlatComplete WRITE SetFlatComplete)
    Q_PROPERTY(CButtonState State READ State WRITE SetState)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(CButtonColors* Colors READ Colors)
    Q_PROPERTY(CButtonColors* TextColors READ TextColors)
    Q_PROPERTY(CButtonPen* Pen READ Pen)
    Q_PROPERTY(CButtonPresets* Preset READ Preset)
    Q_PROPERTY(CButtonUnderLine* UnderLine READ UnderLine)
    Q_PROPERTY(CButtonGradientSet* GradientOptions READ GradientOptions)
    Q_PROPERTY(CButtonFontAutoSize* FontAutoSize READ FontAutoSize)
    Q_PROPERTY(CButtonAnimations* Animations READ Animations)

public:
    explicit CButton(QWidget* parent = nullptr);

    // The ordinary click: OnClick, then the dialog's result := ModalResult.
    virtual void Click();

    // The caption font is the widget's font().
    QString Text() const { return FText; }
    void SetText(const QString& text);
    QString SubText() const { return FSubText; }
    void SetSubText(const QString& text);
    bool SubTextEnabled() const { return FSubTextEnabled; }
    void SetSubTextEnabled(bool on);
    QFont SubTextFont() const { return FSubTextFont; }
    void SetSubTextFont(const QFont& font);
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::AlignmentFlag Allignment() const { return FAllignment; }
    // Takes a single Qt::AlignmentFlag, so a combination such as left plus vertical centre does
    // not fit this type; only the horizontal position is chosen here.
    void SetAllignment(Qt::AlignmentFlag alignment);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool on);
    int TextWallSpacing() const { return FTextWallSpacing; }
    void SetTextWallSpacing(int pixels);
    CButtonIcon ButtonIcon() const { return FButtonIcon; }
    void SetButtonIcon(CButtonIcon icon);
    QString BSegoeIcon() const { return FBSegoeIcon; }
    void SetBSegoeIcon(const QString& glyph);
    bool BSegoeMetro() const { return FBSegoeMetro; }
    void SetBSegoeMetro(bool on);
    CPosition BImageLayout() const { return FBImageLayout; }
    void SetBImageLayout(CPosition layout);
    // Returning by value is cheap: QImage shares its pixels and copies them only when one of the
    // copies is modified, so editing the result leaves the button's picture unchanged.
    QImage BPicture() const { return FBPicture; }
    void SetBPicture(const QImage& picture);
    QColor BmpTransparentColor() const { return FBmpTransparentColor; }
    void SetBmpTransparentColor(const QColor& colour);
    bool BmpCustomTrColor() const { return FBmpCustomTrColor; }
    void SetBmpCustomTrColor(bool on);
    bool AutoExtendImage() const { return FAutoExtendImage; }
    // Assigns and nothing more, so the call itself asks for no repaint, unlike what an out-of-line
    // setter is free to do.
    void SetAutoExtendImage(bool on) { FAutoExtendImage = on; }
    CAccentColor UseAccentColor() const { return FUseAccentColor; }
    void SetUseAccentColor(CAccentColor kind);
    bool RoundTransparent() const { return FRoundTransparent; }
    void SetRoundTransparent(bool on);
    int RoundAmount() const { return FRoundAmount; }
    void SetRoundAmount(int amount);
    bool FlatButton() const { return FFlatButton; }
    void SetFlatButton(bool on);
    bool FlatComplete() const { return FFlatComplete; }
    void SetFlatComplete(bool on);
    CButtonState State() const { return FState; }
    void SetState(CButtonState state);
    int ModalResult() const { return FModalResult; }
    // Plain assignment, since the value plays no part in drawing and matters only when a click is
    // carried out.
    void SetModalResult(int result) { FModalResult = result; }
    bool Default() const { return FDefault; }
    void SetDefault(bool on);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool on);
    // The button's own colour: what shows around a shrunk, pressed face.
    QColor Color() const { return FColor; }
    void SetColor(const QColor& colour);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool on);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    CButtonColors* Colors() const { return FColors; }
    CButtonColors* TextColors() const { return FTextColors; }
    CButtonPen* Pen() const { return FPen; }
    CButtonPresets* Preset() const { return FPreset; }
    CButtonUnderLine* UnderLine() const { return FUnderLine; }
    CButtonGradientSet* GradientOptions() const { return FGradientOptions; }
    CButtonFontAutoSize* FontAutoSize() const { return FFontAutoSize; }
    CButtonAnimations* Animations() const { return FAnimations; }

    // A fixed hint of 110 by 40 that ignores caption, icon and font. A long caption does not make
    // a layout give the button more room; set a minimum or fixed size where that matters.
    QSize sizeHint() const override { return {110, 40}; }

signals:
    // Emitted before the dialog result is set, according to the order given at Click. A directly
    // connected slot finishes before the emit returns, so it can still alter ModalResult for that
    // same click.
    void OnClick();
    // The button is passed along so that one slot can serve several buttons without calling
    // QObject::sender().
    void OnStateChange(CButton* sender, CButtonState state);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    // QEnterEvent is the Qt 6 signature; in Qt 5 this handler took a plain QEvent, and the
    // override would not compile there.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Key events go to the focused widget. The Default and Cancel keys have to work while focus is
    // elsewhere in the window, which is why they are QShortcut members and not cases handled here.
    void keyPressEvent(QKeyEvent* event) override;
    // Qt reports font, palette and enabled changes through this handler. It matters here because
    // the caption uses the widget's own font(), which can change without any setter of this class
    // being called.
    void changeEvent(QEvent* event) override;

private:
    // Only named here. An incomplete type may appear as a return type or reference parameter in a
    // declaration, but code that calls ComputeLayout or DrawIcon needs the full definition first.
    struct Layout;

    void ChangeState(CButtonState state, bool report);
    void StartFade();
    void FadeTick();
    bool Fading() const;
    void RunPressAnimation(bool inwards);
    void DialogKey(bool cancelKey);
    void UpdateShortcuts();

    // Paint steps. Accent and preset write their colours and settings into
    // the groups, as the user would, before anything is drawn.
    void ApplyAccentColors();
    // This and ApplyAccentColors are the two non-const paint steps; those after them are const.
    // That const does not reach through the group pointers, so the compiler will not stop a later
    // step from calling a group setter: keep such writes out of them.
    void ApplyPreset();
    QColor FrameColor() const;
    // Returns two results through its references. It needs the frame colour as input, so
    // FrameColor comes first, and its results are what FillFace and DrawIcon take as their colour
    // arguments.
    void ResolveColors(QColor frame, QColor& face, QColor& caption) const;
    void FillFace(QPainter& painter, const QRect& face, QColor colour) const;
    // Takes the caption because a fitted size depends on the text. Call it before ComputeLayout,
    // which measures with the font it is given; a font changed afterwards would no longer match
    // the layout.
    QFont CaptionFont(const QString& caption) const;
    Layout ComputeLayout(const QFont& font, const QString& caption) const;
    bool DrawIcon(QPainter& painter, const Layout& layout, QColor caption) const;
    void DrawUnderLine(QPainter& painter, int faceBottom) const;
    void DrawRoundCorners(QPainter& painter, QColor frame) const;
    QColor EffectiveColor() const;

    // These eight pointers have no initialisers and their getters return them unchecked, so the
    // constructor must set every one before any getter or paint step can run.
    CButtonColors* FColors;
    CButtonColors* FTextColors;
    CButtonPen* FPen;
    CButtonPresets* FPreset;
    CButtonUnderLine* FUnderLine;
    CButtonGradientSet* FGradientOptions;
    CButtonFontAutoSize* FFontAutoSize;
    CButtonAnimations* FAnimations;

    // Placeholder captions: a new button reads "Click me" until SetText is called, while the
    // second line stays hidden because FSubTextEnabled starts false.
    QString FText = QStringLiteral("Click me");
    QString FSubText = QStringLiteral("Hello World!");
    bool FSubTextEnabled = false;
    QFont FSubTextFont;
    Qt::AlignmentFlag FAllignment = Qt::AlignHCenter;
    bool FShowCaption = true;
    int FTextWallSpacing = 10;
    CButtonIcon FButtonIcon = cicNone;
    // U+E734 lies in Unicode's private use area, so it has a picture only in a font that assigns
    // one; in an ordinary text font it shows as a missing glyph.
    QString FBSegoeIcon = QString(QChar(0xE734));
    bool FBSegoeMetro = false;
    CPosition FBImageLayout = cpLeft;
    QImage FBPicture;
    QColor FBmpTransparentColor = Qt::white;
    bool FBmpCustomTrColor = false;
    bool FAutoExtendImage = false;
    // Accent colouring is on for a new button: this kind makes GetAccentColor return the system
    // accent after AdjustAccentColor. Choose CAccentColor::None for a button whose own colours
    // should stand.
    CAccentColor FUseAccentColor = CAccentColor::AccentAdjust;
    bool FRoundTransparent = true;
    int FRoundAmount = 10;
    bool FFlatButton = false;
    bool FFlatComplete = false;
    CButtonState FState = mbsLeave;
    // Starts equal to FState, so a new button has no difference between states to fade across.
    CButtonState FPreviousState = mbsLeave;
    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
    // Starts invalid and not as some default colour, so test isValid() before painting with it.
    QColor FColor;
    bool FParentColor = false;
    int FTag = 0;

    int FShX = 0; // press-animation shrink offsets
    int FShY = 0;
    int FFadeCounter = 0;
    // Held by value, so it is destroyed with the button and cannot tick into a deleted object.
    // This is also why QTimer is included in full above.
    QTimer FFadeTimer;
    // Kept apart from FState because SetState lets code choose mbsDown; the state alone does not
    // prove that a mouse press began on this button.
    bool FMousePressed = false;
    // Qt gives the main Return key and the keypad Enter key different codes, so the default button
    // needs a shortcut for each. All three pointers start null and must be checked before use.
    QShortcut* FDefaultKey = nullptr;
    QShortcut* FDefaultKeypadKey = nullptr;
    QShortcut* FCancelKey = nullptr;
};
