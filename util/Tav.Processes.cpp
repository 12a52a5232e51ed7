#include "util/Tav.Processes.h"

#include "platform/Processes.h"
#include "util/Tav.Shortcuts.h"

#include <QFileInfo>

void TProcess::CloseProcess() const
{
    Platform::SendTerminate(PID);
}

void TProcess::KillProcess() const
{
    Platform::SendKill(PID);
}

QIcon TProcess::GetIcon() const
{
    return IconForFile(FileName);
}

QList<TProcess> GetProcessList()
{
    QList<TProcess> processes;
    for (const Platform::ProcessInfo& info : Platform::ProcessSnapshot()) {
        TProcess process;
        process.Module = info.module;
        process.FileName = info.fileName;
        process.Command = info.command;
        process.PID = info.pid;
        process.ParentPID = info.parentPid;
        process.Threads = info.threads;
        process.Priority = info.priority;
        processes << process;
    }
    return processes;
}

bool FindProcess(const QString& name, TProcess& process)
{
    process.Clear();
    if (name.isEmpty())
        return false;
    for (const TProcess& candidate : GetProcessList()) {
        if (candidate.Module == name) {
            process = candidate;
            return true;
        }
    }
    return false;
}
