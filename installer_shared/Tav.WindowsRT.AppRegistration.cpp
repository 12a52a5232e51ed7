/*
 * Registers, checks and removes a program's desktop identity in two places: a desktop entry file
 * in a Start-menu folder and a registry key built from the ID. Both are filled through virtual
 * getters, so the subclass for the running process reuses all the write and remove steps while
 * taking its ID, icon and executable from Qt. The app name must be the same at removal as at
 * registration, because the launcher is found again by its file name. A launcher or registry
 * failure raises EAppRegistrationError and leaves the steps already done in place.
 */
#include "installer_shared/Tav.WindowsRT.AppRegistration.h"

#include "platform/Registry.h"
#include "util/Tav.DesktopEntry.h"
#include "util/Tav.Paths.h"
#include "util/Tav.Shortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>

#include <optional>

using Platform::Registry;
using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryStatus;

namespace {

// Writing, checking and deleting all pick their hive here, so a scope always means the same hive.
RegistryHive hiveOf(bool global)
{
    return global ? RegistryHive::LocalMachine : RegistryHive::CurrentUser;
}

} // namespace

void TAppRegistration::SetAppUserModelID(const QString& id)
{
    FAppUserModelID = id;
}

void TAppRegistration::SetAppName(const QString& name)
{
    FAppName = name;
}

void TAppRegistration::SetAppExecutable(const QString& path)
{
    FAppExecutable = path;
}

QIcon TAppRegistration::GetAppIcon() const
{
    const QString executable = AppExecutable();
    // An empty path or a folder fails this test too; the null icon then becomes an empty path in
    // GetAppIconPath.
    return QFileInfo(executable).isFile() ? IconForFile(executable) : QIcon();
}

QString TAppRegistration::GetAppName() const
{
    // With no name set, "/opt/demo/demo-app" gives "demo-app", which then names the launcher file
    // as well.
    return FAppName.isEmpty() ? QFileInfo(AppExecutable()).fileName() : FAppName;
}

QString TAppRegistration::GetAppUserModelID() const
{
    return FAppUserModelID;
}

QString TAppRegistration::GetAppExecutable() const
{
    return FAppExecutable;
}

QString TAppRegistration::StartMenuShortcutPath(bool global) const
{
    const std::optional<QString> folder = KnownShellFolder(global ? QStringLiteral("Common Programs") : QStringLiteral("Programs"));
    // Callers take an empty path as "no launcher here": writing raises an error, removing does
    // nothing and the checks see no file.
    if (!folder)
        return {};
    return IncludeTrailingSlash(*folder) + SafeFileName(AppName()) + QLatin1String(".desktop");
}

QString TAppRegistration::RegistryClassKey() const
{
    return QStringLiteral("Software\\Classes\\AppUserModelId\\") + AppUserModelID();
}

QString TAppRegistration::GeneratedIconPath() const
{
    // One folder for all of them: an ID with "/" in it must not make sub-folders.
    QString name = SafeFileName(AppUserModelID());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return ExpandPath(QStringLiteral("%LOCALAPPDATA%/tarvelsoft/notification-icons/")) + name + QLatin1String(".png");
}

QString TAppRegistration::GetAppIconPath() const
{
    // A path that was set is returned as it stands, without a check that the file exists. Past
    // this point each call draws the icon again and overwrites the picture, so registering both
    // parts writes it twice.
    if (!FAppIconPath.isEmpty() || !FWantsAppIconPath)
        return FAppIconPath;
    // Drawing an icon into a picture needs the window system.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QIcon icon = GetAppIcon();
    if (icon.isNull())
        return {};
    const QString path = GeneratedIconPath();
    QDir().mkpath(QFileInfo(path).path());
    // A folder that could not be made shows up here as a failed save, and the empty result means
    // "no icon" to the callers.
    return icon.pixmap(256).save(path, "PNG") ? path : QString();
}

// With an empty ID, RegistryClassKey would end at the parent key shared by all applications, and a
// write or delete would aim at that.
void TAppRegistration::requireID() const
{
    if (AppUserModelID().isEmpty())
        throw EAppRegistrationError("App User Model ID is empty.");
}

void TAppRegistration::writeStartMenuShortcut(bool global) const
{
    const QString id = AppUserModelID();
    const QString executable = AppExecutable();
    const TIconLocation icon = SplitIconLocation(GetAppIconPath());

    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                      QLatin1String("Name=") + DesktopEscapeValue(AppName())};
    if (!FAppDescription.isEmpty())
        lines << QLatin1String("Comment=") + DesktopEscapeValue(FAppDescription);
    // The arguments are kept as one string and split by Qt's quoting rules: --open "my file"
    // becomes the two arguments --open and my file.
    lines << QLatin1String("Exec=") + DesktopExecLine(executable, QProcess::splitCommand(FAppLaunchArguments));
    const QString folder = QFileInfo(executable).path();
    if (!executable.isEmpty() && !folder.isEmpty())
        lines << QLatin1String("Path=") + DesktopEscapeValue(folder);
    if (!icon.FileName.isEmpty())
        lines << QLatin1String("Icon=") + DesktopEscapeValue(icon.FileName);
    lines << QLatin1String("StartupWMClass=") + DesktopEscapeValue(id)
          << QLatin1String("X-Tarvel-AppUserModelID=") + DesktopEscapeValue(id);

    const QString path = StartMenuShortcutPath(global);
    bool saved = false;
    if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).path())) {
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write leaves an earlier launcher intact.
        QSaveFile file(path);
        saved = file.open(QIODevice::WriteOnly) && file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0
            && file.commit();
    }
    if (!saved)
        throw EAppRegistrationError("Failed to register application in start menu.");
    // The hex digits work like octal 755: everything for the owner, read and execute for group and
    // others. A failure here is not reported.
    QFile::setPermissions(path, QFileDevice::Permissions(0x7755));
}

void TAppRegistration::removeStartMenuShortcut(bool global) const
{
    const QString path = StartMenuShortcutPath(global);
    // A launcher that is already gone counts as removed, so unregistering twice raises nothing
    // here.
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
        throw EAppRegistrationError("Failed to unregister application in start menu.");
}

void TAppRegistration::writeRegistryClass(bool global) const
{
    Registry registry(hiveOf(global));
    RegistryKey key = registry.createKey(RegistryClassKey());
    if (!key.isOpen())
        throw EAppRegistrationError("Could not create registry class.");

    // A value that cannot be written means the key is not open for us after all.
    const auto check = [](RegistryStatus status) {
        if (status != RegistryStatus::Ok)
            throw EAppRegistrationError("Could not open registry class.");
    };
    check(key.writeText(QStringLiteral("DisplayName"), AppName()));
    const QString iconPath = GetAppIconPath();
    // The file test uses only the file part of the location, but the value stored is the whole
    // location. When the icon is not wanted or its file is missing, an IconUri left by an earlier
    // registration is deleted.
    if (FWantsAppIconPath && !iconPath.isEmpty() && QFileInfo(SplitIconLocation(iconPath).FileName).isFile())
        check(key.writeText(QStringLiteral("IconUri"), iconPath));
    else if (key.valueExists(QStringLiteral("IconUri")))
        check(key.deleteValue(QStringLiteral("IconUri")));
    // The enum's own numbers are not what is stored: WinTrue is 2 but goes in as 1, WinFalse is 1
    // but goes in as 0.
    if (FAppShowInSettings != TWinBoolean::WinDefault)
        check(key.writeNumber(QStringLiteral("ShowInSettings"), FAppShowInSettings == TWinBoolean::WinTrue ? 1 : 0));
}

void TAppRegistration::removeRegistryClass(bool global) const
{
    // A missing key is fine, since the registration may have written only the launcher.
    const RegistryStatus status = Registry(hiveOf(global)).deleteKey(RegistryClassKey());
    if (status != RegistryStatus::Ok && status != RegistryStatus::KeyNotFound)
        throw EAppRegistrationError("Could not delete registry class.");
}

// The ID is checked before anything is written. If the registry part fails, the launcher stays,
// and UnRegisterAll can still find it through partlyRegistered.
void TAppRegistration::RegisterApp(bool global)
{
    requireID();
    if (FRegOptions.testFlag(TRegistrationOption::StartMenu))
        writeStartMenuShortcut(global);
    if (FRegOptions.testFlag(TRegistrationOption::Registry))
        writeRegistryClass(global);
}

// Removes both parts whatever FRegOptions says. An error on the launcher ends the call before the
// registry key and the picture are touched, while a picture that cannot be deleted is ignored.
void TAppRegistration::UnRegisterApp(bool global)
{
    requireID();
    removeStartMenuShortcut(global);
    removeRegistryClass(global);
    const QString icon = GeneratedIconPath();
    if (QFileInfo::exists(icon))
        QFile::remove(icon);
}

bool TAppRegistration::Registered(bool global) const
{
    const QString path = StartMenuShortcutPath(global);
    return !path.isEmpty() && QFileInfo::exists(path) && Registry(hiveOf(global)).keyExists(RegistryClassKey());
}

bool TAppRegistration::RegisteredAny() const
{
    return Registered(false) || Registered(true);
}

// Unlike Registered, one part is enough, so UnRegisterAll also cleans up a registration that was
// half made.
bool TAppRegistration::partlyRegistered(bool global) const
{
    const QString path = StartMenuShortcutPath(global);
    return (!path.isEmpty() && QFileInfo::exists(path)) || Registry(hiveOf(global)).keyExists(RegistryClassKey());
}

void TAppRegistration::UnRegisterAll()
{
    for (const bool global : {false, true}) {
        if (partlyRegistered(global))
            UnRegisterApp(global);
    }
}

// ---- The running program ----

QIcon TCurrentAppRegistration::GetAppIcon() const
{
    // The window icon belongs to the GUI application, so a console process falls through to the
    // icon of its own executable.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull())
            return icon;
    }
    return TAppRegistration::GetAppIcon();
}

QString TCurrentAppRegistration::GetAppUserModelID() const
{
    const QString id = QGuiApplication::desktopFileName();
    return id.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : id;
}

QString TCurrentAppRegistration::GetAppExecutable() const
{
    // Qt knows this path only once the application object exists; before that it is empty, and so
    // is the ID derived from it.
    return QCoreApplication::applicationFilePath();
}

void TCurrentAppRegistration::SetAppUserModelID(const QString& id)
{
    // The ID lives in Qt's process-wide setting, which GetAppUserModelID reads back;
    // FAppUserModelID is not touched.
    QGuiApplication::setDesktopFileName(id);
}

TCurrentAppRegistration& CurrentAppRegistration()
{
    static TCurrentAppRegistration registration;
    return registration;
}
