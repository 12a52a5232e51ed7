#pragma once
// Driving windows offscreen the way a user would: waiting for what the
// event loop brings, dragging by a handle, reading a pop-up menu.

#include "fluent_kit/QFX.PopupMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace TestSupport {

// Runs the event loop (deferred deletions included) until condition holds;
// false when it still does not after ms.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Presses the left button on handle, moves the mouse by offset over window
// and releases it there.
inline void DragBy(QWidget* window, QWidget* handle, const QPoint& offset)
{
    const QPoint local(50, 20);
    const QPoint from = handle->mapToGlobal(local);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(local), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &down);
    const QPoint to = from + offset;
    QMouseEvent drag(QEvent::MouseMove, QPointF(window->mapFromGlobal(to)), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &drag);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(window->mapFromGlobal(to)), QPointF(to), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &up);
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
