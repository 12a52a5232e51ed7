// Writes through sysconsole as a program would, for the console test:
//   console_probe [force]
// prints its parent's path on stderr, then tries a QuickOutput line.
#include "util/Tav.Console.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "parent=%s\n", qPrintable(sysconsole::GetParentProcessName()));
    if (argc > 1)
        sysconsole::Connect(true);
    sysconsole::QuickOutput(QStringLiteral("(!) Installation type: silent"));
    sysconsole::Disconnect();
    sysconsole::QuickOutput(QStringLiteral("after disconnect"));
    return 0;
}
