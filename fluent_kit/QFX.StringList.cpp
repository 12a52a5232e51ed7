/*
 * Shows short texts as a grid of equal cells and highlights the one under the mouse. No cell
 * positions are stored: ItemRect computes them from the content width, cell width and spacing, and
 * both painting and hit testing go through it, so they agree after any resize. FHotItem links the
 * mouse handlers to CellColor, with -1 for no highlight.
 */
#include "fluent_kit/QFX.StringList.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

FXStringList::FXStringList(QWidget* parent)
    : FXCustomControl(parent)
{
    setMouseTracking(true);
    resize(300, 100);
    UpdateColors();
}

void FXStringList::SetItems(const QStringList& items)
{
    FItems = items;
    // The index belonged to the old list; the next mouse move finds the new item.
    FHotItem = -1;
    update();
}

void FXStringList::SetText(const QString& text)
{
    QStringList items = text.split(QLatin1Char('\n'));
    // Trimming also drops the carriage return of Windows line ends, and blank lines go next: " a
    // \r\n\n b" becomes the items "a" and "b".
    for (QString& item : items)
        item = item.trimmed();
    items.removeAll(QString());
    SetItems(items);
}

void FXStringList::SetItemWidth(int width)
{
    // At least 1, which together with a spacing of 0 or more keeps the divisor in ItemRect
    // positive.
    FItemWidth = qMax(1, width);
    update();
}

void FXStringList::SetSpacing(int spacing)
{
    FSpacing = qMax(0, spacing);
    update();
}

void FXStringList::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

int FXStringList::ItemHeight() const
{
    // Two lines, so longer names wrap inside their cell.
    return 2 * QFontMetrics(font()).height() + 12;
}

QRect FXStringList::ItemRect(int i) const
{
    if (i < 0 || i >= FItems.size())
        return {};
    const QRect area = ContentRect();
    // The last cell of a row needs no gap after it, so one spacing is added to the width. With
    // cells of 150 and spacing 8, a width of 308 gives 316 / 158 = 2 columns, while 307 gives 1.
    // An area narrower than a cell still gets one column.
    const int perRow = qMax(1, (area.width() + FSpacing) / (FItemWidth + FSpacing));
    const int row = i / perRow;
    const int column = i % perRow;
    return QRect(area.left() + column * (FItemWidth + FSpacing), area.top() + row * (ItemHeight() + FSpacing),
                 FItemWidth, ItemHeight());
}

int FXStringList::ItemAt(const QPoint& point) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        // A point in the gap between cells matches nothing and ends as -1.
        if (ItemRect(i).contains(point))
            return i;
    }
    return -1;
}

FXColor FXStringList::CellColor(int i) const
{
    const int change = ThemeManager()->DarkTheme() ? 10 : -10;
    return i == FHotItem ? FXChangeColor(FDrawColors.BackGroundInterior, change) : FDrawColors.BackGroundInterior;
}

void FXStringList::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
    if (!FCustomColors.Enabled)
        FDrawColors.BackGround = FXParentBackground(this, FDrawColors.BackGround);
}

void FXStringList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), FXToQColor(FDrawColors.BackGround));
    painter.setFont(font());
    for (int i = 0; i < FItems.size(); ++i) {
        const QRect cell = ItemRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FXToQColor(CellColor(i)));
        painter.drawRoundedRect(QRectF(cell), 4, 4);
        painter.setPen(FXToQColor(isEnabled() ? FDrawColors.ForeGround : FXPalette::DisabledGray));
        QTextOption option(Qt::AlignCenter);
        // A word too long for the cell is broken inside instead of running over the edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(QRectF(cell.adjusted(8, 4, -8, -4)), FItems[i], option);
    }
}

void FXStringList::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = ItemAt(event->position().toPoint());
    // Repaints only when the mouse enters another cell, not on each move.
    if (hot != FHotItem) {
        FHotItem = hot;
        update();
    }
    FXCustomControl::mouseMoveEvent(event);
}

void FXStringList::leaveEvent(QEvent* event)
{
    // No move event follows once the mouse is outside, so the highlight has to be cleared here.
    FHotItem = -1;
    update();
    FXCustomControl::leaveEvent(event);
}
