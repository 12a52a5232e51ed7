// Writes many registry values from a process of its own, for the test of two
// programs writing one hive at once.
//   registry_writer <hive file> <name> <count>
// Writes <count> values "<name>-<i>" into the shared key "Concurrent\Shared",
// and as many into a key of its own made for each value, "Concurrent\<name>\<i>".
#include "platform/Registry.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLatin1(argv[3]).toInt();
    for (int i = 0; i < count; ++i) {
        // A new connection now and then, as separate program runs would open.
        Platform::Registry registry(file);
        Platform::RegistryKey shared = registry.createKey(QStringLiteral("Concurrent\\Shared"));
        Platform::RegistryStatus status = shared.writeNumber(name + QLatin1Char('-') + QString::number(i), quint32(i));
        if (status == Platform::RegistryStatus::Ok) {
            Platform::RegistryKey own = registry.createKey(QStringLiteral("Concurrent\\%1\\%2").arg(name).arg(i));
            status = own.status() == Platform::RegistryStatus::Ok ? own.writeText(QStringLiteral("Value"), name) : own.status();
        }
        if (status != Platform::RegistryStatus::Ok) {
            std::fprintf(stderr, "%s: write %d failed: %s\n", argv[2], i, qPrintable(Platform::RegistryStatusName(status)));
            return 1;
        }
    }
    return 0;
}
