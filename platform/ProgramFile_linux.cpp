#include "platform/ProgramFile.h"

#include "platform/RuntimeFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace Platform {

namespace {

// What the launcher hands over: the path of its file and a descriptor open
// on it. Read once, before main, and taken out of the environment at once,
// so that nothing this program starts (the game, a restart) inherits them:
// a restart goes through the launcher again, which sets them anew.
struct LauncherFile {
    QString Path;
    int Descriptor = -1;
    int RuntimeLock = -1; // the run time's in-use lock
};

// A descriptor number from the environment, when it is open on a regular
// file; made close-on-exec, so that only this program holds it.
int TakeDescriptor(const char* value)
{
    if (!value)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    struct stat info {};
    if (end == value || *end != '\0' || fd <= 2 || fd >= 65536 || ::fstat(int(fd), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
}

std::optional<LauncherFile> TakeLauncherFile()
{
    const char* path = std::getenv("TAV_LAUNCHER_FILE");
    const int descriptor = TakeDescriptor(std::getenv("TAV_LAUNCHER_FD"));
    const int runtimeLock = TakeDescriptor(std::getenv("TAV_LAUNCHER_RUNTIME_LOCK"));
    std::optional<LauncherFile> result;
    if (path && path[0] == '/' && descriptor >= 0)
        result = LauncherFile{QFile::decodeName(path), descriptor, runtimeLock};
    ::unsetenv("TAV_LAUNCHER_FILE");
    ::unsetenv("TAV_LAUNCHER_FD");
    ::unsetenv("TAV_LAUNCHER_RUNTIME_LOCK");
    return result;
}

const std::optional<LauncherFile> gLauncherFile = TakeLauncherFile();

} // namespace

QString ProgramFile()
{
    return gLauncherFile ? gLauncherFile->Path : QCoreApplication::applicationFilePath();
}

QString ProgramFolder()
{
    return QFileInfo(ProgramFile()).absolutePath();
}

QString ProgramImage()
{
    if (gLauncherFile)
        return QStringLiteral("/proc/self/fd/%1").arg(gLauncherFile->Descriptor);
    return QStringLiteral("/proc/self/exe");
}

bool RemoveProgramRuntime()
{
    return gLauncherFile && gLauncherFile->RuntimeLock >= 0 && Launcher::RemoveOwnRuntimeIfUnused(gLauncherFile->RuntimeLock);
}

void LeaveProgramRuntime()
{
    if (gLauncherFile && gLauncherFile->RuntimeLock >= 0)
        ::flock(gLauncherFile->RuntimeLock, LOCK_UN);
}

} // namespace Platform
