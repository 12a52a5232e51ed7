#pragma once
// Driving windows the way a user does: the mouse clicks and drags through
// the window system, waiting for what the event loop brings, answering the
// kit's dialogs with their own buttons, checking what a picture of a window
// must show, reading a pop-up menu.
//
// The mouse: on an X server (run-in-session.sh's x11, openbox, x11-scale2)
// the real pointer moves and clicks through the XTest extension (xdotool),
// so the window manager sees every press too. Elsewhere (offscreen, Wayland,
// where no client may move the pointer) the events enter Qt where the
// platform's own do, at the window, so mouse grabs and the routing to the
// widget under the pointer apply as for a real click.

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.ScrollBox.h"
#include "fluent_kit/QFX.TextBox.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace TestSupport {

inline bool OnXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Counts the mouse events the window system delivers to the program's
// windows, so a test knows when the pointer's work has arrived.
class MouseEventCounter : public QObject {
public:
    static MouseEventCounter& instance()
    {
        static MouseEventCounter* counter = [] {
            auto* c = new MouseEventCounter;
            qApp->installEventFilter(c);
            return c;
        }();
        return *counter;
    }
    int Presses = 0;
    int Releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType()) {
            if (event->type() == QEvent::MouseButtonPress)
                ++Presses;
            else if (event->type() == QEvent::MouseButtonRelease)
                ++Releases;
        }
        return false;
    }
};

// The pointer position in the X server's pixels for a point in Qt's.
inline QPoint NativePosition(const QScreen* screen, const QPoint& global)
{
    const QPoint origin = screen->geometry().topLeft();
    return origin + (global - origin) * screen->devicePixelRatio();
}

inline void RunXdotool(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(30000) && xdotool.exitCode() == 0)
        << "xdotool " << arguments.join(' ').toStdString() << ": " << xdotool.errorString().toStdString()
        << xdotool.readAllStandardError().toStdString();
}

// How many windows of process pid the X server shows, its menus included.
inline int VisibleWindowsOf(qint64 pid)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    xdotool.waitForFinished(30000);
    return int(QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

inline void MovePointerTo(const QScreen* screen, const QPoint& global)
{
    const QPoint native = NativePosition(screen, global);
    RunXdotool({"mousemove", QString::number(native.x()), QString::number(native.y())});
}

// Presses the left button at local of widget (its middle by default).
inline void MousePress(QWidget* widget, QPoint local = {-1, -1})
{
    if (local == QPoint(-1, -1))
        local = widget->rect().center();
    MouseEventCounter& counter = MouseEventCounter::instance();
    const int before = counter.Presses;
    if (OnXServer()) {
        MovePointerTo(widget->screen(), widget->mapToGlobal(local));
        RunXdotool({"mousedown", "1"});
    } else {
        QWidget* window = widget->window();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, local));
    }
    EXPECT_TRUE(WaitFor([&] { return counter.Presses > before; })) << "the press did not arrive";
}

// Moves the mouse, its button held, to the point global of the screen;
// window is the program's window the events go to where there is no pointer.
inline void MouseMoveTo(QWidget* window, const QPoint& global)
{
    if (OnXServer())
        MovePointerTo(window->screen(), global);
    else
        QTest::mouseMove(window->windowHandle(), window->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

// Releases the left button at the point global; whether the release reached
// a window of the program (a window manager may take it for itself).
inline bool MouseReleaseAt(QWidget* window, const QPoint& global)
{
    MouseEventCounter& counter = MouseEventCounter::instance();
    const int before = counter.Releases;
    if (OnXServer()) {
        MovePointerTo(window->screen(), global);
        RunXdotool({"mouseup", "1"});
    } else {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(global));
    }
    return WaitFor([&] { return counter.Releases > before; }, 2000);
}

// A left click at local of widget (its middle by default), as a user makes it.
inline void Click(QWidget* widget, QPoint local = {-1, -1})
{
    ASSERT_TRUE(widget->isVisible()) << qPrintable(widget->objectName());
    if (local == QPoint(-1, -1))
        local = widget->rect().center();
    const QPoint global = widget->mapToGlobal(local);
    MousePress(widget, local);
    // The release lands where the pointer is: a press that started a drag
    // ends on whatever grabbed the mouse, never on the control.
    EXPECT_TRUE(MouseReleaseAt(widget->window(), global))
        << "the release of a click on " << qPrintable(widget->objectName()) << " did not arrive";
}

// Presses the left button on the middle of handle, moves the mouse by
// offset and releases it there. Returns once the window (moved by hand or by
// a window manager) has followed, or after two seconds.
inline void DragBy(QWidget* window, QWidget* handle, const QPoint& offset)
{
    const QPoint local = handle->rect().center();
    const QPoint start = window->pos();
    const QPoint from = handle->mapToGlobal(local);
    MousePress(handle, local);
    // In two steps, as a hand moves, so a window manager that has taken the
    // move follows the pointer.
    MouseMoveTo(window, from + offset / 2);
    MouseMoveTo(window, from + offset);
    MouseReleaseAt(window, from + offset);
    WaitFor([&] { return window->pos() == start + offset; }, 10000);
}

// The open dialog window, if any; where one opened over another, the one on top.
inline FXForm* OpenDialog()
{
    const auto dialog = [](QWidget* w) {
        auto* form = qobject_cast<FXForm*>(w);
        return form && form->isVisible() && form->windowType() == Qt::Dialog ? form : nullptr;
    };
    if (FXForm* modal = dialog(QApplication::activeModalWidget()))
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (FXForm* form = dialog(w))
            return form;
    }
    return nullptr;
}

// Acts on the next dialog that opens (inside its modal loop) once action
// takes it, that is returns true. A dialog that stays open for ten seconds,
// because nothing took it or because its answer did not close it, is
// closed, so a test fails instead of hanging.
class OnDialog {
public:
    explicit OnDialog(std::function<bool(FXForm*)> action)
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this, action] {
            FXForm* dialog = OpenDialog();
            if (!dialog) {
                FSeen.invalidate();
                if (FTaken)
                    FPoll.stop();
                return;
            }
            if (!FSeen.isValid())
                FSeen.start();
            if (FSeen.elapsed() > 10000) {
                dialog->close();
                FSeen.invalidate();
                return;
            }
            // The action clicks, which runs the event loop and so this poll.
            if (FTaken || FBusy)
                return;
            FBusy = true;
            FTaken = action(dialog);
            FBusy = false;
        });
        FPoll.start(5);
    }
    bool taken() const { return FTaken; }

private:
    QTimer FPoll;
    QElapsedTimer FSeen;
    bool FBusy = false;
    bool FTaken = false;
};

// Answers the next message dialog that has a button with this caption by
// clicking it, and remembers what the dialog said.
class DialogAnswer {
public:
    explicit DialogAnswer(const QString& caption)
        : FOn([this, caption](FXForm* dialog) {
            for (FXButton* button : dialog->findChildren<FXButton*>()) {
                if (button->Text() != caption)
                    continue;
                // The dialog shows before it is placed and drawn: wait for its button row.
                if (!WaitFor([dialog, button] {
                        return button->isVisible() && button->width() > 0 && dialog->windowHandle()->isExposed();
                    }))
                    return false;
                for (FXTextBox* text : dialog->findChildren<FXTextBox*>())
                    FTexts << text->Text();
                Click(button);
                return true;
            }
            return false;
        })
    {
    }
    bool answered() const { return FOn.taken(); }
    // Title and text of the dialog, joined.
    QString said() const { return FTexts.join(" | "); }

private:
    QStringList FTexts;
    OnDialog FOn;
};

// Waits until nothing in window moves by itself any more: check marks drawn,
// progress bars at their values.
inline bool WaitUntilStill(QWidget* window)
{
    return WaitFor([window] {
        for (const FXCheckBox* box : window->findChildren<FXCheckBox*>()) {
            if (box->AnimationRunning())
                return false;
        }
        for (const FXProgress* bar : window->findChildren<FXProgress*>()) {
            if (bar->Glide().Running())
                return false;
        }
        return true;
    });
}

// What a picture of window must show: every visible kit control inside its
// parent (nothing cut off by the edge of what holds it) and every caption
// that does not wrap within its own width; empty when all holds.
inline QStringList LayoutFaults(QWidget* window)
{
    QStringList faults;
    for (FXCustomControl* control : window->findChildren<FXCustomControl*>()) {
        if (!control->isVisibleTo(window) || control->isWindow())
            continue;
        // A scrolling area shows part of what it holds by design.
        bool scrolled = false;
        for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<FXScrollBox*>(up);
        if (scrolled)
            continue;
        const QWidget* parent = control->parentWidget();
        if (!parent->rect().contains(control->geometry()))
            faults << QStringLiteral("%1 reaches out of %2").arg(control->objectName(), parent->objectName());
        if (auto* text = qobject_cast<FXTextBox*>(control); text && !text->WordWrap() && !text->Text().isEmpty()) {
            const int needed = QFontMetrics(text->font()).horizontalAdvance(text->Text());
            if (needed > text->ContentRect().width())
                faults << QStringLiteral("caption of %1 cut: \"%2\"").arg(text->objectName(), text->Text());
        }
    }
    return faults;
}

struct MenuTexts {
    QStringList Items;
    QStringList Ticked;
};

inline MenuTexts ReadMenu(const FXPopupMenu* menu)
{
    MenuTexts texts;
    for (int i = 0; i < menu->ItemCount(); ++i) {
        texts.Items << menu->Item(i)->Text();
        if (menu->Item(i)->Checked())
            texts.Ticked << menu->Item(i)->Text();
    }
    return texts;
}

} // namespace TestSupport
