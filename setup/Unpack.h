#pragma once
// Unpacking the game package into the install folder.

#include "installer_shared/InstallManifest.h"

#include <QList>
#include <QString>

namespace Setup {

// Where a ZIP archive lies: a whole file, or a byte range of one (the game
// package inside the installer's own program file).
struct TArchiveLocation {
    QString File;
    qint64 Offset = 0;
    qint64 Size = -1; // to the end of the file
};

// Extracts every entry of the ZIP archive at zipPath below destination, with
// its relative folders, then deletes the archive. "\" and "/" both separate
// folders in entry names. False when the archive is missing or cannot be
// read, when it holds no file (an empty file reads as an archive without
// entries), when destination is empty, when an entry's name would leave
// destination (absolute, or with a ".." part), when two entries name the
// same file, or when an entry is encrypted or packed other than stored or
// deflated (in these cases nothing at all is extracted); when an entry's
// data is damaged (CRC mismatch, short data) or cannot be written; or when
// the archive cannot be deleted afterwards. After a failure the archive is
// deleted all the same. When unpacked is given, each file extracted is added
// to it with its path below destination, its size and its CRC-32.
//
// Memory stays small whatever the package size: the entries are unpacked
// on all processors at once, each through buffers of its own, and no
// damaged file is ever left under a name that looks complete (a file is
// named only once its data has been checked). Programs and libraries (ELF
// files) and scripts become executable; the archive carries no permissions.
bool UnpackArchive(const QString& zipPath, const QString& destination, QList<TManifestEntry>* unpacked = nullptr);

// The same for an archive that lies in a part of a file, which is left as
// it is.
bool UnpackArchiveAt(const TArchiveLocation& archive, const QString& destination,
                     QList<TManifestEntry>* unpacked = nullptr);

// Whether the archive can be unpacked from where it lies, as far as can be
// told without unpacking it: the range lies inside the file, the archive's
// directory reads whole and every entry's local header matches it.
bool ArchiveReadable(const TArchiveLocation& archive);

// The relative path an entry name stands for: "\" read as "/", empty and "."
// parts dropped. Empty when the name would leave the destination (absolute,
// or with a ".." part) or names nothing.
QString SafeEntryPath(const QString& entryName);

} // namespace Setup
