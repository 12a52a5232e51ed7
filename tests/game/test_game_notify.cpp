// The notification bar and its queue, and the console log.
#include "CampaignFixture.h"

namespace {

// --- notifications and the log -------------------------------------------------------------------

TEST_F(CampaignTest, QueuedNotificationFollowsAsAShortOne)
{
    // Shortens the slides only; how long the bar stays is governed by the separate NotifDelay
    // timer, which is scaled further down.
    window->NotificationAnim->SetDuration(0.05f);
    Load(0);
    window->PushNotification(QStringLiteral("first"), false);
    window->PushNotification(QStringLiteral("second"), false);
    // The hidden bar takes "first" at once with a stay of 2000 ms, while "second" is queued and
    // keeps the queue timer running. The log has one line so far, because a notification is logged
    // when it is shown, not when it is queued.
    EXPECT_EQ(window->NotifDelay->interval(), 2000);
    EXPECT_EQ(window->NotificationQueue, QStringList{QStringLiteral("second")});
    EXPECT_TRUE(window->NotificationProcessor->isActive());
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("[12:42 ~] Notificare de tip 0 a fost trimisa")});

    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));  // slid in, staying
    EXPECT_TRUE(window->Panel20->isVisible());
    EXPECT_EQ(window->Panel20->y(), 0);
    EXPECT_EQ(window->Label81->text(), QStringLiteral("first"));
    // Has to come after the check for 2000. QTimer restarts a running timer when its interval
    // changes, so the 20 ms count from here. Showing the next notification sets the interval
    // again, which is why this is repeated below.
    window->NotifDelay->setInterval(20);  // the stay, time scaled

    ASSERT_TRUE(WaitFor([&] { return window->Label81->text() == QStringLiteral("second"); }));
    EXPECT_EQ(window->NotifDelay->interval(), 500);
    EXPECT_TRUE(window->NotificationQueue.isEmpty());
    EXPECT_FALSE(window->NotificationProcessor->isActive());
    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("[12:42 ~] Notificare de tip -1 a fost trimisa"),
                                   QStringLiteral("[12:42 ~] Notificare de tip 0 a fost trimisa")}));
    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));
    window->NotifDelay->setInterval(20);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isHidden(); }));
    EXPECT_EQ(window->Panel20->y(), -100);
}

TEST_F(CampaignTest, LongNotificationIsCutWithAnEllipsis)
{
    window->NotificationAnim->SetDuration(0.05f);
    // 14 + 20 * 15 = 314 characters, long enough to overflow the label.
    const QString text = QStringLiteral("OBIECTIV NOU: ") + QStringLiteral("tije de grafit ").repeated(20);
    window->PushNotification(text, false);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isVisible(); }));
    const QString shown = window->Label81->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("OBIECTIV NOU: tije")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Measured with the label's own font, so the check does not depend on which font is installed.
    EXPECT_LE(window->Label81->fontMetrics().horizontalAdvance(shown), window->Label81->width());
    EXPECT_LE(window->Label81->geometry().right(), window->Btn_NotificationClose->geometry().left());
}

TEST_F(CampaignTest, NotificationWaitsWhileTheBarSlidesOut)
{
    window->NotificationAnim->SetDuration(0.05f);
    window->PushNotification(QStringLiteral("first"), true);
    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));
    // Must be set before the stay ends: with 0.05 the bar could already be hidden when "second"
    // arrives, and there would be nothing to wait for.
    window->NotificationAnim->SetDuration(30);  // a slow slide out
    // The timer handlers are called directly, so the test need not sit out the stay.
    window->NotifDelayTimer();
    EXPECT_TRUE(window->NotificationAnim->Inverse());
    window->PushNotification(QStringLiteral("second"), false);
    // A queue tick while the bar is still sliding out must leave both the queue and the shown text
    // alone.
    window->NotificationProcessorTimer();
    EXPECT_EQ(window->NotificationQueue, QStringList{QStringLiteral("second")});
    EXPECT_EQ(window->Label81->text(), QStringLiteral("first"));

    // Once the bar is hidden the queue moves on.
    window->NotificationAnim->Stop();
    window->NotificationAnim->SetDuration(0.05f);
    // Plays the end of the slide out by hand. The animation is still inverse, so the handler hides
    // the bar instead of starting another stay.
    window->NotificationAnimFinished();
    EXPECT_TRUE(window->Panel20->isHidden());
    window->NotificationProcessorTimer();
    EXPECT_EQ(window->Label81->text(), QStringLiteral("second"));
    // "second" came through the queue, so it gets the short stay.
    EXPECT_EQ(window->NotifDelay->interval(), 500);
}

TEST_F(CampaignTest, CloseDuringTheSlideInTurnsRoundAtOnce)
{
    window->NotificationAnim->SetDuration(30);  // a slow slide in
    window->PushNotification(QStringLiteral("hello"), false);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isVisible(); }));
    // Set before the click, so that the way back is quick although the slide in was slow.
    window->NotificationAnim->SetDuration(0.05f);
    window->Btn_NotificationClose->Click();
    EXPECT_TRUE(window->NotificationAnim->Inverse());
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isHidden(); }));
    // The slide in was turned round before its end, so the stay must not have begun.
    EXPECT_FALSE(window->NotifDelay->isActive());
}

TEST_F(CampaignTest, CameraPageSlidesInTwoJumpsAndANewDayDropsTheQueue)
{
    Open(TPage::PageSecurityCam);
    // Keeps "one" sliding in, so that "two" and "three" have to queue.
    window->NotificationAnim->SetDuration(30);
    window->PushNotification(QStringLiteral("one"), false);
    EXPECT_EQ(window->NotificationAnim->Steps(), 1);
    window->PushNotification(QStringLiteral("two"), false);
    window->PushNotification(QStringLiteral("three"), false);
    EXPECT_EQ(window->NotificationQueue.size(), 2);
    Load(1);
    EXPECT_TRUE(window->NotificationQueue.isEmpty());
    window->NotificationAnim->Stop();
    // The slide in of "one" was stopped midway, so the end of a slide out is played by hand; the
    // inverse flag makes the handler hide the bar.
    window->NotificationAnim->SetInverse(true);
    window->NotificationAnimFinished();
    // A tick that finds the queue empty stops the queue timer and leaves the bar hidden.
    window->NotificationProcessorTimer();
    EXPECT_FALSE(window->NotificationProcessor->isActive());
    EXPECT_TRUE(window->Panel20->isHidden());

    Open(TPage::PageLogs);
    // The bar is hidden again, so "four" is shown at once and the step count is chosen anew: 1 on
    // the camera page, 0 on the log page.
    window->PushNotification(QStringLiteral("four"), false);
    EXPECT_EQ(window->NotificationAnim->Steps(), 0);
}

TEST_F(CampaignTest, LogLinesAreTaggedNewestFirstAndClearedByANewDay)
{
    // The current task's time becomes the tag, here 0:05 from the day's first task. Task 8 has an
    // empty time, which gives "[]", and an explicit second argument replaces the time.
    Load(6);
    window->AddLog(QStringLiteral("a"));
    window->LoadTask(8);  // a task without time
    window->AddLog(QStringLiteral("b"));
    window->AddLog(QStringLiteral("c"), QStringLiteral("TAG"));
    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("[TAG] c"), QStringLiteral("[] b"), QStringLiteral("[0:05] a")}));
    // Loading the same day again is enough to clear the log.
    Load(6);
    EXPECT_TRUE(Logs().isEmpty());
}

} // namespace
