/*
 * Keeps at most one radio button checked among those with the same parent widget, with no group
 * object: SetChecked walks the parent's direct children and unchecks the others. Clicks and keys
 * only ever check a button, while code can also uncheck one. The icon is built from glyphs, with a
 * dot that reacts to hover and press.
 */
#include "fluent_kit/QFX.RadioButton.h"

#include <QPainter>

namespace {

constexpr char32_t CircleFilled = 0xE91F;
constexpr char32_t InnerDot = 0xECCC;
constexpr char32_t CircleOutline = 0xECCA;

QString glyph(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

FXRadioButton::FXRadioButton(QWidget* parent)
    : FXSelectControl(QStringLiteral("Fluent Radio Button"), parent)
{
    UpdateColors();
    UpdateRects();
}

void FXRadioButton::SetChecked(bool checked)
{
    if (FChecked == checked)
        return;
    // Set before the siblings are visited. Their SetChecked(false) calls neither visit siblings
    // nor emit, so the recursion stops there.
    FChecked = checked;
    if (checked) {
        if (parentWidget()) {
            for (QObject* sibling : parentWidget()->children()) {
                auto* radio = qobject_cast<FXRadioButton*>(sibling);
                if (radio && radio != this)
                    radio->SetChecked(false);
            }
        }
        // Sent after the siblings are cleared, so a handler calling GetCheckedTag gets this
        // button's tag.
        emit OnCheck();
    }
    update();
}

int FXRadioButton::GetCheckedTag() const
{
    if (parentWidget()) {
        for (QObject* sibling : parentWidget()->children()) {
            auto* radio = qobject_cast<FXRadioButton*>(sibling);
            if (radio && radio->Checked())
                return radio->Tag();
        }
    }
    return Tag();
}

void FXRadioButton::ClickAction()
{
    if (!FChecked)
        SetChecked(true);
}

bool FXRadioButton::ClickKey(int key) const
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void FXRadioButton::PaintIcon(QPainter& painter)
{
    const QRectF icon(IconRect());
    if (!FChecked) {
        FXDrawIcon(painter, icon, glyph(CircleOutline), FXToQColor(TextColor()));
        return;
    }
    FXDrawIcon(painter, icon, glyph(CircleFilled), FXToQColor(IconColor()));
    const int side = int(qMin(icon.width(), icon.height()));
    QRectF dot = icon;
    // Whole-number division: a side of 20 grows by 1 at each edge to 22 on hover and shrinks to 18
    // on press.
    if (InteractionState() == FXControlState::Hover)
        dot.adjust(-side / 12, -side / 12, side / 12, side / 12);
    else if (InteractionState() == FXControlState::Press)
        dot.adjust(side / 16, side / 16, -side / 16, -side / 16);
    FXDrawIcon(painter, dot, glyph(InnerDot), FXToQColor(DrawColors().BackGround), int(qMin(dot.width(), dot.height())));
}
