#pragma once
// What Setup and Uninstall share: the uninstall record and the look-up of an
// existing installation, the running copies of the game, restarts, message
// dialogs, and the ways out of the process.

#include "platform/Registry.h"
#include "util/Tav.Processes.h"
#include "util/Tav.Version.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QWidget;

// Which kinds of install a package allows; also the kind of an installation found.
enum class TInstallSupport : quint8 { Both = 0, AllUser = 1, ThisUser = 2 };
// The kind chosen for this run.
enum class TInstallPick : quint8 { Unset = 0, AllUser = 1, User = 2 };

class EInstallerError : public std::runtime_error {
public:
    explicit EInstallerError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString Message() const { return QString::fromUtf8(what()); }
};

// ---- The uninstall record ----

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" followed by appName.
QString UninstallKeyPath(const QString& appName);
// The user's hive for a current-user install, the machine's otherwise.
Platform::RegistryHive UninstallRootKey(bool userInstall);

struct TPreviousInstall {
    bool Exists = false;
    // Its "InstallLocation", empty when absent.
    QString InstallPath;
    // ThisUser when found in the user's hive, AllUser in the machine's, Both when not found.
    TInstallSupport Kind = TInstallSupport::Both;
    // Its "DisplayVersion", 0.0.0.0 when absent.
    TVersion Version;

    bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

// Looks in the user's hive unless support is AllUser, then, when nothing was
// found there, in the machine's unless support is ThisUser. A hive that is
// damaged or cannot be read counts as holding the record (its path empty, its
// version 0.0.0.0); that is said on the console of the command shell that
// started the program, else in an error dialog.
TPreviousInstall GetPreviousInstall(const QString& appName, TInstallSupport support);

// The texts of a record. The key is named after DisplayName; "EstimatedSize"
// is measured below InstallLocation when the record is written.
struct TUninstallRecord {
    QString DisplayIcon; // written only when not empty
    QString DisplayName;
    QString DisplayVersion;
    QString InstallLocation;
    QString Publisher;
    QString UninstallString;
    QString URLInfoAbout;
    QString HelpLink;
    QString URLUpdateInfo;
};

// The size of every file below folder, all levels, in KiB, fraction dropped.
quint32 EstimatedSize(const QString& folder);

// Creates the record's key and writes its values in their fixed order, all in
// one transaction. Raises EInstallerError on a registry failure; nothing of
// the record is written then.
void WriteUninstallRecord(const TUninstallRecord& record, bool userInstall);
// Deletes the record's key when it exists. Raises EInstallerError when it
// exists and cannot be deleted.
void RemoveUninstallRecord(const QString& appName, bool userInstall);

// ---- Running copies of the program ----

// The first running instance of the last name RunningProcesses looked for;
// empty when that name is not running.
extern TProcess LastFoundProcess;

// The names of those that run, in the order given.
QStringList RunningProcesses(const QStringList& names);

// Forces every running copy of the named programs to end (the processes
// page's "Terminate All"): those found now, each signalled only while it is
// still the process that was found. Reports nothing; the next
// RunningProcesses tells whether they have ended.
void KillRunningProcesses(const QStringList& names);

// The names of the game's processes that the program waits for and ends:
// packaged, unless TAV_GAME_PROCESS names one in the environment. The tests
// that run the programs give theirs a name of its own, so that a copy of the
// game that something else on the machine runs neither holds them nor is
// ended by them.
QStringList GameProcessNames(const QStringList& packaged);

// ---- Message dialogs ----

enum class TDialogButtons { OK, YesNo, YesNoCancel };

// The modal results ShowMessageDialog gives back.
namespace TModalResult {
constexpr int None = 0;
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace TModalResult

// Shows the control kit's modal message dialog over the main window (when
// that is visible) and returns the modal result of the button pressed. A run without a window
// system (the silent and console runs have no QApplication) cannot ask: the
// title and text go to standard error and the answer is the cautious one (OK,
// or No).
int ShowMessageDialog(const QString& title, const QString& text, TDialogButtons buttons);

// The captions of the dialogs' buttons, from the translation page "DIALOGS",
// for every dialog the control kit shows from now on.
void LoadDialogButtonCaptions();

// The program's main window: the one set, else the kit's main form; none
// before the wizard exists.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

// ---- The command line ----

enum class TRunMode { Normal, Start, Silent };

// "--silent" wins over "--start".
TRunMode CommandLineMode();
// Whether a command shell started the program. The parent is asked once:
// should it end during a long run, the console it gave stays the one
// written to.
bool ConsoleCalledAtStart();
// A progress line on the console of the command shell that started the
// program; nothing otherwise.
void Log(const QString& text);
// Whether this run never needs a window: a silent run, or help asked for
// from a command shell. Such a run works on a machine without a display.
bool ConsoleOnlyRun();
// ConsoleOnlyRun for the arguments of main(), before the application
// object exists, so that a run without a display can do without one.
bool ConsoleOnlyRun(int argc, char** argv);
// Whether a window system can be reached.
bool HasDisplay();
// The help text (lines separated by a carriage return) on the console of
// the command shell that started the program, else in a dialog; ends with 0.
[[noreturn]] void ShowHelpAndEnd(const QString& helpText);

// ---- Ways out ----

// What has to happen whenever the process ends, also through EndProcess:
// Setup deletes its work folder here. Runs once, told the exit code (3 and 4
// are restarts, whose new process may still need this one's files).
void SetModuleEndProcedure(std::function<void(int exitCode)> procedure);
void RunModuleEndProcedure(int exitCode);

// Runs the module end and ends the process at once with exitCode.
[[noreturn]] void EndProcess(int exitCode);

// The arguments a restart passes: the extra switches (separated by spaces),
// "--force", then the arguments this process was started with.
QStringList RestartArguments(const QString& extra);

// Starts this program again with RestartArguments(extra), with administrator
// rights when elevated (the user is asked), waits 500 ms and ends with 3 when
// elevated, else 4, whether or not the new process could start.
[[noreturn]] void RestartSelf(const QString& extra, bool elevated);

// The message on the console when the program was started from a command
// shell, else in an error dialog; then ends the process with exitCode.
[[noreturn]] void FatalExit(const QString& message, int exitCode);

// Whether ExitProcedure has started, so that the main window's close request
// does not start it again.
bool ProgramClosing();

// The way out once the main window may exist: schedules the deletion of the
// program's own file when autoDelete, then closes the main window when it is
// visible (the event loop ends with exitCode) or ends the process with exitCode.
void ExitProcedure(int exitCode, bool autoDelete);
