#pragma once
// Uninstall's start-up: the run state, the installation it removes, the move
// out of the install folder, the command line and the silent run.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace Uninstall {

// ---- Package constants (the uninstaller's copy of the installer's) ----

extern const QString AppName;            // "Reactorium 1986"
// The game's settings-and-data folder, where it keeps its save file; a path template.
extern const QString AppDataFolder;
// The programs that must not run while the install folder goes: the game
// (see GameProcessNames). Tests that drive the wizard give it a name of their own.
extern QStringList TerminateProcesses;
// Empty: this package registers no application ID.
extern const QString AppModelID;
// The file name of the copy that does the work from the temporary folder,
// and how the fresh folder it is put in begins.
extern const QString RelocatedFileName;      // "uninstaller_temp"
extern const QString RelocationFolderPrefix; // "tarvelsoft-uninstall-"
// The launchers Setup writes are named after the application: AppName + this.
extern const QString LauncherSuffix;     // ".desktop"

class EUninstallError : public std::runtime_error {
public:
    explicit EUninstallError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString Message() const { return QString::fromUtf8(what()); }
};

// ---- Run state (one each, alive until the process ends) ----

// The installation being removed and the user's choice about its data.
struct TAppInfo {
    // The record's "InstallLocation" as stored there, with its trailing "/".
    QString InstallPath;
    QString AppDataPath;
    // The record is in the user's hive.
    bool UserInstall = false;
    bool RemoveProgramData = false;

    bool HasAppModelID() const { return !AppModelID.isEmpty(); }
};

extern TAppInfo AppInfo;
// End the program as soon as the uninstall run ends.
extern bool AutoClose;
// Delete the uninstaller's own file when it ends (the relocated copy).
extern bool AutoDelete;
extern bool IsAdmin;
// The wizard page shown first: 1, the welcome page; 3 starts uninstalling at once.
extern int StartPage;

// ---- The command line ----

// The switch list "--help" shows; lines end with a carriage return.
QString HelpText();
// ---- Start-up ----

// Chooses the language. Throws ELanguageError when the translation package
// cannot be read.
void ModuleStart();

// The main sequence after the application object exists; may end the
// process (nothing installed, relocation, help, a silent run, a restart).
void MainSequence();

// Finds the installation through its uninstall record, the user's first;
// with none, tells the user and ends the process with 10.
void LookupInstallation();

// Whether the program's own file lies in the install folder (letter case
// ignored, as the folder names of the record may differ in case).
bool RunsFromInstallFolder();

// Whether the program is a relocated copy: RelocatedFileName in a folder
// RelocateToTemp made. Such a copy deletes itself and its folder whenever it
// ends (a restart excepted), also on SIGTERM, SIGINT or SIGHUP.
bool RunsFromRelocationFolder();

// When the program runs from the install folder, which it is about to
// delete: copies itself to RelocatedFileName in a fresh folder made with
// mkdtemp in the private temporary folder, starts the copy with
// "--auto-delete" and its own arguments, waits 500 ms and ends with 0.
// Raises EUninstallError when the copy cannot be made or started.
void RelocateToTemp();

// Reads the switches in their fixed order; may end the process (help, the
// elevated restart for an all-users installation, a silent run).
void ParseCommandLine();

// Runs the four steps without a window, then the finish operation, which
// ends the process (0, or 2 after a failure).
[[noreturn]] void RunSilentUninstall();

// The whole program: the application object (a QCoreApplication when no
// window is needed or none can be shown), module start, main sequence and
// event loop. Returns the exit code.
int RunUninstall(int argc, char** argv);

} // namespace Uninstall
