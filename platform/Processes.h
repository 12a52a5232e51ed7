#pragma once
// Processes: the administrator test, the process snapshot, and the end and
// kill signals.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {

// Whether this process runs with administrator rights: its effective user id
// is 0. TAV_NOT_ADMIN=1 in the environment forces the answer "no" (it can
// never force "yes"), so tests that run as root can take the paths of an
// ordinary user, such as the elevated restart.
bool IsAdministrator();

struct ProcessInfo {
    // The file name of the executable the kernel runs for it, no folder
    // ("Reactorium"); empty when that cannot be read (another user's process
    // for an ordinary user, a kernel thread). Never the name a process may
    // give itself (its "comm" or its argv[0]).
    QString module;
    // The executable's full path; empty when it cannot be read.
    QString fileName;
    // The command line, arguments separated by single spaces; empty when it
    // cannot be read.
    QString command;
    qint32 pid = 0;
    qint32 parentPid = 0;
    qint32 threads = 0;
    // The scheduling priority the kernel reports for it.
    qint32 priority = 0;
    // The real user id it runs for.
    qint64 userId = -1;
    // When it started, in clock ticks after boot. With pid it names this
    // process and none that later gets the same id.
    quint64 startTime = 0;
};

// Every process that is running, in the order of their ids. Processes that
// end while the list is taken are left out.
QList<ProcessInfo> ProcessSnapshot();

// One process by id; nothing when there is none.
std::optional<ProcessInfo> ProcessById(qint32 pid);

qint32 CurrentProcessId();

// Whether this program looks at the process when it looks for the game: the
// process runs for the same user, or this program runs as root (an install
// for all users serves every user). Another user's program is none of an
// ordinary user's business, and could not be ended anyway.
bool IsWatchable(const ProcessInfo& process);

// A hold on one process, taken when it is found, through which it is asked
// or forced to end: a signal sent through it reaches that process or none,
// even once the process has ended and its id belongs to another. Copies share
// the hold; the last one lets it go. (Without pidfds, before Linux 5.3, the
// hold compares the start time again when it signals.)
class ProcessHold {
public:
    ProcessHold() = default;
    // Holds the process with the id pid when it is still the one that
    // started at startTime; holds nothing otherwise.
    static ProcessHold take(qint32 pid, quint64 startTime);

    bool isHeld() const { return FPid > 0; }
    // SIGTERM (ask to end) and SIGKILL (force to end). False when nothing
    // was sent: nothing held, the process has ended, or not allowed.
    bool terminate() const;
    bool kill() const;

private:
    struct Pidfd;
    bool send(int signal) const;

    std::shared_ptr<const Pidfd> FPidfd;
    qint32 FPid = 0;
    quint64 FStartTime = 0;
};

} // namespace Platform
