// One whole game, from "JOC NOU" to the ending page, played the way a player
// does: mouse clicks on the terminal's buttons and pictures, the boot and
// typed-date sequences, the story events of the task monitor. Every day ends
// with a save; the game is restarted once and continued from the save; one
// reactor melts down on its management page and the day is retried.
//
// Time is scaled: waits are skipped, the one-second timers (simulation step,
// page and task seconds) and the boot's ticks are called where the seconds
// pass, the typed date and the save animation run short. The task monitor
// and the notification bar run on their real timers.
#include "support/HermeticEnvironment.h"
#include "GameTestWait.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Image.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A failed ASSERT only leaves the function it stands in. Calls to the helpers that use one are
// therefore wrapped in ASSERT_NO_FATAL_FAILURE, which carries the failure up to the test body;
// without the wrapper the game would be played on from a wrong state.
class PlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DebugMode = false;
        // No "./Assets" here: sounds stay silent and the camera feeds show
        // their loading overlay instead of playing.
        FOldDir = QDir::currentPath();
        ASSERT_TRUE(FEmptyDir.isValid());
        QDir::setCurrent(FEmptyDir.path());
        StartGame();
        // The path is asked of the window, so the window has to exist first. The removal belongs
        // here and not in StartGame, because the test calls StartGame a second time to find its
        // own save again.
        QFile::remove(window->GetSaveFilePath());
    }

    void TearDown() override
    {
        // The window goes first, then the working directory is left. FEmptyDir is deleted with the
        // fixture, after this method, and some platforms refuse to delete the current directory of
        // a running process.
        window.reset();
        QDir::setCurrent(FOldDir);
    }

    // Program start: the terminal on its title screen.
    void StartGame()
    {
        // Destroys the old window before the new one is built. The assignment alone would have
        // both alive for a moment, since make_unique runs before the old pointer is released.
        window.reset();
        window = std::make_unique<TWindow>();
        window->resize(842, 692);
        window->show();
        window->SkipWaits = true;
        // Both one-second timers are halted; Second() calls their handlers instead, so that game
        // time passes by a counted number of seconds.
        window->ProcessTemps->stop();
        window->PageCountdown->stop();
        window->Date_Anim->SetDelay(0);
        window->Date_Anim->SetDuration(0.05f);
        window->SaveAnimation->SetDuration(0.05f);
        window->Initialise();
    }

    // --- the player's hands -------------------------------------------------------

    void Click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        // A player cannot press a hidden or disabled control. Checking here stops the test at the
        // control itself and not at a later task that failed to advance.
        ASSERT_TRUE(target->isVisible()) << Describe(target);
        ASSERT_TRUE(target->isEnabled()) << Describe(target);
        QTest::mouseClick(target, button, {}, target->rect().center());
    }
    static std::string Describe(QWidget* target)
    {
        if (auto* button = qobject_cast<CButton*>(target))
            return button->Text().toStdString();
        return target->metaObject()->className();
    }

    // The monitor has looked at the current task.
    void Settle()
    {
        // The monitor has its own real timer, so after a task is completed CurrentTaskIndex is
        // ahead of LastMonitoredTask until the next pass. A step taken in that gap could come
        // before the story events of the new task.
        ASSERT_TRUE(WaitFor([&] { return window->LastMonitoredTask == window->CurrentTaskIndex; }))
            << "day " << window->CurrentDayIndex << " task " << window->CurrentTaskIndex;
    }
    void Second(int count = 1)
    {
        // Settles after each second and not once at the end: a second may complete a task, and the
        // next one has to count for the task that follows.
        for (int i = 0; i < count; ++i) {
            window->ProcessTempsTimer();
            window->PageCountdownTimer();
            ASSERT_NO_FATAL_FAILURE(Settle());
        }
    }
    void ExpectTask(int index)
    {
        // Settles before comparing, since a task may pass without any action of the player, as
        // task 8 of day 6 does.
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_EQ(window->CurrentTaskIndex, index) << "day " << window->CurrentDayIndex;
    }

    // From the boot page to the terminal menu.
    void Boot()
    {
        ASSERT_EQ(window->CurrentPage, TPage::Bootup);
        // The ticks come from the loop instead of the timer. The rest of the sequence still needs
        // the event loop, so the menu is waited for and not expected straight after the tenth
        // tick.
        window->BootCnt->stop();
        for (int tick = 0; tick < 10; ++tick)
            window->BootCntTimer();
        ASSERT_TRUE(WaitFor([&] { return window->CurrentPage == TPage::MainMenu; }));
        ASSERT_NO_FATAL_FAILURE(Settle());
    }

    void GoMenu()
    {
        if (window->CurrentPage != TPage::MainMenu) {
            ASSERT_NO_FATAL_FAILURE(Click(window->Frame_Back));
        }
        ASSERT_EQ(window->CurrentPage, TPage::MainMenu);
    }
    void OpenMenuEntry(CButton* entry)
    {
        // The entries are buttons of the menu page, so another open page is left first.
        ASSERT_NO_FATAL_FAILURE(GoMenu());
        ASSERT_NO_FATAL_FAILURE(Click(entry));
    }
    void OpenCameras()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Cameras));
        ASSERT_TRUE(WaitFor([&] { return !window->CamLoader->isActive(); }));  // camera 1 comes first
    }
    // Cameras are counted from 1, the button array from 0: camera 4 is CameraButtons[3].
    void Camera(int number) { ASSERT_NO_FATAL_FAILURE(Click(window->CameraButtons[number - 1])); }

    // The management page of reactor n.
    void OpenReactor(int n)
    {
        if (window->CurrentPage == TPage::PageReactor && window->SelectedReactorIndex == n)
            return;
        // From another reactor's page the way leads back to the list, from the list straight on,
        // and from elsewhere through the menu. Going from reactor 1 to 2 presses Manage_Back,
        // ReactorButtons[1] and Btn_Manage.
        if (window->CurrentPage == TPage::PageReactor) {
            ASSERT_NO_FATAL_FAILURE(Click(window->Manage_Back));
        } else if (window->CurrentPage != TPage::PageStatus) {
            ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Status));
        }
        ASSERT_NO_FATAL_FAILURE(Click(window->ReactorButtons[n - 1]));
        ASSERT_NO_FATAL_FAILURE(Click(window->Btn_Manage));
        ASSERT_EQ(window->CurrentPage, TPage::PageReactor);
        ASSERT_EQ(window->Label101->text(), QString::number(n));
    }
    void Choose(TComp comp)
    {
        // The cast gives the whole chain the type QWidget*. A value not named here ends at the
        // turbine picture, and unless it is the turbine the check of SelectedComp below fails.
        QWidget* picture = comp == TComp::Reactor ? static_cast<QWidget*>(window->CImage10)
                           : comp == TComp::Pump1 ? window->CImage7
                           : comp == TComp::Pump2 ? window->CImage4
                                                  : window->CImage5;
        ASSERT_NO_FATAL_FAILURE(Click(picture));
        ASSERT_EQ(window->SelectedComp, comp);
    }
    // A reference into the live window; it must not be kept across StartGame, which destroys that
    // window.
    TReactor& Selected() { return window->Reactors[window->SelectedReactorIndex]; }

    void Power(bool on)
    {
        // The same two buttons serve the reactor and the turbine, and the chosen component decides
        // what they act on, so the choice comes first. With SkipWaits the change is finished when
        // the click returns and can be checked at once.
        ASSERT_NO_FATAL_FAILURE(Choose(TComp::Reactor));
        ASSERT_NO_FATAL_FAILURE(Click(on ? window->Btn_Activate : window->Btn_Deactivate));
        ASSERT_EQ(Selected().Online, on);
    }
    void Turbine(bool open)
    {
        // Needs a running reactor: while it is stopped the turbine shows no power buttons, and
        // Click would fail.
        ASSERT_NO_FATAL_FAILURE(Choose(TComp::Turbine));
        ASSERT_NO_FATAL_FAILURE(Click(open ? window->Btn_Activate : window->Btn_Deactivate));
        ASSERT_EQ(Selected().TurbineShaft, open);
    }
    // Steps the chosen component to target: by 5 with the left button, by 1
    // with the right. A value already there is stepped away and back, so
    // that the value is reported.
    void StepTo(TComp comp, int target)
    {
        ASSERT_NO_FATAL_FAILURE(Choose(comp));
        const auto value = [&] {
            const TReactor& r = Selected();
            return comp == TComp::Pump1 ? int(r.Pump1) : comp == TComp::Pump2 ? int(r.Pump2) : int(r.Rods);
        };
        const int max = comp == TComp::Reactor ? 211 : 100;
        if (value() == target) {
            // At the top of the range the step away has to go down, elsewhere it goes up: 100
            // becomes 99, 0 becomes 1. The loop then brings the value back, and that click sends
            // the report.
            ASSERT_NO_FATAL_FAILURE(Click(target < max ? window->Btn_Increase : window->Btn_Decrease, Qt::RightButton));
        }
        // The guard ends the loop if a button has no effect, and the check below then fails. The
        // longest way, rods from 211 to 0, takes 42 steps of 5 and one of 1, well under 100
        // clicks.
        for (int guard = 0; value() != target && guard < 100; ++guard) {
            const int diff = target - value();
            // Single steps begin once less than 5 remains, so the target is not overshot: 211 to
            // 190 is four left clicks to 191 and one right click.
            ASSERT_NO_FATAL_FAILURE(Click(diff > 0 ? window->Btn_Increase : window->Btn_Decrease,
                                          std::abs(diff) >= 5 ? Qt::LeftButton : Qt::RightButton));
        }
        ASSERT_EQ(value(), target);
    }
    void Rods(int target) { ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Reactor, target)); }
    void BothPumps(int target)
    {
        ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump1, target));
        // With pump 2 already at the target, the last click on pump 1 has made the two equal and
        // reported the pair. Stepping pump 2 away and back would report it again, when the next
        // task may already be current.
        if (Selected().Pump2 != target) {
            ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump2, target));
        }
    }

    QByteArray SaveFileContent()
    {
        QFile file(window->GetSaveFilePath());
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Counts exact matches, so that a line written twice shows up as well as one that is absent.
    int LogCount(const QString& line)
    {
        int count = 0;
        for (int i = 0; i < window->ListBox1->count(); ++i)
            count += window->ListBox1->item(i)->text() == line;
        return count;
    }

    // Log off at the day's last task, save on the end-of-day page.
    void EndDayAndSave(int nextDay)
    {
        ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Logoff));
        ASSERT_EQ(window->CurrentPage, TPage::ActionPage);
        // Logging off has already moved the index on, so nextDay is both the current day here and
        // the number the save must hold.
        ASSERT_EQ(window->CurrentDayIndex, nextDay);
        ASSERT_NO_FATAL_FAILURE(Click(window->Btn_SaveGame));
        EXPECT_EQ(SaveFileContent(), QByteArray::number(nextDay));
        EXPECT_FALSE(window->Btn_SaveGame->isEnabled());
    }
    void NextDay()
    {
        ASSERT_NO_FATAL_FAILURE(Click(window->Btn_NextDay));
        ASSERT_NO_FATAL_FAILURE(Boot());
    }

    std::unique_ptr<TWindow> window;

private:
    QString FOldDir;
    QTemporaryDir FEmptyDir;
};

// Tasks count from 0 within a day, so ExpectTask(n) after an action means that task n - 1 is done.
// The days form one test because the game goes through them in order, and the save written at the
// end of day 4 is what the restarted game loads.
TEST_F(PlaythroughTest, TenDaysFromNewGameToTheEnding)
{
    // --- title screen: a new game ---
    ASSERT_EQ(window->CurrentPage, TPage::MenuScreen);
    EXPECT_FALSE(window->Btn_LoadSave->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Click(window->Btn_NewGame));
    ASSERT_NO_FATAL_FAILURE(Click(window->Btn_NewGameYes));
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_EQ(window->CurrentDayIndex, 0);
    EXPECT_EQ(window->Label9->text(), QStringLiteral("09 septembrie, 1982"));

    // --- day 0: 9 September 1982 ---
    ASSERT_NO_FATAL_FAILURE(OpenReactor(1));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(OpenReactor(2));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(OpenReactor(3));
    ASSERT_NO_FATAL_FAILURE(BothPumps(100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    ASSERT_NO_FATAL_FAILURE(OpenCameras());
    ASSERT_NO_FATAL_FAILURE(Second(10));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(4));
    // No click moved these rods; the value comes from the story.
    EXPECT_EQ(window->Reactors[1].Rods, 100);  // the sound in the reactor hall
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Status));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(5));
    ASSERT_NO_FATAL_FAILURE(OpenReactor(1));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(6));
    ASSERT_NO_FATAL_FAILURE(BothPumps(100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(7));
    ASSERT_NO_FATAL_FAILURE(Power(false));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(8));
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(1));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 1: reactor 1 started without rods, pumps or turbine melts down ---
    ASSERT_NO_FATAL_FAILURE(OpenReactor(1));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    // The reactor page stays open here, because on the terminal menu overheating brings no death.
    // Twelve seconds are the limit; the loop ends sooner when the Died page appears.
    for (int i = 0; i < 12 && window->CurrentPage != TPage::Died; ++i)
        ASSERT_NO_FATAL_FAILURE(Second());
    ASSERT_EQ(window->CurrentPage, TPage::Died);
    ASSERT_NO_FATAL_FAILURE(Click(window->Btn_Retry));
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_EQ(window->CurrentDayIndex, 1);
    // The retry must start from the day's own configuration, without the started reactor or its
    // heat.
    ASSERT_EQ(window->Reactors, Days()[1].StartConfig);

    ASSERT_NO_FATAL_FAILURE(OpenReactor(1));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(BothPumps(50));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(Turbine(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    const int day1Rods[] = {190, 145};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(Rods(day1Rods[i]));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(4 + i));
    }
    // The pumps get different values, each with a task of its own, so BothPumps does not fit here.
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump1, 80));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(6));
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump2, 100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(7));
    ASSERT_NO_FATAL_FAILURE(Rods(20));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(8));
    ASSERT_NO_FATAL_FAILURE(Rods(100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(9));
    ASSERT_NO_FATAL_FAILURE(BothPumps(15));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(10));
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(2));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 2: 22 April 1986 ---
    ASSERT_NO_FATAL_FAILURE(OpenReactor(2));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(OpenReactor(3));
    ASSERT_NO_FATAL_FAILURE(Turbine(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(BothPumps(100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    ASSERT_NO_FATAL_FAILURE(Rods(0));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(4));
    ASSERT_NO_FATAL_FAILURE(Power(false));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(5));
    ASSERT_NO_FATAL_FAILURE(OpenReactor(1));
    ASSERT_NO_FATAL_FAILURE(Rods(40));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(6));
    ASSERT_NO_FATAL_FAILURE(OpenCameras());
    ASSERT_NO_FATAL_FAILURE(ExpectTask(7));
    const int day2Cameras[] = {4, 2, 1};
    // Each camera takes two tasks, choosing it and watching it for five seconds: camera 4 leads to
    // 8 and 9, camera 2 to 10 and 11, camera 1 to 12 and 13.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(Camera(day2Cameras[i]));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(8 + 2 * i));
        ASSERT_NO_FATAL_FAILURE(Second(5));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(9 + 2 * i));
    }
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Logs));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(14));
    EXPECT_EQ(LogCount(QStringLiteral("[17:46 ~] O miscare necunoscuta a fost identificata in sala reactorului")), 1);
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(3));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 3: 23 April 1986, reactor 3's routine check ---
    int task = 0;
    for (int n : {1, 2, 4}) {
        ASSERT_NO_FATAL_FAILURE(OpenReactor(n));
        ASSERT_NO_FATAL_FAILURE(Power(false));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    }
    ASSERT_NO_FATAL_FAILURE(OpenReactor(3));
    // Has to come before the stop, as a stopped reactor shows no step buttons for its pumps.
    ASSERT_NO_FATAL_FAILURE(BothPumps(0));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    ASSERT_NO_FATAL_FAILURE(Power(false));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    ASSERT_NO_FATAL_FAILURE(Power(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    ASSERT_NO_FATAL_FAILURE(Rods(211));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    // Stopping the reactor cleared its pumps and closed its turbine, so both are set up again
    // after the restart.
    ASSERT_NO_FATAL_FAILURE(BothPumps(100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    ASSERT_NO_FATAL_FAILURE(Turbine(true));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    // Seven positions, seven tasks: 180 leads to task 10 and 0 to task 16.
    for (int rods : {180, 160, 140, 100, 50, 30, 0}) {
        ASSERT_NO_FATAL_FAILURE(Rods(rods));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    }
    ASSERT_NO_FATAL_FAILURE(Power(false));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    for (int n : {1, 2, 4}) {
        ASSERT_NO_FATAL_FAILURE(OpenReactor(n));
        ASSERT_NO_FATAL_FAILURE(Power(true));
        ASSERT_NO_FATAL_FAILURE(ExpectTask(++task));
    }
    // Adds up the day: 3 stops, 6 steps on reactor 3, 7 rod positions, 1 stop and 3 starts.
    ASSERT_EQ(task, 20);
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(4));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 4: 24 April 1986 ---
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Status));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(OpenCameras());
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(Second(10));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(5));

    // --- the player quits and comes back: the save holds day 5 ---
    StartGame();
    ASSERT_EQ(window->CurrentPage, TPage::MenuScreen);
    // The save holds the index 5, counted from 0; the title screen counts days from 1.
    EXPECT_EQ(window->Save_Name->text(), QStringLiteral("Ziua 6"));
    ASSERT_NO_FATAL_FAILURE(Click(window->Btn_LoadSave));
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_EQ(window->CurrentDayIndex, 5);

    // --- day 5: 25 April 1986, reactor 4 prepared for the test ---
    ASSERT_NO_FATAL_FAILURE(OpenReactor(4));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump1, 100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump2, 0));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    ASSERT_NO_FATAL_FAILURE(Turbine(false));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(4));
    ASSERT_NO_FATAL_FAILURE(Rods(35));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(5));
    const QString nominal = QStringLiteral("ATENTIE: Reactorul a atins 720MW. Tensiune nominala");
    // The bar runs on its real timer, so the message may be on the label already or still wait in
    // the queue; either way it was sent.
    EXPECT_TRUE(window->Label81->text() == nominal || window->NotificationQueue.contains(nominal));
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(6));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 6: 26 April 1986 ---
    ASSERT_NO_FATAL_FAILURE(OpenReactor(4));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump1, 80));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(Rods(0));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    EXPECT_TRUE(window->Label15->text().startsWith(QStringLiteral("ATENTIE!! Nu respectati protocolul.")));
    ASSERT_NO_FATAL_FAILURE(Second(5));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(4));
    ASSERT_NO_FATAL_FAILURE(Second(2));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(5));
    ASSERT_NO_FATAL_FAILURE(StepTo(TComp::Pump1, 100));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(6));
    // Set by the story by the time task 6 is current. The float can be compared exactly, as 10 has
    // an exact binary form.
    EXPECT_EQ(window->Reactors[4].AddonFactor, 10.0f);
    EXPECT_TRUE(window->Label15->text().startsWith(QStringLiteral("URGENTA!")));
    ASSERT_NO_FATAL_FAILURE(Second(1));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(7));
    ASSERT_NO_FATAL_FAILURE(Second(3));  // the explosion: task 8 skips itself
    ASSERT_NO_FATAL_FAILURE(ExpectTask(9));
    EXPECT_EQ(window->CurrentPage, TPage::None);
    EXPECT_GT(window->Reactors[4].Temp, 2000.0f);  // and still no death page
    ASSERT_NO_FATAL_FAILURE(Second(10));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(10));
    ASSERT_EQ(window->CurrentPage, TPage::MainMenu);
    EXPECT_FALSE(window->Menu_Status->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Second(1));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(11));
    ASSERT_NO_FATAL_FAILURE(OpenCameras());
    ASSERT_NO_FATAL_FAILURE(Camera(4));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(12));
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(7));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 7: 4 May 1986 ---
    EXPECT_FALSE(window->Menu_Cameras->isEnabled());
    ASSERT_NO_FATAL_FAILURE(OpenReactor(4));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    // The picture can still be chosen; only the title and the buttons change. Power() would fail
    // here, since its click needs a visible button.
    ASSERT_NO_FATAL_FAILURE(Choose(TComp::Reactor));
    EXPECT_EQ(window->Label104->text(), QStringLiteral("Accesul restictionat"));
    EXPECT_FALSE(window->Btn_Activate->isVisible());
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(8));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 8: 11 October 1991 ---
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Status));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Logs));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    EXPECT_EQ(LogCount(QStringLiteral("[MANAGER_R] Conectarea la reactorul 2 a esuat. Cauza: inchis permanent")), 3);
    ASSERT_NO_FATAL_FAILURE(EndDayAndSave(9));
    ASSERT_NO_FATAL_FAILURE(NextDay());

    // --- day 9: 1 January 2000, the last day ---
    ASSERT_NO_FATAL_FAILURE(OpenCameras());
    ASSERT_NO_FATAL_FAILURE(ExpectTask(1));
    // The list counts from 0, so index 1 is camera 2.
    EXPECT_EQ(window->CameraFiles[1], QStringLiteral("cam_2_abandoned"));
    ASSERT_NO_FATAL_FAILURE(Camera(4));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(2));
    ASSERT_NO_FATAL_FAILURE(Second(5));
    ASSERT_NO_FATAL_FAILURE(ExpectTask(3));
    // Pressed directly and not through EndDayAndSave: the last day has no next one, so logging off
    // leads to the ending and not to the end-of-day page.
    ASSERT_NO_FATAL_FAILURE(OpenMenuEntry(window->Menu_Logoff));
    EXPECT_EQ(window->CurrentPage, TPage::Ending);
    // Still the number saved at the end of day 8; reaching the ending leaves the content as it
    // was.
    EXPECT_EQ(SaveFileContent(), QByteArray("9"));
}

} // namespace
