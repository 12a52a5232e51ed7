#include "setup/InstallEngine.h"

#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/Unpack.h"
#include "util/Tav.Files.h"
#include "util/Tav.Paths.h"
#include "util/Tav.Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <optional>
#include <utility>

namespace Setup {

QString InstallError;
int FinishAction = FinishNothing;

namespace {

const Platform::ResourceFile* gResources = nullptr;

void fail(const char* code)
{
    InstallError = QLatin1String(code);
}

// ---- Step 1: Prepare ----

void prepareInstallFolder()
{
    if (AppInfo.InstallPath.isEmpty())
        return;
    const QString folder = ExcludeTrailingSlash(AppInfo.InstallPath);
    // Whatever the user typed or a record said: never the root, the home,
    // an XDG base folder or a system folder, nor anything that holds one.
    if (IsProtectedFolder(folder)) {
        fail("CREATE_DIR");
        return;
    }
    if (QFileInfo(folder).isDir()) {
        try {
            DeleteFolder(folder);
        } catch (const EFolderError&) {
            fail("CREATE_DIR");
            return;
        }
    }
    // What could not be removed (or a file in the way) is a failed deletion.
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        fail("CREATE_DIR");
}

// ---- Step 2: Export ----

// The game package is not copied out of the program file: step 3 reads it
// where it lies, which spares writing, and deleting again, as many bytes as
// the whole install. What the copy proved, that the package can be read,
// this step still proves by reading the package's directory and every
// entry's header; its data is checked entry by entry as step 3 unpacks it.
std::optional<TArchiveLocation> gPayload;

bool exportPayload()
{
    gPayload.reset();
    const std::optional<Platform::ResourceEntry> resource = PackageResources().find(PayloadResource);
    if (!resource)
        return false;
    const TArchiveLocation payload{PackageResources().path(), resource->offset, resource->size};
    if (!ArchiveReadable(payload))
        return false;
    gPayload = payload;
    return true;
}

void exportResources()
{
    if (!exportPayload())
        fail("SAVE_INSTALLDIR");
    for (const TResourceMapEntry& entry : ResourceMap) {
        if (!PackageResources().saveToFile(entry.ResourceName, WorkFolder + entry.ResourceName))
            fail("SAVE_RES_MAP");
    }
}

// ---- Step 3: Extract ----

void extractResources()
{
    const std::optional<TArchiveLocation> payload = std::exchange(gPayload, std::nullopt);
    if (!payload || !UnpackArchiveAt(*payload, AppInfo.InstallPath))
        fail("UNZIP_INSTALLDIR");
    for (const TResourceMapEntry& entry : ResourceMap) {
        const QString destination = ExpandInstallDir(entry.Destination, AppInfo.InstallPath);
        const QString folder = QFileInfo(destination).path();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            fail("UNZIP_RES_MAP_DIR");
            break;
        }
        QFile::remove(destination);
        if (!QFile::copy(WorkFolder + entry.ResourceName, destination))
            fail("UNZIP_RES_MAP");
    }
}

// ---- Step 4: Write ----

bool allUsers()
{
    return AppInfo.InstallPick == TInstallPick::AllUser;
}

void installIconFont()
{
    if (!Platform::FontFamilyInstalled(IconFontFamily))
        InstallFontResource(QStringLiteral("font_segoe"), IconFontFileName, IconFontValueName, allUsers());
}

void createShortcut(const QString& shellFolder, bool withUninstallAction)
{
    const std::optional<QString> folder = KnownShellFolder(shellFolder);
    if (!folder)
        return; // no desktop is shared by all users here
    const TIconLocation icon = SplitIconLocation(AppInfo.Calculate_LauncherIconPath());
    QList<TShortcutAction> actions;
    if (withUninstallAction)
        actions << TShortcutAction{QStringLiteral("Uninstall"), QStringLiteral("Uninstall"),
                                   IncludeTrailingSlash(AppInfo.InstallPath) + UninstallerFileName, {}};
    CreateShellShortcut(AppInfo.Calculate_RunURI(), IncludeTrailingSlash(*folder) + AppName + QLatin1String(".desktop"),
                        AppInfo.InstallPath, AppDescription, {}, icon.FileName, icon.Index, actions, AppWindowClass);
}

void createShortcuts()
{
    if (!AppInfo.AllowCreateShortcut)
        return;
    if (AppInfo.CreateStartMenu)
        createShortcut(allUsers() ? QStringLiteral("Common Programs") : QStringLiteral("Programs"), AppInfo.EnableUninstaller);
    if (AppInfo.CreateDesktop)
        createShortcut(allUsers() ? QStringLiteral("Common Desktop") : QStringLiteral("Desktop"), false);
}

void registerApp()
{
    if (!AppInfo.HasAppModelID())
        return;
    TAppRegistration registration;
    registration.SetAppUserModelID(AppModelID);
    registration.SetAppExecutable(AppInfo.Calculate_RunURI());
    registration.SetAppName(AppName);
    registration.SetAppIconPath(AppInfo.Calculate_IconPathString_Model());
    registration.SetAppDescription(AppDescription);
    registration.SetAppStartingDirectory(AppInfo.InstallPath);
    registration.SetAppLaunchArguments({});
    registration.SetAppShowInSettings(AppShowInSettings);
    registration.SetRegistrationOptions(TRegistrationOption::StartMenu | TRegistrationOption::Registry);
    try {
        registration.RegisterApp(allUsers());
    } catch (const EAppRegistrationError&) {
        fail("MODEL_ID_REG");
    }
}

void writeUninstaller()
{
    if (!AppInfo.EnableUninstaller)
        return;
    const QString path = IncludeTrailingSlash(AppInfo.InstallPath) + UninstallerFileName;
    if (!PackageResources().saveToFile(UninstallerResource, path)
        || !QFile::setPermissions(path, QFileDevice::Permissions(0x7755)))
        fail("EXTRACT_UNINSTALLER");
}

void writeRegistry()
{
    if (!AppInfo.EnableRegistry)
        return;
    try {
        WriteUninstallRegistry(AppInfo);
    } catch (const EInstallerError&) {
        fail("CREATE_REGISTRY");
    }
}

// ---- Step 5: Verify ----

void verifyInstallFolder()
{
    if (!AppInfo.InstallPath.isEmpty() && !QFileInfo(AppInfo.InstallPath).isDir())
        fail("FINAL_NOT_FOUND");
}

} // namespace

const Platform::ResourceFile& PackageResources()
{
    return gResources ? *gResources : Platform::ResourceFile::own();
}

void SetPackageResources(const Platform::ResourceFile* resources)
{
    gResources = resources;
}

void InstallStep(int n)
{
    if (n < 1 || n > InstallStepCount)
        return;
    if (n < InstallStepCount && !InstallError.isEmpty())
        return;
    switch (n) {
    case 1:
        prepareInstallFolder();
        break;
    case 2:
        exportResources();
        break;
    case 3:
        extractResources();
        break;
    case 4:
        // Each part is attempted even when an earlier one failed.
        installIconFont();
        createShortcuts();
        registerApp();
        writeUninstaller();
        writeRegistry();
        break;
    case 5:
        verifyInstallFolder();
        break;
    }
}

int InstallExitCode()
{
    return InstallError.isEmpty() ? 0 : 2;
}

bool InstallFontResource(const QString& resource, const QString& fileName, const QString& valueName, bool allUsers)
{
    const QString temporary = Platform::PrivateTempFolder() + QLatin1Char('/') + resource + QLatin1String("_install.ttf");
    PackageResources().saveToFile(resource, temporary);
    if (!QFileInfo(temporary).isFile())
        return false;

    const QString folder = allUsers ? Platform::MachineFontsFolder() : Platform::UserFontsFolder();
    const QString destination = folder + QLatin1Char('/') + fileName;
    QDir().mkpath(folder);
    Platform::Registry registry(allUsers ? Platform::RegistryHive::LocalMachine : Platform::RegistryHive::CurrentUser);
    Platform::RegistryKey key = registry.createKey(QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"));

    bool installed = true;
    if (QFileInfo::exists(destination) || key.valueExists(valueName)) {
        installed = false;
    } else {
        QFile::remove(destination);
        QFile::copy(temporary, destination);
        key.writeText(valueName, fileName);
        Platform::RefreshFontCache(folder);
    }
    QFile::remove(temporary);
    return installed;
}

void RunFinishAction()
{
    switch (FinishAction) {
    case FinishClose:
        ExitProcedure(InstallExitCode(), AutoDelete);
        break;
    case FinishRunAndClose: {
        const QString program = AppInfo.Calculate_RunURI();
        if (!program.isEmpty()) {
            const QString folder = QFileInfo(program).isFile() ? QFileInfo(program).path() : QString();
            // As the user the install was for, never as root on their behalf.
            Platform::StartDetached(program, {}, folder, Platform::StartAs::InvokingUser);
            QThread::msleep(500);
        }
        ExitProcedure(InstallExitCode(), AutoDelete);
        break;
    }
    default:
        break;
    }
}

void TInstallDrive::Tick()
{
    if (FCounter == 0 && !RunningProcesses(AppInfo.TerminateProcesses).isEmpty()) {
        if (FSink)
            FSink->InstallWaiting();
        return;
    }
    if (FSink)
        FSink->InstallProgress(int(std::lround(FCounter * 100.0 / InstallStepCount)));
    ++FCounter;
    if (FCounter > InstallStepCount || !InstallError.isEmpty()) {
        if (FSink)
            FSink->InstallFinished();
        RunFinishAction();
    }
    InstallStep(FCounter);
}

} // namespace Setup
