// Holds the single-instance guard of the given identifier until killed or
// until its standard input closes, for the instance test:
//   instance_holder <identifier>
// prints "existed" or "alone" once it holds the guard.
#include "util/Tav.Instances.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    TInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
    guard.Create();
    std::printf("%s\n", guard.AlreadyExists() ? "existed" : "alone");
    std::fflush(stdout);
    char buffer[16];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
