#include "platform/Processes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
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

// /proc/<pid>/stat: "pid (comm) state ppid ... priority nice num_threads ...".
// comm may hold spaces and parentheses, so the fields are counted from the
// last ")".
bool readStat(qint32 pid, ProcessInfo& info)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3 of the file); field n is fields[n - 3].
    if (fields.size() < 18)
        return false;
    // A process that has ended but was not yet reaped by its parent (state Z,
    // or X while it goes) is no longer running: waiting for it would wait for
    // the parent, not for the program.
    if (fields.at(0) == "Z" || fields.at(0) == "X")
        return false;
    info.parentPid = fields.at(4 - 3).toInt();
    info.priority = fields.at(18 - 3).toInt();
    info.threads = fields.at(20 - 3).toInt();
    return true;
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
    info.fileName = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A replaced or deleted executable reads as "path (deleted)".
    if (info.fileName.endsWith(QLatin1String(" (deleted)")))
        info.fileName.chop(10);
    QByteArray command = readProcFile(pid, "cmdline");
    if (command.endsWith('\0'))
        command.chop(1);
    info.command = QString::fromLocal8Bit(command.replace('\0', ' '));
    // The name the kernel keeps ("comm") is cut to 15 bytes, so the module
    // comes from the executable's path when that can be read.
    if (!info.fileName.isEmpty()) {
        info.module = info.fileName.mid(info.fileName.lastIndexOf(QLatin1Char('/')) + 1);
    } else {
        const QByteArray comm = readProcFile(pid, "comm");
        info.module = QString::fromLocal8Bit(comm.endsWith('\n') ? comm.chopped(1) : comm);
    }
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

bool SendTerminate(qint32 pid)
{
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

bool SendKill(qint32 pid)
{
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

} // namespace Platform
