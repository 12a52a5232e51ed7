#pragma once
// Deleting folders, the guard that keeps the programs from deleting the
// user's or the system's own folders whatever a record or a user says, and
// the private work folders the programs make in the temporary folder.

#include <QString>

#include <stdexcept>

class EFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether path is a folder the programs must never delete:
// - the filesystem root, anything in or below /etc, /usr, /var, /boot, /lib*,
//   /bin, /sbin, /proc, /sys, /dev, /run, /srv, /root and /home (the same
//   below the machine prefix), except what lies inside the user's own home,
//   the data home and the private temporary folder;
// - another user's home (from the user database) and anything in it;
// - /opt, /tmp, /mnt, /media and the machine prefix themselves (the
//   machine-wide install folder below /opt stays allowed);
// - $HOME, the XDG base folders, the XDG user folders (Desktop, Documents,
//   Downloads, Music, Pictures, Videos, Templates, Public), ~/.config,
//   ~/.local, ~/.local/share, the applications, fonts and autostart folders
//   and the private temporary folder themselves; ~/.ssh and ~/.gnupg with
//   everything in them;
// - any folder that holds one of these.
// The path is compared as written (cleaned) and with symbolic links resolved.
bool IsProtectedFolder(const QString& path);

// Deletes the folder at path with everything in it, depth first. Entries that
// cannot be removed (a file in use, a folder of another user) stay behind
// without an error. Symbolic links are removed, never followed, also when
// one is swapped in for a folder during the walk. When lastEntry names an
// entry directly in the folder, it goes only after everything else went, and
// stays when anything else stayed: a manifest that proves the folder is an
// install keeps proving it until the folder is empty. Raises EFolderError
// when path is empty, not absolute or no existing folder, and when
// IsProtectedFolder(path).
void DeleteFolder(const QString& path, const QString& lastEntry = {});

// Whether path is a folder with nothing in it.
bool IsEmptyFolder(const QString& path);

// A fresh folder made with mkdtemp directly in the private temporary folder:
// namePrefix followed by six random characters, mode 0700, no one else's.
// Empty when it cannot be made.
QString CreatePrivateFolder(const QString& namePrefix);

// A work folder of this process: CreatePrivateFolder with this process's id
// after namePrefix ("<namePrefix><pid>-XXXXXX"), locked (flock) until the
// process ends, so that a later run can tell whether it is still in use.
QString CreateWorkFolder(const QString& namePrefix);

// Deletes the work folders CreateWorkFolder made with namePrefix whose runs
// are gone: unlocked, and their process no longer runs (or, for a process
// of another PID namespace, unchanged for a minute). Only real folders (no
// links) of this user directly in the private temporary folder are touched.
void RemoveStaleWorkFolders(const QString& namePrefix);
