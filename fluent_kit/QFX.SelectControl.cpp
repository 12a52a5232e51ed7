/*
 * Lays out and paints a caption beside an icon area and an optional picture, and turns mouse and
 * key input into a single click path. Setters that affect geometry call UpdateRects, which fills
 * the cached rectangles that paintEvent and the cursor check read. A left release or a click key
 * ends in DoClick, which signals first and then lets the derived class act. Colours are worked out
 * separately in UpdateColors, so painting reads cached values only.
 */
#include "fluent_kit/QFX.SelectControl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FXSelectControl::FXSelectControl(const QString& text, QWidget* parent)
    : FXCustomControl(parent)
    , FText(text)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor over the
    // icon would not follow the mouse.
    setMouseTracking(true);
    // Qt delivers this resize event before the first show at the latest, and that fills the
    // rectangles unless a setter has done so earlier.
    resize(180, 30);
}

void FXSelectControl::SetText(const QString& text)
{
    if (FText == text)
        return;
    FText = text;
    update();
}

void FXSelectControl::SetIconScale(double scale)
{
    FIconScale = scale;
    UpdateRects();
    update();
}

void FXSelectControl::SetTextSpacing(int spacing)
{
    FTextSpacing = spacing;
    UpdateRects();
    update();
}

void FXSelectControl::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXSelectControl::SetWordWrap(bool wrap)
{
    FWordWrap = wrap;
    update();
}

void FXSelectControl::SetImage(const FXIconSelect& image)
{
    FImage = image;
    UpdateRects();
    update();
}

void FXSelectControl::SetImageScale(double scale)
{
    FImageScale = scale;
    UpdateRects();
    update();
}

void FXSelectControl::SetLayout(FXDrawLayout layout)
{
    FLayout = layout;
    UpdateRects();
    update();
}

FXColor FXSelectControl::TextColor() const
{
    return isEnabled() ? FDrawColors.ForeGround : FXPalette::DisabledGray;
}

void FXSelectControl::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
    // With custom colours enabled their own background stays; otherwise the resolved one goes
    // through FXParentBackground.
    if (!FCustomColors.Enabled)
        FDrawColors.BackGround = FXParentBackground(this, FDrawColors.BackGround);
    const FXColor base = isEnabled() ? FDrawColors.Accent : FXPalette::DisabledGray;
    // The first and last colours are the plain base, the middle two are shifted by 25 and -25. A
    // disabled control builds all four from the gray.
    FIconAccentColors = FXSingleColorStateSet(base, FXChangeColor(base, 25), FXChangeColor(base, -25), base);
}

void FXSelectControl::UpdateRects()
{
    const int textHeight = QFontMetrics(font()).height();
    // The icon side follows the font: a text height of 20 at scale 0.5 gives e = 10.
    const int e = FXNearest(textHeight * FIconScale);
    const int s = FTextSpacing;
    FDrawRect = ContentRect();
    const QRect& d = FDrawRect;
    switch (FLayout) {
    case FXDrawLayout::Left:
        // QRect::right() is left + width - 1, hence the + 1 terms. With e = 10, s = 6 and a 180
        // wide area at 0, the icon takes 0 to 21 and the text 28 to 179.
        FIconRect = QRect(d.left(), d.top(), e + 2 * s, d.height());
        FTextRect = QRect(FIconRect.right() + 1 + s, d.top(), 0, d.height());
        FTextRect.setRight(d.right());
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        FIconRect = QRect(d.right() + 1 - (e + s), d.top(), e + s, d.height());
        FTextRect = QRect(d.left(), d.top(), 0, d.height());
        // Same numbers mirrored: the icon starts at 164 and the text ends at 151, so both sides
        // leave the text 152 pixels.
        FTextRect.setRight(FIconRect.left() - 1 - 2 * s);
        FTextLayout = TLayout::Beginning;
        break;
    case FXDrawLayout::Top: {
        // The band spans the full width, but the icon is only the e by e square centred in it, s
        // below its top.
        const QRect band(d.left(), d.top(), d.width(), e + 2 * s);
        FIconRect = QRect(band.left() + (band.width() - e) / 2, band.top() + s, e, e);
        FTextRect = QRect(d.left(), band.bottom() + 1 + s, d.width(), 0);
        FTextRect.setBottom(d.bottom());
        FTextLayout = TLayout::Center;
        break;
    }
    case FXDrawLayout::Bottom: {
        const QRect band(d.left(), d.bottom() + 1 - (e + 2 * s), d.width(), e + 2 * s);
        FIconRect = QRect(band.left() + (band.width() - e) / 2, band.top() + s, e, e);
        FTextRect = QRect(d.left(), d.top(), d.width(), 0);
        FTextRect.setBottom(band.top() - 1);
        FTextLayout = TLayout::Center;
        break;
    }
    }
    // Cleared first, so ImageRect() is empty when no picture is set.
    FImageRect = QRect();
    if (FImage.Enabled()) {
        const int size = FXNearest(textHeight * FImageScale);
        // Must follow the switch, because the picture is cut from the finished text rectangle. At
        // text height 20 and scale 1.5 it is 30 wide: text starting at 28 moves to 64, while its
        // right edge stays.
        FImageRect = QRect(FTextRect.left(), FTextRect.top() + (FTextRect.height() - size) / 2, size, size);
        FTextRect.setLeft(FImageRect.right() + 1 + s);
    }
}

int FXSelectControl::TextDrawFlags() const
{
    int flags = Qt::AlignVCenter;
    if (FWordWrap)
        flags |= Qt::TextWordWrap;
    flags |= FTextLayout == TLayout::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    return flags;
}

void FXSelectControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fills the whole widget, padding included, not just the content rectangle.
    painter.fillRect(rect(), FXToQColor(FDrawColors.BackGround));

    painter.setPen(FXToQColor(TextColor()));
    painter.setFont(font());
    painter.drawText(FTextRect, TextDrawFlags(), FText);

    if (FImage.Enabled())
        FImage.Draw(painter, QRectF(FImageRect), FXToQColor(TextColor()));
    PaintIcon(painter);
}

void FXSelectControl::PaddingChanged()
{
    UpdateRects();
    update();
}

void FXSelectControl::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    UpdateRects();
}

void FXSelectControl::changeEvent(QEvent* event)
{
    FXCustomControl::changeEvent(event);
    // Icon and picture sizes derive from the font height, so the old rectangles no longer fit.
    if (event->type() == QEvent::FontChange)
        UpdateRects();
}

void FXSelectControl::DoClick()
{
    // Emitted even for a read-only control. The flags are tested afterwards, so a directly
    // connected slot sees the state from before ClickAction and can still block it by setting
    // read-only.
    emit OnClick();
    if (!FReadOnly && isEnabled())
        ClickAction();
}

void FXSelectControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Evaluated before the base handler runs, since that may change the interaction state.
    // Dragging out of the control and releasing there is no click.
    const bool clicked = event->button() == Qt::LeftButton && InteractionState() == FXControlState::Press
                         && rect().contains(event->position().toPoint());
    FXCustomControl::mouseReleaseEvent(event);
    if (clicked)
        DoClick();
}

void FXSelectControl::mouseMoveEvent(QMouseEvent* event)
{
    if (FAutomaticMouseCursor) {
        // For Left and Right the icon rectangle has the full content height and includes spacing;
        // for Top and Bottom it is just the icon square.
        if (FIconRect.contains(event->position().toPoint()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    FXCustomControl::mouseMoveEvent(event);
}

void FXSelectControl::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is left out so that holding the key down clicks once; the repeats go to the base
    // class.
    if (ClickKey(event->key()) && !event->isAutoRepeat()) {
        DoClick();
        event->accept();
        return;
    }
    FXCustomControl::keyPressEvent(event);
}
