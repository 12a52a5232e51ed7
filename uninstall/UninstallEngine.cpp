#include "uninstall/UninstallEngine.h"

#include "installer_shared/InstallManifest.h"
#include "installer_shared/InstallerShared.h"
#include "installer_shared/Tav.WindowsRT.AppRegistration.h"
#include "platform/ProgramFile.h"
#include "uninstall/UninstallMain.h"
#include "util/Tav.Files.h"
#include "util/Tav.Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cmath>
#include <optional>

namespace Uninstall {

QString UninstallError;

namespace {

void fail(const char* code)
{
    UninstallError = QLatin1String(code);
}

// ---- Step 1: Prepare ----

// The launcher Setup wrote into a shell folder; its Start-menu entry carries
// the uninstall action, which goes with it.
void removeLauncher(const QString& shellFolder)
{
    const std::optional<QString> folder = KnownShellFolder(shellFolder);
    if (!folder)
        return; // no desktop is shared by all users here
    const QString path = IncludeTrailingSlash(*folder) + AppName + LauncherSuffix;
    const QFileInfo launcher(path);
    if (!launcher.exists() && !launcher.isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        throw EUninstallError(QStringLiteral("Cannot delete \"%1\": %2").arg(path, file.errorString()));
}

void unregisterApp()
{
    TAppRegistration registration;
    registration.SetAppUserModelID(AppModelID);
    registration.SetAppName(AppName);
    try {
        if (AppInfo.UserInstall)
            registration.UnRegisterApp(false);
        else
            registration.UnRegisterAll();
    } catch (const EAppRegistrationError&) {
        fail("MODEL_ID_UNREG");
    }
}

void removeLaunchers()
{
    // An app registration brings its own Start-menu entry and removes it itself.
    if (!AppInfo.HasAppModelID())
        removeLauncher(AppInfo.UserInstall ? QStringLiteral("Programs") : QStringLiteral("Common Programs"));
    removeLauncher(AppInfo.UserInstall ? QStringLiteral("Desktop") : QStringLiteral("Common Desktop"));
    if (AppInfo.HasAppModelID())
        unregisterApp();
}

// ---- Step 2: Delete files ----

// The record's folder goes only when it is this package's install: its
// manifest says so (or, for an install older than the manifest, it holds the
// game and the uninstaller), or it is empty. The manifest goes last, so that
// a run killed meanwhile still finds the folder to be ours. What cannot be
// removed stays behind without a failure.
bool deleteInstallFolder()
{
    const QString folder = ExcludeTrailingSlash(AppInfo.InstallPath);
    const TInstallFolder kind = ClassifyInstallFolder(folder, true);
    if (kind == TInstallFolder::Missing)
        return true;
    if (kind == TInstallFolder::Foreign) {
        Log(QStringLiteral("(!) \"%1\" holds no installation of %2; nothing was deleted.").arg(folder, AppName));
        return false;
    }
    try {
        DeleteFolder(folder, ManifestFileName);
    } catch (const EFolderError& error) {
        Log(QStringLiteral("(!) ") + QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

// The settings-and-data folder, whatever is in it; only the user's and the
// system's own folders are refused.
bool deleteDataFolder()
{
    const QString& path = AppInfo.AppDataPath;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return true;
    try {
        DeleteFolder(ExcludeTrailingSlash(path));
    } catch (const EFolderError&) {
        return false;
    }
    return true;
}

void deleteFiles()
{
    if (!deleteInstallFolder())
        fail("DELETE_FILES");
    if (AppInfo.RemoveProgramData && !deleteDataFolder())
        fail("DELETE_DATA");
}

// ---- Step 3: Remove config ----

void removeRecord()
{
    try {
        RemoveUninstallRecord(AppName, AppInfo.UserInstall);
    } catch (const EInstallerError&) {
        fail("REMOVE_REGISTRY");
    }
}

} // namespace

bool InstallLocationRefused()
{
    return AppInfo.InstallPath.isEmpty() || !QDir::isAbsolutePath(AppInfo.InstallPath);
}

void DoUninstallStep(int n)
{
    if (n >= 1 && n <= UninstallStepCount && InstallLocationRefused()) {
        if (n == 1)
            Log(QStringLiteral("(!) The uninstall record names no install folder; nothing was removed."));
        fail("DELETE_FILES");
        return;
    }
    switch (n) {
    case 1:
        removeLaunchers();
        break;
    case 2:
        deleteFiles();
        break;
    case 3:
        removeRecord();
        break;
    default:
        // Step 4 only completes the progress.
        break;
    }
}

int UninstallExitCode()
{
    return UninstallError.isEmpty() ? 0 : 2;
}

void FinishUninstall()
{
    // A release's uninstaller runs from the installer run time it unpacked
    // into the user's cache; with the game gone, that goes too, unless
    // another program (a Setup still open) runs from it.
    if (!InstallLocationRefused() && !QFileInfo::exists(AppInfo.InstallPath))
        Platform::RemoveProgramRuntime();
    // The relocated copy removes itself and its folder at its very end.
    ExitProcedure(UninstallExitCode(), AutoDelete && !RunsFromRelocationFolder());
}

bool Finishing()
{
    return ProgramClosing();
}

void TUninstallDrive::Tick()
{
    if (FCounter == 0 && !RunningProcesses(TerminateProcesses).isEmpty()) {
        if (FSink)
            FSink->UninstallWaiting();
        return;
    }
    if (FSink)
        FSink->UninstallProgress(int(std::lround(FCounter * 100.0 / UninstallStepCount)));
    ++FCounter;
    if (FCounter > UninstallStepCount || !UninstallError.isEmpty())
        endRun();
    DoUninstallStep(FCounter);
}

void TUninstallDrive::endRun()
{
    if (FSink)
        FSink->UninstallFinished();
    if (!AutoClose)
        return;
    if (QWidget* window = MainWindow())
        window->close();
    else
        FinishUninstall();
}

} // namespace Uninstall
