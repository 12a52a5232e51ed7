#pragma once
// The run-time folders in a cache folder: which are ours, which are in use,
// and taking away those nobody uses. Plain C++ without Qt: the launcher and
// the uninstaller both use it.
//
// - A folder is a run time of ours when it is a real folder (no link) named
//   by an identifier, owned by this user and closed to writes by others, and
//   holds the completion mark naming that identifier, a regular file of ours.
//   Anything else in the cache folder is left alone.
// - Every program started from a run time holds a shared flock on the
//   folder's in-use file for as long as it runs: the launcher takes it and
//   keeps the descriptor open across exec. A run time whose in-use file can be
//   locked exclusively is used by nobody. flock, not a pid file, because the
//   kernel releases it however the program ends.
// - A run time is removed by renaming it aside while its lock is held
//   exclusively, then deleting it without following links: a start that
//   waited for the lock finds the folder gone and unpacks it anew.

#include <sys/stat.h>

#include <string>

namespace Launcher {

inline constexpr const char* kCompleteMark = ".complete";
inline constexpr const char* kInUseLock = ".in-use";
inline constexpr const char* kCacheLock = ".lock";
// The last name of every cache folder that holds run times.
inline constexpr const char* kCacheFolderName = "runtime";

// Whether info is of a file or folder of ours that no one else may change.
bool OwnedSafely(const struct stat& info);

// Whether name can be a run time's identifier (lower-case hexadecimal).
bool IsIdentifier(const std::string& name);

// Whether folder is a run time of ours named identifier (see above).
bool IsOurRuntime(const std::string& folder, const std::string& identifier);

// Takes folder's in-use lock shared, waiting while it is being removed.
// Returns the descriptor, above 2 and left open across exec, or -1.
int HoldRuntimeInUse(const std::string& folder);

// Deletes path and everything below it; links are removed, never followed.
void RemoveTree(const std::string& path);

// Renames folder aside within cacheRoot, then deletes it.
bool RemoveRuntimeFolder(const std::string& cacheRoot, const std::string& folder);

// Removes what killed unpacks and removals left, and the run times other
// than keep that are ours and used by nobody. Call with cacheRoot's lock held.
void PruneRuntimes(const std::string& cacheRoot, const std::string& keep);

// For a program the launcher started: removes the run time it runs from when
// no other program uses it, and then the cache folder when nothing else is
// left in it. lockFd is the in-use lock the launcher handed over; on return
// it no longer holds a shared lock. Returns whether the run time was removed.
bool RemoveOwnRuntimeIfUnused(int lockFd);

// An exclusive flock on a cache folder's lock file (never a link), checked
// to still be the file at that path once held.
class CacheLock {
public:
    CacheLock(const std::string& cacheRoot, bool wait);
    ~CacheLock();
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;
    bool Held() const { return FFd >= 0; }

private:
    int FFd = -1;
};

} // namespace Launcher
