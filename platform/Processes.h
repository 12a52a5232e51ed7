#pragma once
// Processes: the administrator test, the process snapshot, and the end and
// kill signals.

#include <QList>
#include <QString>

#include <optional>

namespace Platform {

// Whether this process runs with administrator rights: its effective user id
// is 0. TAV_NOT_ADMIN=1 in the environment forces the answer "no" (it can
// never force "yes"), so tests that run as root can take the paths of an
// ordinary user, such as the elevated restart.
bool IsAdministrator();

struct ProcessInfo {
    // The executable's file name, no folder ("Reactorium").
    QString module;
    // The executable's full path; empty when it cannot be read (another
    // user's process, a kernel thread).
    QString fileName;
    // The command line, arguments separated by single spaces; empty when it
    // cannot be read.
    QString command;
    qint32 pid = 0;
    qint32 parentPid = 0;
    qint32 threads = 0;
    // The scheduling priority the kernel reports for it.
    qint32 priority = 0;
};

// Every process that is running, in the order of their ids. Processes that
// end while the list is taken are left out.
QList<ProcessInfo> ProcessSnapshot();

// One process by id; nothing when there is none.
std::optional<ProcessInfo> ProcessById(qint32 pid);

qint32 CurrentProcessId();

// SIGTERM (ask to end) and SIGKILL (force to end). False when the signal could
// not be sent (no such process, or not allowed).
bool SendTerminate(qint32 pid);
bool SendKill(qint32 pid);

} // namespace Platform
