#pragma once
// The game's data types, the reactor model and the campaign table.

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

class QRandomGenerator;

// The terminal's pages; the value is the position (reported in decimal by
// General_OpenPage and typed into the debug page jump).
enum class TPage : std::uint8_t {
    None,
    MenuScreen,
    Bootup,
    ActionPage,
    CurrentDay,
    MainMenu,
    Credits,
    Died,
    Boom,
    ShuttingDown,
    Ending,
    PageStatus,
    PageLogs,
    PageReactor,
    PageSecurityCam,
    PageMyTask,
    PageDespre,
};
constexpr int TPageLast = static_cast<int>(TPage::PageDespre);

// The kinds of task event the terminal reports.
enum class TTaskID : std::uint8_t {
    Unknown,
    Logoff,
    General_OpenPage,
    General_Timeout,
    General_PageOpenDuration,
    Cams_CheckCam,
    Reactor_OpenManagePage,
    Reactor_Power,
    Reactor_Rods,
    ReactorPumpsBoth,
    Reactor_Pump1,
    Reactor_Pump2,
    Reactor_Turbine,
};

// The reactor components the management page operates.
enum class TComp : std::uint8_t { None, NoAccess, Pump1, Pump2, Reactor, Turbine };

// --- dates ----------------------------------------------------------------------

// Campaign dates are day serials: whole days since 30 December 1899.
QDate DateOfSerial(int serial);
// 26 April 1986: from this day on reactor 4 runs away as the story wants it.
constexpr int AccidentDate = 31528;

// --- reactors ---------------------------------------------------------------------

// One reactor. The computed members work in 32-bit floats, each assignment
// of their formulas rounded to float, so the temperatures come out as the
// plant's operators know them.
struct TReactor {
    bool Online = false;
    bool Exists = false;
    std::uint8_t Pump1 = 0;  // pumps 1-4, percent
    std::uint8_t Pump2 = 0;  // pumps 5-8, percent
    std::uint8_t Rods = 0;   // control rods inserted, 0..211
    bool TurbineShaft = false;
    float AddonFactor = 1;
    // The campaign gives no start temperature: every reactor starts cold.
    float Temp = 27;

    // A reactor of a day's start configuration. An online reactor's pumps
    // run at the fill level give or take a random -15..14 percent each.
    static TReactor Create(bool exists, bool start, int fill, bool turbine, float factor);
    static TReactor Create(bool exists, bool start, int fill, bool turbine, float factor, QRandomGenerator& random);

    float PowerFactor() const;
    float RodsExpo() const;
    // The temperature the reactor heads for.
    float TemperatureCap() const;
    // Megawatts.
    float OutputPower() const;
    // One second of simulation: at least 10 degrees (times the power factor
    // when online) and at most 135 toward the target.
    void ReactorUpdate();

    bool operator==(const TReactor&) const = default;
};

// The four reactors, numbered 1..4.
struct TReactors {
    std::array<TReactor, 4> Items;

    TReactor& operator[](int number) { return Items.at(std::size_t(number - 1)); }
    const TReactor& operator[](int number) const { return Items.at(std::size_t(number - 1)); }
    bool operator==(const TReactors&) const = default;
};

// --- campaign ---------------------------------------------------------------------

struct TTask {
    QString Trigger;       // the event text that completes the task
    int TriggerEvent = 0;  // story event fired when the task becomes current
    TTaskID ID = TTaskID::Unknown;
    QString Time;          // the in-game clock; tags the day's log lines
    QString Info;          // the objective; empty for silent steps
};

struct TDayInfo {
    int Date = 0;  // day serial
    QList<TTask> Tasks;
    QString Briefing;
    TReactors StartConfig;
};

// The game clock of a task whose Time reads taskTime ("16:55 ~", "0:24",
// "14:01:00 ~") after it has been current for `seconds`: "HH:MM:SS", running
// on from the task's time. A task without a readable time shows the time's
// own question marks as "??:??:??", or "--:--:--" when it has none.
QString GameClock(const QString& taskTime, int seconds);

// The ten days of the campaign, built once on first use. The pumps of the
// start configurations are drawn then, so they stay fixed for the whole run
// and retrying a day restores them exactly.
const QList<TDayInfo>& Days();
