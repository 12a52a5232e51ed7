#include "RuntimeCache.h"
#include "platform/RuntimeFolders.h"

#include <zstd.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Launcher {

namespace {

// The longest zstd frame header (ZSTD_FRAMEHEADERSIZE_MAX of the library's
// experimental section), which holds the unpacked size.
constexpr size_t kFrameHeaderMax = 18;

std::string SystemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

std::optional<std::string> AbsoluteEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::string(value);
}

// The folders the run time may be unpacked below, best first: the user's
// cache folder, then a private folder in the temporary folder (the same
// name the programs use for their own temporary files).
std::vector<std::string> CacheRoots()
{
    std::vector<std::string> roots;
    std::optional<std::string> cache = AbsoluteEnvironment("XDG_CACHE_HOME");
    if (!cache) {
        std::optional<std::string> home = AbsoluteEnvironment("HOME");
        if (!home) {
            if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir[0] == '/')
                home = std::string(entry->pw_dir);
        }
        if (home)
            cache = *home + "/.cache";
    }
    if (cache)
        roots.push_back(*cache + "/tarvelsoft/" + kCacheFolderName);
    const std::string temp = AbsoluteEnvironment("TMPDIR").value_or("/tmp");
    roots.push_back(temp + "/tarvelsoft-" + std::to_string(::geteuid()) + "/" + kCacheFolderName);
    return roots;
}

// Every folder from the root down to path belongs to root or to us, and none
// that others may write to lets them replace what is ours (sticky, like /tmp).
bool SafeAncestors(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    std::string prefix = resolved;
    for (;;) {
        struct stat info {};
        if (::stat(prefix.empty() ? "/" : prefix.c_str(), &info) != 0)
            return false;
        if (info.st_uid != 0 && info.st_uid != ::geteuid())
            return false;
        if ((info.st_mode & 022) != 0 && (info.st_mode & S_ISVTX) == 0)
            return false;
        if (prefix.empty())
            return true;
        prefix.erase(prefix.rfind('/'));
    }
}

// A folder of ours: made when missing, never a link, owned by us, and closed
// to everyone else.
bool MakePrivateFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0700);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

// Makes cacheRoot's two folders of ours (".../tarvelsoft/runtime") below a
// base folder that is made when missing and must be safe as a whole.
bool MakeCacheRoot(const std::string& cacheRoot, std::string& error)
{
    const std::string company = cacheRoot.substr(0, cacheRoot.rfind('/'));
    const std::string base = company.substr(0, company.rfind('/'));
    for (size_t at = 1; at <= base.size(); ++at) {
        if (at == base.size() || base[at] == '/')
            ::mkdir(base.substr(0, at).c_str(), 0700);
    }
    if (!SafeAncestors(base)) {
        error = base + " is not a folder only this user can change";
        return false;
    }
    if (!MakePrivateFolder(company) || !MakePrivateFolder(cacheRoot)) {
        error = SystemError("cannot make a private folder " + cacheRoot);
        return false;
    }
    return true;
}

// A path below the run time's folder: relative, without "." or ".." parts.
bool SafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

RuntimeCache::RuntimeCache(const PackedFile& file, std::string identifier)
    : FFile(file), FIdentifier(std::move(identifier))
{
}

std::optional<std::string> RuntimeCache::Prepare(std::string& error)
{
    if (!ReadFileList(error))
        return std::nullopt;
    std::string reasons;
    for (const std::string& root : CacheRoots()) {
        std::string reason;
        if (std::optional<std::string> folder = PrepareIn(root, reason))
            return folder;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    error = reasons;
    return std::nullopt;
}

bool RuntimeCache::ReadFileList(std::string& error)
{
    const std::string prefix = kRuntimePrefix;
    if (!IsIdentifier(FIdentifier)) {
        error = "the run time it carries has no valid identifier";
        return false;
    }
    for (const PackedEntry& entry : FFile.Entries()) {
        if (entry.Name.rfind(prefix, 0) != 0)
            continue;
        RuntimeFile file{entry.Name.substr(prefix.size()), &entry, 0};
        unsigned char header[kFrameHeaderMax] = {};
        const size_t headerSize = size_t(std::min<uint64_t>(entry.Size, sizeof header));
        const unsigned long long size = FFile.ReadAt(entry.Offset, header, headerSize)
            ? ZSTD_getFrameContentSize(header, headerSize)
            : ZSTD_CONTENTSIZE_ERROR;
        if (!SafeRelativePath(file.Path) || size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) {
            error = "the run time it carries is damaged (" + entry.Name + ")";
            return false;
        }
        file.Size = size;
        FFiles.push_back(file);
    }
    if (FFiles.empty()) {
        error = "it carries no run time";
        return false;
    }
    return true;
}

std::optional<std::string> RuntimeCache::PrepareIn(const std::string& cacheRoot, std::string& error)
{
    const std::string folder = cacheRoot + "/" + FIdentifier;
    // A few rounds: an uninstaller may remove the run time, or the emptied
    // cache, between the check and the lock.
    for (int round = 0; round < 3; ++round) {
        if (!MakeCacheRoot(cacheRoot, error))
            return std::nullopt;
        if (!IsWhole(folder) && !UnpackLocked(cacheRoot, folder, error))
            return std::nullopt;
        const int inUse = HoldRuntimeInUse(folder);
        if (inUse >= 0 && IsWhole(folder)) {
            FInUseLock = inUse;
            // Only when no other start is unpacking: never waits for one.
            if (const CacheLock lock(cacheRoot, false); lock.Held())
                PruneRuntimes(cacheRoot, FIdentifier);
            return folder;
        }
        if (inUse >= 0)
            ::close(inUse);
    }
    error = "the run time in " + folder + " was removed again and again while starting";
    return std::nullopt;
}

bool RuntimeCache::UnpackLocked(const std::string& cacheRoot, const std::string& folder, std::string& error) const
{
    const CacheLock lock(cacheRoot, true);
    if (!lock.Held()) {
        error = SystemError("cannot lock " + cacheRoot);
        return false;
    }
    // Another start may have finished the same work while this one waited.
    if (IsWhole(folder))
        return true;
    PruneRuntimes(cacheRoot, FIdentifier);

    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 && !RemoveRuntimeFolder(cacheRoot, folder)) {
        error = SystemError("cannot move the damaged run time " + folder + " aside");
        return false;
    }
    std::string partial = cacheRoot + "/.partial-XXXXXX";
    if (!::mkdtemp(partial.data())) {
        error = SystemError("cannot make a folder in " + cacheRoot);
        return false;
    }
    if (!Unpack(partial, error) || ::rename(partial.c_str(), folder.c_str()) != 0) {
        if (error.empty())
            error = SystemError("cannot rename " + partial);
        RemoveTree(partial);
        return false;
    }
    if (!IsWhole(folder)) {
        error = "the run time unpacked into " + folder + " does not check out";
        return false;
    }
    return true;
}

bool RuntimeCache::IsWhole(const std::string& folder) const
{
    if (!IsOurRuntime(folder, FIdentifier))
        return false;

    struct stat info {};
    std::set<std::string> checkedFolders;
    for (const RuntimeFile& file : FFiles) {
        for (size_t slash = file.Path.find('/'); slash != std::string::npos; slash = file.Path.find('/', slash + 1)) {
            const std::string sub = folder + "/" + file.Path.substr(0, slash);
            if (!checkedFolders.insert(sub).second)
                continue;
            if (::lstat(sub.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OwnedSafely(info))
                return false;
        }
        const std::string path = folder + "/" + file.Path;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedSafely(info)
            || uint64_t(info.st_size) != file.Size)
            return false;
    }
    return true;
}

bool RuntimeCache::Unpack(const std::string& folder, std::string& error) const
{
    for (const RuntimeFile& file : FFiles) {
        for (size_t slash = file.Path.find('/'); slash != std::string::npos; slash = file.Path.find('/', slash + 1))
            ::mkdir((folder + "/" + file.Path.substr(0, slash)).c_str(), 0700);
        if (!UnpackFile(folder, file, error))
            return false;
    }
    const std::string mark = folder + "/" + kCompleteMark;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0400);
    const bool written = fd >= 0 && ::write(fd, FIdentifier.data(), FIdentifier.size()) == ssize_t(FIdentifier.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        error = SystemError("cannot write " + mark);
    return written;
}

// Streams one compressed file out of the launcher's own file. The frame's
// checksum is checked by the decoder, and the size against the frame header,
// so a damaged download fails here rather than at load time.
bool RuntimeCache::UnpackFile(const std::string& folder, const RuntimeFile& file, std::string& error) const
{
    const std::string path = folder + "/" + file.Path;
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) {
        error = SystemError("cannot create " + path);
        return false;
    }
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<char> input(ZSTD_DStreamInSize());
    std::vector<char> output(ZSTD_DStreamOutSize());
    uint64_t read = 0;
    uint64_t written = 0;
    size_t pending = 1; // ZSTD_decompressStream's hint: 0 once the frame is complete
    bool ok = context != nullptr;
    while (ok && read < file.Source->Size) {
        const size_t chunk = size_t(std::min<uint64_t>(input.size(), file.Source->Size - read));
        ok = FFile.ReadAt(file.Source->Offset + read, input.data(), chunk);
        read += chunk;
        ZSTD_inBuffer in{input.data(), chunk, 0};
        while (ok && in.pos < in.size) {
            ZSTD_outBuffer outBuffer{output.data(), output.size(), 0};
            pending = ZSTD_decompressStream(context, &outBuffer, &in);
            ok = !ZSTD_isError(pending) && ::write(out, output.data(), outBuffer.pos) == ssize_t(outBuffer.pos);
            written += outBuffer.pos;
        }
    }
    ZSTD_freeDCtx(context);
    ok = ok && pending == 0 && written == file.Size && ::fchmod(out, 0500) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok)
        error = "cannot unpack " + file.Path + " into " + folder + " (damaged file or disk full)";
    return ok;
}

} // namespace Launcher
