#pragma once
// The Qt run time a release's Setup and Uninstall carry, unpacked once into
// a cache of the user's and used from there by every later start.
//
// The cache is trusted only as far as it can be shown to be this user's own
// and whole:
// - it lives in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), or
//   in a private folder under the temporary folder when that one cannot be
//   used; every folder above it belongs to root or to the user and is not
//   writable by others unless sticky (/tmp), and the cache's own folders
//   belong to the user, with no access for anyone else;
// - each run time has a folder named by its identifier (a hash of its
//   content). It is unpacked into a fresh ".partial-" folder, under a lock,
//   every file checked against the checksum its compressed frame carries, and
//   only then renamed to its name, so a killed unpack never leaves a folder
//   that looks whole;
// - each start checks the folder again: owner, access, a completion mark
//   naming the identifier, and every file's type, owner, access and size. A
//   folder that fails is moved aside and unpacked anew;
// - each program started holds the run time's in-use lock while it runs, and
//   run times of other identifiers that nobody uses are pruned
//   (platform/RuntimeFolders.h).

#include "PackedFile.h"

#include <optional>
#include <string>
#include <vector>

namespace Launcher {

// The prefix of the resources that make up the run time; the rest of each
// name is the file's path below the run time's folder.
inline constexpr const char* kRuntimePrefix = "runtime/";

class RuntimeCache {
public:
    RuntimeCache(const PackedFile& file, std::string identifier);

    // The folder that holds the whole, checked run time, unpacking it first
    // when no usable copy exists. nullopt with error set when no cache
    // folder could be used or the carried run time is damaged.
    std::optional<std::string> Prepare(std::string& error);

    // The in-use lock held on the prepared run time (platform/RuntimeFolders.h), to
    // be handed over to the program; -1 before Prepare succeeded.
    int InUseLock() const { return FInUseLock; }

private:
    struct RuntimeFile {
        std::string Path; // relative to the run time's folder
        const PackedEntry* Source = nullptr;
        uint64_t Size = 0; // once unpacked
    };

    bool ReadFileList(std::string& error);
    std::optional<std::string> PrepareIn(const std::string& cacheRoot, std::string& error);
    bool IsWhole(const std::string& folder) const;
    bool UnpackLocked(const std::string& cacheRoot, const std::string& folder, std::string& error) const;
    bool Unpack(const std::string& folder, std::string& error) const;
    bool UnpackFile(const std::string& folder, const RuntimeFile& file, std::string& error) const;

    const PackedFile& FFile;
    std::string FIdentifier;
    std::vector<RuntimeFile> FFiles;
    int FInUseLock = -1;
};

} // namespace Launcher
