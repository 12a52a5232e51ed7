#pragma once
// The install manifest: the list of files Setup installed, kept beside the
// uninstaller as "Uninstall.manifest". It is what proves a folder to be this
// package's install, so that Setup replaces and Uninstall deletes only what
// an install of this package made; and it lets Setup check that an install
// is whole.
//
// Format: UTF-8 text, LF line ends. The first line is ManifestHeader; then
// one line per installed file: its path relative to the install folder ("/"
// between parts), its size in bytes and its CRC-32 in lower-case hex,
// separated by tabs.

#include <QList>
#include <QString>

#include <optional>

extern const QString ManifestFileName; // "Uninstall.manifest"
extern const QString ManifestHeader;   // "Reactorium 1986 install manifest 1"

struct TManifestEntry {
    QString Path; // relative to the install folder
    qint64 Size = 0;
    quint32 Crc32 = 0;
    friend bool operator==(const TManifestEntry&, const TManifestEntry&) = default;
};

// Writes the manifest of folder atomically: under a temporary name first,
// flushed to the disk, then renamed over any manifest there. False when it
// cannot be written, or when a path is not one the format can hold (empty,
// absolute, with a ".." part, a tab or a line break).
bool WriteInstallManifest(const QString& folder, const QList<TManifestEntry>& entries);

// The entries of the manifest in folder; nothing when there is none, its
// first line is not ManifestHeader, or a line is damaged.
std::optional<QList<TManifestEntry>> ReadInstallManifest(const QString& folder);

// What keeps the install in folder from being whole: the manifest missing or
// damaged, or a file it lists missing or of another size; empty when every
// listed file is there with its size.
QString InstallManifestMismatch(const QString& folder);

// What a folder is to an installer about to replace or delete it.
enum class TInstallFolder {
    Missing, // nothing there
    Empty,   // a folder with nothing in it: nothing to lose
    Ours,    // this package's install
    Foreign, // anything else, a file in its place too
};

// Ours: the folder holds a manifest that begins with ManifestHeader; or, for
// installs made before the manifest existed, it is the folder of the
// uninstall record (isRecordFolder) and holds both the game ("Reactorium")
// and the uninstaller ("Uninstall").
TInstallFolder ClassifyInstallFolder(const QString& folder, bool isRecordFolder);
