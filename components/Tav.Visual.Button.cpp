/*
 * Implements a push button that paints itself. Mouse, focus and key events change the state, which
 * may start a timed fade and schedules a repaint; a press can also run a blocking shrink
 * animation. Painting first writes the accent and preset settings into the button, then resolves
 * colours, computes a layout and draws everything into an image that is scaled onto the widget.
 * The previous state, fade counter and shrink offsets carry the animation from the input code to
 * the painting code.
 */
#include "components/Tav.Visual.Button.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QThread>

#include <cmath>

namespace {

QColor gGlobalPresetColor = Qt::blue;

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

QColor SystemColor(QPalette::ColorRole role)
{
    return QApplication::palette().color(role);
}

QFont NamedFont(const QString& family, int pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(family, pointSize, weight);
    return font;
}

// "Segoe UI Semibold" is a face of "Segoe UI"; where neither exists the
// substitute should still look semibold.
QFont SemiboldFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI Semibold"), QStringLiteral("Segoe UI")});
    font.setPointSize(pointSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

int Round(double value)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode: 0.5 becomes 0,
    // 1.5 and 2.5 both become 2.
    return int(std::nearbyint(value));
}

// A picture's transparent colour: the chosen one, or its bottom-left pixel.
QImage TransparentPicture(const QImage& picture, bool custom, QColor chosen)
{
    // A picture with its own alpha channel is used as it is; the key colour matters for opaque
    // formats alone.
    if (picture.hasAlphaChannel())
        return picture;
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = custom ? chosen.rgb() : result.pixel(0, result.height() - 1);
    // Both sides are forced opaque before comparing, so only red, green and blue decide. A match
    // becomes 0, which is fully transparent.
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] | 0xFF000000) == (key | 0xFF000000))
                line[x] = 0;
    }
    return result;
}

} // namespace

// An empty result means there is nothing to draw. The segoeIcon text counts for cicSegoeFluent
// alone.
QString ButtonIconGlyph(CButtonIcon icon, const QString& segoeIcon)
{
    // Takes a 32-bit code because values above 0xFFFF, such as 0x1F6AB, need two UTF-16 units and
    // don't fit one QChar.
    auto text = [](char32_t code) { return QString::fromUcs4(&code, 1); };
    switch (icon) {
    case cicNone:
        return {};
    case cicSegoeFluent:
        return segoeIcon;
    case cicYes:
        return text(0x2714);
    case cicNo:
        return text(0x274C);
    case cicTrueYes:
        return text(0x2705);
    case cicNoAllow:
        return text(0x1F6AB);
    case cicQuestion:
        // The trailing space counts in the width DrawIcon measures, so the visible sign sits a
        // little left of the middle of its box.
        return text(0x2754) + QLatin1Char(' ');
    case cicWarning:
        return text(0x26A0);
    case cicStart:
        return text(0x27A4);
    case cicNext:
        return text(0x1405);
    case cicBack:
        return text(0x140A);
    case cicUp:
        return text(0x1403);
    case cicDown:
        return text(0x1401);
    case cicArrow:
        return text(0x279C);
    case cicEnter:
        return text(0x27A5);
    case cicRetry:
        return text(0x1F501);
    case cicDownload:
        return text(0x25BC) + QLatin1Char(' ');
    case cicUpload:
        return text(0x25B2);
    case cicSearch:
        return text(0x1F50E);
    case cicSearchL:
        return text(0x1F50D);
    }
    return {};
}

QColor GlobalPresetColor()
{
    return gGlobalPresetColor;
}

void SetGlobalPresetColor(const QColor& colour)
{
    // Repaints nothing by itself. Buttons with the cbprGlobalApplyColor preset pick the colour up
    // in ApplyPreset the next time they paint.
    gGlobalPresetColor = colour;
}

// --- Settings groups -------------------------------------------------------

CButtonColors::CButtonColors(QColor enter, QColor leave, QColor down, QColor bline, QObject* parent)
    : TMPersistent(parent)
    , FEnter(enter)
    , FLeave(leave)
    , FDown(down)
    , FBLine(bline)
{
}

QColor CButtonColors::ForState(CButtonState state) const
{
    switch (state) {
    case mbsLeave:
        return FLeave;
    case mbsEnter:
        return FEnter;
    case mbsDown:
        return FDown;
    }
    return FLeave;
}

// The order is enter, leave, down, as in the constructor, so the hover colour comes before the
// resting one.
void CButtonColors::Set(QColor enter, QColor leave, QColor down)
{
    SetEnter(enter);
    SetLeave(leave);
    SetDown(down);
}

QColor CButtonGradientSet::ForState(CButtonState state) const
{
    switch (state) {
    case mbsLeave:
        return FLeave;
    case mbsEnter:
        return FEnter;
    case mbsDown:
        return FDown;
    }
    return FLeave;
}

// --- CButton ---------------------------------------------------------------

struct CButton::Layout {
    // Filled by ComputeLayout and read by DrawIcon and paintEvent. Positions are top-left corners
    // in widget pixels, and a size of 0 means that the part is absent.
    QFont Font;
    QString Caption;
    int Gap = 0;
    int TextW = 0, TextH = 0; // caption
    int SubW = 0, SubH = 0; // subtext
    int IconW = 0, IconH = 0;
    int CaptionX = 0, CaptionY = 0;
    int IconX = 0, IconY = 0;
    int SubX = 0, SubY = 0;
};

CButton::CButton(QWidget* parent)
    : QWidget(parent)
    , FColors(new CButtonColors({26, 130, 215}, {23, 117, 197}, {17, 86, 142}, {17, 86, 142}, this))
    , FTextColors(new CButtonColors(White, White, White, Black, this))
    , FPen(new CButtonPen(this))
    , FPreset(new CButtonPresets(this))
    , FUnderLine(new CButtonUnderLine(this))
    , FGradientOptions(new CButtonGradientSet(this))
    , FFontAutoSize(new CButtonFontAutoSize(this))
    , FAnimations(new CButtonAnimations(this))
    , FSubTextFont(NamedFont(QStringLiteral("Segoe UI"), 10))
    , FColor(SystemColor(QPalette::Button))
{
    FPen->SetColor(SystemColor(QPalette::Base));
    setFont(SemiboldFont(12));
    resize(110, 40);
    setFocusPolicy(Qt::StrongFocus);
    // A change in one of the settings groups repaints the button. qOverload<>() picks the update()
    // without parameters among its overloads.
    for (TMPersistent* group : std::initializer_list<TMPersistent*>{
             FColors, FTextColors, FPen, FPreset, FUnderLine, FGradientOptions, FFontAutoSize, FAnimations})
        connect(group, &TMPersistent::Changed, this, qOverload<>(&QWidget::update));
    // The fade length is counted in ticks of this timer, so a larger FASpeed gives a longer fade.
    FFadeTimer.setInterval(1);
    connect(&FFadeTimer, &QTimer::timeout, this, &CButton::FadeTick);
    ApplyAccentColors();
}

void CButton::Click()
{
    // The signal goes first and FModalResult is read afterwards, so a directly connected handler
    // can still change the result, or set it to 0 to keep the dialog open.
    emit OnClick();
    if (FModalResult != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(FModalResult);
}

// --- Setters ---------------------------------------------------------------

namespace {

// Reports whether the value really changed, which lets setters skip needless repaints. This
// matters because ApplyPreset calls several of them while painting, where an unconditional
// update() would schedule one paint after another.
template <class T>
bool Assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void CButton::SetText(const QString& text)
{
    if (Assign(FText, text))
        update();
}

void CButton::SetSubText(const QString& text)
{
    if (Assign(FSubText, text))
        update();
}

void CButton::SetSubTextEnabled(bool on)
{
    if (Assign(FSubTextEnabled, on))
        update();
}

void CButton::SetSubTextFont(const QFont& font)
{
    if (Assign(FSubTextFont, font))
        update();
}

void CButton::SetAllignment(Qt::AlignmentFlag alignment)
{
    if (Assign(FAllignment, alignment))
        update();
}

void CButton::SetShowCaption(bool on)
{
    if (Assign(FShowCaption, on))
        update();
}

void CButton::SetTextWallSpacing(int pixels)
{
    if (Assign(FTextWallSpacing, pixels))
        update();
}

void CButton::SetButtonIcon(CButtonIcon icon)
{
    if (Assign(FButtonIcon, icon))
        update();
}

void CButton::SetBSegoeIcon(const QString& glyph)
{
    if (Assign(FBSegoeIcon, glyph))
        update();
}

void CButton::SetBSegoeMetro(bool on)
{
    if (Assign(FBSegoeMetro, on))
        update();
}

void CButton::SetBImageLayout(CPosition layout)
{
    if (Assign(FBImageLayout, layout))
        update();
}

void CButton::SetBPicture(const QImage& picture)
{
    // Repaints without a comparison, since QImage equality would have to compare the pixels.
    FBPicture = picture;
    update();
}

void CButton::SetBmpTransparentColor(const QColor& colour)
{
    if (Assign(FBmpTransparentColor, colour))
        update();
}

void CButton::SetBmpCustomTrColor(bool on)
{
    if (Assign(FBmpCustomTrColor, on))
        update();
}

void CButton::SetUseAccentColor(CAccentColor kind)
{
    if (!Assign(FUseAccentColor, kind))
        return;
    // Going back to None returns early in there, so the last accent colours stay in FColors until
    // something else replaces them.
    ApplyAccentColors();
    update();
}

void CButton::SetRoundTransparent(bool on)
{
    if (Assign(FRoundTransparent, on))
        update();
}

void CButton::SetRoundAmount(int amount)
{
    if (Assign(FRoundAmount, amount))
        update();
}

void CButton::SetFlatButton(bool on)
{
    if (Assign(FFlatButton, on))
        update();
}

void CButton::SetFlatComplete(bool on)
{
    if (!Assign(FFlatComplete, on))
        return;
    // One-way: switching the flag off again does not bring the underline back.
    if (on)
        FUnderLine->SetEnable(false);
    update();
}

void CButton::SetState(CButtonState state)
{
    // A repeated state must leave here, or it would restart the fade and make the previous state
    // equal to the current one.
    if (FState == state)
        return;
    StartFade();
    // Saved before the overwrite, because ResolveColors and FillFace blend from this state to the
    // new one. Going from hover to pressed, they start at the hover colours.
    FPreviousState = FState;
    FState = state;
    update();
}

void CButton::SetDefault(bool on)
{
    if (Assign(FDefault, on))
        UpdateShortcuts();
}

void CButton::SetCancel(bool on)
{
    if (Assign(FCancel, on))
        UpdateShortcuts();
}

void CButton::SetColor(const QColor& colour)
{
    // An explicit colour ends following the parent; otherwise EffectiveColor would go on ignoring
    // FColor.
    FParentColor = false;
    if (Assign(FColor, colour))
        update();
}

void CButton::SetParentColor(bool on)
{
    if (Assign(FParentColor, on))
        update();
}

// The colour behind the button face. It shows where the press animation shrinks the face, and
// FrameColor uses it when the parent colour is on. A button without a parent falls back to FColor.
QColor CButton::EffectiveColor() const
{
    if (FParentColor && parentWidget())
        return parentWidget()->palette().color(QPalette::Window);
    return FColor;
}

// --- Input -----------------------------------------------------------------

void CButton::ChangeState(CButtonState state, bool report)
{
    // The state is set before the signal, so listeners already see the new one. The signal also
    // goes out when the state was the same; focus changes pass false and stay silent.
    SetState(state);
    if (report)
        emit OnStateChange(this, state);
}

void CButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    ChangeState(mbsEnter, true);
}

void CButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ChangeState(mbsLeave, true);
}

void CButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ChangeState(mbsEnter, false);
}

void CButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    ChangeState(mbsLeave, false);
}

void CButton::mousePressEvent(QMouseEvent* event)
{
    // Every mouse button shows the pressed look, but only the left one arms a click.
    FMousePressed = event->button() == Qt::LeftButton;
    // Must come before SetState(mbsDown): gaining focus runs focusInEvent, which sets mbsEnter and
    // would wipe out the pressed state.
    setFocus(Qt::MouseFocusReason);
    SetState(mbsDown);
    RunPressAnimation(true);
    emit OnStateChange(this, mbsDown);
}

void CButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press on this button and a left release inside it; dragging out before
    // letting go cancels it.
    const bool click = FMousePressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before Click(), since a handler may run its own event loop, for instance with a
    // modal dialog, and should not find the button still armed.
    FMousePressed = false;
    if (click)
        Click();
    SetState(mbsEnter);
    // Paints the hover state at once; a mere update() would wait until after the sleeps of the
    // animation below.
    repaint();
    RunPressAnimation(false);
    emit OnStateChange(this, mbsEnter);
    emit OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void CButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Both states are set before control returns to the event loop, so the pressed state is not
    // painted by itself. It becomes the previous state, and a running fade goes from the pressed
    // colours to the hover ones. Only the pressed state is reported.
    ChangeState(mbsDown, true);
    SetState(mbsEnter);
    Click();
}

void CButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    // These changes affect the look without passing through the setters: greying, text size,
    // system colours and the parent's colour.
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        update();
        break;
    default:
        break;
    }
}

// The form's Enter and Escape reach the default and cancel buttons wherever
// the focus is, as dialog keys do.
void CButton::UpdateShortcuts()
{
    // Brings one shortcut in line with its flag. The pointer is taken by reference so that it is
    // null exactly when no shortcut exists, which makes repeated calls harmless. At most one
    // active button per window should claim a key: with two, Qt emits activatedAmbiguously instead
    // of activated and neither clicks.
    auto make = [this](QShortcut*& shortcut, bool wanted, Qt::Key key, bool cancelKey) {
        if (wanted && !shortcut) {
            shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, cancelKey] { DialogKey(cancelKey); });
        } else if (!wanted && shortcut) {
            delete shortcut;
            shortcut = nullptr;
        }
    };
    make(FDefaultKey, FDefault, Qt::Key_Return, false);
    make(FDefaultKeypadKey, FDefault, Qt::Key_Enter, false);
    make(FCancelKey, FCancel, Qt::Key_Escape, true);
}

void CButton::DialogKey(bool cancelKey)
{
    if ((cancelKey ? FCancel : FDefault) && isEnabled() && isVisible())
        Click();
}

// --- Animations ------------------------------------------------------------

void CButton::StartFade()
{
    const bool shown = isVisible() && parentWidget() && parentWidget()->isVisible();
    // When one of these conditions fails no fade is started, and the caller's update() shows the
    // new state directly.
    if (!FAnimations->FadeAnimation() || FAnimations->FASpeed() <= 0 || !shown
        || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    FFadeCounter = 0;
    FFadeTimer.start();
}

void CButton::FadeTick()
{
    ++FFadeCounter;
    // The timer stops before the last update(), so Fading() is false in that paint and the exact
    // target colours appear. With FASpeed 10, ticks 1 to 9 paint blends and tick 10 the final
    // colour.
    if (FFadeCounter >= FAnimations->FASpeed())
        FFadeTimer.stop();
    update();
}

bool CButton::Fading() const
{
    // The speed is tested again because it may change during a fade and ResolveColors divides by
    // it.
    return FFadeTimer.isActive() && FAnimations->FASpeed() > 0;
}

void CButton::RunPressAnimation(bool inwards)
{
    // Runs on the GUI thread and blocks it for about repeats times PADelay milliseconds, hence the
    // direct repaint() in each round. The outward run reverses the inward one only if size, repeat
    // count and engine are the same for both.
    if (!FAnimations->PressAnimation())
        return;
    const int sign = inwards ? 1 : -1;
    const int repeats = FAnimations->PAShrinkAmount();
    if (FAnimations->PAAnimateEngine() == cbneAtDraw) {
        // This engine leaves the geometry alone and only shifts the offsets that paintEvent uses.
        // A 110 by 40 button gets steps of 2 and 1, so two repeats bring FShX to 4 and FShY to 2,
        // and the release takes them back to 0.
        const int dx = std::max(Round(width() / 50.0), 1);
        const int dy = std::max(Round(height() / 50.0), 1);
        for (int i = 0; i < repeats; ++i) {
            QThread::msleep(FAnimations->PADelay());
            FShX += sign * dx;
            FShY += sign * dy;
            repaint();
        }
        return;
    }
    // This engine resizes the widget itself. At 110 by 40 with a 12 point font the steps are 2, 1
    // and 1, the last raised from 0 by max(). Moving by half of each size step keeps the button
    // roughly centred.
    const int w = sign * std::max(width() / 40, 1);
    const int h = sign * std::max(height() / 40, 1);
    const int f = sign * std::max(font().pointSize() / 40, 1);
    for (int i = 0; i < repeats; ++i) {
        QThread::msleep(FAnimations->PADelay());
        QFont smaller = font();
        smaller.setPointSize(std::max(smaller.pointSize() - f, 1));
        setFont(smaller);
        setGeometry(x() + Round(w / 2.0), y() + Round(h / 2.0), width() - w, height() - h);
        repaint();
    }
}

// --- Paint steps -----------------------------------------------------------

void CButton::ApplyAccentColors()
{
    if (FUseAccentColor == CAccentColor::None)
        return;
    const QColor leave = ChangeColorLight(GetAccentColor(FUseAccentColor), 15);
    // The other three colours derive from this adjusted resting colour, not from the raw accent.
    // As paintEvent calls this too, colours set by hand in FColors are replaced while an accent is
    // chosen.
    FColors->SetLeave(leave);
    FColors->SetEnter(ChangeColorLight(leave, 40));
    FColors->SetDown(ChangeColorLight(leave, -40));
    FColors->SetBLine(ChangeColorLight(leave, -40));
}

void CButton::ApplyPreset()
{
    // Runs at every paint, so an active preset keeps overriding settings changed by hand. The
    // order is base colours, then resets shared by all kinds, then the details of the kind, where
    // later writes win.
    const CButtonPreset kind = FPreset->Kind();
    // cbprCustom leaves the settings alone. With GlobalPresetExcept on, only cbprGlobalApplyColor
    // is still applied.
    if (kind == cbprCustom || (FPen->GlobalPresetExcept() && kind != cbprGlobalApplyColor))
        return;

    const QColor base = kind == cbprGlobalApplyColor ? gGlobalPresetColor : FPreset->Color();
    // A chosen accent keeps its colours here, though kinds such as cbprWin32 set their own further
    // down.
    if (FUseAccentColor == CAccentColor::None) {
        // A white base needs dark text at rest and on hover; the pressed state turns that round to
        // white on black.
        if (base == White) {
            FTextColors->Set(Black, Black, White);
            FColors->Set(ChangeColorLight(White, -25), White, Black);
            FColors->SetBLine(Black);
            if (FPreset->PenColorAuto())
                FPen->SetColor(Black);
        } else {
            FTextColors->Set(White, White, White);
            FColors->Set(ChangeColorLight(base, 40), base, ChangeColorLight(base, -40));
            FColors->SetBLine(ChangeColorLight(base, -40));
            if (FPreset->PenColorAuto())
                FPen->SetColor(White);
        }
    }
    // Clears what an earlier preset may have left behind. Kinds with special hover and press
    // frames turn the alternative colours on again through alternative().
    SetShowCaption(true);
    SetFlatComplete(false);
    FPen->SetEnableAlternativeColors(false);

    const QColor windowText = SystemColor(QPalette::WindowText);
    // The rounded look comes from painting: with no frame width and the frame colour taken from
    // the window, DrawRoundCorners covers the corners in the window's colour.
    auto fluent = [&](int corners, bool flat) {
        SetParentColor(true);
        FPen->SetFormSyncedColor(true);
        SetRoundAmount(corners);
        setFont(SemiboldFont(12));
        FPen->SetWidth(0);
        FUnderLine->SetEnable(true);
        FUnderLine->SetUnderLineRound(true);
        FUnderLine->SetUnderLineThicknes(6);
        SetRoundTransparent(true);
        FAnimations->SetFadeAnimation(true);
        FAnimations->SetFASpeed(10);
        SetFlatButton(flat);
    };
    auto metro = [&](int frame, bool fade) {
        SetRoundTransparent(false);
        SetFlatButton(false);
        setFont(SemiboldFont(12));
        FPen->SetWidth(frame);
        FColors->SetBLine(White);
        FUnderLine->SetEnable(false);
        FAnimations->SetFadeAnimation(fade);
    };
    // Sets the frame colours that FrameColor returns for hover and press; at rest the normal frame
    // colour stays.
    auto alternative = [&](QColor hover, QColor press) {
        FPen->SetEnableAlternativeColors(true);
        FPen->SetAltHoverColor(hover);
        FPen->SetAltPressColor(press);
    };

    switch (kind) {
    case cbprFluent:
        fluent(10, false);
        break;
    case cbprFluentFlat:
        fluent(10, true);
        break;
    case cbprFluentRound:
        fluent(25, false);
        break;
    case cbprMetro:
    case cbprMetroLink:
    case cbprMetroSimple: {
        metro(kind == cbprMetroSimple ? 0 : 2, false);
        // A white frame reverses the pressed colours, except for the simple kind.
        const bool reversed = kind != cbprMetroSimple && FPen->Color() == White;
        // Keeps the pressed face distinct from the frame. Under a white frame it turns white with
        // black text, otherwise black with white text.
        FColors->SetDown(reversed ? White : Black);
        FTextColors->SetDown(reversed ? Black : White);
        if (kind == cbprMetroLink) {
            SetSubTextEnabled(true);
            // Must follow metro(), which has just set the semibold font and would undo the bold
            // weight.
            QFont bold = font();
            bold.setWeight(QFont::Bold);
            setFont(bold);
        }
        break;
    }
    case cbprMetroFade:
        metro(2, true);
        break;
    case cbprFluentGray:
        setFont(NamedFont(QStringLiteral("Segoe UI"), 10));
        FPen->SetWidth(3);
        FPen->SetColor(QColor(78, 78, 78));
        alternative(QColor(135, 135, 135), QColor(135, 135, 135));
        FColors->Set(QColor(78, 78, 78), QColor(78, 78, 78), QColor(135, 135, 135));
        FTextColors->Set(White, White, White);
        FAnimations->SetPressAnimation(true);
        FAnimations->SetPAAnimateEngine(cbneComponent);
        FAnimations->SetPADelay(2);
        FAnimations->SetPAShrinkAmount(2);
        FAnimations->SetFadeAnimation(true);
        break;
    case cbprClassic:
    case cbprNewClassic:
        setFont(NamedFont(QStringLiteral("Tahoma"), 8));
        FPen->SetWidth(1);
        FPen->SetColor(kind == cbprClassic ? QColor(Qt::gray) : QColor(Qt::blue));
        FColors->Set(White, SystemColor(QPalette::Button), SystemColor(QPalette::Dark));
        FTextColors->Set(windowText, windowText, windowText);
        FAnimations->SetFadeAnimation(true);
        break;
    // Takes just the base colours and the shared resets above.
    case cbprGlobalApplyColor:
        break;
    case cbprWin32:
        setFont(NamedFont(QStringLiteral("Tahoma"), 8));
        FPen->SetWidth(1);
        FPen->SetColor(QColor(173, 173, 173));
        alternative(QColor(0, 120, 215), QColor(0, 84, 153));
        FColors->Set(QColor(229, 241, 251), QColor(225, 225, 225), QColor(204, 228, 247));
        FTextColors->Set(windowText, windowText, windowText);
        FAnimations->SetFadeAnimation(true);
        break;
    case cbprAeroLink: {
        SetButtonIcon(cicArrow);
        SetSubTextEnabled(true);
        QFont small = FSubTextFont;
        small.setPointSize(8);
        SetSubTextFont(small);
        FPen->SetWidth(1);
        FPen->SetColor(QColor(225, 225, 225));
        alternative(QColor(216, 216, 216), QColor(192, 192, 192));
        FColors->Set(QColor(240, 240, 240), QColor(240, 240, 240), QColor(216, 216, 216));
        FTextColors->Set(QColor(7, 74, 229), QColor(39, 139, 218), QColor(6, 32, 115));
        FAnimations->SetFadeAnimation(true);
        break;
    }
    case cbprLink:
        SetButtonIcon(cicArrow);
        SetSubTextEnabled(true);
        FPen->SetWidth(3);
        FPen->SetColor(QColor(225, 225, 225));
        alternative(QColor(180, 210, 234), QColor(204, 228, 247));
        FColors->Set(QColor(229, 241, 251), QColor(225, 225, 225), QColor(204, 228, 247));
        FTextColors->Set(QColor(39, 139, 218), QColor(39, 139, 218), QColor(39, 139, 218));
        FAnimations->SetFadeAnimation(true);
        break;
    case cbprCustom:
        break;
    }
    // Turning the kind into cbprCustom makes the next call return early, so the settings stay as
    // applied but can be edited from then on.
    if (FPreset->ApplyOnce())
        FPreset->SetKind(cbprCustom);
}

// The window's colour goes before the parent's, and that before the pen's own. Alternative
// colours, when enabled, replace either on hover and press but not at rest.
QColor CButton::FrameColor() const
{
    QColor frame = FPen->Color();
    if (FPen->FormSyncedColor())
        frame = window()->palette().color(QPalette::Window);
    else if (FParentColor)
        frame = EffectiveColor();
    if (FPen->EnableAlternativeColors()) {
        if (FState == mbsDown)
            frame = FPen->AltPressColor();
        else if (FState == mbsEnter)
            frame = FPen->AltHoverColor();
    }
    return frame;
}

void CButton::ResolveColors(QColor frame, QColor& face, QColor& caption) const
{
    if (Fading()) {
        // The integer division comes first: FASpeed 10 gives 25 per tick, so tick 3 passes 75 and
        // tick 9 passes 225.
        const int alpha = FFadeCounter * (255 / FAnimations->FASpeed());
        face = BlendColors(FColors->ForState(FPreviousState), FColors->ForState(FState), alpha);
        caption = BlendColors(FTextColors->ForState(FPreviousState), FTextColors->ForState(FState), alpha);
    } else {
        face = FColors->ForState(FState);
        caption = FTextColors->ForState(FState);
    }
    if (FFlatButton) {
        // A flat button wears its face colour as text, so this must be copied before the face is
        // replaced by a shade of the frame. When completely flat, the face equals the frame and
        // only the text stands out.
        caption = face;
        const int darken = FState == mbsLeave ? -3 : (FState == mbsEnter ? -5 : -15);
        face = FFlatComplete ? frame : ChangeColorLight(frame, darken);
    }
    // Comes last so that it greys the outcome of the flat rules as well. A flat button keeps its
    // face and takes its text from the BLine colour instead.
    if (!isEnabled()) {
        if (FFlatButton)
            caption = FTextColors->BLine();
        else
            face = GreyOf(face);
        caption = GreyOf(caption);
    }
}

void CButton::FillFace(QPainter& painter, const QRect& face, QColor colour) const
{
    if (!FGradientOptions->Enabled()) {
        painter.fillRect(face, colour);
        return;
    }
    // Runs from the previous state's colour on the left to the current one on the right, one pixel
    // column at a time. The colour argument plays no part here.
    const QColor from = FGradientOptions->ForState(FPreviousState);
    const QColor to = FGradientOptions->ForState(FState);
    const int width = std::max(face.width(), 1);
    auto step = [width](int a, int b, int column) {
        // Dividing as double keeps small differences from vanishing. From 0 to 100 over 50
        // columns, column 10 gives 0 + ceil(2.0 * 10) = 20.
        return std::clamp(a + int(std::ceil(double(b - a) / width * column)), 0, 255);
    };
    for (int column = 0; column < face.width(); ++column) {
        const QColor c(step(from.red(), to.red(), column), step(from.green(), to.green(), column),
            step(from.blue(), to.blue(), column));
        painter.fillRect(face.x() + column, face.y(), 1, face.height(), c);
    }
}

QFont CButton::CaptionFont(const QString& caption) const
{
    QFont captionFont = font();
    if (!FFontAutoSize->Enabled() || FText.isEmpty())
        return captionFont;
    const int textWidth = QFontMetrics(captionFont).horizontalAdvance(FText);
    if (textWidth <= 0)
        return captionFont;
    // Scales with the room per pixel of text: width 141 and a text 70 pixels wide give 140 / 70 *
    // 7 = 14 points. A limit of -1 means none, and the minimum is applied last, so it wins over a
    // smaller maximum.
    int size = int(double(width() - 1) / textWidth * 7);
    if (FFontAutoSize->Max() != -1)
        size = std::min(size, FFontAutoSize->Max());
    if (FFontAutoSize->Min() != -1)
        size = std::max(size, FFontAutoSize->Min());
    captionFont.setPointSize(std::max(size, 1));
    return captionFont;
}

CButton::Layout CButton::ComputeLayout(const QFont& font, const QString& caption) const
{
    // Measures the parts first, then places them vertically, then horizontally. Missing parts keep
    // size 0, so the same formulas serve with or without icon and subtext.
    Layout l;
    l.Font = font;
    l.Caption = caption;
    l.Gap = FShowCaption ? 5 : 0;
    if (!caption.isEmpty()) {
        const QFontMetrics metrics(font);
        l.TextW = metrics.horizontalAdvance(caption);
        l.TextH = metrics.height();
    }
    if (FSubTextEnabled && !FSubText.isEmpty()) {
        const QFontMetrics metrics(FSubTextFont);
        l.SubW = metrics.horizontalAdvance(FSubText);
        l.SubH = metrics.height();
    }

    const int w = width();
    const int h = height();
    const bool picture = !FBPicture.isNull();
    const bool vertical = FBImageLayout == cpTop || FBImageLayout == cpBottom;
    if (FButtonIcon == cicNone && !picture) {
        l.Gap = 0;
    } else {
        // The icon is as tall as the caption line, or takes most of the button if there is no
        // caption: a height of 40 gives Round(33.3) = 33.
        l.IconH = l.TextH != 0 ? l.TextH : Round(h / 1.2);
        l.IconW = l.IconH;
        if (picture) {
            // Keeps the picture's proportions: 64 by 32 at height 20 becomes 40 wide. If that
            // doesn't fit between the frames, the width is fixed instead and the height follows
            // from it.
            l.IconW = FBPicture.width() * l.IconH / std::max(FBPicture.height(), 1);
            if (l.IconW > w - 2 * FPen->Width()) {
                l.IconW = Round(w / 1.2);
                l.IconH = FBPicture.height() * l.IconW / std::max(FBPicture.width(), 1);
            }
        } else if (vertical && !caption.isEmpty()) {
            // A glyph above or below the caption is enlarged by half, for example from 20 to 30
            // pixels.
            l.IconH = l.IconW = Round(l.IconH * 1.5);
        }
    }

    const int g = l.Gap, tw = l.TextW, th = l.TextH, iw = l.IconW, ih = l.IconH, sw = l.SubW, sh = l.SubH;
    const int left = 1 + FTextWallSpacing;
    const int right = w - 1 - FTextWallSpacing;

    switch (FBImageLayout) {
    case cpLeft:
    case cpRight:
        l.CaptionY = h / 2 - th / 2 - sh / 2;
        l.IconY = l.CaptionY;
        break;
    case cpTop:
        // Moves the caption down by half the icon to make room above it. With height 100, caption
        // 20, icon 30, gap 5 and no subtext, the caption starts at 50 + 15 - 10 = 55 and the icon
        // at 55 - 5 - 30 = 20.
        l.CaptionY = h / 2 + ih / 2 - th / 2 - sh / 2;
        l.IconY = l.CaptionY - g - ih;
        break;
    case cpBottom:
        l.CaptionY = h / 2 - th / 2 - ih / 2 - sh / 2;
        l.IconY = l.CaptionY + g + ih + sh;
        break;
    }
    // The caption and the subtext are centred as one block, the subtext
    // under the caption.
    l.SubY = l.CaptionY + th;

    // Alignments other than these two are treated as centred.
    const bool leftJustify = FAllignment == Qt::AlignLeft;
    const bool rightJustify = FAllignment == Qt::AlignRight;
    switch (FBImageLayout) {
    case cpLeft:
        if (leftJustify) {
            l.IconX = left + g;
            l.CaptionX = left + 2 * g + iw;
        } else if (rightJustify) {
            l.CaptionX = right - g - tw;
            l.IconX = l.CaptionX - iw - g;
        } else {
            // Centres icon and caption as a pair. With width 110, icon 20, caption 50 and gap 5,
            // the caption starts at 55 + 10 - 25 = 40 and the icon at 40 - 20 - 5 = 15.
            l.CaptionX = w / 2 + iw / 2 - tw / 2;
            l.IconX = l.CaptionX - iw - g;
        }
        break;
    case cpRight:
        if (leftJustify) {
            l.CaptionX = left + g;
            l.IconX = l.CaptionX + tw + g;
        } else if (rightJustify) {
            l.CaptionX = right - 2 * g - tw - iw;
            l.IconX = right - g - iw;
        } else {
            l.CaptionX = w / 2 - tw / 2 - iw / 2;
            l.IconX = l.CaptionX + tw + g;
        }
        break;
    case cpTop:
    case cpBottom:
        if (leftJustify) {
            l.CaptionX = l.IconX = left + g;
        } else if (rightJustify) {
            l.CaptionX = right - g - tw;
            l.IconX = right - g - iw;
        } else {
            l.CaptionX = w / 2 - tw / 2;
            l.IconX = w / 2 - iw / 2;
        }
        break;
    }
    // Shares the caption's left or right edge when justified; otherwise it is centred on the
    // button, not under the caption.
    l.SubX = leftJustify ? l.CaptionX : (rightJustify ? l.CaptionX + tw - sw : w / 2 - sw / 2);

    // An icon without a caption goes to the middle whatever the alignment, so this has to override
    // the positions computed above.
    if (caption.isEmpty()) {
        l.IconX = w / 2 - iw / 2;
        l.IconY = h / 2 - ih / 2;
    }
    return l;
}

// A picture takes precedence over the glyph. False means that the picture could not be prepared,
// and paintEvent then puts a sign before the caption; having no icon at all counts as success.
bool CButton::DrawIcon(QPainter& painter, const Layout& l, QColor caption) const
{
    const QRect box(l.IconX, l.IconY, l.IconW, l.IconH);
    if (!FBPicture.isNull()) {
        const QImage picture = TransparentPicture(FBPicture, FBmpCustomTrColor, FBmpTransparentColor);
        if (picture.isNull())
            return false;
        painter.save();
        painter.setOpacity(isEnabled() ? 1.0 : 100 / 255.0);
        painter.drawImage(box, picture);
        painter.restore();
        return true;
    }
    const QString glyph = ButtonIconGlyph(FButtonIcon, FBSegoeIcon);
    if (glyph.isEmpty())
        return true;

    QFont glyphFont; // a fresh default font
    if (FButtonIcon == cicSegoeFluent) {
        const QString fluent = QStringLiteral("Segoe Fluent Icons");
        const QString mdl2 = QStringLiteral("Segoe MDL2 Assets");
        const bool useMdl2 = FBSegoeMetro || !QFontDatabase::hasFamily(fluent);
        // The other icon font stands in where the chosen one is missing.
        glyphFont.setFamilies(useMdl2 ? QStringList{mdl2, fluent} : QStringList{fluent, mdl2});
    }
    // Also leaves glyphFont at the size it measured, which the drawing below depends on.
    auto extent = [&](int size) {
        glyphFont.setPointSize(size);
        const QFontMetrics metrics(glyphFont);
        return QSize(metrics.horizontalAdvance(glyph), metrics.height());
    };
    auto fits = [&](int size) {
        const QSize e = extent(size);
        return e.width() <= l.IconW && e.height() <= l.IconH;
    };
    // Grows from 10 points until the glyph no longer fits, then steps back until it does. If 14 is
    // the largest fit, the search goes up to 15 and returns to 14; if 10 is already too large,
    // only the second loop works, down to 1 at the least.
    int size = 10;
    while (fits(size))
        ++size;
    while (size > 1 && !fits(size))
        --size;
    // Measures once more because the loop can end at 1 without testing it, which would leave the
    // font at size 2.
    const QSize e = extent(size);
    const int x = l.Caption.isEmpty() ? (width() - e.width()) / 2 : l.IconX + (l.IconW - e.width()) / 2;
    const int y = l.IconY + (l.IconH - e.height()) / 2;
    painter.setFont(glyphFont);
    painter.setPen(caption);
    // drawText at a point expects the baseline, so the ascent is added to the top edge.
    painter.drawText(QPoint(x, y + QFontMetrics(glyphFont).ascent()), glyph);
    return true;
}

void CButton::DrawUnderLine(QPainter& painter, int faceBottom) const
{
    if (!FUnderLine->Enable())
        return;
    const QColor colour = isEnabled() ? FColors->BLine() : GreyOf(FColors->BLine());
    const int t = FUnderLine->UnderLineThicknes();
    if (FUnderLine->UnderLineRound()) {
        // Only the bottom edge and its rounded ends fall inside the button.
        painter.save();
        painter.setPen(QPen(colour, t));
        painter.setBrush(Qt::NoBrush);
        // The rectangle's bottom edge lies on faceBottom and its sides lie outside the button.
        // With thickness 6 and faceBottom 40, the pen covers y 37 to 43, of which a button 40
        // pixels high shows the upper 3.
        const QRectF outline(-t / 2.0, -t, width() + t, faceBottom + t);
        painter.drawRoundedRect(outline, FRoundAmount / 2.0, 3 * FRoundAmount / 2.0);
        painter.restore();
        return;
    }
    // The thickness is scaled to the button: 6 at a height of 40 gives int(4.8) = 4 pixels.
    const int barHeight = int(height() / 50.0 * t);
    const int pen = FPen->Width();
    painter.fillRect(QRect(pen, faceBottom - barHeight, width() - 2 * pen, barHeight), colour);
}

void CButton::DrawRoundCorners(QPainter& painter, QColor frame) const
{
    if (!FRoundTransparent)
        return;
    painter.save();
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    // Outlines of growing radius on the same rectangle overlap and cover the corners with the
    // frame colour. An amount of 10 draws eleven of them, with radii from 0 to 5.
    for (int corner = 0; corner <= FRoundAmount; ++corner)
        painter.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), corner / 2.0, corner / 2.0);
    painter.restore();
}

void CButton::paintEvent(QPaintEvent*)
{
    // Both calls come before anything is measured, since a preset can change the font, frame
    // width, icon and colours used below.
    ApplyAccentColors();
    ApplyPreset();

    QImage face(size(), QImage::Format_RGB32);
    {
        // The block ends this painter before the image is drawn onto the widget.
        QPainter painter(&face);
        const QColor frame = FrameColor();
        painter.fillRect(face.rect(), frame);

        QColor faceColour, captionColour;
        ResolveColors(frame, faceColour, captionColour);
        const int pen = FPen->Width();
        const QRect faceRect = face.rect().adjusted(pen, pen, -pen, -pen);
        FillFace(painter, faceRect, faceColour);

        const QString caption = FShowCaption ? FText : QString();
        const Layout layout = ComputeLayout(CaptionFont(caption), caption);
        QString shownCaption = caption;
        if (!DrawIcon(painter, layout, captionColour))
            shownCaption.prepend(ButtonIconGlyph(cicNoAllow));

        painter.setPen(captionColour);
        painter.setFont(layout.Font);
        // The position was computed for the plain caption, so a sign put in front moves the text
        // to the right.
        painter.drawText(QPoint(layout.CaptionX, layout.CaptionY + QFontMetrics(layout.Font).ascent()), shownCaption);
        if (FSubTextEnabled) {
            painter.setFont(FSubTextFont);
            painter.drawText(QPoint(layout.SubX, layout.SubY + QFontMetrics(FSubTextFont).ascent()), FSubText);
        }
        DrawUnderLine(painter, height() - pen);
        // Drawn last so that the corners also cover the ends of the underline.
        DrawRoundCorners(painter, frame);
    }

    QPainter painter(this);
    // Fills the margin that a shrunken face leaves uncovered.
    painter.fillRect(rect(), EffectiveColor());
    // Built from two inclusive corner points, hence the -1. At width 110 with FShX 4 the face
    // spans 2 to 107, which is 106 pixels.
    const QRect shrunk(QPoint(FShX / 2, FShY / 2), QPoint(width() - Round(FShX / 2.0) - 1, height() - Round(FShY / 2.0) - 1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shrunk, face);
}
