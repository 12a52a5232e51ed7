#pragma once
// The user's and the machine's folders, standing in for the Windows folders
// the programs name (%TEMP%, %LOCALAPPDATA%, %PROGRAMFILES%, the shell's
// "Programs" and "Desktop" folders, the font folders, ...).
//
// Folder paths come back absolute, with "/" separators and without a trailing
// "/" (the filesystem root excepted).
//
// TAV_MACHINE_PREFIX: when this environment variable holds an absolute folder,
// every machine-wide folder below moves under it: /opt, /usr,
// /usr/local/share/applications, /usr/local/share/fonts, /etc/xdg/autostart
// and /var/lib/tarvelsoft become <prefix>/opt, <prefix>/usr and so on. Tests
// set it so that all-users installs, shortcuts, fonts and the machine registry
// hive never touch the real machine. Nothing else changes with it.

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// The machine prefix (without trailing "/"), empty when unset.
QString MachinePrefix();
// absolutePath below the machine prefix.
QString MachinePath(const QString& absolutePath);

// User folders.
QString HomeFolder();          // $HOME
QString UserDataHome();        // $XDG_DATA_HOME, else ~/.local/share
QString UserConfigHome();      // $XDG_CONFIG_HOME, else ~/.config
QString UserCacheHome();       // $XDG_CACHE_HOME, else ~/.cache
QString UserStateHome();       // $XDG_STATE_HOME, else ~/.local/state
QString UserDesktopFolder();   // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
QString UserApplicationsFolder(); // <data home>/applications
QString UserFontsFolder();     // <data home>/fonts
QString UserAutostartFolder(); // <config home>/autostart
// A folder of user-dirs.dirs by its key ("DESKTOP", "DOCUMENTS", "MUSIC",
// ...); nothing when the file does not name it.
std::optional<QString> UserDirsFolder(const QString& key);

// Machine folders (all below the machine prefix).
QString ProgramFilesFolder();         // /opt
QString SystemRootFolder();           // /usr
QString MachineApplicationsFolder();  // /usr/local/share/applications
QString MachineFontsFolder();         // /usr/local/share/fonts
QString MachineAutostartFolder();     // /etc/xdg/autostart
QString MachineStateFolder();         // /var/lib/tarvelsoft

// The user's private temporary folder: $TMPDIR when set, else
// /tmp/tarvelsoft-<uid>, created with mode 0700 and checked to be a real
// folder (not a symbolic link) owned by this user. When that folder is taken
// by someone else, a fresh private folder is made for this process instead.
QString PrivateTempFolder();
// The private folder PrivateTempFolder makes under base ("/tmp"), with the
// same checks: base/tarvelsoft-<uid>, or a fresh folder when that one is not
// a private folder of this user.
QString PrivateFolderUnder(const QString& base);

// $XDG_RUNTIME_DIR, else the private temporary folder.
QString RuntimeFolder();

// The Windows environment names the programs use, answered from the folders
// above: TEMP, TMP, LOCALAPPDATA, APPDATA, PROGRAMFILES, SYSTEMROOT, WINDIR,
// USERPROFILE, compared without regard to letter case as on Windows. Any other
// name is looked up in the real environment as written. Nothing when there is
// no such variable.
std::optional<QString> EnvironmentFolder(const QString& name);

// The shell's known folders by name ("Programs", "Desktop", "Start Menu",
// "Common Programs", "Common Start Menu", "Fonts", "Personal", ...), compared
// without regard to letter case. Nothing for a name without a stand-in,
// among them "Common Desktop": there is no desktop shared by all users.
std::optional<QString> KnownFolder(const QString& name);

// The known folder names that have a stand-in, the machine's ("Common ...")
// first, the user's after them.
QStringList KnownFolderNames();

} // namespace Platform
