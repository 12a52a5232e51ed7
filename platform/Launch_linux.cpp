#include "platform/Launch.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

// The user to become, looked up before fork(): after it only async-signal-safe
// calls are allowed, and reading the user and group databases is not one.
struct Credentials {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    QByteArray home;
    QByteArray name;
    QByteArray shell;
};

// The tools an elevated start runs as root: by their absolute paths, never
// through the user's PATH.
const char* const kPkexec = "/usr/bin/pkexec";
const char* const kEnv = "/usr/bin/env";
const char* const kShell = "/bin/sh";

std::optional<uid_t> invokingUid()
{
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        bool ok = false;
        const uint uid = qEnvironmentVariable(variable).toUInt(&ok);
        if (ok && uid != 0)
            return uid_t(uid);
    }
    return std::nullopt;
}

std::optional<Credentials> credentialsFor(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    if (!entry)
        return std::nullopt;
    Credentials credentials;
    credentials.uid = uid;
    credentials.gid = entry->pw_gid;
    credentials.home = entry->pw_dir;
    credentials.name = entry->pw_name;
    credentials.shell = entry->pw_shell && *entry->pw_shell ? entry->pw_shell : "/bin/sh";
    int count = 32;
    credentials.groups.resize(count);
    if (::getgrouplist(entry->pw_name, entry->pw_gid, credentials.groups.data(), &count) < 0) {
        credentials.groups.resize(count);
        ::getgrouplist(entry->pw_name, entry->pw_gid, credentials.groups.data(), &count);
    }
    credentials.groups.resize(count);
    return credentials;
}

// A NULL-terminated array of C strings that owns its storage.
class CStrings {
public:
    void add(const QByteArray& text) { FStorage.push_back(text); }
    char** data()
    {
        FPointers.clear();
        for (QByteArray& text : FStorage)
            FPointers.push_back(text.data());
        FPointers.push_back(nullptr);
        return FPointers.data();
    }

private:
    std::vector<QByteArray> FStorage;
    std::vector<char*> FPointers;
};

// Of root's environment, what a program started as the user may keep: how
// to reach the display and which language to speak. Root's homes, temporary
// folder, tool search path and the traces of the elevation stay behind.
bool passesToTheUser(const QByteArray& variable)
{
    static const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "LANG", "LANGUAGE", "TERM",
                                        "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                                        "DESKTOP_SESSION"};
    const QByteArray name = variable.left(variable.indexOf('='));
    if (name.startsWith("LC_"))
        return true;
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isFolderOf(const QByteArray& path, uid_t uid)
{
    struct stat info;
    return path.startsWith('/') && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// The user's runtime folder: the one handed down when it is theirs, else
// their usual /run/user/<uid>; none when neither is.
std::optional<QByteArray> runtimeFolderOf(uid_t uid)
{
    for (const QByteArray& folder : {qgetenv("XDG_RUNTIME_DIR"), "/run/user/" + QByteArray::number(uid)}) {
        if (isFolderOf(folder, uid))
            return folder;
    }
    return std::nullopt;
}

CStrings environmentFor(const std::optional<Credentials>& credentials)
{
    CStrings environment;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!credentials || passesToTheUser(variable))
            environment.add(variable);
    }
    if (credentials) {
        environment.add("HOME=" + credentials->home);
        environment.add("USER=" + credentials->name);
        environment.add("LOGNAME=" + credentials->name);
        environment.add("SHELL=" + credentials->shell);
        environment.add("PATH=/usr/local/bin:/usr/bin:/bin");
        if (const std::optional<QByteArray> runtime = runtimeFolderOf(credentials->uid))
            environment.add("XDG_RUNTIME_DIR=" + *runtime);
    }
    return environment;
}

// Messages from the children to the parent, written whole (below PIPE_BUF).
struct Report {
    int kind; // kPid, kExecFailed or kSetupFailed
    int value; // the process id, or errno
};
constexpr int kPid = 1;
constexpr int kExecFailed = 2;
constexpr int kSetupFailed = 3;

void report(int fd, int kind, int value)
{
    const Report message{kind, value};
    [[maybe_unused]] ssize_t written = ::write(fd, &message, sizeof message);
}

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

// Every descriptor above standard error is closed when the program starts
// (not now: the report pipe must stay usable until then). maxFd is the
// highest one there can be, for kernels before 5.11 that lack close_range's
// flag.
void closeOnExecAbove2(int maxFd)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    for (int fd = 3; fd <= maxFd; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Standard output and error that are no terminal lead to root's files (a
// log only root may read): the user's program writes to /dev/null instead.
void quietUnlessTerminal()
{
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull < 0)
        return;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (!::isatty(fd))
            ::dup2(devNull, fd);
    }
    if (devNull > STDERR_FILENO)
        ::close(devNull);
}

[[noreturn]] void runGrandchild(int reportFd, const QByteArray& path, char** argv, char** envp,
                                const QByteArray& folder, const Credentials* credentials, int maxFd)
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    if (const int devNull = ::open("/dev/null", O_RDONLY); devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (devNull != STDIN_FILENO)
            ::close(devNull);
    }
    // Groups first, then the group, then the user: after setuid() the right
    // to change the others is gone.
    if (credentials
        && (::setgroups(credentials->groups.size(), credentials->groups.data()) != 0
            || ::setgid(credentials->gid) != 0 || ::setuid(credentials->uid) != 0)) {
        report(reportFd, kSetupFailed, errno);
        ::_exit(127);
    }
    if (credentials) {
        quietUnlessTerminal();
        closeOnExecAbove2(maxFd);
    }
    if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
        report(reportFd, kSetupFailed, errno);
        ::_exit(127);
    }
    ::execve(path.constData(), argv, envp);
    report(reportFd, kExecFailed, errno);
    ::_exit(127);
}

// fork, setsid, fork again: the program is adopted by init (or the nearest
// subreaper) and never becomes a zombie of ours.
StartResult spawnDetached(const QString& executable, const QStringList& arguments, const QString& workingFolder,
                          const std::optional<Credentials>& credentials)
{
    const QByteArray path = QFile::encodeName(executable);
    CStrings argv;
    argv.add(path);
    for (const QString& argument : arguments)
        argv.add(argument.toLocal8Bit());
    CStrings envp = environmentFor(credentials);
    const QByteArray folder = QFile::encodeName(workingFolder);
    char** argvData = argv.data();
    char** envpData = envp.data();
    rlimit files{};
    const int maxFd = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
        ? int(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 1
        : (1 << 20) - 1;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {StartStatus::Failed, 0};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {StartStatus::Failed, 0};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            runGrandchild(pipeFds[1], path, argvData, envpData, folder, credentials ? &*credentials : nullptr, maxFd);
        report(pipeFds[1], grandchild > 0 ? kPid : kSetupFailed, grandchild > 0 ? grandchild : errno);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    StartResult result{StartStatus::Started, 0};
    Report message{};
    ssize_t got;
    while ((got = ::read(pipeFds[0], &message, sizeof message)) == sizeof message || (got < 0 && errno == EINTR)) {
        if (got < 0)
            continue;
        if (message.kind == kPid)
            result.pid = message.value;
        else if (message.kind == kExecFailed && (message.value == ENOENT || message.value == EACCES))
            result.status = StartStatus::ProgramNotFound;
        else
            result.status = StartStatus::Failed;
    }
    ::close(pipeFds[0]);
    if (result.pid == 0)
        result.status = StartStatus::Failed;
    if (!result.started())
        result.pid = 0;
    return result;
}

// The program as a path to execute: a name without "/" is searched in PATH.
QString resolved(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

} // namespace

StartResult StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder, StartAs as)
{
    const QString executable = resolved(program);
    if (executable.isEmpty())
        return {StartStatus::ProgramNotFound, 0};
    std::optional<Credentials> credentials;
    if (as == StartAs::InvokingUser && ::geteuid() == 0) {
        if (const std::optional<uid_t> uid = invokingUid()) {
            credentials = credentialsFor(*uid);
            // Never fall back to starting it as root.
            if (!credentials)
                return {StartStatus::Failed, 0};
        }
    }
    return spawnDetached(executable, arguments, workingFolder, credentials);
}

QStringList ElevationArguments(const QString& program, const QStringList& arguments)
{
    QStringList result{QLatin1String(kEnv)};
    for (const char* variable : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LANG", "LC_ALL", "LC_MESSAGES"}) {
        if (qEnvironmentVariableIsSet(variable))
            result << QLatin1String(variable) + QLatin1Char('=') + qEnvironmentVariable(variable);
    }
    // env takes every word with an "=" before the program for a variable;
    // the shell gets the program as its $0 and runs it as it is.
    result << QLatin1String(kShell) << QStringLiteral("-c") << QStringLiteral("exec \"$0\" \"$@\"")
           << resolved(program) << arguments;
    return result;
}

StartResult StartElevated(const QString& program, const QStringList& arguments)
{
    if (::geteuid() == 0)
        return {StartStatus::AlreadyAdministrator, 0};
    const QString pkexec = QLatin1String(kPkexec);
    if (!QFileInfo(pkexec).isExecutable())
        return {StartStatus::NoElevationTool, 0};
    if (resolved(program).isEmpty())
        return {StartStatus::ProgramNotFound, 0};
    return spawnDetached(pkexec, ElevationArguments(program, arguments), QString(), std::nullopt);
}

StartResult OpenWebAddress(const QString& address)
{
    return StartDetached(QStringLiteral("xdg-open"), {address});
}

StartResult ScheduleFileDeletion(const QString& path, int delaySeconds)
{
    // The path is the shell's $1, so no character in it can change the command.
    return StartDetached(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep %1; rm -f -- \"$1\"").arg(delaySeconds),
                          QStringLiteral("sh"), path},
                         QStringLiteral("/"), StartAs::CurrentUser);
}

} // namespace Platform
