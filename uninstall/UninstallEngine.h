#pragma once
// The uninstall engine: four steps that remove one installation, and the
// single way out of the program. A step never stops the run: a failure it
// guards against leaves its code in UninstallError and the run goes on.
//
// Two front-ends drive it: the silent run calls the steps back to back; the
// wizard's uninstall page calls TUninstallDrive::Tick from a 500 ms timer and
// hears about the run through its progress sink.

#include <QString>

namespace Uninstall {

// Empty, or the code of the last failure: "MODEL_ID_UNREG", "DELETE_FILES",
// "DELETE_DATA", "REMOVE_REGISTRY".
extern QString UninstallError;

// The step labels' keys on the "mainui" page: "installing_s1" .. "installing_s4".
constexpr int UninstallStepCount = 4;

// 1 Prepare: the launchers (Start menu and desktop) of the install's kind.
// 2 Delete files: the install folder, only when it is this package's install
// (its manifest, see installer_shared/InstallManifest.h) or empty, then the
// settings-and-data folder when asked; entries that cannot go stay behind
// without a failure, and the user's and the system's own folders are never
// deleted ("DELETE_FILES", "DELETE_DATA"). 3 Remove config: the uninstall
// record. 4 Finishing up: nothing. When InstallLocationRefused, steps 1 to 4
// do nothing but fail with "DELETE_FILES". Any other n does nothing. Raises
// EUninstallError only for a launcher that exists but cannot be deleted.
void DoUninstallStep(int n);

// Whether the record's install folder is empty or relative: such a record
// names no folder that could be checked, and the run removes nothing.
bool InstallLocationRefused();

// 0 when UninstallError is empty, else 2.
int UninstallExitCode();

// The finish operation: the single end of every run. Schedules the deletion
// of the program's own file when AutoDelete (the relocated copy), then closes
// the main window when it is visible (the event loop ends with the exit
// code) or ends the process at once with it.
void FinishUninstall();
// Whether the finish operation has begun: a close request of the window must
// then not start it again.
bool Finishing();

// What the uninstall page shows while the drive runs.
class TUninstallProgressSink {
public:
    virtual ~TUninstallProgressSink() = default;
    // The game still runs: the status text shows "installing_waitingforexit"
    // and nothing else happens this tick.
    virtual void UninstallWaiting() = 0;
    // The status text shows "installing_title" and the bar percent (0, 25, ... 100).
    virtual void UninstallProgress(int percent) = 0;
    // The run is over: stop the timer and, when the window is visible, show
    // the error page when UninstallError is set, else the success page.
    // With AutoClose the drive then closes the main window, whose close
    // query runs the finish operation.
    virtual void UninstallFinished() = 0;
};

// The uninstall page's timer drive: one step per tick, a fifth tick that
// shows 100 % and finishes, or a finish on the tick after a failure (whose
// next step still runs once).
class TUninstallDrive {
public:
    explicit TUninstallDrive(TUninstallProgressSink* sink = nullptr)
        : FSink(sink)
    {
    }

    // Call when the uninstall page is shown.
    void Reset() { FCounter = 0; }
    // Raises what DoUninstallStep raises; the window reports it in the kit's
    // application-error display and goes on with the next tick.
    void Tick();
    // 0 before the first step, then the number of the step last started.
    int Counter() const { return FCounter; }

private:
    void endRun();

    TUninstallProgressSink* FSink;
    int FCounter = 0;
};

} // namespace Uninstall
