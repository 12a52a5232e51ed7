#include "game/GameDatabase.h"

namespace {

QList<TDayInfo> BuildDays()
{
    const auto day = [](int y, int m, int d, const QString& briefing) {
        TDayInfo info;
        info.Date = QDate(y, m, d);
        info.Briefing = briefing;
        return info;
    };
    return {
        day(1982, 9, 9, QStringLiteral("Initiare nominala pentru reactoarele R1 si R2")),
        day(1983, 4, 10, QStringLiteral("Re-inaugurarea reactorului R1")),
        day(1986, 4, 22, QStringLiteral("Astazi este o zi normala de lucru. R3 trebuie pregatit pentru meintenanta.")),
        day(1986, 4, 23, QStringLiteral("R3 necesita o verificarea uzuala")),
        day(1986, 4, 24, QStringLiteral("Reactoarele ruleaza in mod optim. Verificari de rutina sunt optionale")),
        day(1986, 4, 25, QStringLiteral("Urmeaza un test important FAILSAFE pentru sistemul de racire de urgenta al reactorului R4_B2.")),
        day(1986, 4, 26, QStringLiteral("Testul reactorului R4 este in desfasurare. Va rugam sa urmariti protocolul adecvat.")),
        day(1986, 5, 4, QStringLiteral("$&45366666666..0x00000333\r\rCD_ERR: 0x00002\rTHC_ID: 122\r\r$!@@@@^$%$&")),
        day(1991, 10, 11, QStringLiteral("Nu s-au gasit informatile necesare")),
        day(2000, 1, 1, QStringLiteral("Conform unui tratat cu Uniunea Europeana (UE). Astazi o sa fie ultima zi de operatiune a Centralii Nucleare Chernobyl.")),
    };
}

} // namespace

const QList<TDayInfo>& Days()
{
    static const QList<TDayInfo> days = BuildDays();
    return days;
}
