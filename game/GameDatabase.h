#pragma once
// The game's data types and the campaign table.

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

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

struct TTask {
    QString Trigger;
    int TriggerEvent = 0;
    TTaskID ID = TTaskID::Unknown;
    QString Time;
    QString Info;
};

struct TDayInfo {
    QDate Date;
    QList<TTask> Tasks;
    QString Briefing;
};

// The ten days of the campaign, built once on first use.
//
// For now each day carries its date and briefing only; the tasks and the
// reactors' start configurations are added with the campaign's task engine.
const QList<TDayInfo>& Days();
