// Looks for processes from a process of its own, for the process list tests
// that need another user or a PID namespace of their own:
//   process_probe find <name>
//       prints the id of the process FindProcess finds under name, or "none"
//   process_probe reuse <program>
//       run as PID 1 of a fresh PID namespace: starts program, keeps its
//       record, ends it, makes the next process get its id, and asks the old
//       record to kill; prints "survived" or "killed" for the new process
#include "util/Tav.Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t startSleeping(const char* program)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program, program, "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool setLastPid(pid_t pid)
{
    QFile file(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(pid)) > 0;
}

int reuse(const char* program)
{
    const QString name = QFileInfo(QFile::decodeName(program)).fileName();
    const pid_t first = startSleeping(program);
    TProcess record;
    for (int i = 0; i < 200 && !FindProcess(name, record); ++i)
        QThread::msleep(10);
    if (record.PID != first) {
        std::puts("not found");
        return 3;
    }
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    if (!setLastPid(first - 1)) {
        std::puts("cannot choose the next id");
        return 3;
    }
    const pid_t second = startSleeping("/bin/sleep");
    if (second != first) {
        std::puts("id not reused");
        ::kill(second, SIGKILL);
        return 3;
    }
    record.KillProcess();
    QThread::msleep(300);
    const bool survived = ::waitpid(second, nullptr, WNOHANG) == 0;
    std::puts(survived ? "survived" : "killed");
    ::kill(second, SIGKILL);
    ::waitpid(second, nullptr, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLatin1(argv[1]);
    if (mode == QLatin1String("find")) {
        TProcess process;
        if (FindProcess(QString::fromLocal8Bit(argv[2]), process))
            std::printf("%d\n", process.PID);
        else
            std::puts("none");
        return 0;
    }
    if (mode == QLatin1String("reuse"))
        return reuse(argv[2]);
    return 2;
}
