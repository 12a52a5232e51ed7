#pragma once
// What the launcher checks of the system, and how it tells the user.

#include <string>

namespace Launcher {

// The names among list (one library name a line, as the dynamic loader looks
// them up) that cannot be loaded here, joined by ", "; empty when all can.
std::string MissingSystemLibraries(const std::string& list);

// Writes message to standard error and, when no terminal is there to show it
// (a double click), also in a dialog of the desktop's own tools where one
// exists (zenity, kdialog, xmessage).
void ReportProblem(const std::string& message);

} // namespace Launcher
