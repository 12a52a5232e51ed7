#pragma once
// Path templates: environment references between "%" signs, "shell:" folder
// names and "%installdir%", expanded over the folder table of
// platform/Folders.h. Folders in templates end with "/".

#include <QString>

#include <optional>

// path with exactly one "/" at its end added when missing; "" gives "/".
QString IncludeTrailingSlash(const QString& path);
// path without its trailing "/" (the root "/" stays).
QString ExcludeTrailingSlash(const QString& path);

// Replaces, in this order:
// 1. "shell:" followed by a known folder name (any letter case), wherever the
//    text holds it, by that folder; the machine's names are tried before the
//    user's. A name without a folder stays as written.
// 2. "%NAME%" by the environment folder or variable of that name
//    (Platform::EnvironmentFolder), scanning left to right; unknown names stay
//    as written.
// When the reference is followed by "/", the folder's own trailing "/" is
// dropped, so "%LOCALAPPDATA%/Tarvel Software" never doubles the separator.
QString ExpandPath(const QString& text);

// Replaces the first "%installdir%/" (any case), then the first remaining
// "%installdir%", by installPath with a trailing "/", then applies ExpandPath.
QString ExpandInstallDir(const QString& text, const QString& installPath);

// NUL, '"', '*', ':', '<', '>', '?', '\' and '|' become '_'; everything else,
// "/" included, stays.
QString SafeFileName(const QString& text);

// The shell folder of the user ("Programs", "Desktop", "Start Menu", ...) or of
// the machine ("Common Programs", "Common Start Menu", ...) by name. Nothing
// when the name has no folder here; "Common Desktop" has none, so no shortcut
// is written or looked for there. The folder table holds finished paths, so
// they are not expanded again: a home folder whose name holds "%" signs must
// come back unchanged.
std::optional<QString> KnownShellFolder(const QString& name);
