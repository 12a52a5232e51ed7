#pragma once
// Waiting in the game's window tests: events keep flowing (timers, animation
// steps, story events) while a condition is awaited. Unlike QtTest's QTRY_
// macros, a timeout here is a gtest failure at the caller. And answering the
// system's message boxes the game opens, as the player does.

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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

// Accepts every message box that opens while it lives, and keeps what the
// last one said.
class TMessageBoxAnswerer {
public:
    TMessageBoxAnswerer()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Text = box->text();
                box->accept();
            }
        });
        FTimer.start(10);
    }
    QString Text;

private:
    QTimer FTimer;
};
