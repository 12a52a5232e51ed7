#include "platform/Processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

QByteArray readProcFile(qint32 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.readAll();
}

// /proc/<pid>/stat: "pid (comm) state ppid ... priority nice num_threads
// itrealvalue starttime ...". comm may hold spaces and parentheses, so the
// fields are counted from the last ")".
bool readStat(qint32 pid, ProcessInfo& info)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3 of the file); field n is fields[n - 3].
    if (fields.size() <= 22 - 3)
        return false;
    // A process that has ended but was not yet reaped by its parent (state Z,
    // or X while it goes) is no longer running: waiting for it would wait for
    // the parent, not for the program.
    if (fields.at(0) == "Z" || fields.at(0) == "X")
        return false;
    info.parentPid = fields.at(4 - 3).toInt();
    info.priority = fields.at(18 - 3).toInt();
    info.threads = fields.at(20 - 3).toInt();
    info.startTime = fields.at(22 - 3).toULongLong();
    return true;
}

// The real user id of the "Uid:" line of /proc/<pid>/status.
qint64 readRealUserId(qint32 pid)
{
    for (const QByteArray& line : readProcFile(pid, "status").split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

std::optional<quint64> startTimeOf(qint32 pid)
{
    ProcessInfo info;
    if (!readStat(pid, info))
        return std::nullopt;
    return info.startTime;
}

// The kernel's calls by number: the C library has wrappers only from 2.36 on.
int openPidfd(qint32 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
}

} // namespace

bool IsAdministrator()
{
    if (qgetenv("TAV_NOT_ADMIN") == "1")
        return false;
    return ::geteuid() == 0;
}

std::optional<ProcessInfo> ProcessById(qint32 pid)
{
    ProcessInfo info;
    info.pid = pid;
    if (pid <= 0 || !readStat(pid, info))
        return std::nullopt;
    info.userId = readRealUserId(pid);
    info.fileName = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A replaced or deleted executable reads as "path (deleted)".
    if (info.fileName.endsWith(QLatin1String(" (deleted)")))
        info.fileName.chop(10);
    QByteArray command = readProcFile(pid, "cmdline");
    if (command.endsWith('\0'))
        command.chop(1);
    info.command = QString::fromLocal8Bit(command.replace('\0', ' '));
    // Only the executable says what runs: any process can write any name into
    // its own "comm", so a process whose executable cannot be read has no
    // module rather than the one it chose.
    if (!info.fileName.isEmpty())
        info.module = info.fileName.mid(info.fileName.lastIndexOf(QLatin1Char('/')) + 1);
    return info;
}

QList<ProcessInfo> ProcessSnapshot()
{
    QList<qint32> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint32 pid = entry.toInt(&ok);
        if (ok)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    QList<ProcessInfo> processes;
    for (qint32 pid : pids) {
        if (std::optional<ProcessInfo> info = ProcessById(pid))
            processes << *info;
    }
    return processes;
}

qint32 CurrentProcessId()
{
    return qint32(::getpid());
}

bool IsWatchable(const ProcessInfo& process)
{
    return ::geteuid() == 0 || (process.userId >= 0 && uid_t(process.userId) == ::getuid());
}

struct ProcessHold::Pidfd {
    explicit Pidfd(int fd) : fd(fd) {}
    ~Pidfd() { ::close(fd); }
    Pidfd(const Pidfd&) = delete;
    Pidfd& operator=(const Pidfd&) = delete;
    const int fd;
};

ProcessHold ProcessHold::take(qint32 pid, quint64 startTime)
{
    ProcessHold hold;
    if (pid <= 0 || startTime == 0)
        return hold;
    const int pidfd = openPidfd(pid);
    if (pidfd < 0 && errno != ENOSYS)
        return hold;
    // The pidfd holds whatever process had the id when it was opened; the
    // start time read after that says whether it is the one meant.
    auto held = pidfd >= 0 ? std::make_shared<const Pidfd>(pidfd) : nullptr;
    if (startTimeOf(pid) != startTime)
        return hold;
    hold.FPidfd = std::move(held);
    hold.FPid = pid;
    hold.FStartTime = startTime;
    return hold;
}

bool ProcessHold::send(int signal) const
{
    if (!isHeld())
        return false;
    if (FPidfd)
        return ::syscall(SYS_pidfd_send_signal, FPidfd->fd, signal, nullptr, 0u) == 0;
    // Without a pidfd the id could be taken again between this comparison
    // and the signal; only a kernel without pidfds comes here.
    return startTimeOf(FPid) == FStartTime && ::kill(FPid, signal) == 0;
}

bool ProcessHold::terminate() const
{
    return send(SIGTERM);
}

bool ProcessHold::kill() const
{
    return send(SIGKILL);
}

} // namespace Platform
