#pragma once
// Telling the desktop about files the programs installed.

#include <QString>

namespace Platform {

// Lets fontconfig see fonts added to or removed from folder at once
// (fc-cache on that folder). False when fc-cache is missing or failed.
bool RefreshFontCache(const QString& folder);

// Whether fontconfig knows a font of that family: installed for the user or
// the machine (fonts a program loaded for itself only do not count). False
// when fc-list is missing.
bool FontFamilyInstalled(const QString& family);

// Marks a desktop entry as trusted, so that desktops which ask before running
// a launcher from the desktop folder run it directly
// (gio set <file> metadata::trusted true). False when gio is missing or the
// desktop keeps no such metadata; the entry works either way.
bool MarkDesktopEntryTrusted(const QString& path);

} // namespace Platform
