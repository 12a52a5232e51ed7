// bench_resources start            : start up as a Qt program, open the resource
//                                    table and print how many resources it has
// bench_resources stream OUT NAME  : stream resource NAME to OUT through a 64 KiB buffer
// bench_resources save OUT NAME    : write resource NAME to OUT the way the installer does
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const auto& own = Platform::ResourceFile::own();
    // The table is read at the end of the file: its cost must not grow
    // with the resources' size, and this is where it would show.
    if (args[1] == QLatin1String("start")) {
        std::printf("%lld\n", static_cast<long long>(own.entries().size()));
        return 0;
    }
    if (args.size() < 4)
        return 2;
    if (args[1] == QLatin1String("save"))
        return own.saveToFile(args[3], args[2]) ? 0 : 1;

    auto in = own.open(args[3]);
    QFile out(args[2]);
    if (!in || !out.open(QIODevice::WriteOnly))
        return 1;
    static char buffer[64 * 1024];
    qint64 n;
    while ((n = in->read(buffer, sizeof buffer)) > 0)
        if (out.write(buffer, n) != n)
            return 1;
    return n == 0 ? 0 : 1;
}
