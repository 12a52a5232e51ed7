#include "setup/InstallEngine.h"

#include "installer_shared/InstallManifest.h"
#include "installer_shared/WizardParts.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "setup/Crc32.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/Unpack.h"
#include "util/Tav.Files.h"
#include "util/Tav.Instances.h"
#include "util/Tav.Paths.h"
#include "util/Tav.Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace Setup {

using WizardParts::FormatText;

QString InstallError;
int FinishAction = FinishNothing;

namespace {

const Platform::ResourceFile* gResources = nullptr;
// The files this run installed into the install folder, for the manifest.
QList<TManifestEntry> gInstalledFiles;
// The uninstall record this run wrote; withdrawn when the install does not verify.
bool gRecordWritten = false;
// Held from step 1 to the end of the process: one install of this package at
// a time, whatever file each Setup was started from.
std::unique_ptr<TInstanceGuard> gInstallLock;
// The launchers the install that step 1 replaced had; step 4 puts them back.
struct {
    bool startMenu = false;
    bool desktop = false;
} gReplacedLaunchers;

void fail(const char* code)
{
    InstallError = QLatin1String(code);
}

QString installFolder()
{
    return QDir::cleanPath(ExcludeTrailingSlash(AppInfo.InstallPath));
}

bool sameFolder(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

// ---- Launchers ----

bool allUsers()
{
    return AppInfo.InstallPick == TInstallPick::AllUser;
}

// The launcher file in a shell folder; nothing where the folder does not exist here.
std::optional<QString> launcherPath(const QString& shellFolder)
{
    const std::optional<QString> folder = KnownShellFolder(shellFolder);
    if (!folder)
        return std::nullopt; // no desktop is shared by all users here
    return IncludeTrailingSlash(*folder) + AppName + QLatin1String(".desktop");
}

QString startMenuFolder()
{
    return allUsers() ? QStringLiteral("Common Programs") : QStringLiteral("Programs");
}

QString desktopFolder()
{
    return allUsers() ? QStringLiteral("Common Desktop") : QStringLiteral("Desktop");
}

void createShortcut(const QString& shellFolder, bool withUninstallAction)
{
    const std::optional<QString> launcher = launcherPath(shellFolder);
    if (!launcher)
        return;
    const TIconLocation icon = SplitIconLocation(AppInfo.Calculate_LauncherIconPath());
    QList<TShortcutAction> actions;
    if (withUninstallAction)
        actions << TShortcutAction{QStringLiteral("Uninstall"), QStringLiteral("Uninstall"),
                                   IncludeTrailingSlash(AppInfo.InstallPath) + UninstallerFileName, {}};
    CreateShellShortcut(AppInfo.Calculate_RunURI(), *launcher, AppInfo.InstallPath, AppDescription, {}, icon.FileName,
                        icon.Index, actions, AppWindowClass);
}

// Those of the install step 1 replaced come back, whatever the update's choices.
void createShortcuts()
{
    if (!AppInfo.AllowCreateShortcut)
        return;
    if (AppInfo.CreateStartMenu || gReplacedLaunchers.startMenu)
        createShortcut(startMenuFolder(), AppInfo.EnableUninstaller);
    if (AppInfo.CreateDesktop || gReplacedLaunchers.desktop)
        createShortcut(desktopFolder(), false);
}

bool launcherExists(const QString& shellFolder)
{
    const std::optional<QString> launcher = launcherPath(shellFolder);
    return launcher && QFileInfo(*launcher).exists();
}

// No launcher may lead into an install that is not whole: they go with the
// folder step 1 replaces, and after a failure in step 4.
void removeShortcuts()
{
    for (const QString& shellFolder : {startMenuFolder(), desktopFolder()}) {
        if (const std::optional<QString> launcher = launcherPath(shellFolder))
            QFile::remove(*launcher);
    }
}

// ---- Step 1: Prepare ----

bool takeInstallLock()
{
    if (gInstallLock)
        return true;
    auto lock = std::make_unique<TInstanceGuard>(QLatin1String("tarvelsoft install ") + AppName);
    try {
        lock->Create();
        if (lock->AlreadyExists())
            return false;
    } catch (const EInstanceError&) {
        return false;
    }
    gInstallLock = std::move(lock);
    return true;
}

// Step 1 ends here, with the console saying why nothing was touched.
void refuse(const QString& why)
{
    Log(QStringLiteral("(!) ") + why);
    fail("CREATE_DIR");
}

// On an update the old record goes before the old folder does: a run killed
// while the folder is half deleted must not leave a record naming it.
bool removePreviousRecord()
{
    if (!PreviousInstall.Exists)
        return true;
    try {
        RemoveUninstallRecord(AppName, PreviousInstall.UserInstall());
    } catch (const EInstallerError& error) {
        Log(QStringLiteral("(!) ") + error.Message());
        return false;
    }
    return true;
}

// Whether the existing folder may be replaced: it is this package's
// install, or the user agreed to lose it.
bool mayReplace(const QString& folder, TInstallFolder kind)
{
    return kind != TInstallFolder::Foreign || sameFolder(ReplaceConfirmedFolder, folder);
}

void prepareInstallFolder()
{
    gInstalledFiles.clear();
    gRecordWritten = false;
    gReplacedLaunchers = {};
    if (AppInfo.InstallPath.isEmpty())
        return;
    const QString folder = installFolder();
    if (!takeInstallLock())
        return refuse(QStringLiteral("Another installation of %1 is running.").arg(AppName));
    // Whatever the user typed or a record said: never the root, the home,
    // an XDG folder or a system folder, nor anything that holds one.
    if (IsProtectedFolder(folder))
        return refuse(QStringLiteral("\"%1\" is a folder no installation may replace.").arg(folder));
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("\"%1\" is a file, not a folder.").arg(folder));
    const bool recordsFolder
        = PreviousInstall.Exists && sameFolder(folder, ExcludeTrailingSlash(PreviousInstall.InstallPath));
    const TInstallFolder kind = ClassifyInstallFolder(folder, recordsFolder);
    if (!mayReplace(folder, kind))
        return refuse(FormatText(LanguageString(QStringLiteral("foldernotours_text"), QStringLiteral("DIALOGS")), folder));
    if (!removePreviousRecord())
        return fail("CREATE_DIR");
    // Nor launchers leading into it.
    if (kind == TInstallFolder::Ours) {
        gReplacedLaunchers = {launcherExists(startMenuFolder()), launcherExists(desktopFolder())};
        removeShortcuts();
    }

    if (kind == TInstallFolder::Ours || kind == TInstallFolder::Foreign) {
        try {
            // The manifest goes last, so a run killed meanwhile still finds the folder to be ours.
            DeleteFolder(folder, ManifestFileName);
        } catch (const EFolderError& error) {
            return refuse(QString::fromUtf8(error.what()));
        }
    }
    // What could not be removed (or a file in the way) is a failed deletion.
    if ((kind != TInstallFolder::Empty && QFileInfo::exists(folder)) || !QDir().mkpath(folder))
        return fail("CREATE_DIR");
    // An empty manifest marks the folder as ours from now on: a rerun after a
    // run killed while unpacking may replace it.
    if (!WriteInstallManifest(folder, {}))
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
        // Without a work folder the copy would land in whatever folder Setup runs in.
        if (WorkFolder.isEmpty() || !PackageResources().saveToFile(entry.ResourceName, WorkFolder + entry.ResourceName))
            fail("SAVE_RES_MAP");
    }
}

// ---- Step 3: Extract ----

// Adds the file at path to the manifest when it lies in the install folder.
bool noteInstalledFile(const QString& path)
{
    const QString relative = QDir(installFolder()).relativeFilePath(path);
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::uint32_t crc = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            return false;
        crc = Crc32(crc, reinterpret_cast<const unsigned char*>(chunk.constData()), size_t(chunk.size()));
    }
    gInstalledFiles << TManifestEntry{relative, file.size(), crc};
    return true;
}

void extractResources()
{
    const std::optional<TArchiveLocation> payload = std::exchange(gPayload, std::nullopt);
    if (!payload || !UnpackArchiveAt(*payload, AppInfo.InstallPath, &gInstalledFiles))
        fail("UNZIP_INSTALLDIR");
    for (const TResourceMapEntry& entry : ResourceMap) {
        const QString destination = ExpandInstallDir(entry.Destination, AppInfo.InstallPath);
        const QString folder = QFileInfo(destination).path();
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            fail("UNZIP_RES_MAP_DIR");
            break;
        }
        QFile::remove(destination);
        if (!QFile::copy(WorkFolder + entry.ResourceName, destination) || !noteInstalledFile(destination))
            fail("UNZIP_RES_MAP");
    }
}

// ---- Step 4: Write ----

void installIconFont()
{
    if (!Platform::FontFamilyInstalled(IconFontFamily))
        InstallFontResource(QStringLiteral("font_segoe"), IconFontFileName, IconFontValueName, allUsers());
}

bool registerApp()
{
    if (!AppInfo.HasAppModelID())
        return true;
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
        return false;
    }
    return true;
}

bool writeUninstaller()
{
    if (!AppInfo.EnableUninstaller)
        return true;
    const QString path = IncludeTrailingSlash(AppInfo.InstallPath) + UninstallerFileName;
    if (!PackageResources().saveToFile(UninstallerResource, path)
        || !QFile::setPermissions(path, QFileDevice::Permissions(0x7755)) || !noteInstalledFile(path)) {
        fail("EXTRACT_UNINSTALLER");
        return false;
    }
    return true;
}

// The manifest beside the uninstaller, which reads it: a failure is the uninstaller's.
bool writeManifest()
{
    if (!WriteInstallManifest(installFolder(), gInstalledFiles)) {
        fail("EXTRACT_UNINSTALLER");
        return false;
    }
    return true;
}

bool writeRegistry()
{
    if (!AppInfo.EnableRegistry)
        return true;
    try {
        WriteUninstallRegistry(AppInfo);
    } catch (const EInstallerError&) {
        fail("CREATE_REGISTRY");
        return false;
    }
    gRecordWritten = true;
    return true;
}

// The step ends at its first failure. The uninstaller comes before anything
// that names it, and the record last, once the manifest lists the files.
void writeInstall()
{
    installIconFont(); // its result is ignored: the game does not need the font
    if (!writeUninstaller())
        return;
    createShortcuts();
    if (!registerApp() || !writeManifest() || !writeRegistry())
        removeShortcuts();
}

// ---- Step 5: Verify ----

// The record must not outlive an install that is not whole.
void withdrawRecord()
{
    if (!gRecordWritten)
        return;
    try {
        RemoveUninstallRegistry(AppInfo);
        gRecordWritten = false;
    } catch (const EInstallerError& error) {
        Log(QStringLiteral("(!) ") + error.Message());
    }
}

void verifyInstall()
{
    if (AppInfo.InstallPath.isEmpty())
        return;
    if (!QFileInfo(AppInfo.InstallPath).isDir()) {
        fail("FINAL_NOT_FOUND");
        withdrawRecord();
        return;
    }
    // After an earlier failure the manifest was never finished; the check
    // would only hide that failure's code.
    if (!InstallError.isEmpty())
        return;
    if (const QString mismatch = InstallManifestMismatch(installFolder()); !mismatch.isEmpty()) {
        Log(QStringLiteral("(!) ") + mismatch);
        fail("FINAL_NOT_FOUND");
        withdrawRecord();
    }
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
        writeInstall();
        break;
    case 5:
        verifyInstall();
        break;
    }
}

int InstallExitCode()
{
    return InstallError.isEmpty() ? 0 : 2;
}

void DeleteOwnInstallFolder()
{
    const QString folder = installFolder();
    const TInstallFolder kind = ClassifyInstallFolder(folder, false);
    if (AppInfo.InstallPath.isEmpty() || (kind != TInstallFolder::Ours && kind != TInstallFolder::Empty))
        return;
    try {
        DeleteFolder(folder, ManifestFileName);
    } catch (const EFolderError& error) {
        Log(QStringLiteral("(!) ") + QString::fromUtf8(error.what()));
    }
}

bool InstallFontResource(const QString& resource, const QString& fileName, const QString& valueName, bool allUsers)
{
    // Exported into the work folder, which this run made with mkdtemp: at a
    // fixed name in a shared temporary folder someone else's file could stand.
    // A failed export installs nothing, whatever may be at that name.
    if (WorkFolder.isEmpty())
        return false;
    const QString temporary = WorkFolder + resource + QLatin1String("_install.ttf");
    if (!PackageResources().saveToFile(resource, temporary))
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
