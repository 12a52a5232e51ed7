// The reactor model and the campaign table, without a window.
#include "game/GameDatabase.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sets the fields directly instead of going through TReactor::Create, so no random pump noise
// enters and the expected temperatures can be exact. Temp keeps its default, and the step tests
// rely on that being 27: with all rods in, the first tick gives 27 + 20 = 47.
TReactor Running(int rods, int pump1 = 0, int pump2 = 0, bool turbine = true, float factor = 1)
{
    TReactor r;
    r.Exists = true;
    r.Online = true;
    r.Rods = std::uint8_t(rods);
    r.Pump1 = std::uint8_t(pump1);
    r.Pump2 = std::uint8_t(pump2);
    r.TurbineShaft = turbine;
    r.AddonFactor = factor;
    return r;
}

// Works on a copy, so the caller's reactor keeps its own temperature. Entry i is the temperature
// after i + 1 updates; the starting value is not in the list.
QList<float> Simulate(TReactor r, int ticks)
{
    QList<float> temps;
    for (int i = 0; i < ticks; ++i) {
        r.ReactorUpdate();
        temps.append(r.Temp);
    }
    return temps;
}

// --- computed members ---------------------------------------------------------------

TEST(ReactorModelTest, TargetTemperature)
{
    // With no rods and an open turbine the target is 36.428571 * 33 * 2 + 27 = 2431.29. The pumps
    // scale that whole sum, the 27 included, by 1 - (Pump1 + Pump2) / 400, so one group at 100
    // gives 0.75, the same as both at 50. An offline reactor has target 0, which lies below the 27
    // degrees where cooling ends.
    const struct {
        const char* name;
        TReactor reactor;
        float target;
    } cases[] = {
        {"allRods", Running(211), 31.29f},
        {"noRods", Running(0), 2431.29f},
        // Both pump groups at 100 halve the target, at 50 they take a quarter off.
        {"fullPumps", Running(0, 100, 100), 2431.29f / 2},
        {"halfPumps", Running(0, 50, 50), 2431.29f * 0.75f},
        {"onePumpGroup", Running(0, 100, 0), 2431.29f * 0.75f},
        // Closed turbine: factor 2.33 instead of 2.
        {"turbineClosed", Running(0, 0, 0, false), 36.428571f * 33 * 2.33f + 27},
        {"offline", [] { TReactor r = Running(0); r.Online = false; return r; }(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The targets are rounded to two decimals (2431.2857 is written as 2431.29), so an exact
        // comparison would fail.
        EXPECT_NEAR(c.reactor.TemperatureCap(), c.target, 0.01);
    }
}

TEST(ReactorModelTest, PowerFactor)
{
    // The three values fit 1 + AddonFactor, plus 0.33 when the turbine is closed: 1 + 2 + 0.33 =
    // 3.33 and 1 + 10 = 11.
    EXPECT_FLOAT_EQ(Running(0).PowerFactor(), 2.0f);
    EXPECT_FLOAT_EQ(Running(0, 0, 0, false, 2).PowerFactor(), 3.33f);
    EXPECT_FLOAT_EQ(Running(0, 0, 0, true, 10).PowerFactor(), 11.0f);
    TReactor off = Running(0, 0, 0, false, 2);
    off.Online = false;
    EXPECT_EQ(off.PowerFactor(), 0.0f);
}

TEST(ReactorModelTest, OutputPower)
{
    TReactor r = Running(211);
    r.Temp = 100;
    EXPECT_FLOAT_EQ(r.OutputPower(), 127.0f);
    // Temp is still 100 here, so the zero comes from the Online flag alone.
    r.Online = false;
    EXPECT_EQ(r.OutputPower(), 0.0f);
}

// --- the simulation step ---------------------------------------------------------------

TEST(ReactorModelTest, AllRodsSwingsAroundItsTarget)
{
    // Every step moves at least 10 degrees times the power factor.
    EXPECT_EQ(Simulate(Running(211), 6), (QList<float>{47, 27, 47, 27, 47, 27}));
}

TEST(ReactorModelTest, NoRodsRunsAway)
{
    // A step is a fifth of the gap to the target, held between 10 and 135, times the power factor
    // of 2. While the gap is above 675 a tick adds 135 * 2 = 270. At 1917 the gap is 514.29, so
    // the last tick adds 102.86 * 2 = 205.7 and reaches 2122.7.
    const QList<float> expected = {297, 567, 837, 1107, 1377, 1647, 1917, 2122.7f};
    const QList<float> temps = Simulate(Running(0), 8);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(temps[i], expected[i], 0.05) << "tick " << i + 1;
}

TEST(ReactorModelTest, OfflineReactorCoolsTo27In24Ticks)
{
    TReactor r = Running(0);
    r.Online = false;
    r.Temp = 2000;
    // PowerFactor is 0 for an offline reactor, yet it still cools by full steps: the factor must
    // not scale the offline step, or the temperature would stand still.
    const QList<float> temps = Simulate(r, 30);
    // 135 a second while above 675, then a fifth of the temperature, at least 10.
    EXPECT_EQ(temps.mid(0, 4), (QList<float>{1865, 1730, 1595, 1460}));
    // Ten steps of 135 bring 2000 down to 650. That is below 675, so the next step is 650 / 5 =
    // 130.
    EXPECT_EQ(temps[9], 650.0f);
    EXPECT_EQ(temps[10], 520.0f);  // a fifth of 650
    // Tick 23 leaves about 34.67. A fifth of that is less than 10, so the minimum step applies,
    // and the resulting 24.67 is raised to 27.
    EXPECT_GT(temps[22], 27.0f);
    EXPECT_EQ(temps[23], 27.0f);
    EXPECT_EQ(temps.last(), 27.0f);  // and stays there
}

TEST(ReactorModelTest, TemperatureNeverBelow27)
{
    // NaN compares false with every number, so a floor written as a plain "less than 27" test
    // would let it through. A single update has to bring all three starts to 27.
    for (float start : {-500.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TReactor r = Running(211);
        r.Online = false;
        r.Temp = start;
        r.ReactorUpdate();
        EXPECT_EQ(r.Temp, 27.0f) << start;
    }
}

// --- the constructor --------------------------------------------------------------------

TEST(ReactorModelTest, ConstructorRodsTurbineAndPumps)
{
    QRandomGenerator random(1986);
    // Rods are fill * 211 / 255, rounded: 30 gives 24.8, so 25. The pumps of an online reactor are
    // fill * 100 / 255, rounded, plus noise from -15 to 14, clamped to 0..100. Fill 255 thus gives
    // 85 to 100, and fill 30 gives 12 - 15 to 12 + 14, so 0 to 26. A reactor that is not online
    // has both pumps at 0.
    const struct {
        const char* name;
        bool exists, start;
        int fill;
        bool turbine;
        bool online, turbineShaft;
        int rods, pumpLow, pumpHigh;
    } cases[] = {
        {"full", true, true, 255, true, true, true, 211, 85, 100},
        {"empty", true, true, 0, true, true, true, 0, 0, 14},
        {"nearest", true, true, 210, true, true, true, 174, 67, 96},  // 173.76 rods, 82.35 pumps
        {"notStarted", true, false, 150, true, false, false, 124, 0, 0},
        // The turbine follows Start, not Online.
        {"missing", false, true, 255, true, false, true, 211, 0, 0},
        {"turbineShut", true, true, 30, false, true, false, 25, 0, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pump values change from draw to draw, so each row is built fifty times and its pumps
        // are checked against a range; the other fields must come out the same each time.
        for (int i = 0; i < 50; ++i) {
            const TReactor r = TReactor::Create(c.exists, c.start, c.fill, c.turbine, 2, random);
            EXPECT_EQ(r.Exists, c.exists);
            EXPECT_EQ(r.Online, c.online);
            EXPECT_EQ(r.TurbineShaft, c.turbineShaft);
            EXPECT_EQ(r.Rods, c.rods);
            EXPECT_EQ(r.AddonFactor, 2.0f);
            EXPECT_EQ(r.Temp, 27.0f);
            EXPECT_GE(r.Pump1, c.pumpLow);
            EXPECT_LE(r.Pump1, c.pumpHigh);
            EXPECT_GE(r.Pump2, c.pumpLow);
            EXPECT_LE(r.Pump2, c.pumpHigh);
        }
    }
}

TEST(ReactorModelTest, PumpNoiseCoversMinus15To14)
{
    QRandomGenerator random(42);
    int low = 100;
    int high = 0;
    bool differ = false;
    for (int i = 0; i < 3000; ++i) {
        const TReactor r = TReactor::Create(true, true, 127, true, 1, random);  // 49.8 -> 50
        // The casts give the initializer list a single element type, which std::min and std::max
        // need to deduce their result.
        low = std::min({low, int(r.Pump1), int(r.Pump2)});
        high = std::max({high, int(r.Pump1), int(r.Pump2)});
        differ = differ || r.Pump1 != r.Pump2;
    }
    // Fill 127 gives a base of 50, so the ends are 50 - 15 = 35 and 50 + 14 = 64. Both are well
    // inside 0..100, so clamping cannot hide part of the noise range.
    EXPECT_EQ(low, 35);
    EXPECT_EQ(high, 64);
    EXPECT_TRUE(differ);  // two independent draws
}

// --- the campaign table ----------------------------------------------------------------

TEST(CampaignTableTest, TenDaysWithDatesAndTasks)
{
    // Serials count days from 30 December 1899: 36526 is 1 January 2000, and 31524 to 31528 are
    // the five days from 22 to 26 April 1986.
    const struct {
        int serial;
        QDate date;
        int tasks;
    } days[] = {
        {30203, {1982, 9, 9}, 9},   {30416, {1983, 4, 10}, 11}, {31524, {1986, 4, 22}, 15},
        {31525, {1986, 4, 23}, 21}, {31526, {1986, 4, 24}, 4},  {31527, {1986, 4, 25}, 6},
        {31528, {1986, 4, 26}, 13}, {31536, {1986, 5, 4}, 2},   {33522, {1991, 10, 11}, 3},
        {36526, {2000, 1, 1}, 4},
    };
    // Fatal on failure, because the loop below indexes ten entries.
    ASSERT_EQ(Days().size(), 10);
    EXPECT_EQ(&Days(), &Days());  // built once
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const TDayInfo& day = Days()[i];
        EXPECT_EQ(day.Date, days[i].serial);
        EXPECT_EQ(DateOfSerial(day.Date), days[i].date);
        EXPECT_EQ(day.Tasks.size(), days[i].tasks);
        EXPECT_FALSE(day.Briefing.isEmpty());
        // Every day ends with a log-off task, and only there.
        EXPECT_EQ(day.Tasks.last().ID, TTaskID::Logoff);
        EXPECT_TRUE(day.Tasks.last().Trigger.isEmpty());
        for (int t = 0; t < day.Tasks.size() - 1; ++t)
            EXPECT_NE(day.Tasks[t].ID, TTaskID::Logoff) << t;
    }
    // The same serial as the entry with index 6, 26 April 1986.
    EXPECT_EQ(AccidentDate, 31528);
}

TEST(CampaignTableTest, SelectedTasks)
{
    // Both indexes count from 0, so {6, 12} is the last of the thirteen tasks of the seventh
    // entry.
    const struct {
        int day, task;
        TTaskID id;
        const char* trigger;
        const char* time;
        const char* info;
        int event;
    } cases[] = {
        {0, 3, TTaskID::General_PageOpenDuration, "P14-10", "13:45 ~", "Uitete la camerele de supraveghere", 0},
        {0, 4, TTaskID::General_OpenPage, "11", "16:30 ~", "Investigheaza sunetul", 1},
        {1, 3, TTaskID::Reactor_Rods, "R1-190", "15:05 ~", "Insereaza 190 tije de gratit in R1.", 0},
        {2, 4, TTaskID::Reactor_Power, "R3-0", "14:01:00 ~", "Opreste reactor R3", 0},
        {2, 8, TTaskID::General_Timeout, "5", "17:30 ~", "", 0},
        {5, 5, TTaskID::Logoff, "", "22:00", "Pregatestete pentru maine. Ia o pauza de 10 min", 1},
        {6, 8, TTaskID::General_Timeout, "999", "", "", 4},
        {6, 12, TTaskID::Logoff, "", "??:??", "???", 6},
        {8, 1, TTaskID::General_OpenPage, "12", "17:15 ~", "V  erific-a 1oguri", 0},
        {9, 1, TTaskID::Cams_CheckCam, "4", "13:00 ~", "Verifica camera 4", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.task);
        const TTask& task = Days()[c.day].Tasks[c.task];
        EXPECT_EQ(task.ID, c.id);
        EXPECT_EQ(task.Trigger, QString::fromUtf8(c.trigger));
        EXPECT_EQ(task.Time, QString::fromUtf8(c.time));
        // Texts must match character for character, odd spacing and spelling included, so
        // rewording a task in the table means changing its row here too.
        EXPECT_EQ(task.Info, QString::fromUtf8(c.info));
        EXPECT_EQ(task.TriggerEvent, c.event);
    }
    EXPECT_EQ(Days()[7].Briefing,
              QStringLiteral("$&45366666666..0x00000333\n\nCD_ERR: 0x00002\nTHC_ID: 122\n\n$!@@@@^$%$&"));
}

TEST(CampaignTableTest, StartConfigurations)
{
    // Day 6: reactor 4 runs with its turbine shut and twice the heating.
    const TReactor& r4 = Days()[6].StartConfig[4];
    EXPECT_TRUE(r4.Online);
    EXPECT_FALSE(r4.TurbineShaft);
    EXPECT_EQ(r4.AddonFactor, 2.0f);
    EXPECT_EQ(r4.Rods, 25);
    // Day 0: reactors 1 and 2 wait to be started, with their pumps off.
    for (int n : {1, 2}) {
        const TReactor& r = Days()[0].StartConfig[n];
        EXPECT_TRUE(r.Exists);
        EXPECT_FALSE(r.Online);
        // The pump values are unsigned, so a sum of 0 means that both are 0.
        EXPECT_EQ(r.Pump1 + r.Pump2, 0);
        EXPECT_EQ(r.Rods, 211);
    }
    EXPECT_FALSE(Days()[0].StartConfig[4].Exists);
    // Day 7: reactor 4 with factor 100; day 9: no reactor left.
    EXPECT_EQ(Days()[7].StartConfig[4].AddonFactor, 100.0f);
    // StartConfig is indexed by reactor number, 1 to 4, whereas Days() counts from 0.
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(Days()[9].StartConfig[n].Exists);
    // Everything starts cold.
    for (const TDayInfo& day : Days())
        for (const TReactor& r : day.StartConfig.Items)
            EXPECT_EQ(r.Temp, 27.0f);
}

// --- the game clock -----------------------------------------------------------------

TEST(GameClockTest, RunsOnFromTheTasksTime)
{
    // Seconds carry over into minutes and hours: 16:55:00 plus 65 is 16:56:05, and 23:59:00 plus
    // 61 wraps at 24 hours to 00:00:01. A trailing "~" has no effect. Where the text holds no
    // readable time the result is a placeholder and the seconds are ignored.
    const struct {
        const char* time;
        int seconds;
        const char* clock;
    } cases[] = {
        {"16:55 ~", 0, "16:55:00"},
        {"16:55 ~", 65, "16:56:05"},
        {"0:05", 0, "00:05:00"},          // one-digit hours (26 April 1986)
        {"14:01:00 ~", 59, "14:01:59"},   // with seconds of its own
        {"23:59", 61, "00:00:01"},        // past midnight
        {"??:??", 5, "??:??:??"},         // after the explosion
        {"???", 0, "??:??:??"},
        {"", 3, "--:--:--"},              // silent steps have no time
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameClock(QString::fromLatin1(c.time), c.seconds), QString::fromLatin1(c.clock))
            << c.time << " + " << c.seconds;
}

} // namespace
