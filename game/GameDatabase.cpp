/*
 * Converts day serials to dates, runs the reactor temperature model, works out the in-game clock
 * and builds the campaign table. Days() builds that table on its first call: BuildDays makes each
 * day through Day, Config and Task, and Config turns each row of start values into a reactor with
 * TReactor::Create. In the model, ReactorUpdate moves Temp toward TemperatureCap, which combines
 * RodsExpo, PowerFactor and the pumps, and OutputPower is read from the resulting Temp. GameClock
 * keeps no game state and works only from its arguments.
 */
#include "game/GameDatabase.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QDate DateOfSerial(int serial)
{
    // Serial 0 is 30 December 1899 itself, so 36526, the last campaign day, comes out as 1 January
    // 2000.
    return QDate(1899, 12, 30).addDays(serial);
}

// --- reactors ---------------------------------------------------------------------

namespace {

// Nearest integer, ties to the even one (the default rounding mode).
int Nearest(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

TReactor TReactor::Create(bool exists, bool start, int fill, bool turbine, float factor)
{
    // Draws from the process-wide generator, so pump levels differ between runs. Pass a seeded
    // generator to the other overload for repeatable ones.
    return Create(exists, start, fill, turbine, factor, *QRandomGenerator::global());
}

// fill is meant to lie in 0..255 and sets rods and pumps together. Only the pumps are clamped; the
// rod count goes straight into a byte. Temp is left at its cold default.
TReactor TReactor::Create(bool exists, bool start, int fill, bool turbine, float factor, QRandomGenerator& random)
{
    TReactor r;
    r.Exists = exists;
    // Keeps the rule that a missing reactor is never online, whatever its start flag says.
    r.Online = exists && start;
    // The turbine follows Start, not Online: a missing reactor may keep it open.
    r.TurbineShaft = start && turbine;
    r.AddonFactor = factor;
    // Scales 0..255 to 0..211 rods: fill 210 gives 173.76, so 174 rods.
    r.Rods = std::uint8_t(Nearest(fill / 255.0 * 211));
    // An offline reactor keeps both pumps at 0 and uses up no random numbers, so the draws of
    // later reactors depend on which earlier ones are online.
    if (r.Online) {
        const int p = Nearest(fill / 255.0 * 100);
        // The upper bound of bounded is exclusive. The two draws are separate statements so that a
        // seeded generator gives Pump1 its number first.
        const int r1 = random.bounded(-15, 15);
        const int r2 = random.bounded(-15, 15);
        // Clamped while still an int: at fill 0 a draw of -15 would otherwise wrap to 241 in the
        // byte, and at fill 255 a draw of 14 would give 114 percent.
        r.Pump1 = std::uint8_t(std::clamp(p + r1, 0, 100));
        r.Pump2 = std::uint8_t(std::clamp(p + r2, 0, 100));
    }
    return r;
}

float TReactor::PowerFactor() const
{
    if (!Online)
        return 0;
    // With AddonFactor 1 the result is 2 with the turbine open and 2.33 with it closed, so closing
    // the turbine makes the reactor run hotter.
    float f = AddonFactor + 1.0f;
    if (!TurbineShaft)
        f = f + 0.33f;
    return f;
}

float TReactor::RodsExpo() const
{
    // Exponential decay in the rod count: each added rod takes off about 3 percent. No rods give
    // about 36.4, all 211 about 0.065. The 300.0 keeps the division in floating point.
    return float(255 * std::exp(-300.0 * Rods / 10000) / 7);
}

float TReactor::TemperatureCap() const
{
    if (!Online)
        return 0;
    // No rods, factor 1 and an open turbine give 36.43 * 33 * 2 + 27, about 2431 degrees before
    // cooling.
    float g = RodsExpo() * 33 * PowerFactor() + 27;
    const int pumps = Pump1 + Pump2;
    // Cooling removes at most half: both pumps at 100 make pumps / 200 equal 1, turning 2431 into
    // about 1216. The halving also covers the base 27, so a well-rodded reactor can have a target
    // below 27; the floor in ReactorUpdate catches that.
    if (pumps > 0)
        g = g - (g / 2) * pumps / 200;
    return g;
}

float TReactor::OutputPower() const
{
    if (!Online)
        return 0;
    // Follows Temp alone, so an online reactor still at 27 degrees already yields about 34
    // megawatts.
    const float power = Temp * 1.27f;
    return power > 0 ? power : 0;
}

void TReactor::ReactorUpdate()
{
    // An offline reactor has target 0 and therefore cools until the floor of 27 at the end stops
    // it.
    const float t = TemperatureCap();
    // A fifth of the remaining gap, then limited below. From 27 toward 2431 the step is 481, cut
    // to 135, doubled by a power factor of 2, so Temp becomes 297.
    float step = (t - Temp) / 5;
    // Exactly on target the step turns upward and is raised to 10 next. Together with the minimum
    // step this makes an online reactor hover around its target instead of settling on it.
    if (step == 0)
        step = 1;
    // copysign keeps the direction, so a cooling step of -4 becomes -10 and not 10.
    if (std::fabs(step) < 10)
        step = std::copysign(10.0f, step);
    if (std::fabs(step) > 135)
        step = std::copysign(135.0f, step);
    // The condition matters: PowerFactor is 0 when offline, and multiplying by it would freeze the
    // temperature of a reactor that was switched off.
    if (Online)
        step = step * PowerFactor();
    const float sum = Temp + step;
    // A sum that is not a number fails the comparison as well.
    Temp = sum > 27 ? sum : 27;
}

// --- the game clock ----------------------------------------------------------------

QString GameClock(const QString& taskTime, int seconds)
{
    // Finds the first time anywhere in the text, so a trailing "~" is ignored. The seconds are
    // optional, and the pattern does not check ranges.
    static const QRegularExpression clock(QStringLiteral("(\\d{1,2}):(\\d{2})(?::(\\d{2}))?"));
    const QRegularExpressionMatch match = clock.match(taskTime);
    if (!match.hasMatch())
        return taskTime.contains(QLatin1Char('?')) ? QStringLiteral("??:??:??") : QStringLiteral("--:--:--");
    constexpr int Day = 24 * 3600;
    // A missing seconds group is captured as an empty string, which toInt turns into 0: "16:55 ~"
    // gives 60900.
    const int start = match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 + match.captured(3).toInt();
    // Wraps at midnight: "23:42" after 1200 seconds is 86520, which becomes 120, or 00:02:00.
    // Adding Day before the second remainder keeps a negative sum in range, since % keeps the sign
    // of its left operand.
    const int now = ((start + seconds) % Day + Day) % Day;
    return QStringLiteral("%1:%2:%3")
        .arg(now / 3600, 2, 10, QLatin1Char('0'))
        .arg(now / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(now % 60, 2, 10, QLatin1Char('0'));
}

// --- campaign ---------------------------------------------------------------------

namespace {

using enum TTaskID;

// The arguments are in a different order from the fields of TTask, which are filled by position;
// changing either order means changing this line too.
TTask Task(TTaskID id, const QString& trigger, const QString& time, const QString& info, int event = 0)
{
    return TTask{trigger, event, id, time, info};
}

// One start configuration: Exists, Start, Fill, Turbine, Factor per reactor.
struct TStart {
    int Exists, Start, Fill, Turbine;
    float Factor;
};

// Rows are numbered from 1 in list order. A fifth row would throw from the array's at(), while
// omitted rows leave a missing, offline reactor.
TReactors Config(std::initializer_list<TStart> reactors)
{
    TReactors config;
    int number = 1;
    for (const TStart& s : reactors)
        config[number++] = TReactor::Create(s.Exists != 0, s.Start != 0, s.Fill, s.Turbine != 0, s.Factor);
    return config;
}

TDayInfo Day(int date, const QString& briefing, TReactors start, QList<TTask> tasks)
{
    return TDayInfo{date, std::move(tasks), briefing, start};
}

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The trigger texts must match what the terminal reports: "R1-190" is reactor 1 with value 190,
// and page triggers are TPage positions written as digits ("11" is PageStatus), so reordering that
// enum breaks them.
QList<TDayInfo> BuildDays()
{
    // The garbled briefing of 4 May 1986 breaks its lines like the terminal does.
    const QString NL = QStringLiteral("\n");
    QList<TDayInfo> days;

    // R4 has its start flag set but does not exist, so it stays offline with pumps at 0 while its
    // turbine stays open.
    days.append(Day(30203, S("Initiare nominala pentru reactoarele R1 si R2"),
        Config({{1, 0, 255, 1, 1}, {1, 0, 255, 1, 1}, {1, 1, 210, 1, 1}, {0, 1, 255, 1, 1}}),
        {
            Task(Reactor_Power, S("R1-1"), S("12:42 ~"), S("Porneste reactorul R1")),
            Task(Reactor_Power, S("R2-1"), S("12:55 ~"), S("Porneste reactorul R2")),
            Task(ReactorPumpsBoth, S("R3-100"), S("13:25 ~"), S("Activeaza racire R3 la putere maxima")),
            Task(General_PageOpenDuration, QStringLiteral("P%1-10").arg(int(TPage::PageSecurityCam)), S("13:45 ~"),
                 S("Uitete la camerele de supraveghere")),
            Task(General_OpenPage, S("11"), S("16:30 ~"), S("Investigheaza sunetul"), 1),
            Task(Reactor_OpenManagePage, S("1"), S("16:30 ~"), S("Investigheaza statusul reactorului 1")),
            Task(ReactorPumpsBoth, S("R1-100"), S("16:45 ~"), S("Activeaza sistemul de racire")),
            Task(Reactor_Power, S("R1-0"), S("17:00 ~"), S("Opreste reactorul")),
            Task(Logoff, QString(), S("18:00 ~"), S("Deconecteaza-te pentru astazi")),
        }));

    days.append(Day(30416, S("Re-inaugurarea reactorului R1"),
        Config({{1, 0, 0, 1, 1}, {1, 1, 175, 1, 1}, {1, 1, 255, 1, 1}, {1, 1, 150, 1, 1}}),
        {
            Task(Reactor_Power, S("R1-1"), S("14:00 ~"), S("Porneste reactorul R1")),
            Task(ReactorPumpsBoth, S("R1-50"), S("14:15 ~"), S("Porneste pompele de racire la 50% putere")),
            Task(Reactor_Turbine, S("R1-1"), S("14:45 ~"), S("Deschide turbina")),
            Task(Reactor_Rods, S("R1-190"), S("15:05 ~"), S("Insereaza 190 tije de gratit in R1.")),
            Task(Reactor_Rods, S("R1-145"), S("15:36 ~"), S("Redu numarul la 145 de tije")),
            Task(Reactor_Pump1, S("R1-80"), S("16:42 ~"), S("Creste pompele 1-4 la 80%")),
            Task(Reactor_Pump2, S("R1-100"), S("16:55 ~"), S("Creste pompele 5-8 la 100%")),
            Task(Reactor_Rods, S("R1-20"), S("17:00 ~"), S("Scade cu atentie nr tije la 20")),
            Task(Reactor_Rods, S("R1-100"), S("17:15 ~"), S("Insereaza inca 80 de tije, cu un total de 100")),
            Task(ReactorPumpsBoth, S("R1-15"), S("16:42 ~"), S("Seteaza pompele de racire la 15%")),
            Task(Logoff, QString(), S("18:00 ~"), S("De-logheazate si mergi acasa pentru o odihna bine meritata")),
        }));

    // Camera triggers are the plain number LoadCamera posts, so "4" and not "04". The timeouts
    // between them have an empty objective.
    days.append(Day(31524, S("Astazi este o zi normala de lucru. R3 trebuie pregatit pentru meintenanta."),
        Config({{1, 1, 50, 1, 1}, {1, 0, 255, 1, 1}, {1, 1, 180, 0, 1}, {1, 1, 255, 1, 1}}),
        {
            Task(Reactor_Power, S("R2-1"), S("12:00 ~"), S("Porneste reactor R2")),
            Task(Reactor_Turbine, S("R3-1"), S("13:11 ~"), S("Activeaza turbina la R3")),
            Task(ReactorPumpsBoth, S("R3-100"), S("13:30 ~"), S("Seteaza pompele de racire la maxim pt R3")),
            Task(Reactor_Rods, S("R3-0"), S("13:46 ~"), S("Scoate toate tijele lui R3 de grafit")),
            Task(Reactor_Power, S("R3-0"), S("14:01:00 ~"), S("Opreste reactor R3")),
            Task(Reactor_Rods, S("R1-40"), S("15:00 ~"), S("Redu numarul de tije la 40 in R1")),
            Task(General_OpenPage, S("14"), S("16:00 ~"), S("Monitorizeaza camerele de supraveghere")),
            Task(Cams_CheckCam, S("4"), S("16:55 ~"), S("Urmareste CAM_04")),
            Task(General_Timeout, S("5"), S("17:30 ~"), QString()),
            Task(Cams_CheckCam, S("2"), S("17:00 ~"), S("Urmareste CAM_02")),
            Task(General_Timeout, S("5"), S("17:30 ~"), QString()),
            Task(Cams_CheckCam, S("1"), S("17:17 ~"), S("Urmareste CAM_01")),
            Task(General_Timeout, S("5"), S("17:30 ~"), QString()),
            Task(General_OpenPage, S("12"), S("17:46 ~"), S("Investigheaza logurile consolei"), 1),
            Task(Logoff, QString(), S("18:00 ~"), S("Mergi acasa")),
        }));

    days.append(Day(31525, S("R3 necesita o verificarea uzuala"),
        Config({{1, 1, 143, 1, 1}, {1, 1, 220, 1, 1}, {1, 1, 180, 1, 1}, {1, 1, 195, 1, 1}}),
        {
            Task(Reactor_Power, S("R1-0"), S("12:30 ~"), S("Rerutare curent. Opreste R1")),
            Task(Reactor_Power, S("R2-0"), S("13:30 ~"), S("Rerutare curent. Opreste R2")),
            Task(Reactor_Power, S("R4-0"), S("14:00 ~"), S("Rerutare curent. Opreste R4")),
            Task(ReactorPumpsBoth, S("R3-0"), S("14:30 ~"), S("Opreste ventilatie R3")),
            Task(Reactor_Power, S("R3-0"), S("14:45 ~"), S("Opreste reactorul R3")),
            Task(Reactor_Power, S("R3-1"), S("14:45 ~"), S("Re-porneste R3")),
            Task(Reactor_Rods, S("R3-211"), S("15:00 ~"), S("Insereaza toate tijele")),
            Task(ReactorPumpsBoth, S("R3-100"), S("15:15 ~"), S("Seteaza sistemul de racire la 100%")),
            Task(Reactor_Turbine, S("R3-1"), S("15:45 ~"), S("Deschide turbina")),
            Task(Reactor_Rods, S("R3-180"), S("16:00 ~"), S("Redu tijele la 180")),
            Task(Reactor_Rods, S("R3-160"), S("16:15 ~"), S("Redu tijele la 160")),
            Task(Reactor_Rods, S("R3-140"), S("16:30 ~"), S("Redu tijele la 140")),
            Task(Reactor_Rods, S("R3-100"), S("16:45 ~"), S("Redu tijele la 100")),
            Task(Reactor_Rods, S("R3-50"), S("17:00 ~"), S("Redu tijele la 50")),
            Task(Reactor_Rods, S("R3-30"), S("17:20 ~"), S("Redu tijele la 30")),
            Task(Reactor_Rods, S("R3-0"), S("17:30 ~"), S("Redu tijele la 0")),
            Task(Reactor_Power, S("R3-0"), S("17:40 ~"), S("Opreste reactorul")),
            Task(Reactor_Power, S("R1-1"), S("12:30 ~"), S("Porneste R1")),
            Task(Reactor_Power, S("R2-1"), S("13:30 ~"), S("Porneste R2")),
            Task(Reactor_Power, S("R4-1"), S("14:00 ~"), S("Porneste R4")),
            Task(Logoff, QString(), S("18:00 ~"), S("Mergi acasa")),
        }));

    // Fill 40 gives R1 33 rods and pumps around 16 percent, anywhere from 1 to 30 after the draw.
    days.append(Day(31526, S("Reactoarele ruleaza in mod optim. Verificari de rutina sunt optionale"),
        Config({{1, 1, 40, 1, 1}, {1, 1, 130, 1, 1}, {1, 1, 99, 1, 1}, {1, 1, 78, 1, 1}}),
        {
            Task(General_OpenPage, S("11"), S("16:00 ~"), S("Verifica starea reactoarelor")),
            Task(General_OpenPage, S("14"), S("17:00 ~"), S("Priveste camerele de supraveghere")),
            Task(General_Timeout, S("10"), S("17:30 ~"), QString()),
            Task(Logoff, QString(), S("18:00 ~"), S("Deconecteaza-te pentru astazi")),
        }));

    days.append(Day(31527, S("Urmeaza un test important FAILSAFE pentru sistemul de racire de urgenta al reactorului R4_B2."),
        Config({{1, 1, 255, 0, 1}, {1, 1, 40, 1, 1}, {1, 1, 100, 1, 1}, {1, 1, 180, 1, 1}}),
        {
            Task(Reactor_OpenManagePage, S("4"), S("22:00"), S("Pregateste R4 pentru testele de maine")),
            Task(Reactor_Pump1, S("R4-100"), S("22:10"), S("Porneste pompele 1-4")),
            Task(Reactor_Pump2, S("R4-0"), S("22:40"), S("Opreste pompele 5-8")),
            Task(Reactor_Turbine, S("R4-0"), S("23:00"), S("Inchide turbina")),
            Task(Reactor_Rods, S("R4-35"), S("23:42"), S("Redu tijele la 35")),
            Task(Logoff, QString(), S("22:00"), S("Pregatestete pentru maine. Ia o pauza de 10 min"), 1),
        }));

    // R4 starts with 25 rods, a closed turbine and factor 2, so its power factor is 3.33 against 2
    // for the others. Tasks with an empty time show dashes on the clock.
    days.append(Day(AccidentDate, S("Testul reactorului R4 este in desfasurare. Va rugam sa urmariti protocolul adecvat."),
        Config({{1, 1, 255, 1, 1}, {1, 1, 120, 1, 1}, {1, 1, 190, 1, 1}, {1, 1, 30, 0, 2}}),
        {
            Task(Reactor_OpenManagePage, S("4"), S("0:05"), S("Monitorizeaza tensiunea R4")),
            Task(Reactor_Pump1, S("R4-80"), S("0:15"), S("Redu pompele 1-4 la 80%")),
            Task(Reactor_Rods, S("R4-0"), S("0:23"), S("Scoate toate tijele")),
            Task(General_Timeout, S("5"), S("0:24"), S("Monitorizati reactorul"), 1),
            Task(General_Timeout, S("2"), S("0:24"), QString(), 2),
            Task(Reactor_Pump1, S("R4-100"), S("0:25"), S("Porniti pompele 1-4")),
            Task(General_Timeout, S("1"), S("0:25"), QString(), 3),
            Task(General_Timeout, S("3"), S("0:25"), S("Activati pompele de racire")),
            Task(General_Timeout, S("999"), QString(), QString(), 4),
            Task(General_Timeout, S("10"), QString(), QString()),
            Task(General_Timeout, S("1"), QString(), QString(), 5),
            Task(Cams_CheckCam, S("4"), S("??:??"), S("Verifica camera exterioara")),
            Task(Logoff, QString(), S("??:??"), S("???"), 6),
        }));

    // Factor 100 gives R4 a power factor of 101: without rods its target is far above 100000
    // degrees, and one update can add 135 * 101 = 13635.
    days.append(Day(31536,
        S("$&45366666666..0x00000333") + NL + NL + S("CD_ERR: 0x00002") + NL + S("THC_ID: 122") + NL + NL +
            S("$!@@@@^$%$&"),
        Config({{1, 0, 240, 1, 1}, {1, 0, 255, 0, 1}, {1, 0, 255, 1, 1}, {1, 1, 0, 1, 100}}),
        {
            Task(Reactor_OpenManagePage, S("4"), S("15:00 ~"), S("Verifica R4")),
            Task(Logoff, QString(), S("15:00 ~"), S("EROARE DE CITIRE ADRESSA DE MEMORIE 0x00000035")),
        }));

    days.append(Day(33522, S("Nu s-au gasit informatile necesare"),
        Config({{1, 1, 100, 1, 1}, {0, 1, 255, 1, 1}, {1, 1, 100, 1, 1}, {0, 1, 255, 1, 1}}),
        {
            Task(General_OpenPage, S("11"), S("17:15 ~"), S("Verifica reactoare")),
            Task(General_OpenPage, S("12"), S("17:15 ~"), S("V  erific-a 1oguri")),
            Task(Logoff, QString(), S("18:00"), S("Delogheaza-te")),
        }));

    // No reactor exists on this day, so all of them stay at 27 degrees and give no power.
    days.append(Day(36526,
        S("Conform unui tratat cu Uniunea Europeana (UE). Astazi o sa fie ultima zi de operatiune a Centralii "
          "Nucleare Chernobyl."),
        Config({{0, 1, 255, 1, 1}, {0, 1, 255, 1, 1}, {0, 1, 255, 1, 1}, {0, 1, 255, 1, 1}}),
        {
            Task(General_OpenPage, S("14"), S("12:00 ~"), S("Acceseaza sistemul de supraveghere camere")),
            Task(Cams_CheckCam, S("4"), S("13:00 ~"), S("Verifica camera 4")),
            Task(General_Timeout, S("5"), S("14:30 ~"), QString()),
            Task(Logoff, QString(), S("18:00"), S("Delogheaza-te pentru ultima oara")),
        }));

    return days;
}

} // namespace

const QList<TDayInfo>& Days()
{
    // A local static is initialised once, even with several threads calling, and the returned
    // reference stays valid until the program exits.
    static const QList<TDayInfo> days = BuildDays();
    return days;
}
