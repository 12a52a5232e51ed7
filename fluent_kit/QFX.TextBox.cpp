/*
 * Measures, wraps and draws a text label that paints no background. Changes that affect the text's
 * size go through TextChanged, which fits the bounds, then redoes the wrapping, then repaints;
 * alignment, colour and offset changes only repaint. The wrapping results are kept in FDrawnText
 * and FWrapWidth, which painting reads. FSizing marks a resize started by the label itself, so
 * that fitting does not call itself again.
 */
#include "fluent_kit/QFX.TextBox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

FXTextBox::FXTextBox(QWidget* parent)
    : FXCustomControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(180, 30);
    UpdateColors();
    DoAutoSize();
}

void FXTextBox::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXTextBox::SetUseAccentAsForeground(bool use)
{
    if (FUseAccentAsForeground == use)
        return;
    FUseAccentAsForeground = use;
    // Both colours are already in FDrawColors, so choosing the other one needs no theme update.
    update();
}

void FXTextBox::SetText(const QString& text)
{
    if (FText == text)
        return;
    FText = text;
    TextChanged();
}

void FXTextBox::SetLayoutVertical(TLayout layout)
{
    if (FVertLayout == layout)
        return;
    FVertLayout = layout;
    // Alignment does not change the measured size; DoAutoSize uses it later to decide which edge
    // stays put.
    update();
}

void FXTextBox::SetLayoutHorizontal(TLayout layout)
{
    if (FHorzLayout == layout)
        return;
    FHorzLayout = layout;
    update();
}

void FXTextBox::SetInnerMargin(int margin)
{
    if (FInnerMargin == margin)
        return;
    FInnerMargin = margin;
    TextChanged();
}

void FXTextBox::SetAutoSize(bool autoSize)
{
    if (FAutoSize == autoSize)
        return;
    FAutoSize = autoSize;
    TextChanged();
}

void FXTextBox::SetWordWrap(bool wrap)
{
    if (FWordWrap == wrap)
        return;
    FWordWrap = wrap;
    TextChanged();
}

void FXTextBox::SetShowAccelChar(bool show)
{
    if (FShowAccelChar == show)
        return;
    FShowAccelChar = show;
    TextChanged();
}

void FXTextBox::SetElipsis(bool elipsis)
{
    if (FElipsis == elipsis)
        return;
    FElipsis = elipsis;
    update();
}

void FXTextBox::SetDrawOffset(const QPoint& offset)
{
    if (FDrawOffset == offset)
        return;
    FDrawOffset = offset;
    update();
}

FXColor FXTextBox::TextColor() const
{
    return FUseAccentAsForeground ? FDrawColors.Accent : FDrawColors.ForeGround;
}

int FXTextBox::TextFlags() const
{
    // Without the flag an ampersand is drawn as it stands; with it, "&File" shows an underlined F.
    int flags = FShowAccelChar ? Qt::TextShowMnemonic : 0;
    if (FWordWrap)
        flags |= Qt::TextWordWrap | Qt::TextDontClip;
    switch (FHorzLayout) {
    case TLayout::Beginning:
        flags |= Qt::AlignLeft;
        break;
    case TLayout::Center:
        flags |= Qt::AlignHCenter;
        break;
    case TLayout::Ending:
        flags |= Qt::AlignRight;
        break;
    }
    switch (FVertLayout) {
    case TLayout::Beginning:
        flags |= Qt::AlignTop;
        break;
    case TLayout::Center:
        flags |= Qt::AlignVCenter;
        break;
    case TLayout::Ending:
        flags |= Qt::AlignBottom;
        break;
    }
    return flags;
}

QRect FXTextBox::TextRect() const
{
    return ContentRect().adjusted(FInnerMargin, FInnerMargin, -FInnerMargin, -FInnerMargin);
}

QRect FXTextBox::DrawRect() const
{
    const QRect area = TextRect();
    return FWordWrap && FWrapWidth > 0 ? FXNarrowed(area, FWrapWidth, FHorzLayout) : area;
}

void FXTextBox::TextChanged()
{
    // Fitting comes first because it can change the width that UpdateWrapping breaks the text for.
    DoAutoSize();
    UpdateWrapping();
    update();
}

void FXTextBox::UpdateWrapping()
{
    const int width = TextRect().width();
    const bool wraps = FWordWrap && width > 0;
    FDrawnText = wraps ? FXWrapText(font(), FText, width) : FText;
    // Works on FDrawnText, so the text must be wrapped first. A width of 0 makes DrawRect use the
    // whole text rectangle.
    FWrapWidth = wraps ? FXWrapWidth(font(), FDrawnText, width) : 0;
}

void FXTextBox::DoAutoSize()
{
    // setGeometry below can lead to resizeEvent and back here; FSizing ends that loop.
    if (!FAutoSize || FSizing)
        return;
    // 1. Measure the text.
    const QFontMetrics metrics(font());
    QSize text;
    if (FWordWrap) {
        const QRect area = TextRect();
        // The huge height keeps the measurement from being limited vertically, and the width is at
        // least 1 even when margins use up the area. Only the size is taken, so the alignment
        // flags do not matter.
        text = metrics.boundingRect(QRect(0, 0, qMax(1, area.width()), 100000), TextFlags(), FText).size();
    } else {
        text = metrics.size(FShowAccelChar ? Qt::TextShowMnemonic : 0, FText);
    }
    text += QSize(2 * FInnerMargin, 2 * FInnerMargin);
    // 2. Add the padding.
    QSize wanted = text + (size() - ContentRect().size());
    // 3. A docked side keeps the size its container gives it.
    switch (Align()) {
    case FXAlign::Top:
    case FXAlign::Bottom:
        wanted.setWidth(width());
        break;
    case FXAlign::Left:
    case FXAlign::Right:
        wanted.setHeight(height());
        break;
    // The container decides both dimensions, so there is nothing to fit.
    case FXAlign::Client:
        return;
    case FXAlign::None:
        break;
    }
    // 4. Keep the anchored edge.
    QRect bounds = geometry();
    const int dw = wanted.width() - bounds.width();
    const int dh = wanted.height() - bounds.height();
    // Growing from 100 to 140 gives dw = 40: centred text moves the left edge by 20, Ending by 40
    // so that the right edge stays, and Beginning leaves it alone.
    if (FHorzLayout == TLayout::Center)
        bounds.moveLeft(bounds.left() - dw / 2);
    else if (FHorzLayout == TLayout::Ending)
        bounds.moveLeft(bounds.left() - dw);
    if (FVertLayout == TLayout::Center)
        bounds.moveTop(bounds.top() - dh / 2);
    else if (FVertLayout == TLayout::Ending)
        bounds.moveTop(bounds.top() - dh);
    // 5. Only a real change moves the control.
    if (wanted == bounds.size())
        return;
    bounds.setSize(wanted);
    FSizing = true;
    setGeometry(bounds);
    FSizing = false;
}

void FXTextBox::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
}

void FXTextBox::PaddingChanged()
{
    TextChanged();
}

void FXTextBox::paintEvent(QPaintEvent*)
{
    // Transparent: the text sits on whatever container colour is behind it.
    QPainter painter(this);
    painter.setPen(FXToQColor(TextColor()));
    const QRect area = DrawRect().translated(FDrawOffset);
    QString shown = FDrawnText;
    // Shortened at paint time from the full text, so it fits the present width without any stored
    // state. Wrapped text is not shortened.
    if (FElipsis && !FWordWrap)
        shown = painter.fontMetrics().elidedText(FText, Qt::ElideRight, area.width(),
                                                 FShowAccelChar ? Qt::TextShowMnemonic : 0);
    painter.drawText(area, TextFlags(), shown);
}

void FXTextBox::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    // A new width changes the line breaks and with them the height; unwrapped text measures the
    // same at any size.
    if (FWordWrap) {
        DoAutoSize();
        UpdateWrapping();
    }
}

void FXTextBox::changeEvent(QEvent* event)
{
    FXCustomControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        TextChanged();
}
