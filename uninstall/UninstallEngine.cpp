#include "uninstall/UninstallEngine.h"

#include "installer_shared/InstallerShared.h"
#include "installer_shared/Tav.WindowsRT.AppRegistration.h"
#include "uninstall/UninstallMain.h"
#include "util/Tav.Files.h"
#include "util/Tav.Paths.h"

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

// Deletes folder with its contents when it exists. What cannot be removed
// stays behind without a failure; only a path that is no folder of ours to
// delete (not absolute, or the user's or the system's own) fails.
bool deleteFolderIfPresent(const QString& path)
{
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
    if (!deleteFolderIfPresent(AppInfo.InstallPath))
        fail("DELETE_FILES");
    if (AppInfo.RemoveProgramData && !deleteFolderIfPresent(AppInfo.AppDataPath))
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

void DoUninstallStep(int n)
{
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
    ExitProcedure(UninstallExitCode(), AutoDelete);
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
