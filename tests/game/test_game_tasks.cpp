// The campaign's task engine inside the terminal: task matching, the story
// events the task monitor fires, logging off, and the death page's retry and
// skip.
#include "CampaignFixture.h"

#include <QInputDialog>
#include <QPushButton>

namespace {

// --- task matching -------------------------------------------------------------------------

TEST_F(CampaignTest, MatchingIsExactAndNotRemembered)
{
    Load(0);  // task 0: Reactor_Power "R1-1", task 1: "R2-1"
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R2-1"));  // the next task's event, too early
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("r1-1"));
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R1-1 "));
    window->PostTask(TTaskID::Reactor_Rods, QStringLiteral("R1-1"));
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    EXPECT_TRUE(sounds.isEmpty());

    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R1-1"));
    EXPECT_EQ(window->CurrentTaskIndex, 1);
    EXPECT_EQ(window->Label37->text(), QStringLiteral("Porneste reactorul R2"));
    EXPECT_EQ(sounds, QStringList{QStringLiteral("task_complete")});
    EXPECT_EQ(window->Label81->text(), QStringLiteral("OBIECTIV NOU: Porneste reactorul R2"));
    // The early "R2-1" did not count; reporting it now does.
    EXPECT_EQ(window->CurrentTaskIndex, 1);
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R2-1"));
    EXPECT_EQ(window->CurrentTaskIndex, 2);
}

TEST_F(CampaignTest, LogoffTaskIsNeverCompletedByItsEvent)
{
    Load(0);
    window->LoadTask(8);
    window->PostTask(TTaskID::Logoff, QString());
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    // Out-of-range jumps are ignored.
    window->LoadTask(9);
    window->LoadTask(-1);
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    Load(10);
    Load(-1);
    EXPECT_EQ(window->CurrentDayIndex, 0);
}

TEST_F(CampaignTest, SilentStepsAreNotAnnounced)
{
    Load(2);
    window->LoadTask(7);  // "Urmareste CAM_04", then a silent 5-second wait
    window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(window->Label37->text(), QString());
    EXPECT_TRUE(window->NotificationQueue.isEmpty());
    EXPECT_FALSE(window->NotificationAnim->Running());
}

TEST_F(CampaignTest, TimeoutCountsTicksSinceTheTaskBecameCurrent)
{
    Load(2);
    window->LoadTask(7);
    Seconds(3);  // seconds before the task do not count
    window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    Seconds(4);
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    Seconds(1);
    EXPECT_EQ(window->CurrentTaskIndex, 9);
    EXPECT_EQ(window->TaskSeconds, 0);
}

TEST_F(CampaignTest, PageDurationNeedsUninterruptedSecondsOnThePage)
{
    Load(0);
    window->LoadTask(3);  // P14-10
    Open(TPage::PageSecurityCam);
    Seconds(9);
    Open(TPage::PageSecurityCam);  // every switch starts the page's seconds again
    Seconds(9);
    EXPECT_EQ(window->CurrentTaskIndex, 3);
    Seconds(1);
    EXPECT_EQ(window->CurrentTaskIndex, 4);
    // Each tick reports the page's seconds first, then the task's.
    const QList<TEvent> last = events.mid(events.size() - 2);
    EXPECT_EQ(last[0], (TEvent{TTaskID::General_PageOpenDuration, QStringLiteral("P14-10")}));
    EXPECT_EQ(last[1], (TEvent{TTaskID::General_Timeout, QStringLiteral("0")}));
}

TEST_F(CampaignTest, OpeningAPageCompletesAnOpenPageTask)
{
    Load(4);  // "11", then "14"
    Open(TPage::PageStatus);
    EXPECT_EQ(window->CurrentTaskIndex, 1);
    Open(TPage::PageSecurityCam);
    EXPECT_EQ(window->CurrentTaskIndex, 2);
}

// --- story events ---------------------------------------------------------------------------

TEST_F(CampaignTest, FirstDayBoomInsertsTheRodsOfReactor1)
{
    Load(0);
    window->Reactors[1].Rods = 5;
    window->LoadTask(3);  // event 0 on a day without event 0: nothing
    Monitor();
    EXPECT_EQ(window->Reactors[1].Rods, 5);
    window->LoadTask(4);
    Monitor();
    EXPECT_EQ(window->Reactors[1].Rods, 100);
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor_boom")));
}

TEST_F(CampaignTest, EventsOfTheOtherDays)
{
    Load(2);
    window->LoadTask(13);
    Monitor();
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:46 ~] O miscare necunoscuta a fost identificata in sala reactorului"));

    Load(5);
    window->LoadTask(5);
    Monitor();
    EXPECT_EQ(window->Label81->text(), QStringLiteral("ATENTIE: Reactorul a atins 720MW. Tensiune nominala"));
    EXPECT_EQ(window->NotifDelay->interval(), 500);  // a short one

    Load(7);
    Monitor();
    EXPECT_TRUE(window->Menu_Status->isEnabled());
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_FALSE(window->Menu_Logs->isEnabled());
    EXPECT_TRUE(window->Menu_MyTask->isEnabled());
    EXPECT_FALSE(window->Menu_About->isEnabled());
    EXPECT_TRUE(window->Menu_Logoff->isEnabled());

    Load(9);
    Monitor();
    EXPECT_EQ(window->CameraFiles, (QStringList{QString(), QStringLiteral("cam_2_abandoned"),
                                                QStringLiteral("cam_3_closed"), QStringLiteral("cam_4")}));
    EXPECT_TRUE(window->Menu_Cameras->isEnabled());
    EXPECT_FALSE(window->Menu_Logs->isEnabled());
    EXPECT_FALSE(window->Menu_About->isEnabled());

    // A new day enables the menu again and resets the cameras.
    Load(4);
    for (CButton* b : {window->Menu_Status, window->Menu_Cameras, window->Menu_Logs, window->Menu_MyTask,
                       window->Menu_About, window->Menu_Logoff})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(window->CameraFiles.last(), QStringLiteral("cam_4"));
}

TEST_F(CampaignTest, Day8LogsTheClosedReactorOncePerTask)
{
    const QString line = QStringLiteral("[MANAGER_R] Conectarea la reactorul 2 a esuat. Cauza: inchis permanent");
    Load(8);
    Monitor();
    Monitor();  // the same task: handled once
    EXPECT_EQ(Logs().count(line), 1);
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_FALSE(window->Menu_About->isEnabled());
    Open(TPage::PageStatus);  // task 0 done
    Monitor();
    Open(TPage::PageLogs);    // task 1 done
    Monitor();
    EXPECT_EQ(window->CurrentTaskIndex, 2);
    EXPECT_EQ(Logs().count(line), 3);
}

TEST_F(CampaignTest, TheAccidentDay)
{
    Load(6);
    Monitor();  // task 0, event 0: nothing on this day
    EXPECT_FALSE(window->Box_Dialog->isVisible());

    window->LoadTask(3);
    Monitor();
    EXPECT_TRUE(DialogShows(QStringLiteral("ATENTIE!! Nu respectati protocolul. Actiunea parcursa poate fi "
                                           "periculoasa. Continuati cu prudenta.")));
    window->Btn_DialogOk->Click();
    Monitor();  // handled once only
    EXPECT_FALSE(window->Box_Dialog->isVisible());

    window->LoadTask(4);
    Monitor();
    EXPECT_EQ(window->Label81->text(), QStringLiteral("Testul a fost completat cu success!"));

    window->LoadTask(6);
    Monitor();
    EXPECT_TRUE(DialogShows(QStringLiteral("URGENTA!\nCod: 0x000000\n\nReactorul a malfunctionat. Temperaturile au "
                                           "trecut de limitele sigure")));
    EXPECT_EQ(window->Reactors[4].AddonFactor, 10.0f);
    EXPECT_TRUE(window->NotificationQueue.contains(QStringLiteral("EROARE SEVERA REACTOR!! APLICATI SISTEMUL DE RACIRE")));

    // Event 4 skips its own "999" task: the explosion blacks the screen out.
    window->LoadTask(8);
    sounds.clear();
    Monitor();
    EXPECT_EQ(window->CurrentTaskIndex, 9);
    EXPECT_EQ(window->LastMonitoredTask, 9);
    EXPECT_EQ(window->CurrentPage, TPage::None);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor_boom")));
    EXPECT_TRUE(events.contains(TEvent{TTaskID::General_OpenPage, QStringLiteral("0")}));

    // Event 5 brings back a crippled menu.
    Seconds(10);
    EXPECT_EQ(window->CurrentTaskIndex, 10);
    Monitor();
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);
    for (CButton* b : {window->Menu_Status, window->Menu_Logs, window->Menu_MyTask, window->Menu_About,
                       window->Menu_Logoff})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(window->Menu_Cameras->isEnabled());
    EXPECT_EQ(window->CameraFiles, (QStringList{QString(), QString(), QString(), QStringLiteral("cam_4_boom")}));
    EXPECT_EQ(window->Brief_info->text(), QStringLiteral("eroare ").repeated(21));
    EXPECT_EQ(window->Brief_info->text().size(), 147);

    Seconds(1);
    window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    EXPECT_EQ(window->CurrentTaskIndex, 12);
    Monitor();
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_TRUE(window->Menu_Logoff->isEnabled());
}

// The race that locked players out of 26 April 1986: the crippled menu of
// event 5 reveals itself for 1.7 s, and a player who checks camera 4 in the
// meantime completes task 11 while the switch still runs. The camera list is
// already the one after the explosion then, and the monitor still fires
// event 6 of task 12, which enables logging off.
TEST_F(CampaignTest, AClickDuringAnEventsPageChangeFindsTheEventDoneAndIsNotLost)
{
    Load(6);
    window->LoadTask(10);
    window->LastMonitoredTask = 9;
    QStringList camerasAtTheClick;
    QTimer::singleShot(50, [&] {
        Seconds(1);  // task 10 ends after its second: task 11 is current
        camerasAtTheClick = window->CameraFiles;
        window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    });
    Monitor();  // event 5; its page switch pauses 0.2 s, and the second and the click come then
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);

    EXPECT_EQ(camerasAtTheClick, (QStringList{QString(), QString(), QString(), QStringLiteral("cam_4_boom")}));
    EXPECT_EQ(window->CurrentTaskIndex, 12);
    EXPECT_EQ(window->LastMonitoredTask, 12);
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_TRUE(window->Menu_Logoff->isEnabled());
}

// The debug toolbar's task jump lands on one task: only its event runs, not
// those of the tasks jumped over.
TEST_F(CampaignTest, ATaskJumpRunsTheEventOfTheTaskItLandsOn)
{
    Load(6);
    Monitor();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            box->setTextValue(QStringLiteral("6"));
            box->accept();
        }
    });
    answer.start(10);
    for (QPushButton* button : window->The_DEBG->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("T_EDIT"))
            button->click();
    answer.stop();
    ASSERT_EQ(window->CurrentTaskIndex, 6);
    Monitor();
    // Event 3 (the emergency), not event 1's protocol warning or event 2's notification before it.
    EXPECT_TRUE(window->Label15->text().startsWith(QStringLiteral("URGENTA!")));
    EXPECT_EQ(window->Reactors[4].AddonFactor, 10.0f);
    EXPECT_FALSE(window->NotificationQueue.contains(QStringLiteral("Testul a fost completat cu success!")));
    EXPECT_NE(window->Label81->text(), QStringLiteral("Testul a fost completat cu success!"));
}

// --- log off and the small dialogs ------------------------------------------------------------

TEST_F(CampaignTest, LogOffTooEarlyIsRefused)
{
    Load(0);
    Open(TPage::MainMenu);
    window->Menu_Logoff->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Inca nu ai terminat totul pentru astazi!")));
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);

    window->Menu_Time->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Este ora: 12:42 ~")));
    window->Btn_AccessList->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Accesul a fost respins. Contactati administratorul.")));
    window->OpenDialog(QString());
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    window->OpenDialog(QString());  // nothing open: nothing happens
    EXPECT_FALSE(window->Box_Dialog->isVisible());
}

TEST_F(CampaignTest, LogOffEndsTheDayOrTheGame)
{
    Load(0);
    window->LoadTask(8);
    window->Menu_Logoff->Click();  // shutdown, then the end-of-day page loads day 1
    EXPECT_EQ(window->CurrentPage, TPage::ActionPage);
    EXPECT_EQ(window->CurrentDayIndex, 1);
    EXPECT_TRUE(events.contains(TEvent{TTaskID::Logoff, QString()}));
    EXPECT_TRUE(window->Btn_SaveGame->isEnabled());

    Load(9);
    window->LoadTask(3);
    window->Menu_Logoff->Click();
    EXPECT_EQ(window->CurrentPage, TPage::Ending);
}

TEST_F(CampaignTest, RetryRestoresTheDayAndSkipMovesOn)
{
    Load(3);
    const TReactors start = window->Reactors;
    EXPECT_EQ(start, Days()[3].StartConfig);
    window->Reactors[2].Rods = 0;
    window->Reactors[2].Temp = 1800;
    window->LoadTask(5);
    window->Btn_Retry->Click();
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentPage, TPage::Bootup);
    EXPECT_EQ(window->Reactors, start);  // pumps included
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("[INITIERE] Se porneste sistemul de operare")});

    window->Btn_SkipDay->Click();
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 4);
    Load(9);
    window->Btn_SkipDay->Click();  // no day after the last: it stays
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 9);
}

} // namespace
