/*
 * Drives a three-state check box: a state change picks either an immediate repaint or a timed
 * drawing of the mark, and the paint code turns the progress value into a partial stroke. A click
 * goes through ClickAction to SetState, which restarts or stops the timer, and each tick raises
 * the progress and asks for a repaint. The painter reads only the state, the progress and the
 * animation flag, so progress must be 100 whenever no animation runs.
 */
#include "fluent_kit/QFX.Checkbox.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr char32_t BoxOutline = 0xE003;
constexpr char32_t BoxChecked = 0xE005;
constexpr char32_t BoxFilled = 0xE73B;
constexpr char32_t BoxDash = 0xE73C;

QString glyph(char32_t codePoint)
{
    // The explicit count is needed because the argument is a single value with no terminating zero
    // after it.
    return QString::fromUcs4(&codePoint, 1);
}

QPointF along(const QPointF& from, const QPointF& to, double t)
{
    return from + (to - from) * t;
}

} // namespace

FXCheckBox::FXCheckBox(QWidget* parent)
    : FXSelectControl(QStringLiteral("Fluent Checkbox"), parent)
{
    // The timer must exist before the first SetState, which uses it without a null check; the
    // parent owns and deletes it.
    FAnimateTimer = new QTimer(this);
    FAnimateTimer->setInterval(1);
    connect(FAnimateTimer, &QTimer::timeout, this, &FXCheckBox::AnimationTick);
    UpdateColors();
    UpdateRects();
}

void FXCheckBox::SetState(FXCheckBoxState state)
{
    if (FState == state)
        return;
    // Only the two forward steps animate, Unchecked to Checked and Checked to Grayed. Clearing the
    // box, or going from Grayed straight to Checked, shows the final picture at once.
    const bool animate = FAnimationEnabled
                         && ((FState == FXCheckBoxState::Unchecked && state == FXCheckBoxState::Checked)
                             || (FState == FXCheckBoxState::Checked && state == FXCheckBoxState::Grayed));
    if (animate) {
        FAnimationStatus = 0;
        FAnimateTimer->start();
    } else {
        // A change made halfway through an animation, say at 40, must end the timer and jump to
        // 100, or the new state would start with a partial mark.
        FAnimateTimer->stop();
        FAnimationStatus = 100;
    }
    // The state is stored before the signal goes out, so a handler that calls State() reads the
    // new value.
    FState = state;
    emit OnChangeValue();
    UpdateRects();
    update();
}

void FXCheckBox::SetChecked(bool checked)
{
    SetState(checked ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked);
}

void FXCheckBox::SetAllowGrayed(bool allow)
{
    FAllowGrayed = allow;
    // Grayed is no longer reachable by clicking, so it falls back to Unchecked; this emits
    // OnChangeValue but not OnChange.
    if (!allow && FState == FXCheckBoxState::Grayed)
        SetState(FXCheckBoxState::Unchecked);
}

bool FXCheckBox::AnimationRunning() const
{
    return FAnimateTimer->isActive();
}

void FXCheckBox::AnimationTick()
{
    // Steps of 5 take 20 ticks from 0 to 100. The cap keeps the stroke from running past its end
    // point.
    FAnimationStatus = qMin(100, FAnimationStatus + AnimationStep);
    if (FAnimationStatus >= 100)
        FAnimateTimer->stop();
    update();
}

void FXCheckBox::ClickAction()
{
    switch (FState) {
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FXCheckBoxState::Unchecked);
        break;
    }
    // Emitted for clicks only, after SetState has already emitted OnChangeValue.
    emit OnChange();
}

void FXCheckBox::PaintIcon(QPainter& painter)
{
    const QRectF icon(IconRect());
    const QColor foreground = FXToQColor(TextColor());
    const QColor accent = FXToQColor(IconColor());
    const QColor background = FXToQColor(DrawColors().BackGround);

    if (FState == FXCheckBoxState::Unchecked) {
        FXDrawIcon(painter, icon, glyph(BoxOutline), foreground);
        return;
    }
    if (FState == FXCheckBoxState::Checked && !FAnimationEnabled) {
        FXDrawIcon(painter, icon, glyph(BoxChecked), accent);
        return;
    }
    // The filled box is grown by a twelfth of the icon on each side: a 24 pixel icon gives d = 2
    // and a 28 pixel box. Below 12 pixels d is 0.
    const int d = int(qMin(icon.width(), icon.height())) / 12;
    const QRectF filled = icon.adjusted(-d, -d, d, d);
    FXDrawIcon(painter, icon, glyph(BoxOutline), accent);
    FXDrawIcon(painter, filled, glyph(BoxFilled), accent, int(qMin(filled.width(), filled.height())));

    const int w = int(icon.width());
    const int h = int(icon.height());
    const int cx = int(icon.left()) + w / 2;
    const int cy = int(icon.top()) + h / 2;
    const double progress = FAnimationStatus;
    if (FState == FXCheckBoxState::Checked) {
        const QPointF a(cx - w / 4, cy - h / 10);
        const QPointF b(cx - w / 10, cy + h / 10);
        const QPointF c(cx + w / 4, cy - h / 4);
        // The first half of the progress draws the short leg from a to b, the second half the long
        // leg from b to c. At 75 the short leg is complete and the long one is half drawn.
        QPainterPath mark(a);
        mark.lineTo(along(a, b, qMin(progress, 50.0) / 50));
        if (progress > 50)
            mark.lineTo(along(b, c, (progress - 50) / 50));
        painter.strokePath(mark, QPen(background, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    // Grayed.
    if (!FAnimationEnabled) {
        FXDrawIcon(painter, filled, glyph(BoxDash), background, int(qMin(filled.width(), filled.height())));
        return;
    }
    // For w = 20 the dash runs from cx - 7 to cx + 6, and its right end moves with the progress.
    const QPointF from(cx - FXNearest(w / 3.0), cy - 1);
    const QPointF to(cx + FXNearest(w / 3.0) - 1, cy - 1);
    painter.setPen(QPen(background, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, along(from, to, progress / 100));
}
