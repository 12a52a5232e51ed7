// The campaign inside the terminal: task matching, the story events, the
// reactor pages and their operations, the overheat warning and the meltdown,
// the notification bar and the log, and the save file. The periodic timers
// are stopped and ticked by hand, so every test controls the game's time.
#include "support/HermeticEnvironment.h"
#include "GameTestWait.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Image.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Terminal::Lime;
const QColor Red{255, 0, 0};

// A posted task as the fixture records it. The defaulted equality compares both id and data, so
// whole lists of events can be checked in one EXPECT_EQ, order and duplicates included.
struct TEvent {
    TTaskID id;
    QString data;
    bool operator==(const TEvent&) const = default;
};

// Fixture for one shown window whose periodic work runs only when a test calls its handler. The
// helpers drive the window, and the events and sounds lists record what it emits, so a test can
// check both the state and the order of the signals behind it.
class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A global that outlives the window, and one test below switches it on, so each test sets
        // it back before building its window.
        DebugMode = false;
        window = std::make_unique<TWindow>();
        window->resize(842, 692);
        window->show();
        // Waits such as the reactor's start are skipped, so a Click has finished its work when it
        // returns. ReactorStartsOnlyAfterItsWait turns this off again to see the wait itself.
        window->SkipWaits = true;
        // Only these four are stopped here. The notification, boot and animation timers stay
        // usable, and the tests that need them wait with WaitFor or stop them on their own.
        for (QTimer* timer : {window->ProcessTemps, window->PageCountdown, window->TaskMonitor, window->AnLine})
            timer->stop();
        // Connected after construction, so the lists hold nothing the constructor emitted. They
        // are not emptied by a new day either: a test that wants only the later entries clears
        // them first.
        QObject::connect(window.get(), &TWindow::TaskPosted,
                         [this](TTaskID id, const QString& data) { events.append({id, data}); });
        QObject::connect(window.get(), &TWindow::SoundRequested,
                         [this](const QString& name) { sounds.append(name); });
    }

    void TearDown() override { window->CloseQuery(); }

    // The task monitor's tick, with its timer kept still afterwards.
    void Monitor()
    {
        // The handler acts on the current task at once, so a story event has happened when this
        // returns. It remembers the task it handled, which is why a second call on the same task
        // changes nothing.
        window->TaskMonitorTimer();
        window->TaskMonitor->stop();
    }
    void Load(int day)
    {
        // Every new day goes through here in the tests, because a running task monitor could fire
        // a story event inside the next WaitFor.
        window->LoadDay(day);
        window->TaskMonitor->stop();
    }
    void Open(TPage page)
    {
        // The page switch itself posts General_OpenPage, so opening a page may complete the
        // current task before this returns. Stopping the two timers afterwards keeps the new page
        // still.
        window->SelectPage(page);
        window->CamLoader->stop();
        window->TaskMonitor->stop();
    }
    void Seconds(int n)
    {
        // No real time passes: one call counts as one second for both the page and the task.
        for (int i = 0; i < n; ++i)
            window->PageCountdownTimer();
    }
    void Temps(int n)
    {
        // One call is one simulation step, including its warning or meltdown. Temperatures after n
        // steps are therefore exact and can be worked out beforehand.
        for (int i = 0; i < n; ++i)
            window->ProcessTempsTimer();
    }
    QStringList Logs() const
    {
        // Rows are read from the top, where the newest line stands, so first() is the last thing
        // logged.
        QStringList lines;
        for (int i = 0; i < window->ListBox1->count(); ++i)
            lines.append(window->ListBox1->item(i)->text());
        return lines;
    }
    QList<TEvent> EventsOf(std::initializer_list<TTaskID> ids) const
    {
        // Keeps the order of posting and any repeats, so a test can check the sequence of a few
        // ids without the page and timer events between them.
        QList<TEvent> picked;
        for (const TEvent& e : events)
            if (std::find(ids.begin(), ids.end(), e.id) != ids.end())
                picked.append(e);
        return picked;
    }
    bool DialogShows(const QString& text) const
    {
        // Both halves are needed: the label may still hold the text of a dialog that has been
        // closed.
        return window->Box_Dialog->isVisible() && window->Label15->text() == text;
    }
    // Puts the management page on reactor n with comp chosen.
    TReactor& Manage(int n, TComp comp)
    {
        // The index is set before the page opens because opening takes the reactor from it. On a
        // page that is already open the reactor is loaded in place, without a page switch.
        window->SelectedReactorIndex = n;
        if (window->CurrentPage == TPage::PageReactor)
            window->LoadReactor(n);
        else
            Open(TPage::PageReactor);
        // Comes last, so the choice is made on the reactor just loaded and the controls are set
        // for that one.
        window->SelectComponent(comp);
        // A reference into the window's own reactors: what a test writes to it is what the next
        // step, click or gauge update works with.
        return window->Reactors[n];
    }

    std::unique_ptr<TWindow> window;
    QList<TEvent> events;
    QStringList sounds;
};

// --- task matching -------------------------------------------------------------------------

TEST_F(CampaignTest, MatchingIsExactAndNotRemembered)
{
    Load(0);  // task 0: Reactor_Power "R1-1", task 1: "R2-1"
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R2-1"));  // the next task's event, too early
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("r1-1"));
    window->PostTask(TTaskID::Reactor_Power, QStringLiteral("R1-1 "));
    window->PostTask(TTaskID::Reactor_Rods, QStringLiteral("R1-1"));
    // Each of the four posts misses by one thing: the reactor number, the case, a trailing blank,
    // or the kind of event. A looser comparison of either part would have moved the task on.
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    EXPECT_TRUE(sounds.isEmpty());

    // Completing a task does everything at once: the index moves, the new text is shown, the sound
    // is requested and the notification announces the next objective.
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
    // Task 8 is the last one of day 0. Its event leaves the index alone; the day is ended by the
    // log off button, as LogOffEndsTheDayOrTheGame shows.
    window->LoadTask(8);
    window->PostTask(TTaskID::Logoff, QString());
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    // Out-of-range jumps are ignored.
    window->LoadTask(9);
    window->LoadTask(-1);
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    // Days run from 0 to 9, so both calls are outside the campaign and day 0 stays loaded.
    Load(10);
    Load(-1);
    EXPECT_EQ(window->CurrentDayIndex, 0);
}

TEST_F(CampaignTest, SilentStepsAreNotAnnounced)
{
    Load(2);
    window->LoadTask(7);  // "Urmareste CAM_04", then a silent 5-second wait
    // Completes task 7 and makes the silent task 8 current. A task without a text moves the index
    // but gives no sound, clears the task label and sends nothing to the notification bar.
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
    // The wait of 5 seconds starts here. Had the 3 earlier ticks counted, the task would have
    // ended after 2 more; instead 4 ticks leave it at 8 and the fifth completes it.
    window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    Seconds(4);
    EXPECT_EQ(window->CurrentTaskIndex, 8);
    Seconds(1);
    EXPECT_EQ(window->CurrentTaskIndex, 9);
    // Moving to the next task clears the counter, so two waits in a row do not share their
    // seconds.
    EXPECT_EQ(window->TaskSeconds, 0);
}

TEST_F(CampaignTest, PageDurationNeedsUninterruptedSecondsOnThePage)
{
    Load(0);
    // The data names the page and the seconds: page 14 is the camera page, to be kept open for 10
    // seconds.
    window->LoadTask(3);  // P14-10
    Open(TPage::PageSecurityCam);
    Seconds(9);
    Open(TPage::PageSecurityCam);  // every switch starts the page's seconds again
    // 18 seconds have now been spent on the page, but only 9 since the last switch, so the task
    // must still be open. The next tick is the tenth in a row.
    Seconds(9);
    EXPECT_EQ(window->CurrentTaskIndex, 3);
    Seconds(1);
    EXPECT_EQ(window->CurrentTaskIndex, 4);
    // Each tick reports the page's seconds first, then the task's.
    const QList<TEvent> last = events.mid(events.size() - 2);
    EXPECT_EQ(last[0], (TEvent{TTaskID::General_PageOpenDuration, QStringLiteral("P14-10")}));
    // The page's event was posted first and completed the task, which set the task's seconds to
    // zero. The timeout of the same tick therefore reports 0 and not the 19 ticks counted so far.
    EXPECT_EQ(last[1], (TEvent{TTaskID::General_Timeout, QStringLiteral("0")}));
}

TEST_F(CampaignTest, OpeningAPageCompletesAnOpenPageTask)
{
    // The task data is the number of the page as text: 11 is PageStatus and 14 is PageSecurityCam.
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
    // A value unlike the 100 that the event writes, so both the tick that must do nothing and the
    // one that must act can be told apart.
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
    // Read as the first row because the event's line is the newest one in the log.
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:46 ~] O miscare necunoscuta a fost identificata in sala reactorului"));

    Load(5);
    window->LoadTask(5);
    Monitor();
    EXPECT_EQ(window->Label81->text(), QStringLiteral("ATENTIE: Reactorul a atins 720MW. Tensiune nominala"));
    EXPECT_EQ(window->NotifDelay->interval(), 500);  // a short one

    Load(7);
    // Day 7 leaves only the reactor list, the task page and log off; the entries for cameras, logs
    // and about are switched off by the event, not by loading the day.
    Monitor();
    EXPECT_TRUE(window->Menu_Status->isEnabled());
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_FALSE(window->Menu_Logs->isEnabled());
    EXPECT_TRUE(window->Menu_MyTask->isEnabled());
    EXPECT_FALSE(window->Menu_About->isEnabled());
    EXPECT_TRUE(window->Menu_Logoff->isEnabled());

    Load(9);
    Monitor();
    // The list has one entry for each camera, at the camera's number less one, so the last entry
    // belongs to camera 4.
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
    // The tag in brackets is given by the event in place of the task's time, so the line is the
    // same on each task and can be counted.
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
    // One line each for tasks 0, 1 and 2. The monitor remembers the task it handled and not the
    // event, so the same log line comes again as soon as the task index has moved.
    EXPECT_EQ(Logs().count(line), 3);
}

TEST_F(CampaignTest, TheAccidentDay)
{
    // The day's events are reached by jumping with LoadTask, and each Monitor call then runs the
    // event of that task. From task 8 on the story moves by its own events and seconds, as in
    // play.
    Load(6);
    Monitor();  // task 0, event 0: nothing on this day
    EXPECT_FALSE(window->Box_Dialog->isVisible());

    window->LoadTask(3);
    Monitor();
    EXPECT_TRUE(DialogShows(QStringLiteral("ATENTIE!! Nu respectati protocolul. Actiunea parcursa poate fi "
                                           "periculoasa. Continuati cu prudenta.")));
    // The dialog is closed before the second tick, so a repeated warning would be seen as a dialog
    // that opens again.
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
    // The emergency works through the simulation: this factor on reactor 4 is what drives its
    // temperature up in the following steps.
    EXPECT_EQ(window->Reactors[4].AddonFactor, 10.0f);
    // Looked for in the queue and not on the label, since a message pushed while the bar is in use
    // waits for its turn.
    EXPECT_TRUE(window->NotificationQueue.contains(QStringLiteral("EROARE SEVERA REACTOR!! APLICATI SISTEMUL DE RACIRE")));

    // Event 4 skips its own "999" task: the explosion blacks the screen out.
    window->LoadTask(8);
    // Emptied so that the explosion checked below can only come from this tick.
    sounds.clear();
    Monitor();
    EXPECT_EQ(window->CurrentTaskIndex, 9);
    // A single tick leaves both indexes at 9. The next call of the monitor on this task would do
    // nothing; only the 10 seconds below move the story on.
    EXPECT_EQ(window->LastMonitoredTask, 9);
    EXPECT_EQ(window->CurrentPage, TPage::None);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor_boom")));
    // The black screen is a page switch like any other and posts its number, 0.
    EXPECT_TRUE(events.contains(TEvent{TTaskID::General_OpenPage, QStringLiteral("0")}));

    // Event 5 brings back a crippled menu.
    Seconds(10);
    // Task 9 ends by time alone: ten ticks counted from the moment the explosion made it current.
    EXPECT_EQ(window->CurrentTaskIndex, 10);
    Monitor();
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);
    for (CButton* b : {window->Menu_Status, window->Menu_Logs, window->Menu_MyTask, window->Menu_About,
                       window->Menu_Logoff})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(window->Menu_Cameras->isEnabled());
    // Only camera 4 keeps a picture file after the explosion, and it is another one than on a
    // normal day.
    EXPECT_EQ(window->CameraFiles, (QStringList{QString(), QString(), QString(), QStringLiteral("cam_4_boom")}));
    EXPECT_EQ(window->Brief_info->text(), QStringLiteral("eroare ").repeated(21));
    // The word has 6 letters and a blank, so 21 repeats give 21 x 7 = 147 characters. The blank
    // after the last word is kept.
    EXPECT_EQ(window->Brief_info->text().size(), 147);

    // One second completes task 10 and the camera check completes task 11, which leaves task 12
    // for the monitor. Its event swaps the two entries: cameras go off and log off comes on.
    Seconds(1);
    window->PostTask(TTaskID::Cams_CheckCam, QStringLiteral("4"));
    EXPECT_EQ(window->CurrentTaskIndex, 12);
    Monitor();
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    EXPECT_TRUE(window->Menu_Logoff->isEnabled());
}

// --- log off and the small dialogs ------------------------------------------------------------

TEST_F(CampaignTest, LogOffTooEarlyIsRefused)
{
    Load(0);
    Open(TPage::MainMenu);
    window->Menu_Logoff->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Inca nu ai terminat totul pentru astazi!")));
    // Refusing changes nothing but the dialog: the task and the page stay, so the player can go on
    // with the day.
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);

    window->Menu_Time->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Este ora: 12:42 ~")));
    // Pressed while the previous dialog is still open: the new text replaces the old one, without
    // a close in between.
    window->Btn_AccessList->Click();
    EXPECT_TRUE(DialogShows(QStringLiteral("Accesul a fost respins. Contactati administratorul.")));
    // A null text closes the dialog instead of opening an empty one. Other tests use the same call
    // to dismiss a warning.
    window->OpenDialog(QString());
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    window->OpenDialog(QString());  // nothing open: nothing happens
    EXPECT_FALSE(window->Box_Dialog->isVisible());
}

TEST_F(CampaignTest, LogOffEndsTheDayOrTheGame)
{
    Load(0);
    // The last task of the day has to be current, otherwise the button only opens the refusal of
    // the test above.
    window->LoadTask(8);
    window->Menu_Logoff->Click();  // shutdown, then the end-of-day page loads day 1
    EXPECT_EQ(window->CurrentPage, TPage::ActionPage);
    // The next day is already loaded while the end-of-day page shows, so saving on that page
    // stores day 1 and not the day just finished.
    EXPECT_EQ(window->CurrentDayIndex, 1);
    EXPECT_TRUE(events.contains(TEvent{TTaskID::Logoff, QString()}));
    EXPECT_TRUE(window->Btn_SaveGame->isEnabled());

    Load(9);
    // Task 3 is where day 9 can be logged off. There is no day after it, so the button leads to
    // the ending instead of the end-of-day page.
    window->LoadTask(3);
    window->Menu_Logoff->Click();
    EXPECT_EQ(window->CurrentPage, TPage::Ending);
}

TEST_F(CampaignTest, RetryRestoresTheDayAndSkipMovesOn)
{
    Load(3);
    // A copy, not a reference: the changes made below must not reach it, or the comparison after
    // the retry would prove nothing.
    const TReactors start = window->Reactors;
    EXPECT_EQ(start, Days()[3].StartConfig);
    // The rods, the temperature and the task are all moved away from the start of the day, so each
    // of them has to be put back by the retry.
    window->Reactors[2].Rods = 0;
    window->Reactors[2].Temp = 1800;
    window->LoadTask(5);
    window->Btn_Retry->Click();
    // The boot page counts on its own timer. It is stopped so that the boot does not go on to
    // further lines and pages during the checks.
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentPage, TPage::Bootup);
    EXPECT_EQ(window->Reactors, start);  // pumps included
    EXPECT_EQ(window->CurrentTaskIndex, 0);
    // The retry also empties the log, and the first line of the new boot is then the only one in
    // it.
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("[INITIERE] Se porneste sistemul de operare")});

    window->Btn_SkipDay->Click();
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 4);
    Load(9);
    window->Btn_SkipDay->Click();  // no day after the last: it stays
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 9);
}

// --- reactor pages ----------------------------------------------------------------------------

TEST_F(CampaignTest, ReactorListShowsTheExistingReactors)
{
    Load(8);  // reactors 2 and 4 are gone
    Open(TPage::PageStatus);
    // Opening the list chooses reactor 1 on its own, as it exists on this day.
    EXPECT_EQ(window->SelectedReactorIndex, 1);
    EXPECT_TRUE(window->Panel16->isVisible());
    EXPECT_TRUE(window->Btn_Manage->isVisible());
    const bool shown[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window->ReactorButtons[i]->isVisible(), shown[i]) << i;
    // The buttons count from 0 and the reactors from 1, so button 2 is reactor 3.
    window->ReactorButtons[2]->Click();
    EXPECT_EQ(window->SelectedReactorIndex, 3);
    EXPECT_EQ(window->Label74->text(), QStringLiteral("3"));
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:15 ~] Citire date reactor 3"));

    window->Btn_Manage->Click();
    // The page was opened by the button and not by Open, so the monitor has to be stopped here.
    window->TaskMonitor->stop();
    EXPECT_EQ(window->CurrentPage, TPage::PageReactor);
    EXPECT_EQ(window->Label101->text(), QStringLiteral("3"));
    EXPECT_EQ(window->Label103->text(), QStringLiteral("2"));  // reactors 3-4 are block 2
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:15 ~] Incarcare reactor 3"));
    // The page's own event is the last one. The reactor's Reactor_OpenManagePage was posted before
    // it, so a task that waits for the reactor is matched first.
    EXPECT_EQ(events.last(), (TEvent{TTaskID::General_OpenPage, QStringLiteral("13")}));
    EXPECT_TRUE(events.contains(TEvent{TTaskID::Reactor_OpenManagePage, QStringLiteral("3")}));

    // Without reactor 1 nothing is chosen until a button is pressed.
    Load(9);
    // The earlier part of the test left reactor 3 chosen, so the choice is cleared by hand before
    // the list opens.
    window->SelectedReactorIndex = 0;
    Open(TPage::PageStatus);
    EXPECT_FALSE(window->Panel16->isVisible());
    for (CButton* button : window->ReactorButtons)
        EXPECT_FALSE(button->isVisible());
}

TEST_F(CampaignTest, ComponentControlsFollowTheReactorState)
{
    Load(0);  // reactor 1 offline, reactor 3 online
    // The four flags are the hint to choose a part, the hint to start the reactor, the step
    // buttons and the power buttons. An offline reactor asks to be started, whatever is chosen,
    // except on the reactor itself, which offers its power buttons. Once online, pumps have steps,
    // the turbine has power, and the reactor has both.
    const struct {
        int reactor;
        TComp comp;
        const char* title;
        bool hintSelect, hintStart, steps, power;
    } cases[] = {
        {1, TComp::None, "Nimic selectat", false, true, false, false},
        {1, TComp::Reactor, "Reactor", false, false, false, true},
        {1, TComp::Pump1, "Pompa racire 1-4", false, true, false, false},
        {1, TComp::Turbine, "Turbina", false, true, false, false},
        {3, TComp::None, "Nimic selectat", true, false, false, false},
        {3, TComp::Pump1, "Pompa racire 1-4", false, false, true, false},
        {3, TComp::Pump2, "Pompa racire 5-8", false, false, true, false},
        {3, TComp::Reactor, "Reactor", false, false, true, true},
        {3, TComp::Turbine, "Turbina", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // From the second case on the page is already open, so this also checks that controls left
        // visible by the previous case are hidden again.
        Manage(c.reactor, c.comp);
        EXPECT_EQ(window->Label104->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(window->Manage_HintSelect->isVisible(), c.hintSelect);
        EXPECT_EQ(window->Manage_HintStart->isVisible(), c.hintStart);
        EXPECT_EQ(window->Btn_Increase->isVisible(), c.steps);
        EXPECT_EQ(window->Btn_Decrease->isVisible(), c.steps);
        EXPECT_EQ(window->Btn_Activate->isVisible(), c.power);
        EXPECT_EQ(window->Btn_Deactivate->isVisible(), c.power);
    }
}

TEST_F(CampaignTest, ReactorFourIsOutOfReachAfterTheAccident)
{
    // The limit lies between day 6 and day 7 and holds for reactor 4 only: day 6 with reactor 4
    // and day 7 with reactor 3 are the nearest cases on the allowed side.
    const struct {
        int day, reactor;
        bool restricted;
    } cases[] = {{6, 4, false}, {7, 4, true}, {7, 3, false}, {9, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " reactor " << c.reactor);
        Load(c.day);
        // Forced online, because an offline reactor hides the step buttons anyway and the
        // restricted cases would then pass without any restriction.
        window->Reactors[c.reactor].Online = true;
        Manage(c.reactor, TComp::Reactor);
        EXPECT_EQ(window->Label104->text() == QStringLiteral("Accesul restictionat"), c.restricted);
        EXPECT_EQ(window->Btn_Activate->isVisible(), !c.restricted);
        EXPECT_EQ(window->Btn_Increase->isVisible(), !c.restricted);
        // The component is still recorded as chosen when access is refused; only the title and the
        // controls differ.
        EXPECT_EQ(window->SelectedComp, TComp::Reactor);
    }
}

TEST_F(CampaignTest, StepButtonsByMouseButton)
{
    Load(0);
    TReactor& r = Manage(3, TComp::Pump1);
    // Set 2 below the limit: the left button steps by 5, and 98 + 5 = 103 is cut to 100. The right
    // button then steps by 1 to 99, and the middle button by 5 like the left one, to 94.
    r.Pump1 = 98;
    r.Pump2 = 40;
    QTest::mouseClick(window->Btn_Increase, Qt::LeftButton);
    EXPECT_EQ(r.Pump1, 100);
    QTest::mouseClick(window->Btn_Decrease, Qt::RightButton);
    EXPECT_EQ(r.Pump1, 99);
    QTest::mouseClick(window->Btn_Decrease, Qt::MiddleButton);
    EXPECT_EQ(r.Pump1, 94);
    // The keyboard does not operate them.
    window->Btn_Increase->setFocus();
    QTest::keyClick(window->Btn_Increase, Qt::Key_Space);
    EXPECT_EQ(r.Pump1, 94);
    // Three clicks, three events, each with the value after the limit was applied. The key press
    // added none.
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Pump1}),
              (QList<TEvent>{{TTaskID::Reactor_Pump1, QStringLiteral("R3-100")},
                             {TTaskID::Reactor_Pump1, QStringLiteral("R3-99")},
                             {TTaskID::Reactor_Pump1, QStringLiteral("R3-94")}}));

    // Rods stop at 0 and report 0 again.
    window->SelectComponent(TComp::Reactor);
    r.Rods = 0;
    events.clear();
    // Both clicks leave the value at 0, yet each one reports it. A task that asks for rods at 0
    // can thus be completed when they are already there.
    QTest::mouseClick(window->Btn_Decrease, Qt::RightButton);
    QTest::mouseClick(window->Btn_Decrease, Qt::LeftButton);
    EXPECT_EQ(r.Rods, 0);
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Rods}), (QList<TEvent>{{TTaskID::Reactor_Rods, QStringLiteral("R3-0")},
                                                                {TTaskID::Reactor_Rods, QStringLiteral("R3-0")}}));
    // The upper limit of the rods is 211, not 100: 209 + 5 = 214 is cut to 211.
    r.Rods = 209;
    window->StepComponent(1, Qt::LeftButton);
    EXPECT_EQ(r.Rods, 211);
}

TEST_F(CampaignTest, EqualPumpsReportBothAfterTheGroup)
{
    Load(0);  // task 2: ReactorPumpsBoth "R3-100"
    window->LoadTask(2);
    // Set up so that one step makes the pump groups equal: 95 + 5 = 100, the value of Pump1. The
    // event of the group that was stepped comes first and the one for both follows.
    TReactor& r1 = Manage(1, TComp::Pump2);
    r1.Online = true;
    r1.Pump1 = 100;
    r1.Pump2 = 95;
    window->StepComponent(1, Qt::LeftButton);
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Pump2, TTaskID::ReactorPumpsBoth}),
              (QList<TEvent>{{TTaskID::Reactor_Pump2, QStringLiteral("R1-100")},
                             {TTaskID::ReactorPumpsBoth, QStringLiteral("R1-100")}}));
    EXPECT_EQ(window->CurrentTaskIndex, 2);  // the same values on another reactor

    TReactor& r3 = Manage(3, TComp::Pump1);
    // 96 + 5 is cut to 100 and so equals the other group. The comparison is made after the limit
    // was applied.
    r3.Pump1 = 96;
    r3.Pump2 = 100;
    window->StepComponent(1, Qt::LeftButton);
    EXPECT_EQ(window->CurrentTaskIndex, 3);
    r3.Pump1 = 50;
    events.clear();
    window->StepComponent(1, Qt::RightButton);  // 51 against 100: no "both"
    EXPECT_EQ(EventsOf({TTaskID::ReactorPumpsBoth}).size(), 0);
}

TEST_F(CampaignTest, StartStopAndTurbine)
{
    Load(0);
    TReactor& r = Manage(1, TComp::Reactor);
    // Opening the page may have requested sounds of its own, and the list is compared whole below.
    sounds.clear();
    window->Btn_Activate->Click();
    EXPECT_TRUE(r.Online);
    // The sound, then after the wait the reactor runs and completes the task.
    EXPECT_EQ(sounds, (QStringList{QStringLiteral("reactor-on"), QStringLiteral("task_complete")}));
    EXPECT_TRUE(Logs().contains(QStringLiteral("[12:42 ~] Se porneste reactorul 1")));
    EXPECT_EQ(window->CurrentTaskIndex, 1);
    EXPECT_TRUE(window->Btn_Increase->isVisible());  // the controls follow at once

    events.clear();
    // The second press must not post the power event again, which could complete a later task by
    // accident.
    window->Btn_Activate->Click();  // already running: nothing
    EXPECT_TRUE(EventsOf({TTaskID::Reactor_Power}).isEmpty());

    window->SelectComponent(TComp::Turbine);
    window->Btn_Deactivate->Click();
    window->Btn_Activate->Click();
    EXPECT_TRUE(r.TurbineShaft);

    // Running pumps and an open turbine are needed here to show that stopping the reactor stops
    // them as well.
    r.Pump1 = 30;
    r.Pump2 = 40;
    window->SelectComponent(TComp::Reactor);
    window->Btn_Deactivate->Click();
    EXPECT_FALSE(r.Online);
    EXPECT_EQ(r.Pump1 + r.Pump2, 0);
    EXPECT_FALSE(r.TurbineShaft);
    window->Btn_Deactivate->Click();  // already stopped: nothing
    // The shaft was closed along with the reactor, but the list has no third turbine event: only
    // the turbine's own buttons post one.
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Power, TTaskID::Reactor_Turbine}),
              (QList<TEvent>{{TTaskID::Reactor_Turbine, QStringLiteral("R1-0")},
                             {TTaskID::Reactor_Turbine, QStringLiteral("R1-1")},
                             {TTaskID::Reactor_Power, QStringLiteral("R1-0")}}));
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor-off")));
}

TEST_F(CampaignTest, ReactorStartsOnlyAfterItsWait)
{
    Load(0);
    TReactor& r = Manage(1, TComp::Reactor);
    // Turned off only now, so that opening the page stays quick and the start alone takes its real
    // time.
    window->SkipWaits = false;
    // Starts as true so that the test fails if the timer below never fires.
    bool onlineDuringWait = true;
    // Click returns only when the wait is over, so the state in the middle has to be read by a
    // timer. It can fire because the wait keeps the event loop running.
    QTimer::singleShot(300, [&] { onlineDuringWait = r.Online; });
    window->Btn_Activate->Click();
    EXPECT_FALSE(onlineDuringWait);
    EXPECT_TRUE(r.Online);
}

TEST_F(CampaignTest, GaugesShowTheSelectedReactor)
{
    Load(0);
    TReactor& r = Manage(3, TComp::None);
    r.Online = true;
    r.Pump1 = 33;
    r.Pump2 = 0;
    r.Rods = 120;
    r.TurbineShaft = true;
    // This value has an exact float form, so the expected text does not depend on rounding. The
    // power is 1000.25 x 1.27 = 1270.3175, shown as 1270.32.
    r.Temp = 1000.25f;
    window->UpdateReactorStat();
    EXPECT_EQ(window->Panel36->Frame(), Lime);
    EXPECT_EQ(window->Panel34->Frame(), Lime);
    // The second pump group stands at 0, so its frame is red although the reactor is online.
    EXPECT_EQ(window->Panel25->Frame(), Red);
    EXPECT_EQ(window->Panel27->Frame(), Lime);
    EXPECT_EQ(window->Label121->text(), QStringLiteral("DESCHIS"));
    // The gauges write numbers in the user's locale, so the expected texts take the decimal point
    // from there.
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(window->Label113->text(), QStringLiteral("1000") + point + QStringLiteral("25 C"));
    EXPECT_EQ(window->Label92->text(), QStringLiteral("1270") + point + QStringLiteral("32MW"));  // x 1.27
    EXPECT_EQ(window->Label122->text(), window->Label92->text());
    EXPECT_EQ(window->Label107->text(), QStringLiteral("33RPM"));
    EXPECT_EQ(window->Label100->text(), QStringLiteral("0RPM"));
    EXPECT_EQ(window->Label116->text(), QStringLiteral("120"));
    EXPECT_EQ(window->CImage7->GifSettings()->AnimationSpeed(), 166);  // nearest(165) + 1
    // The speed follows the pumps at 5 for each unit, plus 1: 33 gives 165 + 1, 0 gives 1, and 100
    // gives 501 further down. It never reaches zero.
    EXPECT_EQ(window->CImage4->GifSettings()->AnimationSpeed(), 1);
    EXPECT_TRUE(window->CImage5->GifSettings()->Enable());
    EXPECT_TRUE(window->CImage1->IsAnimatedGif());

    // The component sensor errs by -20..+39 % outside debug mode.
    const double cap = r.TemperatureCap();
    // The error differs from one update to the next, so the range is checked over 20 of them.
    // chopped(2) removes the blank and the unit, and 0.01 allows for the two decimals shown.
    for (int i = 0; i < 20; ++i) {
        window->UpdateReactorStat();
        const double shown = QLocale().toDouble(window->Label111->text().chopped(2));
        EXPECT_GE(shown, cap * 0.8 - 0.01);
        EXPECT_LE(shown, cap * 1.39 + 0.01);
    }
    DebugMode = true;
    window->UpdateReactorStat();
    EXPECT_NEAR(QLocale().toDouble(window->Label111->text().chopped(2)), cap, 0.01);
    // Set back at once, since the checks that follow are meant for normal play.
    DebugMode = false;

    r.Online = false;
    r.TurbineShaft = false;
    r.Pump1 = 100;
    window->UpdateReactorStat();
    EXPECT_EQ(window->Panel36->Frame(), Red);
    EXPECT_EQ(window->Panel19->Frame(), Red);
    EXPECT_EQ(window->Label121->text(), QStringLiteral("INCHIS"));
    EXPECT_FALSE(window->CImage3->GifSettings()->Enable());
    EXPECT_EQ(window->CImage7->GifSettings()->AnimationSpeed(), 501);
    // The temperature is still 1000.25, but a reactor that is offline gives no power.
    EXPECT_EQ(window->Label92->text(), QStringLiteral("0") + point + QStringLiteral("00MW"));
}

TEST_F(CampaignTest, PicturesChooseTheComponent)
{
    Load(0);
    Manage(3, TComp::None);
    const struct {
        QWidget* picture;
        TComp comp;
    } cases[] = {
        {window->CImage7, TComp::Pump1}, {window->CImage4, TComp::Pump2}, {window->CImage5, TComp::Turbine},
        {window->CImage10, TComp::Reactor}, {window->Label88, TComp::Reactor}, {window->Label113, TComp::Reactor},
        {window->CImage2, TComp::Pump2},
    };
    window->Panel20->show();
    for (const auto& c : cases) {
        // Cleared before every click. Several pictures choose the same component, and without this
        // a click that does nothing would pass on the choice of the case before it.
        window->SelectComponent(TComp::None);
        QTest::mouseClick(c.picture, Qt::LeftButton, {}, c.picture->rect().center());
        EXPECT_EQ(window->SelectedComp, c.comp) << c.picture->objectName().toStdString();
    }
}

// --- the simulation step on the terminal -------------------------------------------------------

TEST_F(CampaignTest, MeltdownOnAnInnerPageWarnsThenKills)
{
    Load(0);
    window->Reactors[1].Online = true;
    // With the rods out each step adds 270 until the last one shown: 27 + 4 x 270 = 1107. The
    // warning falls between 837 and 1107, and the meltdown between 1917 and 2122.7.
    window->Reactors[1].Rods = 0;  // 297, 567, 837, 1107, ... 1917, 2122.7
    window->Reactors[1].TurbineShaft = true;
    window->SelectedReactorIndex = 1;
    Open(TPage::PageReactor);
    // Three steps end at 837, the last value below the warning.
    Temps(3);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    Temps(1);  // 1107
    EXPECT_TRUE(DialogShows(QStringLiteral("Unul dintre reactoarele principale se supraincalzeste!")));
    EXPECT_EQ(Logs().first(), QStringLiteral("[12:42 ~] Unul dintre reactoare a ajuns la o temperatura periculoasa!"));
    EXPECT_EQ(window->Label113->text(), QStringLiteral("1107") + QLocale().decimalPoint() + QStringLiteral("00 C"));
    window->OpenDialog(QString());
    // Reaches 1917 in the seventh step. The reactor has stayed hot since the warning, so no second
    // dialog opens.
    Temps(3);  // still hot: warned once
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    EXPECT_EQ(window->CurrentPage, TPage::PageReactor);
    sounds.clear();
    Temps(1);  // 2122.7
    EXPECT_EQ(window->CurrentPage, TPage::Died);
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor_boom")));
    // One meltdown removes every reactor, not only the one that overheated.
    for (const TReactor& r : window->Reactors.Items)
        EXPECT_FALSE(r.Exists);
    const float frozen = window->Reactors[1].Temp;
    // After the end the simulation no longer changes the reactors, so the temperature stays at its
    // last value.
    Temps(2);
    EXPECT_EQ(window->Reactors[1].Temp, frozen);
}

TEST_F(CampaignTest, TheMenuHidesWarningsUntilAnInnerPage)
{
    Load(0);
    TReactor& r = window->Reactors[1];
    r.Online = true;
    r.Rods = 0;
    r.TurbineShaft = true;
    Open(TPage::MainMenu);
    // The same eight steps that end the game on an inner page.
    Temps(8);  // above 2000 on the menu: no warning, no death
    EXPECT_GT(r.Temp, 2000.0f);
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    r.Rods = 211;
    // The warning depends on the temperature and not on its direction: 1500 falls to 1230, which
    // is still hot. It also shows that the hot steps on the menu did not use up the one warning.
    r.Temp = 1500;  // cooling down: 1230 at the next tick
    Open(TPage::PageLogs);
    Temps(1);
    EXPECT_TRUE(window->Box_Dialog->isVisible());
    EXPECT_EQ(window->CurrentPage, TPage::PageLogs);
}

TEST_F(CampaignTest, ReactorFourRunsAwayWithoutDeathFromTheAccidentOn)
{
    for (int day : {6, 7}) {
        SCOPED_TRACE(day);
        Load(day);
        window->Reactors[4].Rods = 0;
        // The factor that the emergency of day 6 sets, given by hand so that no task has to be
        // played.
        window->Reactors[4].AddonFactor = 10;
        Open(TPage::PageLogs);
        int warnings = 0;
        for (int i = 0; i < 12; ++i) {
            Temps(1);
            // Each dialog is closed as soon as it is counted, so a warning repeated in a later
            // step would be counted again. Twelve steps must give just one.
            if (window->Box_Dialog->isVisible()) {
                ++warnings;
                window->OpenDialog(QString());
            }
        }
        EXPECT_GT(window->Reactors[4].Temp, 2000.0f);
        EXPECT_EQ(window->CurrentPage, TPage::PageLogs);
        EXPECT_EQ(warnings, 1);
    }
    // The day before, reactor 4 melts down like any other.
    Load(5);
    // The same settings, page and number of steps as above, so the day is the only difference.
    window->Reactors[4].Rods = 0;
    window->Reactors[4].AddonFactor = 10;
    Open(TPage::PageLogs);
    Temps(12);
    EXPECT_EQ(window->CurrentPage, TPage::Died);
}

// --- notifications and the log -------------------------------------------------------------------

TEST_F(CampaignTest, QueuedNotificationFollowsAsAShortOne)
{
    // Seconds: the slide is kept real but short, so that the test can wait for it.
    window->NotificationAnim->SetDuration(0.05f);
    Load(0);
    window->PushNotification(QStringLiteral("first"), false);
    window->PushNotification(QStringLiteral("second"), false);
    // The stay of the first notification. Pushing a second one only queues it and leaves this
    // interval alone.
    EXPECT_EQ(window->NotifDelay->interval(), 2000);
    EXPECT_EQ(window->NotificationQueue, QStringList{QStringLiteral("second")});
    EXPECT_TRUE(window->NotificationProcessor->isActive());
    // A notification is logged when it is shown and not when it is queued, so there is one line so
    // far.
    EXPECT_EQ(Logs(), QStringList{QStringLiteral("[12:42 ~] Notificare de tip 0 a fost trimisa")});

    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));  // slid in, staying
    EXPECT_TRUE(window->Panel20->isVisible());
    EXPECT_EQ(window->Panel20->y(), 0);
    EXPECT_EQ(window->Label81->text(), QStringLiteral("first"));
    // Setting the interval of a running QTimer starts it again with the new value, so the 2
    // seconds are cut short.
    window->NotifDelay->setInterval(20);  // the stay, time scaled

    ASSERT_TRUE(WaitFor([&] { return window->Label81->text() == QStringLiteral("second"); }));
    // Pushed as a long one, but taken from the queue as a short one. The 20 set above is gone
    // because the interval is chosen again for each notification, and the log marks this one as
    // type -1.
    EXPECT_EQ(window->NotifDelay->interval(), 500);
    EXPECT_TRUE(window->NotificationQueue.isEmpty());
    EXPECT_FALSE(window->NotificationProcessor->isActive());
    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("[12:42 ~] Notificare de tip -1 a fost trimisa"),
                                   QStringLiteral("[12:42 ~] Notificare de tip 0 a fost trimisa")}));
    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));
    window->NotifDelay->setInterval(20);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isHidden(); }));
    // Hidden also means moved back above the window, where the next slide starts.
    EXPECT_EQ(window->Panel20->y(), -100);
}

TEST_F(CampaignTest, LongNotificationIsCutWithAnEllipsis)
{
    window->NotificationAnim->SetDuration(0.05f);
    // Twenty repeats are far wider than the bar, so the text has to be cut.
    const QString text = QStringLiteral("OBIECTIV NOU: ") + QStringLiteral("tije de grafit ").repeated(20);
    window->PushNotification(text, false);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isVisible(); }));
    const QString shown = window->Label81->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("OBIECTIV NOU: tije")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // Measured with the label's own font, so the limit holds for whichever font the system
    // supplies.
    EXPECT_LE(window->Label81->fontMetrics().horizontalAdvance(shown), window->Label81->width());
    EXPECT_LE(window->Label81->geometry().right(), window->Btn_NotificationClose->geometry().left());
}

TEST_F(CampaignTest, NotificationWaitsWhileTheBarSlidesOut)
{
    window->NotificationAnim->SetDuration(0.05f);
    window->PushNotification(QStringLiteral("first"), true);
    ASSERT_TRUE(WaitFor([&] { return window->NotifDelay->isActive(); }));
    // Long enough that the bar is surely still sliding when the checks below run.
    window->NotificationAnim->SetDuration(30);  // a slow slide out
    window->NotifDelayTimer();
    EXPECT_TRUE(window->NotificationAnim->Inverse());
    window->PushNotification(QStringLiteral("second"), false);
    // While the bar is busy a tick leaves the queue as it is, so the message is neither lost nor
    // shown over the old one.
    window->NotificationProcessorTimer();
    EXPECT_EQ(window->NotificationQueue, QStringList{QStringLiteral("second")});
    EXPECT_EQ(window->Label81->text(), QStringLiteral("first"));

    // Once the bar is hidden the queue moves on.
    window->NotificationAnim->Stop();
    window->NotificationAnim->SetDuration(0.05f);
    // Called by hand in place of the slow slide's end. The animation still runs in the inverse
    // direction, so the handler takes it for the end of a slide out and hides the bar.
    window->NotificationAnimFinished();
    EXPECT_TRUE(window->Panel20->isHidden());
    window->NotificationProcessorTimer();
    EXPECT_EQ(window->Label81->text(), QStringLiteral("second"));
    EXPECT_EQ(window->NotifDelay->interval(), 500);
}

TEST_F(CampaignTest, CloseDuringTheSlideInTurnsRoundAtOnce)
{
    window->NotificationAnim->SetDuration(30);  // a slow slide in
    window->PushNotification(QStringLiteral("hello"), false);
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isVisible(); }));
    // Shortened before the click, so the way back, which the click starts, ends quickly.
    window->NotificationAnim->SetDuration(0.05f);
    window->Btn_NotificationClose->Click();
    EXPECT_TRUE(window->NotificationAnim->Inverse());
    ASSERT_TRUE(WaitFor([&] { return window->Panel20->isHidden(); }));
    // The bar turned round before it had arrived, so the stay must never have been started.
    EXPECT_FALSE(window->NotifDelay->isActive());
}

TEST_F(CampaignTest, CameraPageSlidesInTwoJumpsAndANewDayDropsTheQueue)
{
    Open(TPage::PageSecurityCam);
    window->NotificationAnim->SetDuration(30);
    window->PushNotification(QStringLiteral("one"), false);
    // One step on the camera page, none on the other pages, as the last check of this test shows.
    EXPECT_EQ(window->NotificationAnim->Steps(), 1);
    window->PushNotification(QStringLiteral("two"), false);
    window->PushNotification(QStringLiteral("three"), false);
    EXPECT_EQ(window->NotificationQueue.size(), 2);
    // Drops the two waiting messages. The one on the bar is not part of the queue, so its slide is
    // ended by hand below.
    Load(1);
    EXPECT_TRUE(window->NotificationQueue.isEmpty());
    window->NotificationAnim->Stop();
    // Tells the handler that a slide out has ended; in the other direction it would begin the stay
    // instead of hiding the bar.
    window->NotificationAnim->SetInverse(true);
    window->NotificationAnimFinished();
    // A tick that finds the queue empty stops its own timer.
    window->NotificationProcessorTimer();
    EXPECT_FALSE(window->NotificationProcessor->isActive());
    EXPECT_TRUE(window->Panel20->isHidden());

    Open(TPage::PageLogs);
    window->PushNotification(QStringLiteral("four"), false);
    EXPECT_EQ(window->NotificationAnim->Steps(), 0);
}

TEST_F(CampaignTest, LogLinesAreTaggedNewestFirstAndClearedByANewDay)
{
    Load(6);
    window->AddLog(QStringLiteral("a"));
    window->LoadTask(8);  // a task without time
    window->AddLog(QStringLiteral("b"));
    window->AddLog(QStringLiteral("c"), QStringLiteral("TAG"));
    // The tag is fixed when the line is added: "a" keeps the time of task 0 although task 8 is
    // current by now. A task without a time gives empty brackets, and a tag passed to AddLog
    // replaces the time.
    EXPECT_EQ(Logs(), (QStringList{QStringLiteral("[TAG] c"), QStringLiteral("[] b"), QStringLiteral("[0:05] a")}));
    Load(6);
    EXPECT_TRUE(Logs().isEmpty());
}

// --- save file ------------------------------------------------------------------------------------

class SaveFileTest : public CampaignTest {
protected:
    void SetUp() override
    {
        // First, because the path of the save file is asked from the window.
        CampaignTest::SetUp();
        QFile::remove(window->GetSaveFilePath());
        // One test puts a folder at this path, which QFile::remove does not delete, so both kinds
        // are cleared.
        QDir(window->GetSaveFilePath()).removeRecursively();
    }
    void TearDown() override
    {
        // Removed again after the test, so no save is left for tests that open the title screen.
        QFile::remove(window->GetSaveFilePath());
        QDir(window->GetSaveFilePath()).removeRecursively();
        CampaignTest::TearDown();
    }
    void WriteSave(const QByteArray& content)
    {
        // The file is closed when this returns, so the content is on disk before the window reads
        // it. Opening with WriteOnly drops the old content.
        QFile file(window->GetSaveFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray ReadSave()
    {
        QFile file(window->GetSaveFilePath());
        // The marker keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(SaveFileTest, WritesTheDayAsBareDigits)
{
    EXPECT_FALSE(window->HasSaveFile());
    // Longer than the new content: digits left over from it would show if the file were not cut
    // when saving.
    WriteSave("12345678");
    Load(3);
    window->SaveGame();
    EXPECT_EQ(ReadSave(), QByteArray("3"));
    EXPECT_EQ(window->LoadSaveFile(), 3);
}

TEST_F(SaveFileTest, ReadingBadContents)
{
    // The content must be digits alone, after an optional byte order mark, and name a day from 0
    // to 9; otherwise the result is -1. The literal with the mark is split before the 4, which
    // would else belong to the hex escape, and the UTF-16 case gives its length because it
    // contains a zero byte.
    const struct {
        const char* name;
        QByteArray content;
        int day;
    } cases[] = {
        {"empty", "", -1},
        {"minusOne", "-1", -1},
        {"letters", "abc", -1},
        {"digitAndLetter", "3a", -1},
        {"lineBreak", "3\n", -1},
        {"crlf", "3\r\n", -1},
        {"blank", " 3", -1},
        // Beyond the campaign: no day to load, so no save.
        {"twelve", "12", -1},
        {"first", "0", 0},
        {"last", "9", 9},
        {"utf8Bom", "\xEF\xBB\xBF" "4", 4},
        {"utf16Bom", QByteArray("\xFF\xFE" "7\0", 4), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSave(c.content);
        EXPECT_EQ(window->LoadSaveFile(), c.day);
    }
}

TEST_F(SaveFileTest, TitleScreenRefusesADayBeyondTheCampaign)
{
    WriteSave("12");
    Open(TPage::MenuScreen);
    EXPECT_FALSE(window->Btn_LoadSave->isEnabled());
    // The label shows the day plus one, so the -1 of a refused file reads as 0.
    EXPECT_EQ(window->Save_Name->text(), QStringLiteral("Ziua 0"));
}

TEST_F(SaveFileTest, SavingAfterADayThenLoadingIt)
{
    Load(0);
    window->LoadTask(8);
    window->Menu_Logoff->Click();
    ASSERT_EQ(window->CurrentPage, TPage::ActionPage);
    window->SaveAnimation->SetDuration(0.05f);
    sounds.clear();
    window->Btn_SaveGame->Click();
    EXPECT_FALSE(window->Btn_SaveGame->isEnabled());  // once per visit
    // Day 1, since the end-of-day page has already loaded the day that follows.
    EXPECT_EQ(ReadSave(), QByteArray("1"));
    EXPECT_TRUE(window->SaveAnimation->Running());
    ASSERT_TRUE(WaitFor([&] { return window->Panel11->isVisible(); }));
    // In, "Salvat!" with its sound, out, and the overlay goes.
    ASSERT_TRUE(WaitFor([&] { return sounds.contains(QStringLiteral("saved")); }));
    ASSERT_TRUE(WaitFor([&] { return window->Panel11->isHidden(); }));
    EXPECT_TRUE(window->Action_Saved->isHidden());

    Open(TPage::MenuScreen);
    EXPECT_TRUE(window->Btn_LoadSave->isEnabled());
    // Days are stored from 0 and shown from 1, so the stored 1 appears as 2.
    EXPECT_EQ(window->Save_Name->text(), QStringLiteral("Ziua 2"));
    // Another day is loaded first, so that day 1 can only come back from the file.
    Load(5);
    window->Btn_LoadSave->Click();
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 1);
    EXPECT_EQ(window->CurrentPage, TPage::Bootup);
}

TEST_F(SaveFileTest, SaveIconSpiralsFromTheRightEdgeIntoTheCentre)
{
    Open(TPage::ActionPage);
    // The running animation would move the icon between the steps that the test sets by hand.
    window->SaveAnimation->Stop();
    window->SaveAnimationStarted();
    const int side = window->Label44->width();
    EXPECT_EQ(side, window->Label44->height());
    const int w = window->Page_Action->width() / 2;
    const int h = window->Page_Action->height() / 2;
    // The value is an angle in degrees, and the distance from the centre shrinks from w to 0 over
    // one turn: (1 - v / 360) x w. At 90 that is 0.75 w straight down, at 180 half of w to the
    // left, and at 360 nothing.
    const struct {
        double v;
        QPoint centre;
    } cases[] = {
        {0, {2 * w, h}},
        {90, {w, h + int(std::nearbyint(0.75 * w))}},
        {180, {w + int(std::nearbyint(-0.5 * w)), h}},
        {360, {w, h}},
    };
    for (const auto& c : cases) {
        window->SaveAnimation->SetCurrentValue(c.v);
        window->SaveAnimationStep();
        // pos() is the top left corner, so half a side is added to compare the centres.
        EXPECT_EQ(window->Label44->pos() + QPoint(side / 2, side / 2), c.centre) << c.v;
    }
}

TEST_F(SaveFileTest, AFailedWriteIsReportedAndNothingAnimates)
{
    // A folder cannot be opened for writing as a file, so the save fails on every platform without
    // changing permissions.
    ASSERT_TRUE(QDir().mkpath(window->GetSaveFilePath()));  // a folder where the file should be
    Open(TPage::ActionPage);
    QString reported;
    // The message box holds up the Click below until it is closed, so it has to be read and closed
    // by a timer that runs in the box's own event loop.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // The name Qt gives to the label that holds a message box's text.
            reported = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            box->close();
        }
    });
    window->Btn_SaveGame->setEnabled(true);
    window->Btn_SaveGame->Click();
    EXPECT_TRUE(reported.contains(QStringLiteral("savefile.dat")));
    // The button is used up even when the write fails.
    EXPECT_FALSE(window->Btn_SaveGame->isEnabled());
    EXPECT_FALSE(window->SaveAnimation->Running());
    // Something does exist at the path, but a folder does not count as a save.
    EXPECT_FALSE(window->HasSaveFile());
}

} // namespace
