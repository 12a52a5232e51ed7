/*
 * Runs a pop-up window that lists items, lets mouse or keyboard pick one and reports the choice by
 * signals. Popup lets the owner fill the menu, measures it, places it on the screen and starts a
 * timer that calls RevealStep until the full size and opacity are reached. Mouse and keys share
 * one highlighted index, FHotItem, where -1 means none, and both end in Choose. Painting, hit
 * testing and measuring rely on the same row geometry, so ItemRect and ContentSize have to change
 * together.
 */
#include "fluent_kit/QFX.PopupMenu.h"

#include "fluent_kit/QFX.Controls.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

constexpr char32_t CheckMark = 0xE73E;
constexpr int RevealSteps = 8;
constexpr int Padding = 4;

} // namespace

FXPopupItem::FXPopupItem(const QString& text, QObject* parent)
    : QObject(parent)
    , FText(text)
{
}

FXPopupMenu::FXPopupMenu(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // Without tracking, moves arrive only while a button is held, and the highlight would not
    // follow the pointer.
    setMouseTracking(true);
    setFont(FXThemeManager::Font(ThemeManager()->FormFont(), 10));
    FReveal = new QTimer(this);
    FReveal->setInterval(15);
    connect(FReveal, &QTimer::timeout, this, &FXPopupMenu::RevealStep);
}

FXPopupItem* FXPopupMenu::AddItem(const QString& text, bool checked)
{
    // The menu owns the item, which has no QObject parent that could delete it too. The returned
    // pointer survives later additions, as the vector moves only the owning pointers, and ends
    // with Clear or the menu.
    FItems.push_back(std::make_unique<FXPopupItem>(text));
    FItems.back()->SetChecked(checked);
    return FItems.back().get();
}

void FXPopupMenu::Clear()
{
    FItems.clear();
    FHotItem = -1;
    update();
}

FXPopupItem* FXPopupMenu::Item(int i) const
{
    // Null for an index out of range, including the -1 of an empty highlight; Choose relies on
    // this.
    return i >= 0 && i < ItemCount() ? FItems[size_t(i)].get() : nullptr;
}

QFont FXPopupMenu::ItemFont(int i) const
{
    // The index must be valid, because the item is used without a null test. Family and size are
    // looked up per item since each can have its own language; the weight is then copied from the
    // menu's font.
    QFont itemFont = FXThemeManager::Font(ThemeManager()->FormFont(), font().pointSizeF(), Item(i)->Language());
    itemFont.setWeight(font().weight());
    return itemFont;
}

QSize FXPopupMenu::ContentSize() const
{
    int width = 0;
    for (int i = 0; i < ItemCount(); ++i)
        width = qMax(width, FXTextWidth(ItemFont(i), Item(i)->Text()));
    // Beyond the widest text this adds 36 + 24 + 8 = 68 pixels. Painting takes 36 for the check
    // column, 12 at the right and 8 for padding, which leaves 12 spare. Three items are 3 * 34 + 8
    // = 110 high.
    width += CheckColumn + 24 + 2 * Padding;
    return {qMax(width, FMinimumWidth), ItemCount() * ItemHeight + 2 * Padding};
}

QRect FXPopupMenu::ItemRect(int i) const
{
    return QRect(Padding, Padding + i * ItemHeight, width() - 2 * Padding, ItemHeight);
}

int FXPopupMenu::ItemAt(const QPoint& point) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (ItemRect(i).contains(point))
            return i;
    }
    return -1;
}

void FXPopupMenu::Popup(const QPoint& screenPoint)
{
    // Has to come before measuring, since handlers may add or remove items.
    emit OnBeforePopup();
    FFullSize = ContentSize();
    QRect area(screenPoint, FFullSize);
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect available = screen->availableGeometry();
        // With no room below, the menu opens upwards and ends just above the point: at y 1000 with
        // height 110 and a last usable row of 1079, it would reach 1109, so it covers 890 to 999
        // instead.
        if (area.bottom() > available.bottom())
            area.moveBottom(screenPoint.y() - 1);
        // Too far right, it slides left to the screen's edge rather than flipping over.
        if (area.right() > available.right())
            area.moveRight(available.right());
    }
    FHotItem = -1;
    move(area.topLeft());
    FRevealStep = FAnimationStyle == FXAnimateSelection::Instant ? RevealSteps : 0;
    // The first step runs before show, so the window never appears at an old size or opacity. For
    // Instant the counter already stands at its limit, and this one call finishes the job without
    // the timer.
    RevealStep();
    show();
    setFocus();
    if (FRevealStep < RevealSteps)
        FReveal->start();
}

// Opens the menu over a few frames: fading in, or growing downwards
// linearly or along a square curve.
void FXPopupMenu::RevealStep()
{
    FRevealStep = qMin(RevealSteps, FRevealStep + 1);
    const double t = double(FRevealStep) / RevealSteps;
    // Each style sets both opacity and size, because an earlier opening in another style may have
    // left either one part-way.
    switch (FAnimationStyle) {
    case FXAnimateSelection::Opacity:
        setWindowOpacity(t);
        resize(FFullSize);
        break;
    case FXAnimateSelection::Linear:
    case FXAnimateSelection::Square: {
        // The square curve starts fast and slows down: halfway, at t = 0.5, it gives 1 - 0.25 =
        // 0.75 of the height. The height is kept at 1 or more.
        const double grown = FAnimationStyle == FXAnimateSelection::Square ? 1 - (1 - t) * (1 - t) : t;
        setWindowOpacity(1);
        resize(FFullSize.width(), qMax(1, int(FFullSize.height() * grown)));
        break;
    }
    case FXAnimateSelection::Instant:
        setWindowOpacity(1);
        resize(FFullSize);
        break;
    }
    if (FRevealStep >= RevealSteps)
        FReveal->stop();
}

void FXPopupMenu::Choose(int i)
{
    FXPopupItem* item = Item(i);
    // A disabled item, or Enter with nothing highlighted, leaves the menu open and fires nothing.
    if (!item || !item->Enabled())
        return;
    hide();
    emit item->OnClick(item);
    emit OnItemClick(item);
}

void FXPopupMenu::UpdateTheme(bool)
{
    // Colours and item fonts are fetched anew on each paint, so a repaint is enough.
    update();
}

void FXPopupMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Without a compositor a window has no transparent corners, so the
    // rounded outline is cut out of the window itself.
    if (FEnableRadius && !FFlatMenu) {
        // Runs on every reveal step that changes the size, so the corners stay round while the
        // menu grows. The radius of 8 matches the border in paintEvent.
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}

void FXPopupMenu::paintEvent(QPaintEvent*)
{
    const bool dark = ThemeManager()->DarkTheme();
    const FXCompleteColorSet& colors = ThemeManager()->SystemColor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const FXColor back = colors.BackGroundInterior;
    painter.fillRect(rect(), FXToQColor(back));
    if (FEnableBorder && !FFlatMenu) {
        const FXColor border = ThemeManager()->SystemGrayControl().GetColor(dark, FXControlState::None);
        painter.setPen(QPen(FXToQColor(FXBlendColor(back, border, 120)), 1));
        painter.setBrush(Qt::NoBrush);
        const double radius = FEnableRadius ? 8 : 0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    for (int i = 0; i < ItemCount(); ++i) {
        const FXPopupItem* item = FItems[size_t(i)].get();
        const QRect cell = ItemRect(i);
        if (i == FHotItem && item->Enabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(FXToQColor(FXChangeColor(back, dark ? 12 : -12)));
            painter.drawRoundedRect(QRectF(cell).adjusted(2, 1, -2, -1), 4, 4);
        }
        const QColor text = FXToQColor(item->Enabled() ? colors.ForeGround : FXPalette::DisabledGray);
        if (item->Checked()) {
            // The length of 1 is needed because a lone code point has no terminating zero. Text
            // starts after the check column whether or not the item is checked, which keeps all
            // rows aligned.
            FXDrawIcon(painter, QRectF(cell.left(), cell.top(), CheckColumn, cell.height()),
                       QString::fromUcs4(&CheckMark, 1), text, 16);
        }
        painter.setPen(text);
        painter.setFont(ItemFont(i));
        painter.drawText(cell.adjusted(CheckColumn, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, item->Text());
    }
}

void FXPopupMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = ItemAt(event->position().toPoint());
    if (hot != FHotItem) {
        FHotItem = hot;
        update();
    }
}

void FXPopupMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int i = ItemAt(event->position().toPoint());
    // A release on the padding hits no item yet lies inside the window, so the menu stays open.
    if (i >= 0)
        Choose(i);
    else if (!rect().contains(event->position().toPoint()))
        hide();
}

void FXPopupMenu::MoveHot(int direction)
{
    if (ItemCount() == 0)
        return;
    // With no highlight the start lies just outside the list: going down, -1 + 1 gives the first
    // item; going up among three, (3 - 1 + 3) % 3 = 2 gives the last.
    int next = FHotItem >= 0 ? FHotItem : (direction > 0 ? -1 : ItemCount());
    // Disabled items are passed over, and the count of tries ends the search when all are
    // disabled. The highlight then rests on a disabled item, which paintEvent doesn't mark and
    // Choose ignores.
    for (int tries = 0; tries < ItemCount(); ++tries) {
        next = (next + direction + ItemCount()) % ItemCount();
        if (FItems[size_t(next)]->Enabled())
            break;
    }
    FHotItem = next;
    update();
}

void FXPopupMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        MoveHot(1);
        break;
    case Qt::Key_Up:
        MoveHot(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Choose(FHotItem);
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FXPopupMenu::leaveEvent(QEvent* event)
{
    FHotItem = -1;
    update();
    QWidget::leaveEvent(event);
}
