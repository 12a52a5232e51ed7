#pragma once
// The running processes, found by name, and asked or forced to end.

#include "platform/Processes.h"

#include <QIcon>
#include <QList>
#include <QString>

struct TProcess {
    // The executable's file name, no folder ("Reactorium").
    QString Module;
    // The executable's full path; empty when it cannot be read.
    QString FileName;
    // The command line; empty when it cannot be read.
    QString Command;
    qint32 PID = 0;
    qint32 ParentPID = 0;
    // The Windows snapshot's module identifier; no counterpart here, always 0.
    qint32 Modules = 0;
    qint32 Threads = 0;
    // The scheduling priority the kernel reports.
    qint32 Priority = 0;
    // The Windows snapshot's flags; no counterpart here, always 0.
    qint32 Flags = 0;
    // When it started (clock ticks after boot): with PID, it tells this
    // process from a later one that gets the same id.
    quint64 StartTime = 0;
    // The hold FindProcess and FindProcesses take on the process, so that
    // the signals below reach it and never a later process under its id.
    Platform::ProcessHold Hold;

    void Clear() { *this = TProcess(); }
    bool IsEmpty() const { return PID == 0; }

    // Asks the process to end (SIGTERM); reports nothing. Only the process
    // this record describes gets the signal: none when it has ended, even if
    // another one runs under its id now (a record without a hold is checked
    // by its start time).
    void CloseProcess() const;
    // Forces it to end (SIGKILL), with the same care; reports nothing.
    void KillProcess() const;
    // The icon of its executable (IconForFile); null when there is none.
    QIcon GetIcon() const;
};

// Every running process, in the order of their ids.
QList<TProcess> GetProcessList();

// The first process whose Module equals name exactly (letter case counts),
// among the processes of this user (of every user when running as root).
// process is cleared first and filled when one is found. An empty name finds
// nothing.
bool FindProcess(const QString& name, TProcess& process);

// Every process FindProcess could find under that name, in the order of
// their ids, each held.
QList<TProcess> FindProcesses(const QString& name);
