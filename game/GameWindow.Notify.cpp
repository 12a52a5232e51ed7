// How the terminal talks to the player: the message dialog, the notification
// bar that slides in from the top with its queue, and the console log.
#include "game/GameWindow.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "game/TerminalLayout.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QTimer>

void TWindow::ConnectNotifications()
{
    connect(NotifDelay, &QTimer::timeout, this, &TWindow::NotifDelayTimer);
    connect(NotificationProcessor, &QTimer::timeout, this, &TWindow::NotificationProcessorTimer);
    connect(NotificationAnim, &TAnimationController::OnStart, this, &TWindow::NotificationAnimStarted);
    connect(NotificationAnim, &TAnimationController::OnFinish, this, &TWindow::NotificationAnimFinished);
    OnClick(Btn_NotificationClose, &TWindow::NotificationClose);
}

// --- log ------------------------------------------------------------------------------

void TWindow::AddLog(const QString& text)
{
    AddLog(text, CurrentTask().Time);
}

void TWindow::AddLog(const QString& text, const QString& tag)
{
    ListBox1->insertItem(0, QStringLiteral("[%1] %2").arg(tag, text));
}

void TWindow::ClearLogs()
{
    ListBox1->clear();
}

// --- message dialog ------------------------------------------------------------------------

void TWindow::OpenDialog(const QString& text)
{
    if (text.isEmpty()) {
        Box_Dialog->hide();
        return;
    }
    Label15->setText(text);
    Box_Dialog->show();
    Box_Dialog->raise();
    Box_Dialog->resize(Box_Dialog->width(), Box_Dialog->sizeHint().height());
    CentreDialogs();
}

// --- notification bar ------------------------------------------------------------------------

bool TWindow::NotificationBarBusy() const
{
    // The bar shows itself only when its slide has really begun, a moment
    // after it was asked to: until then it is already taken.
    return !Panel20->isHidden() || NotificationAnim->Running();
}

void TWindow::PushNotification(const QString& text, bool isShort)
{
    if (NotificationBarBusy()) {
        NotificationQueue.append(text);
        NotificationProcessor->start();
        return;
    }
    AddLog(QStringLiteral("Notificare de tip %1 a fost trimisa").arg(isShort ? QStringLiteral("-1") : QStringLiteral("0")));
    NotifDelay->setInterval(isShort ? 500 : 2000);
    FNotificationText = text;
    Label81->setText(text);
    NotificationShow();
}

void TWindow::NotificationShow()
{
    Panel20->raise();
    // On the camera page the slide jumps in two steps: the feed is painted
    // on the same thread and a smooth slide would stall it.
    NotificationAnim->SetSteps(CurrentPage == TPage::PageSecurityCam ? 1 : 0);
    NotificationAnim->SetInverse(false);
    NotificationAnim->Start();
}

void TWindow::NotificationClose()
{
    NotifDelay->stop();
    if (NotificationAnim->Running()) {
        if (NotificationAnim->Inverse())
            return;  // already sliding out
        // Closed while sliding in: turn round at once.
        NotificationAnim->Stop();
    }
    NotificationAnim->SetSteps(CurrentPage == TPage::PageSecurityCam ? 1 : 0);
    NotificationAnim->SetInverse(true);
    NotificationAnim->Start();
}

void TWindow::NotificationAnimStarted()
{
    if (NotificationAnim->Inverse())
        return;
    Panel20->show();
    // One line, cut with an ellipsis when it does not fit.
    Panel20->layout()->activate();
    Label81->setText(Label81->fontMetrics().elidedText(FNotificationText, Qt::ElideRight, Label81->width()));
}

void TWindow::NotificationAnimFinished()
{
    if (!NotificationAnim->Inverse()) {
        NotifDelay->start();
        return;
    }
    NotifDelay->stop();
    Panel20->hide();
}

void TWindow::NotifDelayTimer()
{
    NotificationClose();
}

void TWindow::NotificationProcessorTimer()
{
    if (NotificationBarBusy())
        return;
    // The queue may have been emptied by a new day meanwhile.
    if (!NotificationQueue.isEmpty())
        PushNotification(NotificationQueue.takeFirst(), true);
    if (NotificationQueue.isEmpty())
        NotificationProcessor->stop();
}
