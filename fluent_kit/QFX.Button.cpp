/*
 * Turns the button's properties into colours and rectangles, paints from those results and carries
 * out clicks. Setters store a value and refresh what depends on it: UpdateColors for colours,
 * UpdateRects for geometry, update() for the repaint. Mouse release, a key press and the repeat
 * timer all lead to Click. A change of interaction state starts a fade whose steps move FAnimPos
 * from 0 to 255, and the current colours and the arrow offset are derived from that position.
 */
#include "fluent_kit/QFX.Button.h"

#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.PopupMenu.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

constexpr char32_t ChevronDown = 0xE70D;

int horizontalFlag(TLayout layout)
{
    switch (layout) {
    case TLayout::Beginning:
        return Qt::AlignLeft;
    case TLayout::Center:
        return Qt::AlignHCenter;
    case TLayout::Ending:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

int verticalFlag(TLayout layout)
{
    switch (layout) {
    case TLayout::Beginning:
        return Qt::AlignTop;
    case TLayout::Center:
        return Qt::AlignVCenter;
    case TLayout::Ending:
        return Qt::AlignBottom;
    }
    return Qt::AlignTop;
}

} // namespace

FXButton::FXButton(QWidget* parent)
    : FXCustomControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    resize(140, 35);

    // The state is switched off before the signal goes out, so listeners already see the ordinary
    // text and image.
    FAutoStopState = new QTimer(this);
    FAutoStopState->setSingleShot(true);
    connect(FAutoStopState, &QTimer::timeout, this, [this] {
        SetStateEnabled(false);
        emit OnStateTimeEnded();
    });

    FAutoRepeat = new QTimer(this);
    connect(FAutoRepeat, &QTimer::timeout, this, &FXButton::RepeatTick);

    FAnim = new FXIntAnim(this);
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    // The constant is in milliseconds and the animation takes it divided by 1000, so 150 becomes
    // 0.15.
    FAnim->SetDuration(FadeDurationMs / 1000.0f);
    FAnim->SetLatencyAdjustments(true);
    FAnim->SetLatencyCanSkipSteps(true);
    connect(FAnim, &FXAnimationController::OnStep, this, [this] { FadeStep(FAnim->CurrentValue()); });
    // Finishing forces position 255, so the stored position and the arrow reach their end values
    // whichever step was delivered last.
    connect(FAnim, &FXAnimationController::OnFinish, this, [this] { FadeStep(255); });

    // A hidden widget gets its resize event only when it is shown, so the resize() above has not
    // laid anything out yet; colours and rectangles are filled here to be valid at once.
    UpdateColors();
    UpdateRects();
}

FXButton::~FXButton()
{
    // The fade's worker hands its steps to this object; end it while we are whole.
    delete FAnim;
}

void FXButton::SetCustomColors(const FXCompleteColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXButton::SetCustomButtonColors(const FXColorStateSets& colors)
{
    FCustomButtonColors = colors;
    UpdateTheme(false);
}

void FXButton::SetText(const QString& text)
{
    if (FText == text)
        return;
    FText = text;
    UpdateRects();
    update();
}

// Changes the look only: OnCheck is not emitted, and checked siblings keep their state.
void FXButton::SetChecked(bool checked)
{
    if (FChecked == checked)
        return;
    FChecked = checked;
    UpdateColors();
    update();
}

void FXButton::SetWordWrap(bool wrap)
{
    if (FWordWrap == wrap)
        return;
    FWordWrap = wrap;
    UpdateRects();
    update();
}

void FXButton::SetImage(const FXIconSelect& image)
{
    FImage = image;
    UpdateRects();
    update();
}

void FXButton::SetImageScale(double scale)
{
    FImageScale = scale;
    UpdateRects();
    update();
}

void FXButton::SetImageLayout(FXDrawLayout layout)
{
    FImageLayout = layout;
    UpdateRects();
    update();
}

void FXButton::SetLayoutVertical(TLayout layout)
{
    FVertLayout = layout;
    UpdateRects();
    update();
}

void FXButton::SetLayoutHorizontal(TLayout layout)
{
    FHorizLayout = layout;
    UpdateRects();
    update();
}

void FXButton::SetAutomaticCursorPointer(bool automatic)
{
    FAutomaticMouseCursor = automatic;
    ApplyCursor();
}

void FXButton::SetButtonKind(FXButtonKind kind)
{
    if (FButtonKind == kind)
        return;
    FButtonKind = kind;
    UpdateColors();
    UpdateRects();
    update();
}

void FXButton::SetRoundness(int roundness)
{
    FRoundNess = roundness;
    update();
}

FXPopupMenu* FXButton::DropDown() const
{
    return FDropDown;
}

void FXButton::SetDropDown(FXPopupMenu* menu)
{
    FDropDown = menu;
}

void FXButton::SetMargin(int margin)
{
    FMargin = margin;
    UpdateRects();
    update();
}

void FXButton::SetStateText(const QString& text)
{
    FStateText = text;
    UpdateRects();
    update();
}

void FXButton::SetStateImage(const FXIconSelect& image)
{
    FStateImage = image;
    UpdateRects();
    update();
}

void FXButton::SetStateEnabled(bool enabled)
{
    // Enabling a state that is already on restarts the countdown: with a duration of 1000, a
    // second call after 600 ms makes the state end at 1600 ms. A duration of 0 starts no
    // countdown, so the state stays until it is switched off.
    if (FStateEnabled == enabled) {
        if (enabled && FStateDuration != 0)
            FAutoStopState->start(FStateDuration);
        return;
    }
    FStateEnabled = enabled;
    // Stopping first means that switching the state off by hand also cancels the pending timeout,
    // and OnStateTimeEnded is not emitted for it.
    FAutoStopState->stop();
    if (enabled && FStateDuration != 0)
        FAutoStopState->start(FStateDuration);
    UpdateRects();
    update();
}

void FXButton::SetLineWidth(double width)
{
    FLineWidth = width;
    UpdateRects();
    update();
}

void FXButton::SetDetail(FXDetailType detail)
{
    FDetail = detail;
    update();
}

void FXButton::SetLeftAccentPill(bool on)
{
    FLeftAccentPill = on;
    update();
}

void FXButton::SetShowText(bool show)
{
    FShowText = show;
    UpdateRects();
    update();
}

int FXButton::GetCheckedTag() const
{
    // The scan takes the parent's direct children in their child order and includes this button;
    // buttons nested in other containers are not found. The kind is not looked at, so a checked
    // button of another kind counts too.
    if (parentWidget()) {
        for (QObject* sibling : parentWidget()->children()) {
            auto* button = qobject_cast<FXButton*>(sibling);
            if (button && button->Checked())
                return button->Tag();
        }
    }
    return Tag();
}

// The steps run in a fixed order and OnClick comes last, so its listeners see the new check state,
// state text and modal result. In step 4 a non-zero duration always asks for the state to be on,
// so repeated clicks extend it; with duration 0 each click flips it.
void FXButton::Click()
{
    // 1. Toggles check themselves.
    if (FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle) {
        // With automatic checking off the flag stays as it is but OnCheck is still emitted, which
        // leaves the decision to the listener.
        if (FAutomaticCheck)
            FChecked = !FChecked;
        UpdateColors();
        update();
        emit OnCheck();
    }
    // 2. The drop-down opens its menu under the button, at least as wide.
    if (FButtonKind == FXButtonKind::Dropdown) {
        if (FDropDown) {
            FDropDown->SetMinimumWidth(width());
            FDropDown->Popup(mapToGlobal(QPoint(0, height() + 5)));
        }
        emit OnDropDown();
    }
    // 3. Links open their address.
    if (FButtonKind == FXButtonKind::Link) {
        if (!FHyperLinkURL.isEmpty())
            QDesktopServices::openUrl(QUrl(FHyperLinkURL));
        emit OnOpenLink();
    }
    // 4. The temporary state text.
    if (FAutoStateToggle)
        SetStateEnabled(FStateDuration != 0 || !FStateEnabled);
    // 5. The form takes the button's modal result.
    if (auto* form = qobject_cast<FXForm*>(window())) {
        // The flag lives on this stack frame, so a receiver must be connected directly; a queued
        // one would write to it after it is gone. When the window is not an FXForm the signal is
        // not emitted at all.
        bool sendModal = true;
        emit OnBeforeModalResult(this, &sendModal);
        if (sendModal)
            form->SetModalResult(FModalResult);
    }
    // 6. The standard click.
    emit OnClick();
}

// Reduces the kinds that depend on the check flag to the look they are drawn with. Colours, border
// width and cursor use this result, while Click and the layout test FButtonKind itself. A
// drop-down takes the accent look only through SetChecked, as Click does not check it.
FXButtonKind FXButton::EffectiveKind() const
{
    switch (FButtonKind) {
    case FXButtonKind::Toggle:
    case FXButtonKind::Dropdown:
        return FChecked ? FXButtonKind::Accent : FXButtonKind::Normal;
    case FXButtonKind::FlatToggle:
        return FChecked ? FXButtonKind::Accent : FXButtonKind::Flat;
    default:
        return FButtonKind;
    }
}

void FXButton::UpdateColors()
{
    const bool dark = ThemeManager()->DarkTheme();
    // 1. The resolved colours; the background is that of the container the button sits on.
    FDrawColors = FXResolveColors(FCustomColors);
    // Own colours keep their own background; otherwise the resolved one is passed along and
    // replaced by what the container yields.
    if (!FCustomColors.Enabled)
        FDrawColors.BackGround = FXParentBackground(this, FDrawColors.BackGround);

    const FXButtonKind kind = EffectiveKind();
    FBorderWidth = (kind == FXButtonKind::Normal || kind == FXButtonKind::Accent) ? 1 : 0;

    if (FCustomButtonColors.Enabled) {
        // 2. Own state colours.
        FButtonColors = FXColorStateSet(FCustomButtonColors, dark);
    } else {
        // 3, 4. By the effective kind.
        const int S = dark ? 10 : -10;
        // S and T change sign with the theme, so one set of formulas steps in opposite directions.
        // The accent face, for example, changes by -10 on hover and -15 on press in the dark
        // theme, and by +10 and +15 in the light one.
        const int T = dark ? 5 : -5;
        const FXColor B = FDrawColors.BackGround;
        const FXColor F = FDrawColors.ForeGround;
        const FXColor I = FDrawColors.BackGroundInterior;
        const FXColor A = FDrawColors.Accent;
        FXColorStateSet& c = FButtonColors;
        c.Accent = A;
        switch (kind) {
        case FXButtonKind::Accent:
            c.BackGroundNone = A;
            c.BackGroundHover = FXChangeColor(A, -S);
            c.BackGroundPress = FXChangeColor(A, -(T + S));
            c.ForeGroundNone = B;
            c.ForeGroundHover = B;
            c.ForeGroundPress = FXBlendColor(B, A, 100);
            break;
        case FXButtonKind::Flat:
            c.BackGroundNone = B;
            c.BackGroundHover = FXChangeColor(B, S);
            c.BackGroundPress = FXChangeColor(I, -S);
            c.ForeGroundNone = F;
            c.ForeGroundHover = F;
            c.ForeGroundPress = FXBlendColor(F, B, 100);
            break;
        case FXButtonKind::Link:
            c.BackGroundNone = B;
            c.BackGroundHover = FXChangeColor(B, S);
            c.BackGroundPress = FXChangeColor(B, -T);
            c.ForeGroundNone = A;
            c.ForeGroundHover = A;
            c.ForeGroundPress = FXChangeColor(A, -S);
            break;
        default: {
            const FXColor N = FXChangeColor(I, -T);
            c.BackGroundNone = N;
            c.BackGroundHover = FXChangeColor(N, S);
            c.BackGroundPress = FXChangeColor(I, -S);
            c.ForeGroundNone = F;
            c.ForeGroundHover = F;
            c.ForeGroundPress = FXBlendColor(F, N, 100);
            break;
        }
        }
        ApplyCursor();
    }

    // 5. A disabled button is grey.
    if (!isEnabled()) {
        FDrawColors.Accent = FXGrayColor(FDrawColors.Accent);
        FDrawColors.ForeGround = FXGrayColor(FDrawColors.ForeGround);
        // The background has to be greyed before the text colour, because the blend below uses the
        // greyed background as its base.
        FButtonColors.BackGroundNone = FXGrayColor(FButtonColors.BackGroundNone);
        const FXColor grey = FXGrayColor(FButtonColors.ForeGroundNone);
        FButtonColors.ForeGroundNone = FXBlendColor(FButtonColors.BackGroundNone, grey, 100);
    }
}

void FXButton::ApplyCursor()
{
    // WA_SetCursor without the kit's own flag means that the program has set a cursor itself, and
    // that one is left alone. The flag also limits unsetCursor below to a cursor that was set
    // here.
    if (!FAutomaticMouseCursor || (testAttribute(Qt::WA_SetCursor) && !FCursorSetByKit))
        return;
    if (EffectiveKind() == FXButtonKind::Link) {
        setCursor(Qt::PointingHandCursor);
        FCursorSetByKit = true;
    } else if (FCursorSetByKit) {
        unsetCursor();
        FCursorSetByKit = false;
    }
}

bool FXButton::FadeRunning() const
{
    return FAnim->Running();
}

// Mixes the previous state's face with the current one by FAnimPos. Without a running fade the
// current state's colour is returned as it is, so a stale position cannot tint it.
FXColor FXButton::CurrentFillColor() const
{
    const FXColor now = FButtonColors.BackGround(InteractionState());
    if (!FadeRunning())
        return now;
    return FXBlendColor(FButtonColors.BackGround(PreviousInteractionState()), now, FAnimPos);
}

FXColor FXButton::CurrentTextColor() const
{
    const FXColor now = FButtonColors.ForeGround(InteractionState());
    if (!FadeRunning())
        return now;
    return FXBlendColor(FButtonColors.ForeGround(PreviousInteractionState()), now, FAnimPos);
}

void FXButton::InteractionStateChanged()
{
    FArrowOffset = 0;
    // A fade already under way is not restarted. If the state goes from hover to press at position
    // 120, the steps go on from 120 but now blend hover with press.
    if (FAnimation && !FAnim->Running()) {
        FAnimPos = 0;
        FAnim->Start();
    }
    update();
}

void FXButton::FadeStep(int position)
{
    FAnimPos = position;
    UpdateArrowOffset();
    update();
}

// The arrow sinks by up to an eighth of the font height and comes back. With a height of 16 it
// moves from 0 to 2 pixels as hover turns into press, stays at 2 while held, and returns from 2 to
// 0 after press. A press that does not come from hover, such as one by key without the mouse,
// leaves it at 0.
void FXButton::UpdateArrowOffset()
{
    if (FButtonKind != FXButtonKind::Dropdown)
        return;
    const double h = QFontMetrics(font()).height();
    const double p = FAnimPos / 255.0;
    if (PreviousInteractionState() == FXControlState::Hover && InteractionState() == FXControlState::Press)
        FArrowOffset = FXNearest(p * h / 8);
    else if (PreviousInteractionState() == FXControlState::Press)
        FArrowOffset = FXNearest((1 - p) * h / 8);
    else
        FArrowOffset = 0;
}

QString FXButton::ShownText() const
{
    if (!FShowText)
        return QString();
    return FStateEnabled ? FStateText : FText;
}

const FXIconSelect& FXButton::ShownImage() const
{
    return FStateEnabled ? FStateImage : FImage;
}

// Lays out from the outside in: caption area, then the arrow cut from its right end, then icon and
// text in what remains. Whatever changes the text, font, image, margin or size has to lead here,
// since painting only reads the stored results.
void FXButton::UpdateRects()
{
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    // The width the painter needs, so a caption that fits is never clipped by a pixel.
    const int w = FShowText ? FXTextWidth(font(), ShownText()) : 0;

    FDrawRect = rect();
    FMainRect = ContentRect();
    // 1. The caption sits inside the line, the margin and 5 pixels.
    const int inset = FXNearest(FLineWidth) + FMargin + 5;
    // With the default line width 3 and margin 0 the inset is 8, so a content area of 140 by 35
    // leaves a caption of 124 by 19.
    FCaptionRect = FMainRect.adjusted(inset, inset, -inset, -inset);
    // 2. The drop-down arrow takes the right end.
    FIndicatorRect = QRect();
    if (FButtonKind == FXButtonKind::Dropdown) {
        // QRect::right() is left + width - 1, hence the corrections by 1. For a caption from 8 to
        // 131 and an indicator of 30, the indicator starts at 102 and the caption now ends at 96,
        // leaving 5 free pixels between them.
        const int indicator = qMax(h, 30);
        FIndicatorRect = QRect(FCaptionRect.right() + 1 - indicator, FCaptionRect.top(), indicator, FCaptionRect.height());
        FCaptionRect.setRight(FIndicatorRect.left() - 1 - 5);
    }

    FIconRect = QRect();
    const QRect& c = FCaptionRect;
    if (!ShownImage().Enabled()) {
        // 3. Text only.
        FTextRect = c;
        FTextDrawFlags = Qt::TextWordWrap | horizontalFlag(FHorizLayout) | verticalFlag(FVertLayout);
        return;
    }

    // 4. Icon and text.
    const int f = FXNearest(h * FImageScale);
    const int wrap = FWordWrap ? int(Qt::TextWordWrap) : 0;
    if (FImageLayout == FXDrawLayout::Left || FImageLayout == FXDrawLayout::Right) {
        int textWidth = w;
        int x = c.left();
        // Take a caption starting at 8 and 124 wide, with an icon of 20. Text wider than 104 is
        // limited to 104 and the group starts at 8. Text of 40 starts the group at 8 + 32 = 40
        // when centred, and at 132 - 65 = 67 when aligned to the end.
        if (textWidth > c.width() - f) {
            textWidth = qMax(0, c.width() - f);
        } else if (FHorizLayout == TLayout::Center) {
            x = c.left() + FXNearest((c.width() - w - f) / 2.0);
        } else if (FHorizLayout == TLayout::Ending) {
            x = c.right() + 1 - (f + 5 + textWidth);
        }
        int iconTop = c.top();
        if (FVertLayout == TLayout::Center)
            iconTop = c.top() + (c.height() - f) / 2;
        else if (FVertLayout == TLayout::Ending)
            iconTop = c.bottom() + 1 - f;
        if (FImageLayout == FXDrawLayout::Left) {
            FIconRect = QRect(x, iconTop, f, f);
            FTextRect = QRect(x + f + 5, c.top(), textWidth, c.height());
        } else {
            FTextRect = QRect(x, c.top(), textWidth, c.height());
            FIconRect = QRect(x + textWidth + 5, iconTop, f, f);
        }
        // The horizontal alignment is already contained in x, so the text is drawn from the left
        // of its rectangle; vertically the rectangle spans the whole caption and the flag does the
        // placing.
        FTextDrawFlags = wrap | Qt::AlignLeft | verticalFlag(FVertLayout);
        return;
    }

    // The text takes the lines wrapping gives it: words do not break where the
    // width runs out, so that can be more than w over the caption's width.
    int textWidth = c.width();
    int textHeight = 0;
    if (w > 0 && c.width() > 0) {
        if (FWordWrap)
            textWidth = FXWrapWidth(font(), ShownText(), c.width());
        // The practically unlimited height lets the metrics report the full height of the wrapped
        // lines.
        textHeight = metrics.boundingRect(QRect(0, 0, textWidth, QWIDGETSIZE_MAX), wrap, ShownText()).height();
    }
    // The inner limit keeps the height from going negative when the icon is taller than the
    // caption.
    textHeight = qMin(textHeight, qMax(0, c.height() - f));
    // Icon, gap and text are placed as one block: an icon of 20 and a line of 16 make 41, which in
    // a caption 60 high starts 9 pixels below its top when centred.
    const int column = f + 5 + textHeight;
    int y = c.top();
    if (FVertLayout == TLayout::Center)
        y = c.top() + (c.height() - column) / 2;
    else if (FVertLayout == TLayout::Ending)
        y = c.bottom() + 1 - column;
    int iconLeft = c.left();
    if (FHorizLayout == TLayout::Center)
        iconLeft = c.left() + (c.width() - f) / 2;
    else if (FHorizLayout == TLayout::Ending)
        iconLeft = c.right() + 1 - f;
    if (FImageLayout == FXDrawLayout::Top) {
        FIconRect = QRect(iconLeft, y, f, f);
        FTextRect = QRect(c.left(), y + f + 5, c.width(), textHeight);
    } else {
        FTextRect = QRect(c.left(), y, c.width(), textHeight);
        FIconRect = QRect(iconLeft, y + textHeight + 5, f, f);
    }
    FTextRect = FXNarrowed(FTextRect, textWidth, FHorizLayout);
    FTextDrawFlags = wrap | horizontalFlag(FHorizLayout) | Qt::AlignVCenter;
}

void FXButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // 1, 2. The button's own colour, then the face inside R.
    painter.fillRect(rect(), FXToQColor(FDrawColors.BackGround));
    // One pixel less in each direction keeps the antialiased edge inside the widget.
    QRectF face(0, 0, width() - 1, height() - 1);
    const double radius = FRoundNess / 2.0;

    // 3. Border or detail.
    QPen pen(Qt::NoPen);
    double penWidth = 0;
    // The whole shape is filled with the accent colour first; the face drawn over it ends
    // FLineWidth higher, so only a strip at the bottom stays visible.
    if (FDetail == FXDetailType::Underline) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(FXToQColor(FDrawColors.Accent));
        painter.drawRoundedRect(face, radius, radius);
        face.setBottom(face.bottom() - FLineWidth);
    } else {
        penWidth = FDetail == FXDetailType::Outline ? FLineWidth : FBorderWidth;
        // A QPen of width 0 still draws a one-pixel line, so without a border the pen has to stay
        // NoPen. Strokes are centred on their path, which is why the face then shrinks by half the
        // pen width on each side, 1.5 for a pen of 3.
        if (penWidth > 0)
            pen = QPen(FXToQColor(FDrawColors.BackGroundInterior), penWidth);
    }

    // 4. The face.
    face.adjust(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    if (face.width() > 0) {
        painter.setPen(pen);
        painter.setBrush(FXToQColor(CurrentFillColor()));
        painter.drawRoundedRect(face, radius, radius);
    }

    const QColor text = FXToQColor(CurrentTextColor());
    // 5. Caption.
    if (FShowText) {
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(FTextRect, FTextDrawFlags, ShownText());
    }
    // 6. Drop-down chevron.
    if (FButtonKind == FXButtonKind::Dropdown) {
        FXDrawIcon(painter, QRectF(FIndicatorRect.translated(0, FArrowOffset)),
                   QString::fromUcs4(&ChevronDown, 1), text, ThemeManager()->FormFontHeight());
    }
    // 7. Icon.
    if (ShownImage().Enabled())
        ShownImage().Draw(painter, QRectF(FIconRect), text);
    // 8. Accent pill.
    if (FLeftAccentPill) {
        // At a height of 35 the pill is 21 high and starts at 7.
        const int pill = FXNearest(height() * 0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FXToQColor(FDrawColors.Accent));
        painter.drawRoundedRect(QRectF(0, (height() - pill) / 2, 3, pill), 1.5, 1.5);
    }
}

void FXButton::PaddingChanged()
{
    UpdateRects();
    update();
}

void FXButton::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    UpdateRects();
}

void FXButton::changeEvent(QEvent* event)
{
    FXCustomControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateRects();
}

void FXButton::mousePressEvent(QMouseEvent* event)
{
    FXCustomControl::mousePressEvent(event);
    // The first repeat comes after 500 ms, and RepeatTick then shortens the interval to 50.
    // Holding for 620 ms gives clicks at about 500, 550 and 600, and the release adds its own.
    if (event->button() == Qt::LeftButton && FRepeatWhenPressed)
        FAutoRepeat->start(500);
}

void FXButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base handler runs, because that handler may change the interaction state. A
    // release outside the button does not click.
    const bool clicked = event->button() == Qt::LeftButton && InteractionState() == FXControlState::Press
                         && rect().contains(event->position().toPoint());
    FAutoRepeat->stop();
    FXCustomControl::mouseReleaseEvent(event);
    if (clicked)
        Click();
}

void FXButton::RepeatTick()
{
    // Ends the repeat if the button has left the pressed state without a release arriving here.
    if (InteractionState() != FXControlState::Press) {
        FAutoRepeat->stop();
        return;
    }
    Click();
    // Setting the interval of a running timer restarts it, so the 50 ms count from the end of
    // Click. If a listener caused the timer to stop meanwhile, this does not start it again.
    FAutoRepeat->setInterval(50);
}

void FXButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Keys click on the way down, and only once: repeats of a held key are accepted but do
        // nothing, so they do not reach the parent either.
        if (!event->isAutoRepeat()) {
            FKeyPressed = true;
            SetInteractionState(FXControlState::Press);
            Click();
        }
        event->accept();
        return;
    }
    FXCustomControl::keyPressEvent(event);
}

void FXButton::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can also produce release events marked as repeats; skipping those keeps the
    // button pressed until the real release. The flag ensures that a release whose press went
    // elsewhere is left to the base class.
    if (FKeyPressed && !event->isAutoRepeat()) {
        FKeyPressed = false;
        SetInteractionState(underMouse() ? FXControlState::Hover : FXControlState::None);
        event->accept();
        return;
    }
    FXCustomControl::keyReleaseEvent(event);
}
