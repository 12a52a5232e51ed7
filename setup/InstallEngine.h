#pragma once
// The install engine: five steps that turn the package carried in the
// installer's resources into an installed application, and what happens when
// the run is over. A failing step raises nothing: it leaves its failure code
// in InstallError, and the later steps but the last then do nothing.
//
// Two front-ends drive it: the silent run calls the steps back to back; the
// wizard's installing page calls TInstallDrive::Tick from a 500 ms timer and
// hears about the run through its progress sink.

#include <QString>

namespace Platform {
class ResourceFile;
}

namespace Setup {

// Empty, or the code of the last failure: "CREATE_DIR", "SAVE_INSTALLDIR",
// "SAVE_RES_MAP", "UNZIP_INSTALLDIR", "UNZIP_RES_MAP_DIR", "UNZIP_RES_MAP",
// "MODEL_ID_REG", "EXTRACT_UNINSTALLER", "CREATE_REGISTRY", "FINAL_NOT_FOUND"
// (and the wizard's "SAVE_EULA").
extern QString InstallError;

// What RunFinishAction does.
enum TFinishAction : int {
    FinishNothing = 0,
    FinishClose = 1,
    FinishRunAndClose = 2,
};
extern int FinishAction;

// The step labels' keys on the "mainui" page: "installing_s1" .. "installing_s5".
constexpr int InstallStepCount = 5;

// 1 Prepare: recreate the install folder, only when it is missing, empty,
// this package's install (its manifest says so) or one the user agreed to
// lose (ReplaceConfirmedFolder); on an update the old record goes first.
// Only one run installs this package at a time. 2 Export: write the payload
// into the work folder. 3 Extract: unpack it into the install folder.
// 4 Write: icon font, uninstaller, launchers, app registration, the install
// manifest and the uninstall record, ending at the first failure. 5 Verify:
// the install folder exists and, after a run without failure, holds every
// file of its manifest with its size; otherwise the record this run wrote is
// withdrawn. Any other n does nothing.
void InstallStep(int n);

// 0 when InstallError is empty, else 2.
int InstallExitCode();

// The error page's clean-up of the install folder: deleted only when it is
// this package's install (or empty), never a folder step 1 refused.
void DeleteOwnInstallFolder();

// Closes the program (1), or starts the installed game and closes (2). The
// game starts as the user the installer runs for: after an install as root
// on a user's behalf, as that user.
void RunFinishAction();

// The resources the steps read: the installer's own file unless set.
const Platform::ResourceFile& PackageResources();
void SetPackageResources(const Platform::ResourceFile* resources);

// Installs the font resource as fileName in the user's font folder (or, for
// all users, the machine's) and names it in that root's font list as
// valueName, by way of a copy in the work folder. Nothing is written when the
// file or the value is already there, or when the resource cannot be
// exported (false). fontconfig's cache of that folder is refreshed.
bool InstallFontResource(const QString& resource, const QString& fileName, const QString& valueName, bool allUsers);

// What the installing page shows while the drive runs.
class TInstallProgressSink {
public:
    virtual ~TInstallProgressSink() = default;
    // A program that must be closed still runs: the title line shows
    // "installing_waitingforexit" and nothing else happens this tick.
    virtual void InstallWaiting() = 0;
    // The title line shows "installing_title" and the bar percent (0, 20, ... 100).
    virtual void InstallProgress(int percent) = 0;
    // The run is over: stop the timer and, when the window is visible, show
    // the error page when InstallError is set, else the success page.
    // RunFinishAction follows.
    virtual void InstallFinished() = 0;
};

// The installing page's timer drive: one step per tick, a sixth tick that
// shows 100 % and finishes, or a finish on the tick after a failure.
class TInstallDrive {
public:
    explicit TInstallDrive(TInstallProgressSink* sink = nullptr)
        : FSink(sink)
    {
    }

    // Call when the installing page is shown.
    void Reset() { FCounter = 0; }
    void Tick();
    // 0 before the first step, then the number of the step last started.
    int Counter() const { return FCounter; }

private:
    TInstallProgressSink* FSink;
    int FCounter = 0;
};

} // namespace Setup
