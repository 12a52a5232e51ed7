// The reactor pages and their operations, and the simulation step on the
// terminal: the overheat warning and the meltdown.
#include "CampaignFixture.h"

namespace {

using Terminal::Lime;
// Frame colour expected of a part that is off or at zero; Lime is expected of one in operation.
const QColor Red{255, 0, 0};

// --- reactor pages ----------------------------------------------------------------------------

TEST_F(CampaignTest, ReactorListShowsTheExistingReactors)
{
    Load(8);  // reactors 2 and 4 are gone
    Open(TPage::PageStatus);
    EXPECT_EQ(window->SelectedReactorIndex, 1);
    EXPECT_TRUE(window->Panel16->isVisible());
    EXPECT_TRUE(window->Btn_Manage->isVisible());
    // Index 0 stands for reactor 1, so the visible buttons are those of reactors 1 and 3.
    const bool shown[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window->ReactorButtons[i]->isVisible(), shown[i]) << i;
    window->ReactorButtons[2]->Click();
    EXPECT_EQ(window->SelectedReactorIndex, 3);
    EXPECT_EQ(window->Label74->text(), QStringLiteral("3"));
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:15 ~] Citire date reactor 3"));

    window->Btn_Manage->Click();
    // Keeps the monitor's timer out of the checks below, which read the newest log line and the
    // last event.
    window->TaskMonitor->stop();
    EXPECT_EQ(window->CurrentPage, TPage::PageReactor);
    EXPECT_EQ(window->Label101->text(), QStringLiteral("3"));
    EXPECT_EQ(window->Label103->text(), QStringLiteral("2"));  // reactors 3-4 are block 2
    EXPECT_EQ(Logs().first(), QStringLiteral("[17:15 ~] Incarcare reactor 3"));
    // The page event comes last, so the reactor's own event, looked for in the next check, was
    // sent before it.
    EXPECT_EQ(events.last(), (TEvent{TTaskID::General_OpenPage, QStringLiteral("13")}));
    EXPECT_TRUE(events.contains(TEvent{TTaskID::Reactor_OpenManagePage, QStringLiteral("3")}));

    // Without reactor 1 nothing is chosen until a button is pressed.
    Load(9);
    // Clears a choice left from above, so that the checks show what opening the page does by
    // itself.
    window->SelectedReactorIndex = 0;
    Open(TPage::PageStatus);
    EXPECT_FALSE(window->Panel16->isVisible());
    for (CButton* button : window->ReactorButtons)
        EXPECT_FALSE(button->isVisible());
}

// The table holds these rules: a stopped reactor offers nothing but its own power buttons, and
// other choices show the hint to start it. A running one asks for a choice while none is made,
// gives step buttons to the pumps and the rods, and power buttons to the turbine and the reactor.
// The reactor row of reactor 3 is the one with both kinds, since the same choice steps the rods
// and switches the power.
TEST_F(CampaignTest, ComponentControlsFollowTheReactorState)
{
    Load(0);  // reactor 1 offline, reactor 3 online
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
    const struct {
        int day, reactor;
        bool restricted;
    } cases[] = {{6, 4, false}, {7, 4, true}, {7, 3, false}, {9, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " reactor " << c.reactor);
        Load(c.day);
        // A stopped reactor shows no step buttons in any case, so without this the check of
        // Btn_Increase would fail on the open rows and prove nothing on the restricted ones. It is
        // set before Manage, which chooses the component and so brings up the controls.
        window->Reactors[c.reactor].Online = true;
        Manage(c.reactor, TComp::Reactor);
        EXPECT_EQ(window->Label104->text() == QStringLiteral("Accesul restictionat"), c.restricted);
        EXPECT_EQ(window->Btn_Activate->isVisible(), !c.restricted);
        EXPECT_EQ(window->Btn_Increase->isVisible(), !c.restricted);
        // The restriction changes what is shown, not the selection itself.
        EXPECT_EQ(window->SelectedComp, TComp::Reactor);
    }
}

TEST_F(CampaignTest, StepButtonsByMouseButton)
{
    Load(0);
    TReactor& r = Manage(3, TComp::Pump1);
    r.Pump1 = 98;
    // Kept away from the values pump 1 takes here, so the two do not become equal.
    r.Pump2 = 40;
    // The left button steps by 5, and 98 + 5 is cut off at 100. The report carries the value after
    // the cut, R3-100.
    QTest::mouseClick(window->Btn_Increase, Qt::LeftButton);
    EXPECT_EQ(r.Pump1, 100);
    QTest::mouseClick(window->Btn_Decrease, Qt::RightButton);
    EXPECT_EQ(r.Pump1, 99);
    // Any button but the right one would be a guess; the middle one is checked here and steps by 5
    // like the left, 99 to 94.
    QTest::mouseClick(window->Btn_Decrease, Qt::MiddleButton);
    EXPECT_EQ(r.Pump1, 94);
    // The keyboard does not operate them.
    window->Btn_Increase->setFocus();
    // Space presses a focused button in plain Qt, so this shows that the key neither moves the
    // value nor adds an event.
    QTest::keyClick(window->Btn_Increase, Qt::Key_Space);
    EXPECT_EQ(r.Pump1, 94);
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Pump1}),
              (QList<TEvent>{{TTaskID::Reactor_Pump1, QStringLiteral("R3-100")},
                             {TTaskID::Reactor_Pump1, QStringLiteral("R3-99")},
                             {TTaskID::Reactor_Pump1, QStringLiteral("R3-94")}}));

    // Rods stop at 0 and report 0 again.
    window->SelectComponent(TComp::Reactor);
    r.Rods = 0;
    events.clear();
    // A click that cannot move the value still sends its report. The playthrough's tasks wait for
    // such reports, so dropping the repeat would change what completes a task.
    QTest::mouseClick(window->Btn_Decrease, Qt::RightButton);
    QTest::mouseClick(window->Btn_Decrease, Qt::LeftButton);
    EXPECT_EQ(r.Rods, 0);
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Rods}), (QList<TEvent>{{TTaskID::Reactor_Rods, QStringLiteral("R3-0")},
                                                                {TTaskID::Reactor_Rods, QStringLiteral("R3-0")}}));
    // 209 + 5 would be 214; the rods end at 211.
    r.Rods = 209;
    window->StepComponent(1, Qt::LeftButton);
    EXPECT_EQ(r.Rods, 211);
}

TEST_F(CampaignTest, EqualPumpsReportBothAfterTheGroup)
{
    Load(0);  // task 2: ReactorPumpsBoth "R3-100"
    window->LoadTask(2);
    TReactor& r1 = Manage(1, TComp::Pump2);
    r1.Online = true;
    r1.Pump1 = 100;
    r1.Pump2 = 95;
    // 95 + 5 makes pump 2 equal to pump 1 at 100. The pump's own event goes out first, then the
    // one for the pair, and the list comparison holds them to that order.
    window->StepComponent(1, Qt::LeftButton);
    EXPECT_EQ(EventsOf({TTaskID::Reactor_Pump2, TTaskID::ReactorPumpsBoth}),
              (QList<TEvent>{{TTaskID::Reactor_Pump2, QStringLiteral("R1-100")},
                             {TTaskID::ReactorPumpsBoth, QStringLiteral("R1-100")}}));
    EXPECT_EQ(window->CurrentTaskIndex, 2);  // the same values on another reactor

    TReactor& r3 = Manage(3, TComp::Pump1);
    r3.Pump1 = 96;
    r3.Pump2 = 100;
    // 96 + 5 is cut off at 100, which equals pump 2. The pair is reported as R3-100, the value
    // task 2 waits for, so the index moves to 3.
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
    // Drops the sounds made while loading and opening the page, as the list below is compared as a
    // whole.
    sounds.clear();
    window->Btn_Activate->Click();
    EXPECT_TRUE(r.Online);
    // The sound, then after the wait the reactor runs and completes the task.
    EXPECT_EQ(sounds, (QStringList{QStringLiteral("reactor-on"), QStringLiteral("task_complete")}));
    EXPECT_TRUE(Logs().contains(QStringLiteral("[12:42 ~] Se porneste reactorul 1")));
    EXPECT_EQ(window->CurrentTaskIndex, 1);
    EXPECT_TRUE(window->Btn_Increase->isVisible());  // the controls follow at once

    events.clear();
    window->Btn_Activate->Click();  // already running: nothing
    EXPECT_TRUE(EventsOf({TTaskID::Reactor_Power}).isEmpty());

    window->SelectComponent(TComp::Turbine);
    window->Btn_Deactivate->Click();
    // The turbine is closed and then opened, which gives the two events R1-0 and R1-1 in the list
    // further down.
    window->Btn_Activate->Click();
    EXPECT_TRUE(r.TurbineShaft);

    // Gives the stop something to clear. Neither value can be negative, so the sum of 0 checked
    // below means that both pumps are at 0.
    r.Pump1 = 30;
    r.Pump2 = 40;
    window->SelectComponent(TComp::Reactor);
    window->Btn_Deactivate->Click();
    EXPECT_FALSE(r.Online);
    EXPECT_EQ(r.Pump1 + r.Pump2, 0);
    EXPECT_FALSE(r.TurbineShaft);
    window->Btn_Deactivate->Click();  // already stopped: nothing
    // The stop also closes the turbine, yet the list has no third turbine event: that change is
    // part of the power event. The second press on a stopped reactor adds nothing either.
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
    window->SkipWaits = false;
    // Starts as true so that the test fails if the timer does not fire during the wait. The click
    // returns only after the wait, whose event loop lets the 300 ms timer run in between.
    bool onlineDuringWait = true;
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
    // A value that a float holds exactly, so the texts below depend on the formatting alone:
    // 1000.25 x 1.27 = 1270.3175, shown as 1270.32.
    r.Temp = 1000.25f;
    window->UpdateReactorStat();
    EXPECT_EQ(window->Panel36->Frame(), Lime);
    EXPECT_EQ(window->Panel34->Frame(), Lime);
    EXPECT_EQ(window->Panel25->Frame(), Red);
    EXPECT_EQ(window->Panel27->Frame(), Lime);
    EXPECT_EQ(window->Label121->text(), QStringLiteral("DESCHIS"));
    // The texts follow the locale, so the expected ones are built with its decimal sign.
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(window->Label113->text(), QStringLiteral("1000") + point + QStringLiteral("25 C"));
    EXPECT_EQ(window->Label92->text(), QStringLiteral("1270") + point + QStringLiteral("32MW"));  // x 1.27
    EXPECT_EQ(window->Label122->text(), window->Label92->text());
    EXPECT_EQ(window->Label107->text(), QStringLiteral("33RPM"));
    EXPECT_EQ(window->Label100->text(), QStringLiteral("0RPM"));
    EXPECT_EQ(window->Label116->text(), QStringLiteral("120"));
    // The speed is five times the pump value plus 1: 33 gives 166, 0 gives 1 and 100 gives 501.
    EXPECT_EQ(window->CImage7->GifSettings()->AnimationSpeed(), 166);  // nearest(165) + 1
    EXPECT_EQ(window->CImage4->GifSettings()->AnimationSpeed(), 1);
    EXPECT_TRUE(window->CImage5->GifSettings()->Enable());
    EXPECT_TRUE(window->CImage1->IsAnimatedGif());

    // The component sensor errs by -20..+39 % outside debug mode.
    const double cap = r.TemperatureCap();
    // The error is drawn anew at each update, so twenty updates are held against the limits. The
    // 0.01 leaves room for rounding to two decimals.
    for (int i = 0; i < 20; ++i) {
        window->UpdateReactorStat();
        const double shown = QLocale().toDouble(window->Label111->text().chopped(2));
        EXPECT_GE(shown, cap * 0.8 - 0.01);
        EXPECT_LE(shown, cap * 1.39 + 0.01);
    }
    DebugMode = true;
    window->UpdateReactorStat();
    EXPECT_NEAR(QLocale().toDouble(window->Label111->text().chopped(2)), cap, 0.01);
    // DebugMode is global and has to be put back for the tests that follow.
    DebugMode = false;

    r.Online = false;
    r.TurbineShaft = false;
    // Set while the reactor is stopped: the pump picture follows the pump value and not the power
    // state, while the output falls to 0 although Temp is still 1000.25.
    r.Pump1 = 100;
    window->UpdateReactorStat();
    EXPECT_EQ(window->Panel36->Frame(), Red);
    EXPECT_EQ(window->Panel19->Frame(), Red);
    EXPECT_EQ(window->Label121->text(), QStringLiteral("INCHIS"));
    EXPECT_FALSE(window->CImage3->GifSettings()->Enable());
    EXPECT_EQ(window->CImage7->GifSettings()->AnimationSpeed(), 501);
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
        // Without this reset a picture that does nothing could pass on the choice of the row
        // before, as three rows in a row expect the reactor.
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
    window->Reactors[1].Rods = 0;  // 297, 567, 837, 1107, ... 1917, 2122.7
    window->Reactors[1].TurbineShaft = true;
    // Set before the page opens, so that its gauges show the reactor that heats up.
    window->SelectedReactorIndex = 1;
    Open(TPage::PageReactor);
    // The third tick gives 837, still without a warning; the fourth adds 270 and gives 1107, which
    // brings it.
    Temps(3);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    Temps(1);  // 1107
    EXPECT_TRUE(DialogShows(QStringLiteral("Unul dintre reactoarele principale se supraincalzeste!")));
    EXPECT_EQ(Logs().first(), QStringLiteral("[12:42 ~] Unul dintre reactoare a ajuns la o temperatura periculoasa!"));
    EXPECT_EQ(window->Label113->text(), QStringLiteral("1107") + QLocale().decimalPoint() + QStringLiteral("00 C"));
    // Closes the warning, so that a second one would be seen during the next ticks.
    window->OpenDialog(QString());
    // Ticks five to seven give 1377, 1647 and 1917. The eighth passes 2000 and ends the day.
    Temps(3);  // still hot: warned once
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    EXPECT_EQ(window->CurrentPage, TPage::PageReactor);
    sounds.clear();
    Temps(1);  // 2122.7
    EXPECT_EQ(window->CurrentPage, TPage::Died);
    EXPECT_TRUE(sounds.contains(QStringLiteral("reactor_boom")));
    for (const TReactor& r : window->Reactors.Items)
        EXPECT_FALSE(r.Exists);
    const float frozen = window->Reactors[1].Temp;
    // With no reactor left the simulation has nothing to heat, so the temperature must stay
    // exactly the same.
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
    Temps(8);  // above 2000 on the menu: no warning, no death
    EXPECT_GT(r.Temp, 2000.0f);
    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);
    EXPECT_FALSE(window->Box_Dialog->isVisible());
    // Rods and temperature are lowered before the inner page opens, because above 2000 the next
    // tick there would kill instead of warn. At 1230 the warning still comes, so the ticks on the
    // menu did not use it up.
    r.Rods = 211;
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
        window->Reactors[4].AddonFactor = 10;
        Open(TPage::PageLogs);
        int warnings = 0;
        for (int i = 0; i < 12; ++i) {
            Temps(1);
            // Each warning is closed once counted. Left open, the same dialog would be counted
            // again at each later tick, and the expected total of 1 would mean nothing.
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
    window->Reactors[4].Rods = 0;
    window->Reactors[4].AddonFactor = 10;
    Open(TPage::PageLogs);
    // The same settings and the same twelve ticks as above, so the day alone makes the difference.
    // The warning is not closed here, and the meltdown comes all the same.
    Temps(12);
    EXPECT_EQ(window->CurrentPage, TPage::Died);
}

} // namespace
