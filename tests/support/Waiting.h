#pragma once
// The one way the installer, platform and kit tests wait for something to
// become true, whether a window of this process or a program it started
// makes it so.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace TestSupport {

// Polls condition until it holds; false when it still does not after ms.
// The limit is generous: on a machine at a load of 20 a window or a program
// may take many seconds for what takes milliseconds on an idle one, and a
// condition that holds ends the wait at once.
// Between polls the thread handles its events (timers, animation steps, the
// end of a child program, deferred deletions) and otherwise sleeps until the
// next event, interval ms at most. It never spins: on a loaded machine a busy
// wait takes the processor from the very program it waits for. A test that
// must catch a program in the middle of a step polls with a short interval.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 30000, int interval = 10)
{
    const QDeadlineTimer deadline(ms);
    // Wakes the loop for what no event announces: a file another program writes.
    QTimer wake;
    wake.start(interval);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace TestSupport
