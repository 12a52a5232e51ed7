#include "platform/ProgramFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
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
};

std::optional<LauncherFile> TakeLauncherFile()
{
    const char* path = std::getenv("TAV_LAUNCHER_FILE");
    const char* descriptor = std::getenv("TAV_LAUNCHER_FD");
    std::optional<LauncherFile> result;
    if (path && descriptor && path[0] == '/') {
        char* end = nullptr;
        const long fd = std::strtol(descriptor, &end, 10);
        struct stat info {};
        if (end != descriptor && *end == '\0' && fd > 2 && fd < 65536 && ::fstat(int(fd), &info) == 0
            && S_ISREG(info.st_mode)) {
            ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
            result = LauncherFile{QFile::decodeName(path), int(fd)};
        }
    }
    ::unsetenv("TAV_LAUNCHER_FILE");
    ::unsetenv("TAV_LAUNCHER_FD");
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

} // namespace Platform
