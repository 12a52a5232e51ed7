#pragma once
// Waiting in the game's window tests: events keep flowing (timers, animation
// steps, story events) while a condition is awaited. Unlike QtTest's QTRY_
// macros, a timeout here is a gtest failure at the caller.

#include <QDeadlineTimer>
#include <QTest>

template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}
