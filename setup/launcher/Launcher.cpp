// The start of a release's Setup and Uninstall.
//
// The Windows original is one self-contained file. On Linux the installer
// programs need Qt and its dependencies, which a fresh desktop lacks, so a
// release file is this small program (no Qt: only the C and C++ run times and
// a static zstd) with everything else appended as resources: the Qt run time
// (the real program, its libraries and plugins, each a zstd frame), and the
// program's own resources (translations, logo, the game package ...).
//
// It unpacks the run time into a checked cache (RuntimeCache.h), makes sure
// the system libraries the run time relies on are there, and then replaces
// itself with the real program through exec: the process keeps its id, its
// parent (the console test looks at the parent) and its exit code. The real
// program learns which file the user ran from two variables (read by
// platform/ProgramFile_linux.cpp): the file's path, which the single-instance
// guard is named after, which restarts run again and which --auto-delete
// deletes, and a descriptor open on it, from which its resources are read
// even after the file was moved or deleted. A third variable names the
// descriptor of the run time's in-use lock (platform/RuntimeFolders.h), which the
// program holds until it ends.
//
// Setup carries the run time only once, inside the Uninstall it installs
// (RUNTIME_CARRIER names that resource): the launcher reads the frames from
// there.
//
// Exit codes of its own: 127 when a system library is missing (as the
// dynamic loader), 1 when the run time cannot be unpacked or started.
#include "PackedFile.h"
#include "RuntimeCache.h"
#include "SystemLibraries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kProgramResource = "RUNTIME_PROGRAM";
const char* const kIdentifierResource = "RUNTIME_ID";
const char* const kSystemLibrariesResource = "RUNTIME_SYSTEM_LIBRARIES";
const char* const kCarrierResource = "RUNTIME_CARRIER";

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string OwnPath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

int Fail(const std::string& program, const std::string& message, int code)
{
    Launcher::ReportProblem(program + " cannot start: " + message);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    const std::string self = OwnPath();
    // Left open across exec on purpose: the real program reads its resources
    // through it and closes it for its own children.
    const int selfFd = ::open("/proc/self/exe", O_RDONLY);
    const std::string title = self.empty() ? "This program" : self.substr(self.rfind('/') + 1);
    if (self.empty() || selfFd < 0)
        return Fail(title, "its own file cannot be read", 1);

    const Launcher::PackedFile packed(selfFd);
    const std::optional<std::string> program = packed.Valid() ? packed.Text(kProgramResource) : std::nullopt;
    const std::optional<std::string> identifier = packed.Text(kIdentifierResource);
    if (!program || !identifier)
        return Fail(title, "its file is damaged; download it again", 1);

    std::optional<Launcher::PackedFile> carrier;
    if (const std::optional<std::string> name = packed.Text(kCarrierResource)) {
        const Launcher::PackedEntry* entry = packed.Find(Trimmed(*name));
        if (!entry || !carrier.emplace(selfFd, entry->Offset, entry->Size).Valid())
            return Fail(title, "its file is damaged; download it again", 1);
    }

    Launcher::RuntimeCache cache(carrier ? *carrier : packed, Trimmed(*identifier));
    std::string error;
    const std::optional<std::string> runtime = cache.Prepare(error);
    if (!runtime)
        return Fail(title, error, 1);

    const std::string missing = Launcher::MissingSystemLibraries(packed.Text(kSystemLibrariesResource).value_or(""));
    if (!missing.empty())
        return Fail(title, "this computer lacks the system libraries " + missing
                        + ". Install them with the system's package manager.", 127);

    ::setenv("TAV_LAUNCHER_FILE", self.c_str(), 1);
    ::setenv("TAV_LAUNCHER_FD", std::to_string(selfFd).c_str(), 1);
    ::setenv("TAV_LAUNCHER_RUNTIME_LOCK", std::to_string(cache.InUseLock()).c_str(), 1);
    const std::string target = *runtime + "/" + Trimmed(*program);
    ::execv(target.c_str(), argv);
    return Fail(title, "cannot run " + target + ": " + std::strerror(errno), 1);
}
