#pragma once
// The program file the user started.
//
// A release starts Setup and Uninstall through a small launcher
// (setup/launcher/) that unpacks their Qt run time into a cache and executes
// the real program from there. The file the user ran is then the launcher's,
// not the running executable: restarts run it again, the single-instance
// guard is named after it, --auto-delete deletes it, the uninstaller
// relocates it, and the resources are read from it. Started any other way,
// both are the running executable.

#include <QString>

namespace Platform {

// The absolute path of the file the user started.
QString ProgramFile();

// The folder of ProgramFile(), without a trailing "/".
QString ProgramFolder();

// A path that reads the bytes of ProgramFile() even after that file was moved
// or deleted (a relocated uninstaller deletes the file it was started from).
QString ProgramImage();

// Started by the launcher: removes the run time it unpacked into the user's
// cache, unless another program still runs from it. The uninstaller's last
// act once the game is gone; a later Setup unpacks it again. Returns whether
// it was removed.
bool RemoveProgramRuntime();

// Stops counting this program as a user of its run time: for a program that
// only waits and ends once it has handed its work to another.
void LeaveProgramRuntime();

} // namespace Platform
