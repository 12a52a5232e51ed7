#include "platform/RuntimeFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace Launcher {

namespace {

// Folders left by killed unpacks and by run times moved aside for removal.
const char* const kPartialPrefix = ".partial-";
const char* const kAsidePrefix = ".aside-";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// The cache folder, its lock file and the company's folder above it, once
// no run time or leftover is in it. A start that waits for the lock then
// finds it no longer at its path and makes the folders again.
void RemoveEmptyCache(const std::string& cacheRoot)
{
    const CacheLock lock(cacheRoot, false);
    if (!lock.Held() || FolderEntries(cacheRoot) != std::vector<std::string>{kCacheLock})
        return;
    ::unlink((cacheRoot + "/" + kCacheLock).c_str());
    ::rmdir(cacheRoot.c_str());
    // Only our own company folder of the user's cache ("tarvelsoft"); the
    // temporary folder's "tarvelsoft-<uid>" holds the programs' other work.
    const std::string company = cacheRoot.substr(0, cacheRoot.rfind('/'));
    if (company.substr(company.rfind('/') + 1) == "tarvelsoft")
        ::rmdir(company.c_str());
}

} // namespace

bool OwnedSafely(const struct stat& info)
{
    return info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

bool IsIdentifier(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool IsOurRuntime(const std::string& folder, const std::string& identifier)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedSafely(info))
        return false;
    // Non-blocking: a FIFO in place of the mark must not hang the start.
    const std::string mark = folder + "/" + kCompleteMark;
    const int fd = ::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char content[128] = {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && OwnedSafely(info);
    const ssize_t got = regular ? ::read(fd, content, sizeof content - 1) : -1;
    ::close(fd);
    return got > 0 && identifier == std::string(content, size_t(got));
}

int HoldRuntimeInUse(const std::string& folder)
{
    const std::string path = folder + "/" + kInUseLock;
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    // Standard input, output or error closed by whoever started us: keep
    // the lock out of their place, where the program would take it for one.
    if (fd >= 0 && fd <= 2) {
        const int moved = ::fcntl(fd, F_DUPFD, 3);
        ::close(fd);
        fd = moved;
    }
    while (fd >= 0 && ::flock(fd, LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

void RemoveTree(const std::string& path)
{
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

bool RemoveRuntimeFolder(const std::string& cacheRoot, const std::string& folder)
{
    std::string aside = cacheRoot + "/" + kAsidePrefix + "XXXXXX";
    if (!::mkdtemp(aside.data()))
        return false;
    if (::rename(folder.c_str(), (aside + "/old").c_str()) != 0) {
        ::rmdir(aside.c_str());
        return false;
    }
    RemoveTree(aside);
    return true;
}

void PruneRuntimes(const std::string& cacheRoot, const std::string& keep)
{
    for (const std::string& name : FolderEntries(cacheRoot)) {
        const std::string path = cacheRoot + "/" + name;
        if (StartsWith(name, kPartialPrefix) || StartsWith(name, kAsidePrefix)) {
            RemoveTree(path);
            continue;
        }
        if (name == keep || !IsIdentifier(name) || !IsOurRuntime(path, name))
            continue;
        const int fd = ::open((path + "/" + kInUseLock).c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveRuntimeFolder(cacheRoot, path);
        if (fd >= 0)
            ::close(fd);
    }
}

bool RemoveOwnRuntimeIfUnused(int lockFd)
{
    // Turning our shared lock into an exclusive one fails while any other
    // program holds it. (Linux drops the shared lock first: a program that
    // fails here no longer counts as a user, which it is about to stop being.)
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
        return false;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(lockFd)).c_str(), link, sizeof link - 1);
    const std::string lockPath = length > 0 ? std::string(link, size_t(length)) : std::string();
    const std::string suffix = std::string("/") + kInUseLock;
    bool removed = false;
    if (lockPath.size() > suffix.size() && lockPath.compare(lockPath.size() - suffix.size(), suffix.size(), suffix) == 0) {
        const std::string folder = lockPath.substr(0, lockPath.size() - suffix.size());
        const std::string cacheRoot = folder.substr(0, folder.rfind('/'));
        const std::string identifier = folder.substr(folder.rfind('/') + 1);
        struct stat held {}, named {};
        // The lock we hold must be the one in that folder, the folder ours,
        // and in a run-time cache.
        if (::fstat(lockFd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && SameFile(held, named)
            && cacheRoot.substr(cacheRoot.rfind('/') + 1) == kCacheFolderName && IsIdentifier(identifier)
            && IsOurRuntime(folder, identifier))
            removed = RemoveRuntimeFolder(cacheRoot, folder);
        if (removed)
            RemoveEmptyCache(cacheRoot);
    }
    ::flock(lockFd, LOCK_UN);
    return removed;
}

CacheLock::CacheLock(const std::string& cacheRoot, bool wait)
{
    const std::string path = cacheRoot + "/" + kCacheLock;
    for (int round = 0; round < 3 && FFd < 0; ++round) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        int locked = 0;
        while ((locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        // A lock file removed with an emptied cache while we waited locks nothing.
        struct stat held {}, named {};
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
            FFd = fd;
            return;
        }
        ::close(fd);
        if (locked != 0)
            return;
    }
}

CacheLock::~CacheLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

} // namespace Launcher
