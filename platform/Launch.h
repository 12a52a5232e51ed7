#pragma once
// Starting other programs: detached, elevated through pkexec, web addresses
// through xdg-open, and the delayed deletion of a file.

#include <QString>
#include <QStringList>

namespace Platform {

enum class StartStatus {
    Started,
    ProgramNotFound,      // no such program, or not executable
    AlreadyAdministrator, // an elevated start from a process that already runs as root
    NoElevationTool,      // pkexec is not installed
    Failed,               // fork, exec, changing user or folder failed
};

struct StartResult {
    StartStatus status = StartStatus::Failed;
    qint32 pid = 0; // the started process, when Started
    bool started() const { return status == StartStatus::Started; }
};

enum class StartAs {
    // The program runs with this process's user.
    CurrentUser,
    // When this process runs as root on a user's behalf (PKEXEC_UID or
    // SUDO_UID names that user), the program runs as that user, in a clean
    // environment of that user's (HOME, USER, LOGNAME, SHELL, a plain PATH;
    // of ours only the display, the locale and the session's kind, and
    // XDG_RUNTIME_DIR when that folder is the user's), with no descriptor of
    // ours but its standard input, output and error, the last two going to
    // /dev/null unless they are a terminal. Otherwise as CurrentUser. Used
    // for every start the user would expect as themselves: the game, a web page.
    InvokingUser,
};

// Starts program with arguments (each passed as it is, no shell involved) in
// workingFolder (this process's when empty), not waiting for it. The program
// outlives this process and is not its child. Standard input comes from
// /dev/null; standard output and error are this process's.
StartResult StartDetached(const QString& program, const QStringList& arguments,
                          const QString& workingFolder = {}, StartAs as = StartAs::InvokingUser);

// Starts program with administrator rights through
// "/usr/bin/pkexec /usr/bin/env DISPLAY=… XAUTHORITY=… WAYLAND_DISPLAY=…
//  XDG_RUNTIME_DIR=… LANG=… LC_ALL=… LC_MESSAGES=… /bin/sh -c 'exec "$0" "$@"'
//  program arguments" (pkexec clears the environment; only the variables that
// are set are passed). Every tool by its absolute path, so nothing in the
// user's PATH runs as root; the program as the shell's $0, so no character of
// its path (an "=" that env would take for a variable) changes what runs.
// Nothing starts when this process already runs as root
// (AlreadyAdministrator) or pkexec is missing (NoElevationTool). Started
// means pkexec runs: when the user refuses its prompt, pkexec ends with 126
// and nothing more starts.
StartResult StartElevated(const QString& program, const QStringList& arguments);

// The arguments StartElevated gives pkexec: env, the variables, the shell
// and its command, the program (made absolute) and its arguments.
QStringList ElevationArguments(const QString& program, const QStringList& arguments);

// Opens a web address in the user's browser (xdg-open, as the invoking user).
StartResult OpenWebAddress(const QString& address);

// Deletes the file at path about delaySeconds after this call, from a detached
// /bin/sh that outlives this process; the path is handed to the shell as an
// argument, never pasted into its command text. Nothing is reported when the
// deletion fails.
StartResult ScheduleFileDeletion(const QString& path, int delaySeconds = 3);

} // namespace Platform
