/*
 * Provides a panel that fills itself with one of two theme backgrounds. UpdateColors resolves
 * both, and ControlColor picks one at paint time, so switching between them needs only a repaint.
 */
#include "fluent_kit/QFX.Layouts.h"

#include <QPaintEvent>
#include <QPainter>

FXLayout::FXLayout(QWidget* parent)
    : FXCustomControl(parent)
{
    resize(250, 200);
    UpdateColors();
}

void FXLayout::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXLayout::SetKeepSolid(bool keep)
{
    if (FKeepSolid == keep)
        return;
    FKeepSolid = keep;
    // Tells Qt that this widget paints all its pixels, so nothing is drawn beneath it first;
    // paintEvent must therefore keep filling the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent, keep);
    update();
}

void FXLayout::SetBackgroundColor(FXBackgroundColor background)
{
    if (FBackground == background)
        return;
    FBackground = background;
    update();
}

FXColor FXLayout::ControlColor() const
{
    return FBackground == FXBackgroundColor::Content ? FDrawColors.BackGroundInterior : FDrawColors.BackGround;
}

void FXLayout::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
    if (!isEnabled())
        FDrawColors.ForeGround = FXPalette::DisabledGray;
}

void FXLayout::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), FXToQColor(ControlColor()));
}
