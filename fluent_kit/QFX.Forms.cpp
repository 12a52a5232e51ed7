/*
 * Implements a frameless top-level window that paints its own title bar and hosts a close box as a
 * child control. UpdateTheme resolves the colours into cached values, which paintEvent and the
 * close box then read. Closing by any route passes through closeEvent, where FormCloseQuery can
 * refuse; an accepted close or a hide ends the local event loop that ShowModal waits in. Dragging
 * is handed to the window system first, with FDragging and a mouse grab as the fallback.
 */
#include "fluent_kit/QFX.Forms.h"

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// A QPointer, so it becomes null when that form is destroyed; the next form built with the plain
// window type then takes its place.
QPointer<FXForm> gMainForm;

// Colours are stored with red in the lowest byte: 0xC4 is 196, 0x2B is 43 and 0x1C is 28.
constexpr FXColor CloseHover = 0x1C2BC4; // RGB 196, 43, 28
constexpr FXColor ClosePress = 0x1A27B4;
constexpr QChar CloseGlyph(0xE10A);

// Close button of the title bar. It keeps no colours of its own but asks the form at each paint,
// so a theme change shows at the next repaint.
class FXTitlebarCloseBox : public FXCustomControl {
public:
    explicit FXTitlebarCloseBox(FXForm* form)
        : FXCustomControl(form)
        , FForm(form)
    {
        // Without a focus policy, a click here leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FXColor back = FForm->TitlebarColorValue();
        FXColor glyph = FForm->ForegroundColorValue();
        if (InteractionState() == FXControlState::Hover) {
            back = CloseHover;
            glyph = 0xFFFFFF;
        } else if (InteractionState() == FXControlState::Press) {
            back = ClosePress;
            glyph = 0xFFFFFF;
        }
        painter.fillRect(rect(), FXToQColor(back));
        FXDrawIcon(painter, QRectF(rect()), QString(CloseGlyph), FXToQColor(glyph), 10);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Taken before the base handler runs, so the decision rests on the state in which the
        // release found the box. Letting go outside the box cancels the click.
        const bool clicked = event->button() == Qt::LeftButton && InteractionState() == FXControlState::Press
                             && rect().contains(event->position().toPoint());
        FXCustomControl::mouseReleaseEvent(event);
        if (clicked)
            FForm->close();
    }

private:
    FXForm* FForm;
};

class FXSmokeOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, ThemeManager()->DarkTheme() ? 140 : 90));
    }
    // The smoke swallows clicks so the dimmed window cannot be used meanwhile.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

bool isButtonUsable(const FXButton* button)
{
    // isVisibleTo the window also rules out a button on a hidden page, yet does not depend on the
    // window itself being shown.
    return button->isVisibleTo(button->window()) && button->isEnabled() && button->focusPolicy() != Qt::NoFocus;
}

} // namespace

FXForm::FXForm(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint)
{
    setFont(FXThemeManager::Font(ThemeManager()->FormFont(), 10));
    FCloseBox = new FXTitlebarCloseBox(this);
    PlaceTitlebarParts();
    // Only the plain window type may claim the main form; dialogs and tool windows are passed
    // over.
    if (!gMainForm && windowType() == Qt::Window)
        gMainForm = this;
    UpdateTheme(false);
}

FXForm::~FXForm() = default;

FXForm* FXForm::MainForm()
{
    return gMainForm;
}

void FXForm::SetMainForm(FXForm* form)
{
    gMainForm = form;
}

void FXForm::SetTitlebarHeight(int height)
{
    if (FTitlebarHeight == height)
        return;
    FTitlebarHeight = height;
    PlaceTitlebarParts();
    update();
}

void FXForm::SetTitlebarText(const QString& text)
{
    if (FTitlebarText == text)
        return;
    FTitlebarText = text;
    update(TitlebarRect());
}

void FXForm::SetTitlebarIcon(bool show)
{
    if (FTitlebarIcon == show)
        return;
    FTitlebarIcon = show;
    update(TitlebarRect());
}

void FXForm::SetTitlebarClose(bool show)
{
    FTitlebarClose = show;
    FCloseBox->setVisible(show);
}

QWidget* FXForm::CloseBox() const
{
    return FCloseBox;
}

void FXForm::SetBackgroundColor(FXBackgroundColor background)
{
    if (FBackground == background)
        return;
    FBackground = background;
    // The background under the children changes, so they are updated too.
    UpdateTheme(true);
}

void FXForm::SetCustomColors(const FXCompleteColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(true);
}

void FXForm::SetCustomTitlebarColors(const FXCompleteColorSets& colors)
{
    FCustomTitlebarColors = colors;
    // No pass over the children is needed: the close box reads the title bar colours from the form
    // when it paints.
    UpdateTheme(false);
}

void FXForm::StartWindowDrag(const QPoint& globalPress)
{
    // When the system takes over the move, FDragging stays false and the mouse handlers below play
    // no part.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Without a window manager that moves windows (or on platforms without
    // the request) the window follows the mouse until the button is released.
    FDragging = true;
    // Offset of the press from the window's corner. Pressed at (500, 320) with the window at (400,
    // 300) it is (100, 20); a mouse at (510, 330) then puts the window at (410, 310).
    FDragOffset = globalPress - pos();
    grabMouse();
}

void FXForm::SetSmoke(bool on)
{
    if (on && !FSmoke) {
        FSmoke = new FXSmokeOverlay(this);
        FSmoke->setGeometry(rect());
        // A child added to a window already on screen stays hidden until shown explicitly.
        FSmoke->show();
        FSmoke->raise();
    } else if (!on && FSmoke) {
        delete FSmoke;
        FSmoke = nullptr;
    }
}

bool FXForm::Smoke() const
{
    return FSmoke != nullptr;
}

void FXForm::SetModalResult(int result)
{
    // The result is stored in any case. During a modal run a non-zero one also asks the window to
    // close, which FormCloseQuery may still refuse, leaving the loop running.
    FModalResult = result;
    if (result != 0 && FModalLoop)
        close();
}

int FXForm::ShowModal()
{
    // Clears what an earlier run left, so a result set before this call is lost.
    FModalResult = 0;
    // Must precede show(), since Qt ignores a change of modality on a visible window.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    FModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The loop lives on this stack frame. The pointer is cleared before hide(), because hideEvent
    // would otherwise call quit through it.
    FModalLoop = nullptr;
    hide();
    return FModalResult;
}

void FXForm::CenterOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = geometry();
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
}

void FXForm::CenterOver(const QWidget* other)
{
    if (!other) {
        CenterOnScreen();
        return;
    }
    QRect area = geometry();
    // For a top-level window geometry() is in screen coordinates, which is what move() expects
    // here.
    area.moveCenter(other->geometry().center());
    move(area.topLeft());
}

void FXForm::UpdateTheme(bool updateChildren)
{
    // Holds back painting while the colours change. The earlier state is put back at the end, and
    // switching updates on again makes Qt schedule a repaint.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const FXCompleteColorSets& sets = FCustomColors.Enabled ? FCustomColors : ThemeManager()->SystemColorSet();
    const FXColor background = sets.ThemeColor(FBackground == FXBackgroundColor::Content ? 3 : 2);
    const bool changed = background != FBackgroundValue;
    // The colour on screen, not the previous target, so a change during a fade carries on from
    // what is visible.
    const FXColor previous = FPaintedBackground;
    FBackgroundValue = background;
    FForegroundValue = sets.ThemeColor(1);
    // The title bar has its own custom set: a form with only FCustomColors enabled keeps the
    // system colours there.
    const FXCompleteColorSets& title =
        FCustomTitlebarColors.Enabled ? FCustomTitlebarColors : ThemeManager()->SystemColorSet();
    FTitlebarValue = title.ThemeColor(2);
    FTitlebarTextValue = title.ThemeColor(1);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, FXToQColor(FBackgroundValue));
    colors.setColor(QPalette::WindowText, FXToQColor(FForegroundValue));
    setPalette(colors);
    if (changed && isVisible() && FAllowThemeChangeAnimation) {
        FadeBackground(previous);
    } else {
        FPaintedBackground = FBackgroundValue;
        update();
    }
    if (updateChildren)
        FXUpdateChildrenTheme(this);
    emit ThemeChange(changed ? FXThemeType::AppTheme : FXThemeType::Redraw);
    setUpdatesEnabled(updates);
}

// A short fade from the old background to the new one: 0.1 s in 4 steps.
void FXForm::FadeBackground(FXColor from)
{
    auto* fade = new FXIntAnim(this);
    fade->SetDuration(0.1f);
    fade->SetSteps(4);
    fade->SetKind(FXAnimationKind::Exponential);
    fade->SetStartValue(0);
    fade->SetEndValue(255);
    fade->SetLatencyAdjustments(true);
    fade->SetLatencyCanSkipSteps(true);
    // CurrentValue runs from 0 to 255 as the blend position between the old colour and
    // FBackgroundValue, which is read afresh at each step.
    connect(fade, &FXAnimationController::OnStep, this, [this, fade, from] {
        FPaintedBackground = FXBlendColor(from, FBackgroundValue, fade->CurrentValue());
        update();
    });
    connect(fade, &FXAnimationController::OnFinish, this, [this, fade] {
        FPaintedBackground = FBackgroundValue;
        update();
        // Deleted later because the animation is still emitting this signal. As a child of the
        // form it also goes away with the form.
        fade->deleteLater();
    });
    fade->Start();
}

void FXForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FXToQColor(FPaintedBackground));
    const QRect band = TitlebarRect();
    painter.fillRect(band, FXToQColor(FTitlebarValue));
    // The caption starts at 12, or at 12 + 16 + 8 = 36 behind an icon. In a window 400 wide with a
    // close box it ends at 400 - 46 = 354.
    int textLeft = 12;
    if (FTitlebarIcon && !windowIcon().isNull()) {
        const int size = 16;
        windowIcon().paint(&painter, QRect(12, (band.height() - size) / 2, size, size));
        textLeft += size + 8;
    }
    if (!FTitlebarText.isEmpty()) {
        painter.setPen(FXToQColor(FTitlebarTextValue));
        const int right = FTitlebarClose ? band.width() - CloseBoxWidth : band.width();
        painter.drawText(QRect(textLeft, 0, right - textLeft, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         FTitlebarText);
    }
}

void FXForm::PlaceTitlebarParts()
{
    FCloseBox->setGeometry(width() - CloseBoxWidth, 0, CloseBoxWidth, FTitlebarHeight);
    FCloseBox->raise();
}

void FXForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceTitlebarParts();
    if (FSmoke)
        FSmoke->setGeometry(rect());
    FXAlignChildren(this, rect());
}

void FXForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit Moved();
}

void FXForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Children added after construction must not cover the close box.
    FCloseBox->raise();
    if (FSmoke)
        FSmoke->raise();
}

void FXForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // An ignored close keeps the window open, and a modal loop goes on running.
        event->ignore();
        return;
    }
    event->accept();
    if (FModalLoop)
        FModalLoop->quit();
}

void FXForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Covers a window hidden without being closed; ShowModal would otherwise never return. A
    // normal close may quit the loop twice, which does no harm.
    if (FModalLoop)
        FModalLoop->quit();
}

FXButton* FXForm::FindDialogButton(bool defaultButton) const
{
    // Searches nested children as well; the first usable match wins if several buttons carry the
    // same role.
    const auto buttons = findChildren<FXButton*>();
    for (FXButton* button : buttons) {
        if ((defaultButton ? button->Default() : button->Cancel()) && isButtonUsable(button))
            return button;
    }
    return nullptr;
}

void FXForm::keyPressEvent(QKeyEvent* event)
{
    // With Shift held, Return and Escape are left to the default handling. The same happens when
    // no usable button is found.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        FXButton* button = nullptr;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            button = FindDialogButton(true);
        else if (event->key() == Qt::Key_Escape)
            button = FindDialogButton(false);
        if (button) {
            button->Click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void FXForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton
        && (FDragOnBackground || TitlebarRect().contains(event->position().toPoint()))) {
        StartWindowDrag(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FXForm::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragging) {
        move(event->globalPosition().toPoint() - FDragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FXForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (FDragging && event->button() == Qt::LeftButton) {
        FDragging = false;
        releaseMouse();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool FXForm::event(QEvent* event)
{
    // Qt posts this when a layout needs redoing, so children are realigned even if the form's own
    // size stays the same.
    if (event->type() == QEvent::LayoutRequest)
        FXAlignChildren(this, rect());
    return QWidget::event(event);
}

QWidget* FXActiveVisibleWindow()
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}
