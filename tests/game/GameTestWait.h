#pragma once
// Waiting in the game's window tests (the shared WaitFor: events keep
// flowing while a condition is awaited), and answering the system's message
// boxes the game opens, as the player does.

#include "support/Waiting.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using TestSupport::WaitFor;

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
