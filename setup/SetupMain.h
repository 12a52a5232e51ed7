#pragma once
// Setup's start-up: the run state, the module start and end, the main
// sequence with its command line, and the silent install.

#include "installer_shared/InstallerShared.h"

#include <QString>

namespace Setup {

// ---- Run state (one each, alive until the process ends) ----

extern TPreviousInstall PreviousInstall;
// Delete the installer's own file when it ends.
extern bool AutoDelete;
// "--force": a second instance may run, and no question about installing
// over a newer version is asked.
extern bool Force;
extern bool IsAdmin;
// Appended to the window caption: " - Update to new version" for an update.
extern QString CaptionSuffix;
// The wizard page shown first (2, the welcome page; 7 starts installing at once).
extern int StartPage;
extern int CurrentPage;
// The per-run working folder, with a trailing "/".
extern QString WorkFolder;
// The folder the user agreed to lose to the install although it is no
// install of this package: the one answered "No" on the wizard's
// folder-exists question, or, in a silent or "--start" run, the install
// folder when the user gave "--force" (not the one a restart adds).
extern QString ReplaceConfirmedFolder;

// ---- The command line ----

// The switch list "--help" shows; lines end with a carriage return.
QString HelpText();
// ---- Start-up ----

// Language, the options table and the work folder: a fresh one of this run,
// made with mkdtemp in the private temporary folder, after the work folders
// of runs that no longer live are removed. SIGTERM, SIGINT and SIGHUP from
// then on remove it before the process ends. Throws ELanguageError when the
// translation package cannot be read.
void ModuleStart();
// Deletes the work folder (ignoring failures), clears the options table and
// leaves the single-instance guard.
void ModuleEnd();

// The main sequence after the application object exists; may end the
// process (another instance, help, a silent install, a restart).
void MainSequence();
// The package defaults of an existing installation: its folder and kind, and
// no new desktop launcher for an update.
void ApplyPreviousInstall();
// Reads the switches in their fixed order; may end the process.
void ProcessCommandLine();
// Whether the user gave "--force": the one a restart puts after its own
// switches ("--alluser" or "--language <id>") does not count.
bool UserGaveForce();
// Waits for the game to end, runs the five steps and finishes; ends the process.
[[noreturn]] void RunSilentInstall();

// The whole program: the application object (a QCoreApplication for a
// console-only run, so that no display is needed), module start, main
// sequence, event loop and module end. Returns the exit code.
int RunSetup(int argc, char** argv);

} // namespace Setup
