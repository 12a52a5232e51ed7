#pragma once
// Deleting folders, and the guard that keeps the programs from deleting the
// user's or the system's own folders whatever a record or a user says.

#include <QString>

#include <stdexcept>

class EFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether path is a folder the programs must never delete: the filesystem
// root, $HOME and the folders above it, the XDG base folders (data, config,
// cache, state, runtime), the user's desktop, applications, fonts, autostart
// and user-dirs folders, the private temporary folder, the system folders
// (/usr, /etc, /opt, /var, /bin, /lib, /tmp, ... and their well-known
// sub-folders such as /usr/local/share/applications) with their equivalents
// below the machine prefix, and any folder that holds one of these. The path
// is compared as written (cleaned) and with symbolic links resolved.
bool IsProtectedFolder(const QString& path);

// Deletes the folder at path with everything in it, depth first. Entries that
// cannot be removed (a file in use, a folder of another user) stay behind
// without an error. Symbolic links are removed, never followed. Raises
// EFolderError when path is empty, not absolute or no existing folder, and
// when IsProtectedFolder(path).
void DeleteFolder(const QString& path);
