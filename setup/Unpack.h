#pragma once
// Unpacking the game package into the install folder.

#include <QString>

namespace Setup {

// Extracts every entry of the ZIP archive at zipPath below destination, with
// its relative folders, then deletes the archive. "\" and "/" both separate
// folders in entry names. False when the archive is missing or cannot be
// read, when destination is empty, when an entry's name would leave destination (absolute, or with a
// ".." part: then nothing at all is extracted), when an entry's data is
// damaged (CRC mismatch, short data) or cannot be written, or when the
// archive cannot be deleted afterwards; after a failure the archive is
// deleted all the same.
//
// Memory stays small whatever the package size: each entry streams through
// one reused buffer into a temporary file beside its destination, which takes
// the entry's name only once its data has been checked, so no damaged file
// is ever left under a name that looks complete. Programs and libraries (ELF
// files) and scripts become executable; the archive carries no permissions.
bool UnpackArchive(const QString& zipPath, const QString& destination);

// The relative path an entry name stands for: "\" read as "/", empty and "."
// parts dropped. Empty when the name would leave the destination (absolute,
// or with a ".." part) or names nothing.
QString SafeEntryPath(const QString& entryName);

} // namespace Setup
