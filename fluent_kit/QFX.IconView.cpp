/*
 * Draws a string of icon glyphs in one colour, without filling any background. The setters store a
 * value and ask for a repaint; size, position and colour are worked out at paint time by GlyphRect
 * and IconColor.
 */
#include "fluent_kit/QFX.IconView.h"

#include <QPainter>

FXIconView::FXIconView(QWidget* parent)
    : FXCustomControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(40, 40);
    UpdateColors();
}

void FXIconView::SetText(const QString& glyphs)
{
    if (FText == glyphs)
        return;
    FText = glyphs;
    update();
}

void FXIconView::SetGlyph(char32_t codePoint)
{
    // A code point above 0xFFFF takes two QChars here, but GlyphRect counts code points, so it
    // still gets one cell.
    SetText(QString::fromUcs4(&codePoint, 1));
}

void FXIconView::SetIconSize(int size)
{
    // Negative sizes become 0, which means fit to the control.
    FIconSize = qMax(0, size);
    update();
}

void FXIconView::SetUseAccentColor(bool use)
{
    FUseAccentColor = use;
    update();
}

void FXIconView::SetLayoutHorizontal(TLayout layout)
{
    FHorzLayout = layout;
    update();
}

void FXIconView::SetLayoutVertical(TLayout layout)
{
    FVertLayout = layout;
    update();
}

void FXIconView::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

FXColor FXIconView::IconColor() const
{
    // Disabled grey wins over the accent setting.
    if (!isEnabled())
        return FXPalette::DisabledGray;
    return FUseAccentColor ? FDrawColors.Accent : FDrawColors.ForeGround;
}

QRect FXIconView::GlyphRect() const
{
    const QRect area = ContentRect();
    const int size = FIconSize > 0 ? FIconSize : qMin(area.width(), area.height());
    // Each glyph gets a square cell, and an empty text still counts as one. In a 100 x 40 area at
    // the origin, one fitted glyph is 40 wide: centred it starts at x = 30, at the ending side at
    // 99 + 1 - 40 = 60.
    const int glyphWidth = size * qMax(1, int(FText.toUcs4().size()));
    int x = area.left();
    if (FHorzLayout == TLayout::Center)
        x = area.left() + (area.width() - glyphWidth) / 2;
    else if (FHorzLayout == TLayout::Ending)
        x = area.right() + 1 - glyphWidth;
    int y = area.top();
    if (FVertLayout == TLayout::Center)
        y = area.top() + (area.height() - size) / 2;
    else if (FVertLayout == TLayout::Ending)
        y = area.bottom() + 1 - size;
    return QRect(x, y, glyphWidth, size);
}

void FXIconView::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
}

void FXIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect glyphs = GlyphRect();
    FXDrawIcon(painter, QRectF(glyphs), FText, FXToQColor(IconColor()), glyphs.height());
}
