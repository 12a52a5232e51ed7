/*
 * Turns platform process snapshots into TProcess records and signals processes through holds.
 * Listing copies the reported facts and takes no hold; searching by name also takes one and drops
 * a record whose hold fails. The signal methods use that hold, or take one on the spot.
 */
#include "util/Tav.Processes.h"

#include "util/Tav.Shortcuts.h"

namespace {

TProcess fromInfo(const Platform::ProcessInfo& info)
{
    TProcess process;
    process.Module = info.module;
    process.FileName = info.fileName;
    process.Command = info.command;
    process.PID = info.pid;
    process.ParentPID = info.parentPid;
    process.Threads = info.threads;
    process.Priority = info.priority;
    process.StartTime = info.startTime;
    return process;
}

} // namespace

namespace {

Platform::ProcessHold holdOf(const TProcess& process)
{
    // A hold taken here serves the one signal and is not stored in the record.
    return process.Hold.isHeld() ? process.Hold : Platform::ProcessHold::take(process.PID, process.StartTime);
}

} // namespace

void TProcess::CloseProcess() const
{
    holdOf(*this).terminate();
}

void TProcess::KillProcess() const
{
    holdOf(*this).kill();
}

QIcon TProcess::GetIcon() const
{
    return IconForFile(FileName);
}

QList<TProcess> GetProcessList()
{
    QList<TProcess> processes;
    for (const Platform::ProcessInfo& info : Platform::ProcessSnapshot())
        processes << fromInfo(info);
    return processes;
}

QList<TProcess> FindProcesses(const QString& name)
{
    QList<TProcess> found;
    if (name.isEmpty())
        return found;
    for (const Platform::ProcessInfo& info : Platform::ProcessSnapshot()) {
        if (info.module != name || !Platform::IsWatchable(info))
            continue;
        TProcess process = fromInfo(info);
        // One that cannot be held has ended since the snapshot.
        process.Hold = Platform::ProcessHold::take(info.pid, info.startTime);
        if (process.Hold.isHeld())
            found << process;
    }
    return found;
}

bool FindProcess(const QString& name, TProcess& process)
{
    // Cleared before the search, so the record is empty whenever false is returned. For the same
    // reason name must not refer to a field of process: it would be emptied before it is read.
    process.Clear();
    const QList<TProcess> found = FindProcesses(name);
    if (found.isEmpty())
        return false;
    process = found.first();
    return true;
}
