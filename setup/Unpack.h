#pragma once
// Unpacking the game package into the install folder.

#include "installer_shared/InstallManifest.h"

#include <QList>
#include <QString>

namespace Setup {

// Extracts every entry of the ZIP archive at zipPath below destination, with
// its relative folders, then deletes the archive. "\" and "/" both separate
// folders in entry names. False when the archive is missing or cannot be
// read, when it holds no file (an empty file reads as an archive without
// entries), when destination is empty, when an entry's name would leave
// destination (absolute, or with a ".." part: then nothing at all is
// extracted), when an entry's data is
// damaged (CRC mismatch, short data) or cannot be written, or when the
// archive cannot be deleted afterwards; after a failure the archive is
// deleted all the same. When unpacked is given, each file extracted is added
// to it with its path below destination, its size and its CRC-32.
//
// Memory stays small whatever the package size: each entry streams through
// one reused buffer into a temporary file beside its destination, which takes
// the entry's name only once its data has been checked, so no damaged file
// is ever left under a name that looks complete. Programs and libraries (ELF
// files) and scripts become executable; the archive carries no permissions.
bool UnpackArchive(const QString& zipPath, const QString& destination, QList<TManifestEntry>* unpacked = nullptr);

// The relative path an entry name stands for: "\" read as "/", empty and "."
// parts dropped. Empty when the name would leave the destination (absolute,
// or with a ".." part) or names nothing.
QString SafeEntryPath(const QString& entryName);

} // namespace Setup
